// Keeps the layout of a block collection as read where moving it would break
// the source text copied inside it.
//
// The walk follows the writers' own indentation: a root stands at its
// column; the values of a mapping and the items of a sequence one
// indentation width deeper; the keys of a mapping begun on an item line two
// columns after the "-", with a block sequence under one of its keys at the
// key's column and other block values one indentation width deeper.
#include "core/yaml/plan/verbatim_layout.h"

#include "core/internal_error.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/plan_context.h"

#include <algorithm>
#include <optional>

namespace tovrin {

namespace {

// What the text inside a collection asks of the collection's layout.
enum class Demand : std::uint8_t {
    None = 0,
    SourceColumn = 1, // some lines are copied at their source columns
    CopyWhole = 2,    // a value would lose its key unless the collection is copied
};

Demand stricter(Demand a, Demand b) {
    return std::max(a, b);
}

using Pin = std::optional<std::uint64_t>;

class LayoutWalk {
public:
    explicit LayoutWalk(YamlPlanContext& context) : context_(context) {}

    // The root of a document, written at its own column. `pin` is the column
    // of a split-off continuation that follows this root, if any.
    void root(std::uint32_t index, Pin pin) {
        YamlNode& node = at(index);
        if (!is_block_collection_node(node) || node.plan.kind == RenderPlanKind::Verbatim ||
            plan_is_rendered(node.plan, RenderStyle::Table)) {
            return;
        }
        if (plan_is_rendered(node.plan, RenderStyle::Compact)) {
            if (pin) {
                store_render_plan(context_, index, plan_of(RenderPlanKind::Default));
            } else if (root_written_compact(node)) {
                return;
            }
        }
        collection(index, block_collection_column(node), pin);
    }

    // A continuation root stays in block form, or its first line would not
    // continue the collection it belongs to.
    void continuation_root(std::uint32_t index) {
        if (plan_is_rendered(at(index).plan, RenderStyle::Compact)) {
            store_render_plan(context_, index, plan_of(RenderPlanKind::Default));
        }
    }

private:
    YamlNode& at(std::uint32_t index) {
        internal_check(index >= 1 && index <= context_.model.nodes.size(),
                       "YAML node index out of range");
        return context_.model.nodes[index - 1];
    }

    // The test by which the writer puts a compact root on one line: every
    // value present and either no block collection or one planned compact.
    bool root_written_compact(const YamlNode& node) {
        const auto plain_value = [this](std::uint32_t value) {
            return value != 0 && (!is_block_collection_node(at(value)) ||
                                  plan_is_rendered(at(value).plan, RenderStyle::Compact));
        };
        if (const auto* sequence = yaml_block_sequence_if(node)) {
            return std::all_of(
                sequence->items.begin(), sequence->items.end(),
                [&](const YamlSequenceItem& item) { return plain_value(item.value); });
        }
        const auto& entries = yaml_block_mapping(node).entries;
        return entries.size() >= 2 &&
               std::all_of(entries.begin(), entries.end(),
                           [&](const YamlMappingEntry& entry) { return plain_value(entry.value); });
    }

    // Whether the writers copy a scalar, flow or alias value from its node
    // span: planned Verbatim, skipped, or a formatter scalar (written as
    // read whenever its formatter gives nothing back). A block scalar holding Markdown is
    // written at the writer's column, as a rendered block scalar is.
    bool copied_as_read(const YamlNode& node) const {
        if (context_.document.states[node.state].skip != TriState::No) {
            return true;
        }
        switch (node.plan.kind) {
        case RenderPlanKind::Verbatim:
        case RenderPlanKind::EmbeddedFormatter:
            return true;
        default:
            return false;
        }
    }

    // A value that is not a block collection, on the line `line` of its key
    // or item. Copied from a node span that starts on that line, it brings
    // its key or "-" along at the source column. A value that starts on a
    // lower line is copied from its key or item line onwards by the writer
    // (so that the key and any properties on that line stay), again at the
    // source columns; only the first key of a mapping begun on an item line
    // cannot be copied that way, so there the whole collection is copied.
    Demand leaf(std::uint32_t value, Span line, bool first_on_item_line) {
        const YamlNode& node = at(value);
        switch (yaml_node_kind(node)) {
        case YamlNodeKind::Opaque:
            return Demand::SourceColumn;
        case YamlNodeKind::Empty:
            return Demand::None;
        default:
            break;
        }
        if (!copied_as_read(node)) {
            return Demand::None;
        }
        if (line.present() && node.span.begin_offset() == line.begin_offset()) {
            return Demand::SourceColumn;
        }
        return first_on_item_line ? Demand::CopyWhole : Demand::SourceColumn;
    }

    // A block collection value at `indent` when the writer puts it in block
    // form, with `has_comment` for a comment on its key or item line.
    Demand block_value(std::uint32_t value, std::uint64_t indent, bool has_comment, Pin pin) {
        YamlNode& node = at(value);
        if (node.plan.kind == RenderPlanKind::Verbatim) {
            return Demand::SourceColumn;
        }
        if (plan_is_rendered(node.plan, RenderStyle::Table)) {
            return Demand::None; // the rows are written anew
        }
        if (plan_is_rendered(node.plan, RenderStyle::Compact) && !has_comment) {
            if (!(pin && block_collection_column(node) <= *pin)) {
                return Demand::None;
            }
            store_render_plan(context_, value, plan_of(RenderPlanKind::Default));
        }
        return collection(value, indent, pin);
    }

    // A block collection written in block form at `indent`: turned Verbatim
    // when what it holds cannot move with it. Returns its demand on its parent.
    Demand collection(std::uint32_t index, std::uint64_t indent, Pin pin) {
        const YamlNode& node = at(index);
        const std::uint64_t column = block_collection_column(node);
        Demand demand = inner_demand(index, indent, false, pin);
        if (pin && column <= *pin) {
            demand = stricter(demand, Demand::SourceColumn);
        }
        if (demand == Demand::CopyWhole || (demand == Demand::SourceColumn && indent != column)) {
            store_render_plan(context_, index, plan_of(RenderPlanKind::Verbatim));
            return Demand::SourceColumn;
        }
        return Demand::None;
    }

    // The demand of the entries or items of a collection written at `indent`.
    Demand inner_demand(std::uint32_t index, std::uint64_t indent, bool item_line, Pin pin) {
        Demand demand = Demand::None;
        if (yaml_node_kind(at(index)) == YamlNodeKind::BlockMapping) {
            const std::size_t count = yaml_block_mapping(at(index)).entries.size();
            for (std::size_t i = 0; i < count; ++i) {
                const Pin child_pin = i + 1 == count ? pin : Pin{};
                demand = stricter(demand, entry_demand(index, i, indent, item_line, child_pin));
            }
            return demand;
        }
        const std::size_t count = yaml_block_sequence(at(index)).items.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Pin child_pin = i + 1 == count ? pin : Pin{};
            demand = stricter(demand, item_demand(index, i, indent, child_pin));
        }
        return demand;
    }

    Demand entry_demand(std::uint32_t mapping, std::size_t i, std::uint64_t indent, bool item_line,
                        Pin pin) {
        // The walk below stores plans only, so the entry stays in place.
        const YamlMappingEntry& entry = yaml_block_mapping(at(mapping)).entries[i];
        const std::uint32_t value = entry.value;
        if (value == 0) {
            return Demand::SourceColumn; // the key line is copied
        }
        const Span key_line = entry.key_line;
        const bool has_comment = entry.trailing_comment.present();
        const bool explicit_key = entry.explicit_key;
        const bool explicit_copied = explicit_key && explicit_entry_copied(entry);
        const YamlNode& node = at(value);
        const bool block = is_block_collection_node(node);
        if (explicit_copied || yaml_node_kind(node) == YamlNodeKind::Opaque ||
            (block && block_collection_hint(node).present() &&
             node.plan.kind == RenderPlanKind::Verbatim)) {
            return Demand::SourceColumn; // the entry span is copied
        }
        if (block) {
            const bool under_key = item_line && yaml_node_kind(node) == YamlNodeKind::BlockSequence;
            const std::uint64_t value_indent =
                under_key ? indent : indent + context_.options.indent_width;
            return block_value(value, value_indent, has_comment, pin);
        }
        const Demand demand = leaf(value, key_line, item_line && i == 0);
        // An explicit entry whose value is copied is copied whole.
        return explicit_key && demand == Demand::CopyWhole ? Demand::SourceColumn : demand;
    }

    // Whether the writer copies an explicit-key entry's span whole.
    bool explicit_entry_copied(const YamlMappingEntry& entry) {
        if (entry.value == 0 || !entry.colon.present() || entry.colon.length() == 0) {
            return true;
        }
        const Source& source = *context_.source;
        const std::size_t first = source_line_of(source, entry.entry.begin_offset());
        if (source_line_of(source, entry.colon.begin_offset()) != first + 1) {
            return true;
        }
        if (entry.key != 0) {
            const Span key = at(entry.key).span;
            if (key.end > 0 && source_line_of(source, key.end_offset() - 1) != first) {
                return true;
            }
        }
        const YamlNode& value = at(entry.value);
        return context_.document.states[value.state].skip != TriState::No ||
               (!is_block_collection_node(value) && copied_as_read(value));
    }

    Demand item_demand(std::uint32_t sequence, std::size_t i, std::uint64_t indent, Pin pin) {
        const YamlSequenceItem& item = yaml_block_sequence(at(sequence)).items[i];
        const std::uint32_t value = item.value;
        if (value == 0) {
            return Demand::SourceColumn; // the item line is copied
        }
        const Span item_line = item.item_line;
        const bool has_comment = item.trailing_comment.present();
        const bool inline_value = item.inline_value;
        YamlNode& node = at(value);
        if (!is_block_collection_node(node)) {
            return leaf(value, item_line, false);
        }
        if (block_collection_hint(node).present() && node.plan.kind == RenderPlanKind::Verbatim) {
            return Demand::SourceColumn; // copied from the item line's start
        }
        if (inline_value && node.plan.kind == RenderPlanKind::Verbatim) {
            // A collection begun on the item line has a node span that
            // starts after the "-": copied alone, its first line would move.
            return Demand::CopyWhole;
        }
        const bool after_outer_item = marker_follows_an_outer_item(*context_.source, item);
        if (inline_value && yaml_node_kind(node) == YamlNodeKind::BlockMapping &&
            !(plan_is_rendered(node.plan, RenderStyle::Compact) && !has_comment)) {
            return item_mapping(value, indent, block_collection_column(at(sequence)),
                                after_outer_item, pin);
        }
        if (inline_value && yaml_node_kind(node) == YamlNodeKind::BlockMapping && pin &&
            block_collection_column(node) <= *pin) {
            store_render_plan(context_, value, plan_of(RenderPlanKind::Default));
            return item_mapping(value, indent, block_collection_column(at(sequence)),
                                after_outer_item, pin);
        }
        return block_value(value, indent + context_.options.indent_width, has_comment, pin);
    }

    // A mapping begun on an item line: the writer always lays it out after
    // "- ", so it cannot be copied alone; a demand it cannot meet goes to
    // its sequence as CopyWhole. Where the item line also holds an outer
    // item ("- - ? x"), text copied from that line's start would write the
    // outer "-" a second time: any demand goes to the sequence.
    Demand item_mapping(std::uint32_t index, std::uint64_t sequence_indent,
                        std::uint64_t sequence_column, bool after_outer_item, Pin pin) {
        const std::uint64_t indent = sequence_indent + 2;
        const std::uint64_t column = block_collection_column(at(index));
        Demand demand = inner_demand(index, indent, true, pin);
        if (pin && column <= *pin) {
            demand = stricter(demand, Demand::SourceColumn);
        }
        if (demand == Demand::CopyWhole ||
            (demand == Demand::SourceColumn &&
             (indent != column || sequence_indent != sequence_column || after_outer_item))) {
            return Demand::CopyWhole;
        }
        return Demand::None;
    }

    YamlPlanContext& context_;
};

} // namespace

namespace {

// Where a value's own text starts: its content, after any properties.
std::uint64_t value_content_start(const YamlNode& node) {
    if (const auto* scalar = std::get_if<YamlScalar>(&node.payload)) {
        return scalar_extras(*scalar).header_line.present()
                   ? scalar_extras(*scalar).header_line.begin_offset()
                   : scalar->value.begin_offset();
    }
    if (const auto* sequence = yaml_flow_sequence_if(node)) {
        return sequence->text.begin_offset();
    }
    if (const auto* mapping = yaml_flow_mapping_if(node)) {
        return mapping->text.begin_offset();
    }
    if (const auto* alias = std::get_if<YamlAlias>(&node.payload)) {
        return alias->alias.begin_offset();
    }
    return node.span.begin_offset();
}

bool starts_before(Span span, std::uint64_t offset) {
    return span.present() && span.begin_offset() < offset;
}

// A scalar, flow or alias value that stands on the lines below its key or
// dash is written by the entry writers after "key: " or "- " on the key's
// line. That is only sound when nothing lies between: a comment on the key
// line, comment or blank lines above the value, a tag or anchor left on the
// key line, or a block scalar header on a line of its own (its body would
// then be placed as if the header stood on the key line). Such a value is
// kept as read, and the writers copy it from the key line on.
void keep_value_below(YamlPlanContext& context, std::uint32_t value, Span line, Span line_comment) {
    if (value == 0) {
        return;
    }
    YamlNode& node = context.model.nodes[value - 1];
    const YamlNodeKind kind = yaml_node_kind(node);
    if (kind != YamlNodeKind::Scalar && kind != YamlNodeKind::FlowSequence &&
        kind != YamlNodeKind::FlowMapping && kind != YamlNodeKind::Alias) {
        return;
    }
    if (node.plan.kind == RenderPlanKind::Verbatim || !line.present() ||
        value_content_start(node) < line.end_offset()) {
        return;
    }
    Span tag;
    Span anchor;
    bool header = false;
    if (const auto* scalar = std::get_if<YamlScalar>(&node.payload)) {
        tag = scalar_extras(*scalar).tag;
        anchor = scalar_extras(*scalar).anchor;
        header = scalar_extras(*scalar).header_line.present();
    } else if (const auto* sequence = yaml_flow_sequence_if(node)) {
        tag = sequence->tag;
        anchor = sequence->anchor;
    } else if (const auto* mapping = yaml_flow_mapping_if(node)) {
        tag = mapping->tag;
        anchor = mapping->anchor;
    }
    const std::uint64_t line_end = line.end_offset();
    if (line_comment.present() || !node.leading_trivia.empty() || header ||
        starts_before(tag, line_end) || starts_before(anchor, line_end)) {
        store_render_plan(context, value, plan_of(RenderPlanKind::Verbatim));
    }
}

void keep_values_below_their_keys(YamlPlanContext& context) {
    for (std::size_t i = 0; i < context.model.nodes.size(); ++i) {
        const YamlNode& node = context.model.nodes[i];
        if (const auto* mapping = yaml_block_mapping_if(node)) {
            for (std::size_t e = 0; e < mapping->entries.size(); ++e) {
                const YamlMappingEntry& entry =
                    yaml_block_mapping(context.model.nodes[i]).entries[e];
                keep_value_below(context, entry.value, entry.key_line, entry.trailing_comment);
            }
        } else if (const auto* sequence = yaml_block_sequence_if(node)) {
            for (std::size_t t = 0; t < sequence->items.size(); ++t) {
                const YamlSequenceItem& item = yaml_block_sequence(context.model.nodes[i]).items[t];
                keep_value_below(context, item.value, item.item_line, item.trailing_comment);
            }
        }
    }
}

void keep_plain_scalar_as_read(YamlPlanContext& context, std::uint32_t index) {
    const auto* scalar = std::get_if<YamlScalar>(&context.model.nodes[index - 1].payload);
    if (scalar != nullptr && scalar->style == YamlScalarStyle::Plain) {
        store_render_plan(context, index, plan_of(RenderPlanKind::Verbatim));
    }
}

} // namespace

void keep_verbatim_layouts(YamlPlanContext& context) {
    keep_values_below_their_keys(context);
    LayoutWalk walk(context);
    const std::vector<YamlDocumentRecord>& documents = context.model.documents;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const std::uint32_t root = documents[i].root;
        if (root == 0) {
            continue;
        }
        // A root with no marker between it and the previous root continues
        // that root's last collection (a directive line ended a sequence).
        Pin pin;
        if (i + 1 < documents.size() && documents[i + 1].root != 0 &&
            !documents[i + 1].start_marker.present() && !documents[i].end_marker.present()) {
            YamlMeasureContext measure = measure_context_for_plan(context);
            pin = source_indent_of(measure, documents[i + 1].root);
        }
        if (i > 0 && !documents[i].start_marker.present() &&
            !documents[i - 1].end_marker.present() && documents[i - 1].root != 0) {
            walk.continuation_root(root);
            // A plain scalar split off as a root of its own is more text of
            // the scalar before it to a reader ("  a" over " b c" is "a b c"):
            // both are written as read, for a block scalar made of either
            // would end that scalar.
            keep_plain_scalar_as_read(context, documents[i - 1].root);
            keep_plain_scalar_as_read(context, root);
        }
        walk.root(root, pin);
    }
}

} // namespace tovrin
