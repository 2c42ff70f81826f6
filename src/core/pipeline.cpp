#include "core/pipeline.h"

#include "core/conflict_markers.h"
#include "core/document/document.h"
#include "core/emit_document.h"
#include "core/formatter_registry.h"
#include "core/host/host_parser.h"
#include "core/internal_error.h"
#include "core/markdown/block_parser.h"
#include "core/markdown/planning.h"
#include "core/markdown/yaml_child.h"
#include "core/options.h"
#include "core/source.h"
#include "core/stretch_format.h"
#include "core/utf8.h"
#include "core/verification.h"
#include "core/yaml/region.h"
#include "core/yaml/write/emit_region.h"

#include <string>

namespace tovrin {
namespace {

bool is_formatted_kind(DocumentKind kind) {
    return kind != DocumentKind::Unsupported;
}

// The host byte of a Markdown file formatted by the pipeline: its YAML is
// pre-scanned for pass-through and planned.
constexpr MarkdownHostByte kMarkdownFileHostByte = 1;

Diagnostic error_for(const std::filesystem::path& path, std::string_view message) {
    return diagnostic_with_path(diagnostic_from_message(message), path);
}

// The trace line of a YAML file: the region's counters, the number of lines
// of the input and what emission produced.
std::string yaml_trace_message(const YamlTraceCounters& counters, std::uint64_t source_lines,
                               std::uint64_t emitted_bytes, std::uint64_t emitted_nodes) {
    std::string message = "yaml trace: source_scans=" + std::to_string(counters.source_scans);
    const auto add = [&message](std::string_view words, std::uint64_t value) {
        message += words;
        message += std::to_string(value);
    };
    add(" parse_passes=", counters.parse_passes);
    add(" source_lines=", source_lines);
    add(" yaml_scanned_lines=", counters.yaml_scanned_lines);
    add(" yaml_semantic_nodes=", counters.yaml_semantic_nodes);
    add(" planned_rendered_scalars=", counters.planned_rendered_scalars);
    add(" planned_rendered_flow_collections=", counters.planned_rendered_flow_collections);
    add(" planned_rendered_block_flow_collections=",
        counters.planned_rendered_block_flow_collections);
    add(" emitted_bytes=", emitted_bytes);
    add(" emitted_nodes=", emitted_nodes);
    return message;
}

// The formatters known to one document: the configuration's entries, with
// the document's path for the made-up file names and the notes of runs.
FormatterRegistry document_registry(const std::filesystem::path& path, const Config& config,
                                    FormatterProcessRunner runner) {
    FormatterRegistry registry = build_formatter_registry(config);
    registry.document_path = path;
    registry.runner = runner;
    return registry;
}

// A YAML file: its region parsed (or found to pass through), then written.
// A region written as read (passed through, or under "fmt: skip file") is
// copied unchanged. Notes that outside formatters left come before the trace.
Expected<FormattedDocument, Diagnostic>
format_yaml_text(const std::filesystem::path& path, const Source& source, FormatOptions options,
                 const Config& config, const FormatterRegistry& registry,
                 const RunOptions& run_options) {
    // A big file is written a stretch of root entries at a time when it can
    // be, never holding the model of the whole file. Verification compares
    // the whole file's values and the trace counts the whole file's nodes,
    // so both take the whole path.
    if (!run_options.verify && !run_options.diagnostics) {
        if (auto output = format_yaml_in_stretches(source, options, config, registry,
                                                   run_options.yaml_stretches)) {
            FormattedDocument result;
            result.output = std::move(*output);
            result.changed = result.output != source.text;
            result.notes = take_formatter_reports(registry);
            return result;
        }
    }
    YamlFormatMode mode = run_options.diagnostics ? kYamlModeTraced : kYamlModeStandard;
    mode.markdown = markdown_for_yaml();
    auto document = format_yaml_region(source, 0, source.text.size(), options, config, mode);
    if (!document) {
        return unexpected(diagnostic_with_path(std::move(document.error()), path));
    }
    // The region entry has given `options` the text's dominant line ending,
    // which emission writes wherever it creates a line.
    YamlTraceCounters counters = document->yaml_trace;
    // The Markdown the region holds (flow scalars formatted as Markdown, and
    // block scalars holding a nested Markdown document) is planned with the
    // region's own options.
    if (!document->skip) {
        FormatOptions planning = options;
        plan_markdown_document(source, *document, planning, false);
    }
    reset_document_plans(*document);

    FormattedDocument result;
    std::uint64_t emitted_nodes = 0;
    if (document->skip) {
        result.output = std::string(range_text(source.text, document->start, document->end));
    } else {
        auto emitted = emit_yaml_document(source, *document, options, &registry, &emit_document);
        if (!emitted) {
            return unexpected(diagnostic_with_path(std::move(emitted.error()), path));
        }
        result.output = std::move(emitted->text);
        emitted_nodes = emitted->emitted_nodes;
    }
    result.changed = result.output != source.text;
    result.kept_as_read = document->skip || (document->yaml && document->yaml->written_as_read);
    // Only a changed output can have changed a value; an unchanged one is
    // never parsed again.
    if (run_options.verify && result.changed &&
        verification_applies(*document, DocumentKind::Yaml, result.output)) {
        auto passes = verify_formatted_output(std::move(*document), source.text, result.output,
                                              DocumentKind::Yaml, options, config);
        if (!passes) {
            return unexpected(diagnostic_with_path(std::move(passes.error()), path));
        }
        counters.parse_passes += *passes;
    }
    result.notes = take_formatter_reports(registry);
    if (run_options.diagnostics) {
        Diagnostic note = diagnostic_from_message(
            yaml_trace_message(counters, source.lines.size(), result.output.size(), emitted_nodes));
        note.severity = Severity::Note;
        result.notes.push_back(diagnostic_with_path(std::move(note), path));
    }
    return result;
}

// The parse of a Markdown, Python or R file.
Expected<Document, Diagnostic> parse_block_document(const Source& source, DocumentKind kind,
                                                    const FormatOptions& options,
                                                    const Config& config) {
    if (kind == DocumentKind::Markdown) {
        return parse_markdown_blocks(source, 0, source.text.size(), options, config,
                                     kMarkdownFileHostByte);
    }
    const HostLanguage host = kind == DocumentKind::Python ? HostLanguage::Python : HostLanguage::R;
    return parse_host_document(source, source.text.size(), host, options, config, kHostFormatPass);
}

// Lets go of what planning kept for block `index` once it is written.
void release_block_plan(Document& document, std::size_t index) {
    if (index < document.plan_index.size() && document.plan_index[index] != 0) {
        BlockPlanSlot& slot = document.plans[document.plan_index[index] - 1];
        slot.written.reset();
        slot.rendered.reset();
    }
}

// Plans a document that is not skipped and writes it in the same pass: each
// stretch of blocks that later plans cannot change (see closes_list_groups)
// is written as soon as it is planned, and the text written ahead for its
// blocks is let go, so that the rendered text of the whole file is never
// held beside the output. The output is that of planning everything first.
Expected<EmittedText, Diagnostic> plan_and_emit(const Source& source, Document& document,
                                                const FormatOptions& options,
                                                const FormatterRegistry& registry, bool trim) {
    FormatOptions planning = options;
    const Source& own_source = top_level_planning_source(source, document, planning);
    DocumentEmission emission = begin_document_emission(source, document, options, trim);
    std::size_t settled = 0; // blocks before it have their final plans
    for (std::size_t i = 0; i < document.blocks.size(); ++i) {
        if (i > settled && closes_list_groups(own_source, document, i)) {
            keep_list_groups_between(own_source, document, settled, i,
                                     planning.pandoc_abbreviations);
            const std::size_t written_from = emission.cursor.next_block;
            if (auto error = emit_blocks_before(source, document, registry, emission, i)) {
                return unexpected(std::move(*error));
            }
            for (std::size_t done = written_from; done < emission.cursor.next_block; ++done) {
                release_block_plan(document, done);
            }
            settled = i;
        }
        plan_markdown_item(own_source, document, planning, i, true);
        plan_block_child(own_source, document, planning, i, true);
    }
    keep_list_groups_between(own_source, document, settled, document.blocks.size(),
                             planning.pandoc_abbreviations);
    reset_document_plans(document);
    return finish_document_emission(source, document, registry, std::move(emission));
}

// A Markdown, Python or R file: parsed, planned (unless "fmt: skip file"
// holds), written (trailing blanks trimmed in Markdown only: in code they
// may mean something), and verified on request when its output holds YAML.
Expected<FormattedDocument, Diagnostic>
format_block_text(const std::filesystem::path& path, const Source& source, DocumentKind kind,
                  const FormatOptions& options, const Config& config,
                  const FormatterRegistry& registry, const RunOptions& run_options) {
    auto document = parse_block_document(source, kind, options, config);
    if (!document) {
        return unexpected(diagnostic_with_path(std::move(document.error()), path));
    }
    const bool trim = kind == DocumentKind::Markdown;
    // The file's own assembly writes every block, so rendered values are
    // written to text as planning goes, and written out in turns.
    auto emitted = document->skip ? emit_document(source, *document, options, registry, trim)
                                  : plan_and_emit(source, *document, options, registry, trim);
    if (!emitted) {
        return unexpected(diagnostic_with_path(std::move(emitted.error()), path));
    }
    FormattedDocument result;
    result.output = std::move(emitted->text);
    result.changed = result.output != source.text;
    if (run_options.verify && result.changed &&
        verification_applies(*document, kind, result.output)) {
        auto passes = verify_formatted_output(std::move(*document), source.text, result.output,
                                              kind, options, config);
        if (!passes) {
            return unexpected(diagnostic_with_path(std::move(passes.error()), path));
        }
    }
    result.notes = take_formatter_reports(registry);
    return result;
}

} // namespace

FormatOptions merge_format_settings(const FormatOptions& options, const Config& config,
                                    const RunOptions& run_options) {
    FormatOptions merged = options;
    const FormatSettings& format = config.format;
    // A configuration file can switch compact layouts on, never off.
    if (format.compact == true) {
        merged.compact = true;
    }
    if (format.wrap) {
        merged.wrap = *format.wrap;
    }
    if (format.markdown_horizontal_rule) {
        merged.horizontal_rule = *format.markdown_horizontal_rule;
    }
    // Only a wrap mode typed on the command line beats the file's.
    if (run_options.wrap_override) {
        merged.wrap = *run_options.wrap_override;
    }
    if (run_options.table_widths_override) {
        merged.table_widths = *run_options.table_widths_override;
    } else if (format.table_widths) {
        merged.table_widths = *format.table_widths;
    }
    return merged;
}

Expected<FormattedDocument, Diagnostic>
format_document(const std::filesystem::path& path, std::string text, DocumentKind kind,
                const FormatOptions& options, const Config& config, const RunOptions& run_options) {
    if (has_utf16_byte_order_mark(text)) {
        return unexpected(error_for(path, "unsupported encoding: UTF-16 BOM"));
    }
    if (!is_formatted_kind(kind)) {
        return unexpected(error_for(path, "unsupported file type"));
    }
    // Formatting would read the markers as the document's own syntax and
    // destroy them in the middle of a merge: such a file is left to the user.
    if (const auto line = git_conflict_marker_line(text)) {
        Diagnostic refusal = error_for(path, kConflictMarkersMessage);
        refusal.line = *line;
        return unexpected(std::move(refusal));
    }
    FormatOptions merged = merge_format_settings(options, config, run_options);
    merged.pandoc_abbreviations = merged.pandoc_abbreviations || read_by_pandoc(path);
    if (const auto too_long = source_size_error(text.size())) {
        return unexpected(error_for(path, *too_long));
    }
    const Source source = source_from_text(std::move(text));
    const auto format_once = [&](FormatterBatch* batch) {
        FormatterRegistry registry = document_registry(path, config, run_options.formatter_runner);
        registry.batch = batch;
        return kind == DocumentKind::Yaml
                   ? format_yaml_text(path, source, merged, config, registry, run_options)
                   : format_block_text(path, source, kind, merged, config, registry, run_options);
    };
    if (run_options.formatter_runner == nullptr || run_options.formatter_batch_runner == nullptr ||
        run_options.formatter_starts_process == nullptr) {
        return format_once(nullptr);
    }
    // Outside formatters take far longer than the formatting around them, and
    // each run is independent of the others: a first pass gathers them, they
    // run side by side, and a second pass puts their answers in place. A
    // document that asks for none (or only for formatters that are not
    // installed, answered at once) is done after the first pass.
    FormatterBatch batch;
    batch.starts_process = run_options.formatter_starts_process;
    auto gathered = format_once(&batch);
    if (batch.requests.empty()) {
        return gathered;
    }
    batch.answers = run_options.formatter_batch_runner(
        document_registry(path, config, run_options.formatter_runner), batch.requests);
    internal_check(batch.answers.size() == batch.requests.size(),
                   "one answer per outside formatter request");
    batch.gathering = false;
    return format_once(&batch);
}

} // namespace tovrin
