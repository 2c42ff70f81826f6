#include "core/stretch_format.h"

#include "core/document/document.h"
#include "core/emit_document.h"
#include "core/markdown/planning.h"
#include "core/markdown/yaml_child.h"
#include "core/yaml/plan_context.h"
#include "core/yaml/read/prescan.h"
#include "core/yaml/read/refused_yaml.h"
#include "core/yaml/read/root_cuts.h"
#include "core/yaml/region.h"
#include "core/yaml/write/emit_region.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tovrin {
namespace {

// Whether the file as a whole is formatted at all: a tab-indented line or
// an unsupported construct (there is no fmt: comment to rescue it) has the
// whole file written as read, which only the whole-file path decides.
bool whole_file_is_formatted(const Source& source) {
    const std::size_t count = source.lines.size();
    return !find_tab_indented_line(source, 0, count) &&
           !find_unsupported_yaml_construct(source, 0, count);
}

// Whether a stretch parsed as the whole file's parse reads those lines: one
// document without markers whose root is a block mapping at column 0 laid
// out in block form, its first entry at the stretch's start. A root the
// planner would write on one line or keep as read depends on all of the
// root's entries, so such a stretch cannot be written alone.
bool stands_alone(const Document& document, std::uint64_t start) {
    if (document.skip || !document.yaml || document.yaml->written_as_read ||
        document.yaml->documents.size() != 1) {
        return false;
    }
    const YamlModel& model = *document.yaml;
    const YamlDocumentRecord& record = model.documents.front();
    if (record.start_marker.present() || record.end_marker.present() || record.root == 0) {
        return false;
    }
    const YamlNode& root = model.nodes[record.root - 1];
    const YamlBlockMapping* mapping = yaml_block_mapping_if(root);
    if (mapping == nullptr || mapping->column != 0 || mapping->entries.empty() ||
        root.plan.kind != RenderPlanKind::Default) {
        return false;
    }
    return start == 0 || mapping->entries.front().entry.begin_offset() == start;
}

// Parses, plans and writes the stretch [start, end) onto the output; false
// when it does not stand alone or fails. `anchors` holds the anchor names of
// the stretches before it, which its aliases may name, and takes its own.
bool format_stretch(const Source& source, std::uint64_t start, std::uint64_t end,
                    const FormatOptions& run_options, const Config& config,
                    const FormatterRegistry& registry, YamlFormatMode mode,
                    std::set<std::string>& anchors, std::string& output) {
    FormatOptions options = run_options;
    auto document = format_yaml_region(source, start, end, options, config, mode);
    if (!document || !stands_alone(*document, start) ||
        !yaml_aliases_name_anchors(source, *document->yaml, anchors)) {
        return false;
    }
    // As the whole-file path: Markdown held in scalars planned with the
    // region's own options (there is none without fmt: comments, which no
    // cut file holds, but the steps stay those of the whole file).
    FormatOptions planning = options;
    plan_markdown_document(source, *document, planning, false);
    reset_document_plans(*document);
    auto emitted = emit_yaml_document(source, *document, options, &registry, &emit_document);
    if (!emitted) {
        return false;
    }
    output += emitted->text;
    return true;
}

} // namespace

std::optional<std::string>
format_yaml_in_stretches(const Source& source, const FormatOptions& options, const Config& config,
                         const FormatterRegistry& registry, const YamlStretchLimits& limits) {
    if (source.text.size() < limits.min_file_bytes || source.text.empty()) {
        return std::nullopt;
    }
    std::vector<std::uint64_t> cuts = find_root_entry_cuts(source, limits.stretch_bytes);
    if (cuts.empty() || !whole_file_is_formatted(source)) {
        return std::nullopt;
    }
    cuts.push_back(source.text.size());
    // The pre-scan above stood for the whole file; the stretches are parsed
    // without one, as the whole file is once its pre-scan found nothing.
    YamlFormatMode mode{0, false, false, true};
    mode.markdown = markdown_for_yaml();
    mode.aliases_checked_by_caller = true;
    std::set<std::string> anchors;
    mode.source_delimiters = source_holds_configured_delimiter(source.text, config)
                                 ? YamlSourceDelimiters::Present
                                 : YamlSourceDelimiters::Absent;
    std::string output;
    // Formatting changes the length little; one allocation near the input's
    // size saves the copies of a doubling string.
    output.reserve(source.text.size() + source.text.size() / 16);
    std::uint64_t start = 0;
    for (const std::uint64_t end : cuts) {
        // Past the longest text that can be read back the whole file's
        // writer stops with its error, which only the whole path can place.
        if (!format_stretch(source, start, end, options, config, registry, mode, anchors, output) ||
            output.size() > kMaxSourceBytes) {
            return std::nullopt;
        }
        start = end;
    }
    return output;
}

} // namespace tovrin
