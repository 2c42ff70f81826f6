// Inline widths of YAML nodes and the source measurements of the planner.
#include "core/yaml/widths.h"

#include "core/internal_error.h"
#include "core/yaml/plan_context.h"

namespace tovrin {

// Builds the width functions' view of a model that is still being planned. Everything in it is
// borrowed: the node list is handed over as a pointer, so whatever is written to a node through
// this view lands in the model itself. The third member points back at the planning context, which
// therefore has to outlive the result.
YamlMeasureContext measure_context_for_plan(YamlPlanContext& context) {
    return YamlMeasureContext{context.source, &context.model.nodes, &context};
}

// The counterpart for writing: the same source and node list, but a null planning context, which
// is how code holding the view can tell the two phases apart. Both arguments are kept as
// addresses, so neither may be a temporary that dies before the view does.
YamlMeasureContext measure_context_for_emit(const Source& source, YamlModel& model) {
    return YamlMeasureContext{&source, &model.nodes, nullptr};
}

// Node indexes count from one, so index 1 is element 0 and, in a list of three nodes, 3 is the
// last valid index. The reference is mutable even though the view is const, because the view holds
// only a pointer to the list.
YamlNode& measured_node(const YamlMeasureContext& context, std::uint32_t index) {
    // The lower bound has to be checked before the subtraction: index 0 minus 1 would wrap to
    // 4294967295 and read far outside the list.
    internal_check(index >= 1 && index <= context.nodes->size(), "YAML node index out of range");
    return (*context.nodes)[index - 1];
}

bool yaml_node_protected(const YamlMeasureContext&, std::uint32_t) {
    internal_error("yaml_node_protected not built yet");
}
std::optional<std::uint64_t> yaml_inline_width(const YamlMeasureContext&, std::uint32_t, bool) {
    internal_error("yaml_inline_width not built yet");
}
std::optional<std::uint64_t> inline_width_cached(const YamlMeasureContext&, std::uint32_t) {
    internal_error("inline_width_cached not built yet");
}
std::optional<std::uint64_t> value_width_cached(const YamlMeasureContext&, std::uint32_t) {
    internal_error("value_width_cached not built yet");
}
std::optional<std::uint64_t> collection_inline_width(const YamlMeasureContext&, std::uint32_t) {
    internal_error("collection_inline_width not built yet");
}
std::optional<std::uint64_t> scalar_inline_width(const YamlMeasureContext&, std::uint32_t, bool) {
    internal_error("scalar_inline_width not built yet");
}
std::optional<std::uint64_t> flow_key_width(const YamlMeasureContext&, Span, std::uint32_t) {
    internal_error("flow_key_width not built yet");
}
std::optional<std::uint64_t> table_cell_width(const YamlMeasureContext&, Span, std::uint32_t,
                                              std::uint32_t) {
    internal_error("table_cell_width not built yet");
}
std::uint64_t entry_value_width(const YamlMeasureContext&, std::uint32_t) {
    internal_error("entry_value_width not built yet");
}
CollectionPropertiesWidth collection_properties_width(std::string_view, Span, Span, bool) {
    internal_error("collection_properties_width not built yet");
}
std::uint64_t single_quoted_width(std::string_view, bool) {
    internal_error("single_quoted_width not built yet");
}
DoubleQuotedWidth double_quoted_width(std::string_view) {
    internal_error("double_quoted_width not built yet");
}
std::uint64_t yaml_char_count(std::string_view) {
    internal_error("yaml_char_count not built yet");
}
std::uint64_t yaml_trimmed_char_count(std::string_view) {
    internal_error("yaml_trimmed_char_count not built yet");
}
std::uint64_t source_indent_of(const YamlMeasureContext&, std::uint32_t) {
    internal_error("source_indent_of not built yet");
}
LineIndent node_line_indent(const Source&, const YamlNode&, std::uint64_t) {
    internal_error("node_line_indent not built yet");
}
bool flow_node_spans_lines(const Source&, const YamlNode&, bool) {
    internal_error("flow_node_spans_lines not built yet");
}
bool flow_text_has_tab(const Source&, const YamlNode&) {
    internal_error("flow_text_has_tab not built yet");
}
bool block_expansion_fits(const YamlMeasureContext&, std::uint32_t, std::uint64_t, std::uint64_t,
                          std::uint64_t) {
    internal_error("block_expansion_fits not built yet");
}

} // namespace tovrin
