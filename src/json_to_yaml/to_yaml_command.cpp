// The to-yaml runner and projection entry: choosing the dialect from the
// path, the configuration without template delimiters, the JSON Lines
// framing, the hand-over of the YAML text to the document pipeline, and the
// reporting of the one error or the output.
#include "json_to_yaml/to_yaml_command.h"

#include "config/discovery.h"
#include "core/document_kind.h"
#include "core/internal_error.h"
#include "core/options.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "json_to_yaml/ascii_case.h"
#include "json_to_yaml/json5_root_parts.h"
#include "json_to_yaml/json5_text_check.h"
#include "json_to_yaml/json5_to_yaml.h"
#include "json_to_yaml/json_to_yaml.h"
#include "json_to_yaml/root_item_batches.h"
#include "platform/console.h"
#include "workspace/format_command.h"

#include <functional>
#include <utility>
#include <vector>

namespace tovrin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtensionMessage =
    "JSON-to-YAML projection requires a .json, .jsonc, .json5, .jsonl, or .ndjson source path";

// The final component of a path as written, trailing separators ignored, so
// that "data.json/" names "data.json" like the path's other readers do.
std::string_view final_component(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The flow form of one strict JSON value and a line feed, appended to yaml.
std::optional<Diagnostic> append_json_flow_line(std::string& yaml, std::string_view text,
                                                std::size_t line_offset) {
    auto tree = parse_json_value(text, line_offset);
    if (!tree) {
        return std::move(tree.error());
    }
    write_json_flow(yaml, *tree);
    yaml += '\n';
    return std::nullopt;
}

// Where the root items stand in a YAML text: the end of each in flow form,
// the start of each in block form.
struct RootItemOffsets {
    std::vector<std::size_t> ends;
    std::vector<std::size_t> starts;
};

Expected<std::string, Diagnostic> project_text(JsonFamilyKind kind, std::string_view text,
                                               RootItemOffsets& items,
                                               std::vector<RootMemberCut>& member_cuts) {
    switch (kind) {
    case JsonFamilyKind::Json: {
        // JSON never carries comments, so it is always written in flow form.
        std::string yaml;
        if (auto error = append_json_flow_line(yaml, text, 0)) {
            return unexpected(std::move(*error));
        }
        return yaml;
    }
    case JsonFamilyKind::JsonLines:
        return json_lines_to_yaml(text);
    case JsonFamilyKind::Jsonc:
        return read_jsonc_text(text, &items.starts, &member_cuts, kRootItemRunBytes);
    case JsonFamilyKind::Json5:
        return read_json5_text(text, &items.ends, &items.starts);
    }
    internal_error("unknown JSON family kind");
}

// One JSON Lines record as a YAML document: "---", its flow form, a line
// feed. Records are always written in flow form: JSON Lines carries no
// comments.
std::optional<Diagnostic> append_json_lines_document(std::string& yaml, std::string_view line,
                                                     std::size_t index) {
    yaml += "---\n";
    return append_json_flow_line(yaml, line, index);
}

using YamlFormatter = YamlTextFormatter;
using DiagnosticWriter = std::function<std::optional<Diagnostic>(std::string_view)>;

// The YAML text of this many input bytes of records, at least one record, is
// formatted at a time, and output is written once this much has gathered:
// memory stays a few megabytes above the input whatever its size.
constexpr std::size_t kJsonLinesBatchBytes = std::size_t{1} << 18;
constexpr std::size_t kOutputFlushBytes = std::size_t{1} << 20;

// The YAML documents of a run of records, and where each one starts.
struct JsonLinesBatch {
    std::string yaml;
    std::vector<std::size_t> starts;
    std::size_t input_bytes = 0;
};

// The formatted YAML of a batch. Each document is formatted on its own, the
// others playing no part, so a batch formats as its documents one by one
// would. The exception is a document the YAML reader cannot take, which
// leaves the whole text it stands in as read: a batch that comes back
// unchanged is formatted again a document at a time, so that such a record
// leaves only itself unformatted.
Expected<std::string, Diagnostic> format_json_lines_batch(const JsonLinesBatch& batch,
                                                          const YamlFormatter& format_yaml) {
    auto formatted = format_yaml(batch.yaml);
    if (!formatted) {
        return unexpected(std::move(formatted.error()));
    }
    if (formatted->output != batch.yaml || batch.starts.size() < 2) {
        return std::move(formatted->output);
    }
    std::string output;
    for (std::size_t k = 0; k < batch.starts.size(); ++k) {
        const std::size_t end =
            k + 1 < batch.starts.size() ? batch.starts[k + 1] : batch.yaml.size();
        auto document = format_yaml(batch.yaml.substr(batch.starts[k], end - batch.starts[k]));
        if (!document) {
            return unexpected(std::move(document.error()));
        }
        output += document->output;
    }
    return output;
}

// JSON Lines a record at a time. Every record is read first and its tree
// dropped at once, so that a fault anywhere reports one error and writes
// nothing; only then are the records written as YAML documents, formatted a
// batch at a time, and written out.
std::optional<Diagnostic> write_json_lines_as_yaml(const fs::path& path, std::string_view text,
                                                   const YamlFormatter& format_yaml,
                                                   const DiagnosticWriter& write) {
    auto checked = for_each_json_lines_record(
        text, [](std::string_view line, std::size_t index) -> std::optional<Diagnostic> {
            auto tree = parse_json_value(line, index);
            if (!tree) {
                return std::move(tree.error());
            }
            return std::nullopt;
        });
    if (checked) {
        return diagnostic_with_path(std::move(*checked), path);
    }
    JsonLinesBatch batch;
    std::string output;
    auto format_batch = [&]() -> std::optional<Diagnostic> {
        auto formatted = format_json_lines_batch(batch, format_yaml);
        batch = JsonLinesBatch{};
        if (!formatted) {
            return std::move(formatted.error());
        }
        output += *formatted;
        if (output.size() < kOutputFlushBytes) {
            return std::nullopt;
        }
        auto failure = write(output);
        output.clear();
        return failure;
    };
    auto error = for_each_json_lines_record(
        text, [&](std::string_view line, std::size_t index) -> std::optional<Diagnostic> {
            batch.starts.push_back(batch.yaml.size());
            if (auto record_error = append_json_lines_document(batch.yaml, line, index)) {
                return record_error; // not reached: every record was read above
            }
            batch.input_bytes += line.size();
            return batch.input_bytes < kJsonLinesBatchBytes ? std::nullopt : format_batch();
        });
    if (!error && !batch.yaml.empty()) {
        error = format_batch();
    }
    if (error) {
        return diagnostic_with_path(std::move(*error), path);
    }
    return output.empty() ? std::nullopt : write(output);
}

FormatOptions to_yaml_format_options(std::uint64_t line_width, std::uint64_t prose_width,
                                     std::uint64_t indent_width, bool compact) {
    FormatOptions options;
    options.wrap = WrapMode{WrapKind::Column, 72};
    options.horizontal_rule = "---";
    options.newline = "\n";
    options.line_width = line_width;
    options.prose_width = prose_width;
    options.indent_width = indent_width;
    options.git_filter_tables = false;
    options.compact = compact;
    options.table_widths = TableWidths::Fit;
    options.canonical = false;
    options.format_footnotes = true;
    options.preserve_footnotes = false;
    options.read_front_matter_options = true;
    options.skip_embedded_formatters = false;
    return options;
}

// A failure that concerns the whole input, at line 1, column 1.
std::string input_error_line(const fs::path& path, std::string_view message) {
    return diagnostic_line(diagnostic_with_path(diagnostic_from_message(message), path));
}

} // namespace

std::optional<JsonFamilyKind> json_family_kind_for_path(const fs::path& path) {
    const std::string_view name = final_component(path.native());
    if (name.empty() || name == "..") {
        return std::nullopt;
    }
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::nullopt;
    }
    const std::string_view extension = name.substr(dot + 1);
    if (extension.empty() || !is_valid_utf8(extension)) {
        return std::nullopt;
    }
    if (equals_lower_ascii_word(extension, "json")) {
        return JsonFamilyKind::Json;
    }
    if (equals_lower_ascii_word(extension, "jsonl") ||
        equals_lower_ascii_word(extension, "ndjson")) {
        return JsonFamilyKind::JsonLines;
    }
    if (equals_lower_ascii_word(extension, "jsonc")) {
        return JsonFamilyKind::Jsonc;
    }
    if (equals_lower_ascii_word(extension, "json5")) {
        return JsonFamilyKind::Json5;
    }
    return std::nullopt;
}

std::optional<Diagnostic> for_each_json_lines_record(std::string_view text,
                                                     const JsonLinesRecordVisitor& visit) {
    if (text.empty()) {
        return diagnostic_from_message("invalid JSON Lines: expected a JSON value");
    }
    std::size_t index = 0;
    std::size_t start = 0;
    // Each pass takes one line; text after the last line feed is a line only
    // when it is not empty.
    while (start < text.size()) {
        const std::size_t feed = text.find('\n', start);
        std::size_t end = feed == std::string_view::npos ? text.size() : feed;
        const std::size_t next = feed == std::string_view::npos ? text.size() : feed + 1;
        if (feed != std::string_view::npos && end > start && text[end - 1] == '\r') {
            --end;
        }
        const std::string_view line = text.substr(start, end - start);
        if (is_only_unicode_white_space(line)) {
            Diagnostic blank =
                diagnostic_from_message("invalid JSON Lines: records cannot be blank");
            blank.line = index + 1;
            return blank;
        }
        // Records are read untrimmed.
        if (auto error = visit(line, index)) {
            return error;
        }
        start = next;
        ++index;
    }
    return std::nullopt;
}

Expected<std::string, Diagnostic> json_lines_to_yaml(std::string_view text) {
    std::string yaml;
    auto error = for_each_json_lines_record(text, [&](std::string_view line, std::size_t index) {
        return append_json_lines_document(yaml, line, index);
    });
    if (error) {
        return unexpected(std::move(*error));
    }
    return yaml;
}

std::optional<Diagnostic> write_json_as_yaml(const fs::path& path, std::string text,
                                             const FormatOptions& options,
                                             const std::optional<fs::path>& config,
                                             const YamlOutputWriter& write) {
    const std::optional<JsonFamilyKind> kind = json_family_kind_for_path(path);
    if (!kind) {
        return diagnostic_with_path(diagnostic_from_message(kExtensionMessage), path);
    }
    auto resolved = resolve_config_for_path(path, config);
    if (!resolved) {
        return std::move(resolved.error());
    }
    // Template delimiters would make text such as "{{" inside a JSON string
    // a template expression; the projected YAML holds no templates.
    resolved->template_delimiters.clear();

    FormatOptions yaml_options = options;
    yaml_options.skip_embedded_formatters = true;
    const YamlFormatter format_yaml = [&](std::string yaml) {
        const RunOptions run_options; // no overrides, no diagnostics, no verification
        return format_document(path, std::move(yaml), DocumentKind::Yaml, yaml_options, *resolved,
                               run_options);
    };
    auto write_or_fail = [&](std::string_view piece) -> std::optional<Diagnostic> {
        if (auto failure = write(piece)) {
            return diagnostic_with_path(
                diagnostic_from_message("failed to write stdout: " + *failure), path);
        }
        return std::nullopt;
    };

    if (*kind == JsonFamilyKind::JsonLines) {
        return write_json_lines_as_yaml(path, text, format_yaml, write_or_fail);
    }
    if (*kind == JsonFamilyKind::Json || *kind == JsonFamilyKind::Jsonc) {
        auto apart = format_json_root_items_apart(
            path, text, *kind == JsonFamilyKind::Json ? JsonDialect::Strict : JsonDialect::Jsonc,
            format_yaml);
        if (!apart) {
            return std::move(apart.error());
        }
        if (*apart) {
            std::string().swap(text);
            return write_or_fail(**apart);
        }
    }
    // JSONC with comments and JSON5 are formatted a run of their root items
    // at a time, as JSON is: in flow form, or in block form with their
    // comment lines.
    RootItemOffsets items;
    std::vector<RootMemberCut> member_cuts;
    Expected<std::string, Diagnostic> yaml = std::string();
    // A long JSON5 text is read a part of its root items at a time.
    std::optional<Json5PartsYaml> parts;
    if (*kind == JsonFamilyKind::Json5 && text.size() / 2 >= kRootItemRunBytes) {
        parts = read_json5_text_in_parts(text, kRootItemRunBytes);
        // A fault is found without the whole read's token list and syntax
        // tree.
        if (!parts) {
            if (std::optional<Diagnostic> fault = check_json5_text(text)) {
                return diagnostic_with_path(std::move(*fault), path);
            }
        }
    }
    if (parts) {
        yaml = std::move(parts->yaml);
        items.ends = std::move(parts->item_ends);
        items.starts = std::move(parts->item_starts);
        member_cuts = std::move(parts->member_cuts);
    } else {
        yaml = project_text(*kind, text, items, member_cuts);
    }
    if (!yaml) {
        return diagnostic_with_path(std::move(yaml.error()), path);
    }
    // The input is not needed once its YAML text exists. Swapped out, since
    // assigning an empty string would keep the buffer.
    std::string().swap(text);
    if (!items.ends.empty()) {
        auto apart = format_flow_root_items_apart(*yaml, items.ends, format_yaml, kRootItemRunBytes,
                                                  member_cuts);
        if (!apart) {
            return std::move(apart.error());
        }
        if (*apart) {
            std::string().swap(*yaml);
            return write_or_fail(**apart);
        }
    }
    if (!items.starts.empty()) {
        if (auto apart = format_block_root_items_apart(*yaml, items.starts, format_yaml,
                                                       kRootItemRunBytes, member_cuts)) {
            std::string().swap(*yaml);
            return write_or_fail(*apart);
        }
    }
    auto formatted = format_yaml(std::move(*yaml));
    if (!formatted) {
        return std::move(formatted.error());
    }
    return write_or_fail(formatted->output);
}

Expected<FormattedDocument, Diagnostic>
project_json_to_yaml(const fs::path& path, std::string text, const FormatOptions& options,
                     const std::optional<fs::path>& config) {
    FormattedDocument document;
    auto error = write_json_as_yaml(path, std::move(text), options, config,
                                    [&](std::string_view piece) -> std::optional<std::string> {
                                        document.output += piece;
                                        return std::nullopt;
                                    });
    if (error) {
        return unexpected(std::move(*error));
    }
    return document;
}

int run_to_yaml_command(const fs::path& stdin_file_path, const std::optional<fs::path>& config,
                        std::uint64_t line_width, std::uint64_t prose_width,
                        std::uint64_t indent_width, bool compact) {
    // The input is read before the path is looked at: an encoding error beats
    // an unsupported extension.
    auto text = read_stdin_text();
    if (!text) {
        print_or_die(StdStream::Err, input_error_line(stdin_file_path, text.error()));
        return 1;
    }
    const FormatOptions options =
        to_yaml_format_options(line_width, prose_width, indent_width, compact);
    // The notes are never printed, and an unchanged output is no failure.
    auto error = write_json_as_yaml(
        stdin_file_path, std::move(*text), options, config,
        [](std::string_view piece) { return write_stream(StdStream::Out, piece); });
    if (error) {
        print_or_die(StdStream::Err, diagnostic_line(*error));
        return 1;
    }
    return 0;
}

} // namespace tovrin
