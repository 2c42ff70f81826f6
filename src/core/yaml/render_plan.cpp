// Protection and the render plan of one node, and the planning pass.
#include "core/yaml/render_plan.h"

#include "core/internal_error.h"
#include "core/yaml/plan_context.h"

namespace tovrin {

// Lays a node's directive state over the formatting options; the other functions read no argument
// and end in internal_error with their own name in the message.
bool is_directive_protected(std::string_view, const std::vector<DirectiveState>&,
                            const YamlNode&, bool) {
    internal_error("is_directive_protected not built yet");
}
void choose_render_plan(YamlPlanContext&, std::uint32_t) {
    internal_error("choose_render_plan not built yet");
}
RenderPlan choose_scalar_plan(std::string_view, const YamlNode&, bool, TriState, std::uint64_t,
                              bool, bool, std::uint64_t) {
    internal_error("choose_scalar_plan not built yet");
}
bool block_scalar_reindent_safe(std::string_view, const YamlNode&, std::uint64_t,
                                std::uint64_t) {
    internal_error("block_scalar_reindent_safe not built yet");
}
FormatOptions options_with_state_compact(const FormatOptions& options,
                                         const DirectiveState& state) {
    FormatOptions effective = options;
    // Unset must be ruled out first: compared with Yes alone it would turn compact off.
    if (state.compact != TriState::Unset) {
        effective.compact = state.compact == TriState::Yes;
    }
    return effective;
}
void store_render_plan(YamlPlanContext&, std::uint32_t, RenderPlan) {
    internal_error("store_render_plan not built yet");
}
// format_yaml_region calls this only under plan_while_parsing, after finish_document_records and
// before count_render_plans.
void plan_yaml_document(YamlPlanContext&, bool) {
    internal_error("plan_yaml_document not built yet");
}

} // namespace tovrin
