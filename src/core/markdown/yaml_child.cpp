/*
 * Connects the Markdown and YAML formatters in both directions: the host byte picks the switches
 * for a YAML region, and each mode built from it carries a table of Markdown functions for the
 * Markdown inside YAML scalars.
 */
#include "core/markdown/yaml_child.h"

#include "core/internal_error.h"
#include "core/markdown/embedded_markdown.h"
#include "core/markdown/replan.h"
#include "core/yaml/read/invalid_yaml.h"
#include "core/yaml/region.h"

namespace tovrin {

const YamlMarkdownFormatter* markdown_for_yaml() {
    // Built once and kept for the life of the program, so modes can hold the pointer without
    // owning it.
    static const YamlMarkdownFormatter formatter{&parse_markdown_blocks, &format_embedded_markdown,
                                                 &replan_markdown_document};
    return &formatter;
}

YamlFormatMode yaml_mode_for_host_byte(MarkdownHostByte host_byte) {
    YamlFormatMode mode;
    switch (host_byte) {
    case 0:
        mode = kYamlModeUnscanned;
        break;
    case 1:
        mode = kYamlModeStandard;
        break;
    case 2:
        mode = YamlFormatMode{0, false, false, false};
        break;
    case 3:
        mode = YamlFormatMode{0, false, true, false};
        break;
    default:
        internal_error("Markdown host byte out of range");
    }
    // Set after the switch so that every accepted byte gets it; mode is a copy, so the shared
    // constants stay unchanged.
    mode.markdown = markdown_for_yaml();
    return mode;
}

namespace {

// Two top-level nodes with no "---" or "..." line between them: one
// document holding two, which YAML readers refuse ("a: 1" over a line "b").
bool has_unseparated_roots(const YamlModel& model) {
    const std::vector<YamlDocumentRecord>& documents = model.documents;
    // Starts at 1 because each record is compared with the one before it; none or one gives false.
    // With "a: 1", "---", "b", record 1 has a start marker, so the pair is accepted.
    for (std::size_t i = 1; i < documents.size(); ++i) {
        if (!documents[i].start_marker.present() && !documents[i - 1].end_marker.present()) {
            return true;
        }
    }
    return false;
}

} // namespace

bool yaml_readers_refuse(const Source& source, const Document& child) {
    // A child without a YAML model is not refused, and both checks dereference the model.
    return child.yaml &&
           (has_unseparated_roots(*child.yaml) || yaml_model_is_invalid(source, *child.yaml));
}

Expected<Document, Diagnostic> format_yaml_child(const Source& source, std::uint64_t start,
                                                 std::uint64_t end, FormatOptions& options,
                                                 const Config& config, MarkdownHostByte host_byte) {
    return format_yaml_region(source, start, end, options, config,
                              yaml_mode_for_host_byte(host_byte));
}

Config child_format_options(const Config& config, const std::vector<DelimiterPair>& pairs) {
    Config child = clone_config(config);
    // Replaces the list instead of adding to it: four pairs in config and one in `pairs` leave the
    // child with one.
    child.template_delimiters = pairs;
    return child;
}

} // namespace tovrin
