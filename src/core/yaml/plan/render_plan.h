// The render plan of each YAML node: the decision, taken before anything is
// written, of how the writers lay the node out. A node's plan follows from its
// protection (left exactly as written?), its directive state, the region's
// options, its source indentation and its inline widths. Planning runs while
// the parser appends nodes, in the planning pass after the parse, and again
// when a host re-plans a YAML child; the last write wins.
#pragma once

#include "core/document/directive_state.h"
#include "core/document/yaml_model.h"
#include "core/options.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrin {

struct YamlPlanContext;

// Whether the node is left as written: a skip state, a template expression in
// its text (searched only when search_template_delimiters), or an empty
// scalar with a tag or anchor that is not to be formatted as Markdown.
bool is_directive_protected(std::string_view source_text, const std::vector<DirectiveState>& states,
                            const YamlNode& node, bool search_template_delimiters);

// Decides the node's protection when undecided, then chooses and stores its
// plan; a scalar planned MarkdownScalar gets its Markdown plan too. The index
// is one-based.
void choose_render_plan(YamlPlanContext& context, std::uint32_t index);

// The plan of a scalar node. With check_reindent, a block scalar is kept
// Verbatim when its body cannot be moved to target_indent safely.
RenderPlan choose_scalar_plan(std::string_view source_text, const YamlNode& node,
                              bool embedded_formatter_named, TriState markdown,
                              std::uint64_t indent_width, bool skip_embedded_formatters,
                              bool check_reindent, std::uint64_t target_indent);

// Whether a block scalar's body can be written at target_indent (its plan
// stays RenderedScalar) or must be copied (Verbatim).
bool block_scalar_reindent_safe(std::string_view source_text, const YamlNode& node,
                                std::uint64_t indent_width, std::uint64_t target_indent);

// The region's options with compact from the state when the state sets it.
FormatOptions options_with_state_compact(const FormatOptions& options, const DirectiveState& state);

// The options a Markdown flow scalar is formatted with: the region's options
// with the state's Markdown settings (markdown_options_for_state) and its
// compact setting laid over them.
FormatOptions markdown_scalar_options(const FormatOptions& options, const DirectiveState& state);

// Stores a plan into the node and notes Markdown content in the document.
void store_render_plan(YamlPlanContext& context, std::uint32_t index, RenderPlan plan);

// The planning pass: with full, both width caches of every node are reset and
// every node is planned again; otherwise only nodes still undecided. Then the
// entries of every document's root are planned top-down.
void plan_yaml_document(YamlPlanContext& context, bool full);

// Plan constructors.
inline RenderPlan plan_of(RenderPlanKind kind) {
    return RenderPlan{kind, RenderStyle::Table, 0};
}
inline RenderPlan rendered_plan(RenderStyle style) {
    return RenderPlan{RenderPlanKind::Rendered, style, 0};
}
inline bool plan_is_rendered(const RenderPlan& plan, RenderStyle style) {
    return plan.kind == RenderPlanKind::Rendered && plan.style == style;
}

} // namespace tovrin
