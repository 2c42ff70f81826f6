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
#include "json_to_yaml/json5_to_yaml.h"
#include "json_to_yaml/json_to_yaml.h"
#include "platform/console.h"
#include "workspace/format_command.h"

#include <utility>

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

Expected<std::string, Diagnostic> project_text(JsonFamilyKind kind, std::string_view text) {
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
        return read_jsonc_text(text);
    case JsonFamilyKind::Json5:
        return read_json5_text(text);
    }
    internal_error("unknown JSON family kind");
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

Expected<std::string, Diagnostic> json_lines_to_yaml(std::string_view text) {
    if (text.empty()) {
        return unexpected(diagnostic_from_message("invalid JSON Lines: expected a JSON value"));
    }
    std::string yaml;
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
            return unexpected(std::move(blank));
        }
        // Records are read untrimmed and always written in flow form: JSON
        // Lines carries no comments.
        yaml += "---\n";
        if (auto error = append_json_flow_line(yaml, line, index)) {
            return unexpected(std::move(*error));
        }
        start = next;
        ++index;
    }
    return yaml;
}

Expected<FormattedDocument, Diagnostic>
project_json_to_yaml(const fs::path& path, std::string text, const FormatOptions& options,
                     const std::optional<fs::path>& config) {
    const std::optional<JsonFamilyKind> kind = json_family_kind_for_path(path);
    if (!kind) {
        return unexpected(diagnostic_with_path(diagnostic_from_message(kExtensionMessage), path));
    }
    auto resolved = resolve_config_for_path(path, config);
    if (!resolved) {
        return unexpected(std::move(resolved.error()));
    }
    // Template delimiters would make text such as "{{" inside a JSON string
    // a template expression; the projected YAML holds no templates.
    resolved->template_delimiters.clear();

    auto yaml = project_text(*kind, text);
    if (!yaml) {
        return unexpected(diagnostic_with_path(std::move(yaml.error()), path));
    }
    text = std::string(); // the input is not needed once its YAML text exists

    FormatOptions yaml_options = options;
    yaml_options.skip_embedded_formatters = true;
    const RunOptions run_options; // no overrides, no diagnostics, no verification
    return format_document(path, std::move(*yaml), DocumentKind::Yaml, yaml_options, *resolved,
                           run_options);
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
    auto result = project_json_to_yaml(stdin_file_path, std::move(*text), options, config);
    if (!result) {
        print_or_die(StdStream::Err, diagnostic_line(result.error()));
        return 1;
    }
    // The notes are never printed, and an unchanged output is no failure.
    if (const auto failure = write_stream(StdStream::Out, result->output)) {
        print_or_die(StdStream::Err,
                     input_error_line(stdin_file_path, "failed to write stdout: " + *failure));
        return 1;
    }
    return 0;
}

} // namespace tovrin
