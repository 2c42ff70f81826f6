// Plans of block collection entries in their parent's context. A node is
// first planned on its own; here its plan is revised for the place its parent
// writes it: the room left after "- " or "key: ", whether a comment on the
// item or key line keeps it in block form, and the column a block scalar's
// body moves to.
#include "core/yaml/plan/entry_plan.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/saturating.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/plan/typing.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/plan_context.h"
#include "core/yaml/read/lex.h"

namespace tovrin {

namespace {

YamlNode& node_at(YamlPlanContext& context, std::uint32_t index) {
    internal_check(index >= 1 && index <= context.model.nodes.size(),
                   "YAML node index out of range");
    return context.model.nodes[index - 1];
}

bool has_scalar_style(const RenderPlan& plan) {
    return plan.kind == RenderPlanKind::Rendered &&
           (plan.style == RenderStyle::EmptyMarkdownScalar ||
            plan.style == RenderStyle::MarkdownScalar || plan.style == RenderStyle::RenderedScalar);
}

bool compact_in_force(const YamlPlanContext& context, const YamlNode& node,
                      const FormatOptions& options) {
    const TriState compact = context.document.states[node.state].compact;
    return compact != TriState::Unset ? compact == TriState::Yes : options.compact;
}

std::optional<EntryPlan> change(std::uint32_t node, RenderPlan plan) {
    return EntryPlan{node, plan};
}

// A block collection written after "- " or "key: " with `room` characters
// left on the line. `keep_compact` says whether the entry allows a compact
// plan at all (no comment on its line, compact in force, no properties).
//
// A collection planned in block form only because it did not fit at its
// source column is written compact when it fits where its entry puts it:
// otherwise the output, read again with the collection at that column, would
// be planned compact and the formatting would not be stable.
std::optional<EntryPlan> block_value_plan(YamlPlanContext& context, std::uint32_t index,
                                          std::uint64_t room, bool keep_compact) {
    const YamlMeasureContext measure = measure_context_for_plan(context);
    const auto fits = [&]() {
        const std::optional<std::uint64_t> width = collection_inline_width(measure, index);
        return width && *width <= room;
    };
    const YamlNode& node = node_at(context, index);
    if (block_collection_hint(node).present()) {
        return change(index, fits() ? rendered_plan(RenderStyle::Compact)
                                    : plan_of(RenderPlanKind::Verbatim));
    }
    if (!plan_is_rendered(node.plan, RenderStyle::Compact)) {
        if (node.plan.kind == RenderPlanKind::Default && keep_compact && fits()) {
            return change(index, rendered_plan(RenderStyle::Compact));
        }
        return std::nullopt;
    }
    if (keep_compact && fits()) {
        return std::nullopt;
    }
    return change(index, plan_of(RenderPlanKind::Default));
}

// A flow collection written after "- " or "key: ": it stays when it fits on
// one line (`used` columns before it); otherwise it is expanded to block form
// at `expand_indent` when it can be, or copied when it spans lines.
//
// A collection planned expanded in its own context was tested at its source
// indentation, not at the column its entry puts it: where it fits on the
// entry's line it is written inline, and where the expansion does not fit at
// the entry's column it stays on one line (the writer could not expand it).
// Its fit is measured by its normalised width, which is what it would be
// written as.
std::optional<EntryPlan> flow_value_plan(YamlPlanContext& context, std::uint32_t index,
                                         std::uint64_t used, bool has_comment,
                                         std::uint64_t expand_indent,
                                         const FormatOptions& options) {
    const YamlMeasureContext measure = measure_context_for_plan(context);
    const bool multi_line =
        flow_node_spans_lines(*context.source, node_at(context, index), options.compact);
    const bool expanded = plan_is_rendered(node_at(context, index).plan, RenderStyle::ExpandedFlow);
    std::uint64_t width = entry_value_width(measure, index);
    // What an expanded plan falls back to: one line, as in its own context.
    RenderPlan one_line = plan_of(RenderPlanKind::Default);
    if (expanded) {
        if (const std::optional<std::uint64_t> normalised = value_width_cached(measure, index)) {
            width = *normalised;
            one_line = rendered_plan(RenderStyle::InlineFlow);
        }
    }
    if (used + width + 2 <= options.line_width && !multi_line) {
        return expanded ? change(index, one_line) : std::nullopt;
    }
    if (!has_comment && block_expansion_fits(measure, index, expand_indent, options.line_width,
                                             options.indent_width)) {
        return change(index, rendered_plan(RenderStyle::ExpandedFlow));
    }
    if (multi_line) {
        return change(index, plan_of(RenderPlanKind::Verbatim));
    }
    // A TAB keeps the collection from being expanded, and its one-line form
    // would write the TAB as an escape the next run could expand: too wide
    // for the entry's line, it is written as read.
    if (flow_text_has_tab(*context.source, node_at(context, index))) {
        return change(index, plan_of(RenderPlanKind::Default));
    }
    return expanded ? change(index, one_line) : std::nullopt;
}

// A scalar planned for rendering, checked again for the column its body
// moves to.
std::optional<EntryPlan> scalar_value_plan(YamlPlanContext& context, std::uint32_t index,
                                           std::uint64_t target) {
    const YamlNode& node = node_at(context, index);
    // Only a block scalar's plan depends on the column its body moves to.
    // Any other scalar holding a scalar style got it from choose_scalar_plan
    // over the same node, state and options (no other code makes a scalar
    // style), and would get the same plan again: there is nothing to revise.
    if (!scalar_extras(std::get<YamlScalar>(node.payload)).body.present()) {
        return std::nullopt;
    }
    const DirectiveState& state = context.document.states[node.state];
    return change(index,
                  choose_scalar_plan(context.source->text, node, state.formatter.has_value(),
                                     state.markdown, context.options.indent_width,
                                     context.options.skip_embedded_formatters, true, target));
}

// The column a flow value is expanded at when it does not fit on its line.
// After "- " a mapping continues the dash's line, its keys two columns in,
// while a sequence starts on the next line one indentation deeper. Under a
// key of a mapping begun on an item line, a sequence stands at the key's
// column, as a block sequence there is read back.
std::uint64_t flow_expansion_indent(const YamlNode& value, std::uint64_t indent, bool after_dash,
                                    bool item_line_mapping, const FormatOptions& options) {
    const bool sequence = yaml_node_kind(value) == YamlNodeKind::FlowSequence;
    if (after_dash) {
        return sequence ? indent + options.indent_width : indent + 2;
    }
    return item_line_mapping && sequence ? indent : indent + options.indent_width;
}

std::optional<EntryPlan> plan_mapping_value(YamlPlanContext& context, Span key_span,
                                            bool has_key_comment, std::uint32_t value,
                                            std::uint64_t indent, const FormatOptions& options,
                                            bool item_line_mapping);

// Plans the entries of one block collection at indentation `indent`, storing
// the results; with `recurse`, goes on into every entry's node. A mapping
// begun on an item line (`item_line_mapping`) has its keys at `indent`.
void plan_entries(YamlPlanContext& context, std::uint32_t index, std::uint64_t indent, bool recurse,
                  bool item_line_mapping) {
    const YamlNodeKind kind = yaml_node_kind(node_at(context, index));
    if (kind != YamlNodeKind::BlockSequence && kind != YamlNodeKind::BlockMapping) {
        return;
    }
    const FormatOptions options = options_with_state_compact(
        context.options, context.document.states[node_at(context, index).state]);
    const std::uint64_t child_indent = indent + context.options.indent_width;
    for (std::size_t i = 0;; ++i) {
        // Re-read every time: nothing may change the collection under us.
        const YamlNode& node = node_at(context, index);
        if (yaml_node_kind(node) != kind) {
            internal_error(kind == YamlNodeKind::BlockSequence
                               ? "YAML sequence node changed during planning"
                               : "YAML mapping node changed during planning");
        }
        std::uint32_t child = 0;
        bool has_comment = false;
        bool child_on_item_line = false;
        std::optional<EntryPlan> plan;
        if (kind == YamlNodeKind::BlockSequence) {
            const auto& items = yaml_block_sequence(node).items;
            if (i >= items.size()) {
                break;
            }
            const YamlSequenceItem& item = items[i];
            child = item.value;
            has_comment = item.trailing_comment.present();
            child_on_item_line =
                item.inline_value && child != 0 &&
                yaml_node_kind(node_at(context, child)) == YamlNodeKind::BlockMapping;
            plan =
                plan_sequence_item(context, has_comment, child, item.inline_value, indent, options);
        } else {
            const auto& entries = yaml_block_mapping(node).entries;
            if (i >= entries.size()) {
                break;
            }
            const YamlMappingEntry& entry = entries[i];
            child = entry.value;
            has_comment = entry.trailing_comment.present();
            plan = plan_mapping_value(context, entry.key_span, has_comment, child, indent, options,
                                      item_line_mapping);
        }
        if (plan) {
            store_render_plan(context, plan->node, plan->plan);
        }
        if (recurse && child != 0) {
            const YamlNode& value = node_at(context, child);
            const bool use_given = !has_comment && is_block_collection_node(value) &&
                                   !plan_is_rendered(value.plan, RenderStyle::Compact);
            if (child_on_item_line) {
                // Its keys stand two columns in from the dash.
                plan_entries(context, child,
                             use_given ? indent + 2 : block_collection_column(value), true, true);
            } else if (kind == YamlNodeKind::BlockMapping && item_line_mapping &&
                       yaml_node_kind(value) == YamlNodeKind::BlockSequence) {
                // A block sequence under a key of an item-line mapping
                // stands at the key's column.
                plan_block_collection_entries(context, child, use_given, indent);
            } else {
                plan_block_collection_entries(context, child, use_given, child_indent);
            }
        }
    }
}

} // namespace

void plan_block_collection_entries(YamlPlanContext& context, std::uint32_t index,
                                   bool use_given_indent, std::uint64_t indent) {
    const YamlNode& node = node_at(context, index);
    if (!is_block_collection_node(node)) {
        return;
    }
    plan_entries(context, index, use_given_indent ? indent : block_collection_column(node), true,
                 false);
}

std::optional<EntryPlan> plan_sequence_item(YamlPlanContext& context, bool has_item_comment,
                                            std::uint32_t item, bool inline_value,
                                            std::uint64_t indent, const FormatOptions& options) {
    if (item == 0) {
        return std::nullopt;
    }
    const YamlNode& node = node_at(context, item);
    if (is_block_collection_node(node)) {
        const std::uint64_t room = saturating_sub(options.line_width, indent + 2);
        if (!block_collection_hint(node).present() && inline_value) {
            // A one-entry mapping begun on the item line with a scalar value
            // stays in block form: "- k: v" is already one line.
            if (const auto* mapping = yaml_block_mapping_if(node)) {
                if (mapping->entries.size() == 1 && mapping->entries[0].value != 0 &&
                    !is_block_collection_node(node_at(context, mapping->entries[0].value))) {
                    return plan_is_rendered(node.plan, RenderStyle::Compact)
                               ? change(item, plan_of(RenderPlanKind::Default))
                               : std::nullopt;
                }
            }
        }
        const bool keep_compact = !has_item_comment && compact_in_force(context, node, options) &&
                                  !has_explicit_properties(context.source->text, node);
        return block_value_plan(context, item, room, keep_compact);
    }
    if (is_flow_collection_node(node)) {
        return flow_value_plan(context, item, indent, has_item_comment,
                               flow_expansion_indent(node, indent, true, false, options), options);
    }
    if (yaml_node_kind(node) == YamlNodeKind::Scalar && has_scalar_style(node.plan)) {
        return scalar_value_plan(context, item, indent + options.indent_width);
    }
    return std::nullopt;
}

namespace {

std::optional<EntryPlan> plan_mapping_value(YamlPlanContext& context, Span key_span,
                                            bool has_key_comment, std::uint32_t value,
                                            std::uint64_t indent, const FormatOptions& options,
                                            bool item_line_mapping) {
    if (value == 0) {
        return std::nullopt;
    }
    // The key's width counts only where a collection value may share the
    // key's line; most values are scalars, which never ask.
    const auto key_width = [&] {
        const std::string_view key =
            key_span.present() ? trim_ascii_whitespace(span_text(context.source->text, key_span))
                               : std::string_view{};
        return yaml_char_count(key);
    };
    const YamlNode& node = node_at(context, value);
    if (is_block_collection_node(node)) {
        const std::uint64_t room = saturating_sub(options.line_width, indent + key_width() + 2);
        const bool keep_compact = !has_key_comment && compact_in_force(context, node, options) &&
                                  !has_explicit_properties(context.source->text, node);
        return block_value_plan(context, value, room, keep_compact);
    }
    if (is_flow_collection_node(node)) {
        return flow_value_plan(
            context, value, indent + key_width(), has_key_comment,
            flow_expansion_indent(node, indent, false, item_line_mapping, options), options);
    }
    if (yaml_node_kind(node) == YamlNodeKind::Scalar && has_scalar_style(node.plan)) {
        return scalar_value_plan(context, value, indent + options.indent_width);
    }
    return std::nullopt;
}

} // namespace

void plan_entries_while_parsing(YamlPlanContext& context, std::uint32_t index) {
    if (!context.plan_while_parsing) {
        return;
    }
    const YamlNode& node = node_at(context, index);
    if (!is_block_collection_node(node)) {
        return;
    }
    plan_entries(context, index, block_collection_column(node), false, false);
}

} // namespace tovrin
