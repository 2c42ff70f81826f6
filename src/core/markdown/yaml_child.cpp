#include "core/markdown/yaml_child.h"

#include "core/internal_error.h"
#include "core/yaml/region.h"

#include <algorithm>
#include <variant>

namespace tovrin {

YamlFormatMode yaml_mode_for_host_byte(MarkdownHostByte host_byte) {
    switch (host_byte) {
    case 0:
        return kYamlModeUnscanned;
    case 1:
        return kYamlModeStandard;
    case 2:
        return YamlFormatMode{0, false, false, false};
    case 3:
        return YamlFormatMode{0, false, true, false};
    default:
        internal_error("Markdown host byte out of range");
    }
}

namespace {

// Two top-level nodes with no "---" or "..." line between them: one
// document holding two, which YAML readers refuse ("a: 1" over a line "b").
bool has_unseparated_roots(const YamlModel& model) {
    const std::vector<YamlDocumentRecord>& documents = model.documents;
    for (std::size_t i = 1; i < documents.size(); ++i) {
        if (!documents[i].start_marker.present() && !documents[i - 1].end_marker.present()) {
            return true;
        }
    }
    return false;
}

// An indented "---" or "..." line taken for a document marker. Only a marker
// at the line's start is one; indented, it is text (or an error) to YAML
// readers, such as a "..." standing for left-out lines.
bool is_indented_marker(const Source& source, const YamlTriviaSpan& trivia) {
    if (trivia.kind != YamlTriviaKind::DocumentMarker) {
        return false;
    }
    const std::string_view text = source_span_text(trivia.span, source);
    return !text.empty() && (text.front() == ' ' || text.front() == '\t');
}

bool holds_indented_marker(const Source& source, const std::vector<YamlTriviaSpan>& list) {
    for (const YamlTriviaSpan& trivia : list) {
        if (is_indented_marker(source, trivia)) {
            return true;
        }
    }
    return false;
}

// Markers stand in the trivia before a node, a mapping entry or a sequence
// item, or after the last node.
bool has_indented_marker(const Source& source, const YamlModel& model) {
    for (const YamlNode& node : model.nodes) {
        if (holds_indented_marker(source, node.leading_trivia)) {
            return true;
        }
        if (const auto* mapping = std::get_if<YamlBlockMapping>(&node.payload)) {
            for (const YamlMappingEntry& entry : mapping->entries) {
                if (holds_indented_marker(source, entry.leading_trivia)) {
                    return true;
                }
            }
        } else if (const auto* sequence = std::get_if<YamlBlockSequence>(&node.payload)) {
            for (const YamlSequenceItem& item : sequence->items) {
                if (holds_indented_marker(source, item.leading_trivia)) {
                    return true;
                }
            }
        }
    }
    return holds_indented_marker(source, model.trailing_trivia);
}

// A plain scalar holding ":" before a space or TAB or at its end: a mapping
// inside a value ("name: a.b:"), which YAML readers refuse where the
// formatter's reader took it for text. Quoted, it would become a string.
bool has_colon_in_plain_scalar(const Source& source, const YamlModel& model) {
    for (const YamlNode& node : model.nodes) {
        const auto* scalar = std::get_if<YamlScalar>(&node.payload);
        if (scalar == nullptr || scalar->header || scalar->style != YamlScalarStyle::Plain ||
            !scalar->value.present()) {
            continue;
        }
        // Only the value's first line: the formatter keeps the lines of a
        // value that runs over several as they are.
        const std::string_view text = source_span_text(scalar->value, source);
        const std::string_view first =
            text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
        for (std::size_t at = first.find(':'); at != std::string_view::npos;
             at = first.find(':', at + 1)) {
            if (at + 1 == text.size() ||
                (at + 1 < first.size() && (first[at + 1] == ' ' || first[at + 1] == '\t'))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool yaml_readers_refuse(const Source& source, const Document& child) {
    return child.yaml &&
           (has_unseparated_roots(*child.yaml) || has_indented_marker(source, *child.yaml) ||
            has_colon_in_plain_scalar(source, *child.yaml));
}

Expected<Document, Diagnostic> format_yaml_child(const Source& source, std::uint64_t start,
                                                 std::uint64_t end, FormatOptions& options,
                                                 const Config& config, MarkdownHostByte host_byte) {
    return format_yaml_region(source, start, end, options, config,
                              yaml_mode_for_host_byte(host_byte));
}

Config child_format_options(const Config& config, const std::vector<DelimiterPair>& pairs) {
    Config child = clone_config(config);
    child.template_delimiters = pairs;
    return child;
}

} // namespace tovrin
