/*
 * Copies the YAML trees of a document and its children into a flat snapshot, and later compares a
 * snapshot tree with a tree whose spans point into the output. build_yaml_snapshot consumes the
 * document and stores nodes, child links, roots and texts in shared lists joined by one-based
 * indices, where node index 0 means no node. compare_nodes walks both trees in step, handing
 * children to compare_collections and values to compare_scalars. A result of false means the trees
 * differ, while a Diagnostic means a scalar could not be read. The mode taken from a scalar's plan
 * while copying decides how strictly its content is held.
 */
#include "core/yaml/compare/equivalence.h"

#include "core/ascii.h"
#include "core/document/blocks.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/read/properties.h"

#include <utility>

namespace tovrin {
namespace {

Diagnostic equivalence_error(std::string_view message) {
    return diagnostic_from_message(message);
}

// The cast would wrap silently on a larger count, so the check comes before it. The value
// 4294967295 itself is already refused.
std::uint32_t checked_snapshot_index(std::size_t count) {
    internal_check(count < 4294967295U, "YAML snapshot node index overflowed usize");
    return static_cast<std::uint32_t>(count);
}

// A plan that hands the content to another formatter, or renders it as Markdown, may rewrite the
// text, so comparing values would refuse wanted changes. Plans of other kinds and styles have to
// keep the value, apart from the empty Markdown style, whose output must be an empty string.
EquivalenceMode mode_of_plan(const RenderPlan& plan) {
    switch (plan.kind) {
    case RenderPlanKind::NestedDocument:
    case RenderPlanKind::EmbeddedFormatter:
        return EquivalenceMode::ContentMayChange;
    case RenderPlanKind::Rendered:
        if (plan.style == RenderStyle::MarkdownScalar) {
            return EquivalenceMode::ContentMayChange;
        }
        if (plan.style == RenderStyle::EmptyMarkdownScalar) {
            return EquivalenceMode::EmptyMarkdown;
        }
        return EquivalenceMode::Exact;
    case RenderPlanKind::Default:
    case RenderPlanKind::Verbatim:
        return EquivalenceMode::Exact;
    }
    return EquivalenceMode::Exact;
}

// A scalar rule on anything but a scalar is a planner fault.
void check_collection_plan(const RenderPlan& plan, std::string_view kind_words) {
    if (mode_of_plan(plan) != EquivalenceMode::Exact) {
        internal_error("scalar YAML emit rule was attached to a " + std::string(kind_words));
    }
}

// node_index is one-based within its own model, and base is the number of nodes in the snapshot
// before that model was added. With base 10, index 3 becomes 13, stored at snapshot.nodes[12].
// Index 0 stays 0, since adding base would make it point at another model's last node.
std::uint32_t translated(std::uint32_t node_index, std::uint32_t base) {
    return node_index == 0 ? 0 : checked_snapshot_index(std::size_t{base} + node_index);
}

// Builds the record for one node and appends its child links to snapshot.items or snapshot.pairs,
// but leaves adding the record itself to the caller. It doesn't recurse: links are worked out from
// base alone, so a child may be linked before its own record exists.
YamlSnapshotNode snapshot_node_of(YamlSnapshot& snapshot, const YamlNode& node,
                                  std::uint32_t base) {
    YamlSnapshotNode out;
    switch (yaml_node_kind(node)) {
    case YamlNodeKind::Empty:
        out.kind = YamlSnapshotKind::Empty;
        break;
    case YamlNodeKind::Scalar: {
        const auto& scalar = std::get<YamlScalar>(node.payload);
        out.kind = YamlSnapshotKind::Scalar;
        // A scalar is the one kind whose mode is taken from the plan; for the others
        // check_collection_plan insists on Exact.
        out.mode = mode_of_plan(node.plan);
        out.style = scalar.style;
        out.core_type = scalar.core_type;
        out.header = scalar_extras(scalar).header;
        out.value = scalar.value;
        out.body = scalar_extras(scalar).body;
        out.tag = scalar_extras(scalar).tag;
        out.anchor = scalar_extras(scalar).anchor;
        break;
    }
    case YamlNodeKind::BlockSequence: {
        check_collection_plan(node.plan, "sequence");
        const auto& sequence = yaml_block_sequence(node);
        out.kind = YamlSnapshotKind::Sequence;
        out.tag = sequence.tag;
        out.anchor = sequence.anchor;
        out.column = sequence.column;
        // Has to be read before the loop appends. With 4 links already stored and 3 items,
        // first_child is 4 and the children are items[4] to items[6].
        out.first_child = checked_snapshot_index(snapshot.items.size());
        out.child_count = checked_snapshot_index(sequence.items.size());
        for (const YamlSequenceItem& item : sequence.items) {
            snapshot.items.push_back(translated(item.value, base));
        }
        break;
    }
    case YamlNodeKind::BlockMapping: {
        check_collection_plan(node.plan, "mapping");
        const auto& mapping = yaml_block_mapping(node);
        out.kind = YamlSnapshotKind::Mapping;
        out.tag = mapping.tag;
        out.anchor = mapping.anchor;
        out.column = mapping.column;
        // Mappings index into pairs while sequences index into items, so first_child means nothing
        // without the kind.
        out.first_child = checked_snapshot_index(snapshot.pairs.size());
        out.child_count = checked_snapshot_index(mapping.entries.size());
        for (const YamlMappingEntry& entry : mapping.entries) {
            snapshot.pairs.push_back({translated(entry.key, base), translated(entry.value, base)});
        }
        break;
    }
    case YamlNodeKind::FlowSequence: {
        check_collection_plan(node.plan, "flow sequence");
        const auto& sequence = yaml_flow_sequence(node);
        // Flow and block sequences get the same kind, so a change between the two notations is no
        // difference. No column is recorded for the flow form. Flow mappings below are handled
        // alike.
        out.kind = YamlSnapshotKind::Sequence;
        out.tag = sequence.tag;
        out.anchor = sequence.anchor;
        out.first_child = checked_snapshot_index(snapshot.items.size());
        out.child_count = checked_snapshot_index(sequence.items.size());
        for (const std::uint32_t item : sequence.items) {
            snapshot.items.push_back(translated(item, base));
        }
        break;
    }
    case YamlNodeKind::FlowMapping: {
        check_collection_plan(node.plan, "flow mapping");
        const auto& mapping = yaml_flow_mapping(node);
        out.kind = YamlSnapshotKind::Mapping;
        out.tag = mapping.tag;
        out.anchor = mapping.anchor;
        out.first_child = checked_snapshot_index(snapshot.pairs.size());
        out.child_count = checked_snapshot_index(mapping.entries.size());
        for (const YamlFlowEntry& entry : mapping.entries) {
            snapshot.pairs.push_back({translated(entry.key, base), translated(entry.value, base)});
        }
        break;
    }
    case YamlNodeKind::Alias:
        check_collection_plan(node.plan, "alias");
        out.kind = YamlSnapshotKind::Alias;
        out.value = std::get<YamlAlias>(node.payload).alias;
        break;
    case YamlNodeKind::Opaque:
        check_collection_plan(node.plan, "opaque node");
        out.kind = YamlSnapshotKind::Opaque;
        // An opaque node has no pieces to compare, so the whole span is kept and its text has to
        // match exactly.
        out.value = node.span;
        break;
    }
    return out;
}

// A tag that leads to the core type Other counts as string typed, so content under such a tag may
// also be rewritten. Other without a tag does not.
bool is_string_typed(YamlCoreType core_type, Span tag) {
    return core_type == YamlCoreType::String || (core_type == YamlCoreType::Other && tag.present());
}

bool scalar_values_equal(const YamlScalarValue& a, const YamlScalarValue& b) {
    // Kinds are compared before text, so the string "1" and the integer 1 differ although their
    // text is the same.
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
    case YamlScalarValueKind::Null:
        return true;
    case YamlScalarValueKind::Bool:
        return a.truth == b.truth;
    // An unreadable value equals nothing, not even another unreadable one, because neither side is
    // known.
    case YamlScalarValueKind::Unreadable:
        return false;
    default:
        return a.text() == b.text();
    }
}

// index is one-based and must not be 0; compare_nodes has dealt with 0 before it calls this.
const YamlNode* output_node(const YamlModel& model, std::uint32_t index) {
    internal_check(index <= model.nodes.size(), "YAML node index out of range");
    return &model.nodes[index - 1];
}

// The pieces of an output node that the comparison reads, whatever its kind.
struct CollectionView {
    bool is_sequence = false;
    bool is_mapping = false;
    Span tag;
    Span anchor;
    std::uint64_t column = 0;
};

// A node that is no collection leaves both flags false, which compare_collections treats as a kind
// mismatch. Flow collections report column 0.
CollectionView collection_view(const YamlNode& node) {
    CollectionView view;
    if (const auto* sequence = yaml_block_sequence_if(node)) {
        view = {true, false, sequence->tag, sequence->anchor, sequence->column};
    } else if (const auto* flow = yaml_flow_sequence_if(node)) {
        view = {true, false, flow->tag, flow->anchor, 0};
    } else if (const auto* mapping = yaml_block_mapping_if(node)) {
        view = {false, true, mapping->tag, mapping->anchor, mapping->column};
    } else if (const auto* flow_mapping = yaml_flow_mapping_if(node)) {
        view = {false, true, flow_mapping->tag, flow_mapping->anchor, 0};
    }
    return view;
}

// Expects a block or flow sequence: anything that is not a flow sequence is read as a block one.
// compare_collections checks is_sequence first, and output_mapping_pairs depends on the kind check
// in the same way.
std::vector<std::uint32_t> output_sequence_items(const YamlNode& node) {
    if (const auto* flow = yaml_flow_sequence_if(node)) {
        return flow->items;
    }
    std::vector<std::uint32_t> items;
    for (const YamlSequenceItem& item : yaml_block_sequence(node).items) {
        items.push_back(item.value);
    }
    return items;
}

std::vector<YamlSnapshotPair> output_mapping_pairs(const YamlNode& node) {
    std::vector<YamlSnapshotPair> pairs;
    if (const auto* flow = yaml_flow_mapping_if(node)) {
        for (const YamlFlowEntry& entry : flow->entries) {
            pairs.push_back({entry.key, entry.value});
        }
        return pairs;
    }
    for (const YamlMappingEntry& entry : yaml_block_mapping(node).entries) {
        pairs.push_back({entry.key, entry.value});
    }
    return pairs;
}

// Keeps the two texts next to the trees whose spans point into them. Spans from snapshot go with
// snapshot_text and spans from model with output.text; swapping them would read unrelated bytes.
// The members are references and views, so a Sides must not outlive the arguments it was built
// from.
struct Sides {
    std::string_view snapshot_text;
    const YamlSnapshot& snapshot;
    const Source& output;
    const YamlModel& model;
};

Expected<bool, Diagnostic> compare_nodes(const Sides& sides, std::uint32_t s_index,
                                         std::uint64_t s_column, std::uint32_t o_index,
                                         std::uint64_t o_column);

Expected<bool, Diagnostic> compare_collections(const Sides& sides, const YamlSnapshotNode& s,
                                               const YamlNode& o) {
    const std::string_view o_text = sides.output.text;
    const CollectionView view = collection_view(o);
    const bool kinds_match = (view.is_sequence && s.kind == YamlSnapshotKind::Sequence) ||
                             (view.is_mapping && s.kind == YamlSnapshotKind::Mapping);
    if (!kinds_match) {
        return false;
    }
    // The tag that a plain collection has anyway; collection_tags_equal treats writing it out as
    // the same as leaving it out.
    const std::string_view implicit_tag = view.is_sequence ? "!!seq" : "!!map";
    if (!collection_tags_equal(sides.snapshot_text, o_text, s.tag, view.tag, implicit_tag) ||
        !span_texts_equal(sides.snapshot_text, o_text, s.anchor, view.anchor)) {
        return false;
    }
    if (view.is_sequence) {
        const std::vector<std::uint32_t> items = output_sequence_items(o);
        // Besides telling the sequences apart, this keeps the reads from snapshot.items within the
        // links that belong to this node.
        if (items.size() != s.child_count) {
            return false;
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Each side passes on its own column, since a block scalar among the children counts
            // its indentation from the parent on its own side.
            auto equal = compare_nodes(sides, sides.snapshot.items[s.first_child + i], s.column,
                                       items[i], view.column);
            // Covers both a Diagnostic and a plain false, so the first item that fails decides the
            // result and later ones are not visited.
            if (!equal || !*equal) {
                return equal;
            }
        }
        return true;
    }
    const std::vector<YamlSnapshotPair> pairs = output_mapping_pairs(o);
    if (pairs.size() != s.child_count) {
        return false;
    }
    // Pairs are matched by position and not by key, so a mapping with the same entries in another
    // order counts as changed.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const YamlSnapshotPair& s_pair = sides.snapshot.pairs[s.first_child + i];
        auto equal = compare_nodes(sides, s_pair.key, s.column, pairs[i].key, view.column);
        if (!equal || !*equal) {
            return equal;
        }
        equal = compare_nodes(sides, s_pair.value, s.column, pairs[i].value, view.column);
        if (!equal || !*equal) {
            return equal;
        }
    }
    return true;
}

std::optional<std::string_view> optional_body(std::string_view text, Span body) {
    if (!body.present()) {
        // An absent span must give nullopt and not an empty view, because yaml_scalar_value reads
        // a scalar as a block scalar whenever it is given a body.
        return std::nullopt;
    }
    return span_text(text, body);
}

Expected<bool, Diagnostic> compare_scalars(const Sides& sides, const YamlSnapshotNode& s,
                                           std::uint64_t s_column, const YamlScalar& o,
                                           std::uint64_t o_column) {
    const std::string_view s_text = sides.snapshot_text;
    const std::string_view o_text = sides.output.text;
    const YamlScalarExtras& o_extras = scalar_extras(o);
    // Tag and anchor are compared as written, before the mode is looked at, so even content that
    // may change has to keep them. Unlike collections, scalars get no allowance for an implicit
    // tag: adding !!str is a difference.
    if (!span_texts_equal(s_text, o_text, s.tag, o_extras.tag) ||
        !span_texts_equal(s_text, o_text, s.anchor, o_extras.anchor)) {
        return false;
    }
    const std::string_view s_value = snapshot_value_text(s_text, s);
    const std::string_view o_value = scalar_value_text(o_text, o);
    // Unchanged text reads as the same value, unless a block body moved under
    // a parent at another column, which changes how its indentation reads.
    if (s.style == o.style && s.core_type == o.core_type && s_value == o_value &&
        span_texts_equal(s_text, o_text, s.body, o_extras.body) &&
        !(s_column != o_column && s.body.present())) {
        // Neither side has been read yet, so a scalar left as it was passes even if its value is
        // one the readers refuse.
        return true;
    }
    const YamlScalarValue o_read =
        yaml_scalar_value(o_value, optional_body(o_text, o_extras.body), o.style, o.core_type,
                          o_extras.header, o_column);
    // The output is read before the mode is considered, so rewritten content that cannot be read
    // is still an error and not accepted as an allowed change.
    if (o_read.kind == YamlScalarValueKind::Unreadable) {
        return unexpected(equivalence_error(kInvalidOutput));
    }
    // When the content may change, it is enough that both sides are string typed. If one is not,
    // the comparison goes on to the values.
    if (s.mode == EquivalenceMode::ContentMayChange && is_string_typed(s.core_type, s.tag) &&
        is_string_typed(o.core_type, o_extras.tag)) {
        return true;
    }
    const YamlScalarValue s_read = yaml_scalar_value(s_value, optional_body(s_text, s.body),
                                                     s.style, s.core_type, s.header, s_column);
    // The snapshot side is read last, so an original that cannot be read matters only where its
    // value is needed. It gives an error instead of false, because equality could be neither shown
    // nor ruled out.
    if (s_read.kind == YamlScalarValueKind::Unreadable) {
        return unexpected(equivalence_error(kChangedValue));
    }
    return scalar_values_equal(s_read, o_read);
}

// A block scalar on a "---" line is kept as read, so the re-parse holds it as
// an opaque node: the properties, the header, then the body. Its pieces, when
// the opaque text is exactly that.
struct OpaqueBlockScalar {
    std::string_view tag;
    std::string_view anchor;
    YamlScalarValue value;
};

std::optional<YamlBlockScalarHeader> read_block_header(std::string_view header) {
    YamlBlockScalarHeader read;
    bool chomping_seen = false;
    // Starts after the | or >, which the caller has checked. The sign and the digit may come in
    // either order, so "|2-" and "|-2" read the same.
    std::size_t at = 1;
    for (; at < header.size() && header[at] != ' ' && header[at] != '\t'; ++at) {
        const char c = header[at];
        if ((c == '+' || c == '-') && !chomping_seen) {
            chomping_seen = true;
            read.chomping = c == '+' ? YamlChomping::Keep : YamlChomping::Strip;
        } else if (c >= '1' && c <= '9' && !read.explicit_indent) {
            read.explicit_indent = true;
            read.indent_digit = static_cast<std::uint8_t>(c - '0');
        } else {
            // A second sign, a second digit, a 0 or any other character ends up here. So does a #
            // straight after the indicators, since a comment needs a blank before it.
            return std::nullopt;
        }
    }
    // Only blanks, or a comment after blanks, may follow the indicators.
    const std::size_t rest = header.find_first_not_of(" \t", at);
    if (rest != std::string_view::npos && (rest == at || header[rest] != '#')) {
        return std::nullopt;
    }
    return read;
}

std::optional<OpaqueBlockScalar> opaque_block_scalar(std::string_view text) {
    const std::size_t line_end = find_line_break(text, 0);
    // Without a line break there is no body, so the text can't be a block scalar with its header.
    if (line_end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view first_line = text.substr(0, line_end);
    const NodeProperties properties = split_node_properties(first_line, 0, first_line.size());
    const std::string_view header = first_line.substr(properties.content.start);
    if (header.empty() || (header.front() != '|' && header.front() != '>')) {
        return std::nullopt;
    }
    const std::optional<YamlBlockScalarHeader> read = read_block_header(header);
    if (!read) {
        return std::nullopt;
    }
    // An absent property becomes an empty view, the same form text_of gives in
    // compare_with_opaque_block_scalar, so the two can be compared directly.
    const auto piece = [first_line](const std::optional<ByteRange>& range) {
        return range ? first_line.substr(range->start, range->end - range->start)
                     : std::string_view{};
    };
    OpaqueBlockScalar scalar{piece(properties.tag), piece(properties.anchor), {}};
    // Without a tag, or with !!str, a block scalar is a string; another tag makes it Other, which
    // keeps its text but differs in kind from a string.
    const YamlCoreType core_type =
        scalar.tag.empty() || scalar.tag == "!!str" ? YamlCoreType::String : YamlCoreType::Other;
    // The body begins after the header line's break (CR LF is one).
    std::size_t body = line_end + 1;
    if (text[line_end] == '\r' && body < text.size() && text[body] == '\n') {
        ++body;
    }
    // The parent column is 0 because the scalar stands on the document line, so an explicit digit
    // of 2 means two spaces.
    scalar.value = yaml_scalar_value(header, text.substr(body),
                                     header.front() == '|' ? YamlScalarStyle::Literal
                                                           : YamlScalarStyle::Folded,
                                     core_type, read, 0);
    return scalar;
}

// A snapshot scalar against an output block scalar kept as an opaque node.
Expected<bool, Diagnostic> compare_with_opaque_block_scalar(const Sides& sides,
                                                            const YamlSnapshotNode& s,
                                                            std::uint64_t s_column,
                                                            const OpaqueBlockScalar& o) {
    const auto text_of = [&sides](Span span) {
        return span.present() ? span_text(sides.snapshot_text, span) : std::string_view{};
    };
    if (text_of(s.tag) != o.tag || text_of(s.anchor) != o.anchor) {
        return false;
    }
    if (o.value.kind == YamlScalarValueKind::Unreadable) {
        return unexpected(equivalence_error(kInvalidOutput));
    }
    if (s.mode == EquivalenceMode::ContentMayChange && is_string_typed(s.core_type, s.tag)) {
        // Content may change but the kind may not drift: the output has to be a string or a tagged
        // value as well.
        return o.value.kind == YamlScalarValueKind::String ||
               o.value.kind == YamlScalarValueKind::Other;
    }
    const YamlScalarValue s_read = yaml_scalar_value(snapshot_value_text(sides.snapshot_text, s),
                                                     optional_body(sides.snapshot_text, s.body),
                                                     s.style, s.core_type, s.header, s_column);
    if (s_read.kind == YamlScalarValueKind::Unreadable) {
        return unexpected(equivalence_error(kChangedValue));
    }
    return scalar_values_equal(s_read, o.value);
}

Expected<bool, Diagnostic> compare_nodes(const Sides& sides, std::uint32_t s_index,
                                         std::uint64_t s_column, std::uint32_t o_index,
                                         std::uint64_t o_column) {
    const std::string_view o_text = sides.output.text;
    const bool s_null = snapshot_node_is_null(sides.snapshot_text, sides.snapshot, s_index);
    const bool o_null = formatted_node_is_null(o_text, sides.model.nodes, o_index);
    // Index 0 is not null for the two helpers, so a missing node is settled here, before anything
    // subtracts 1 from the index. A missing node equals another missing one or a null: an entry
    // without a value matches one whose value is written as null.
    if (s_index == 0 || o_index == 0) {
        return s_index == 0 ? (o_index == 0 || o_null) : s_null;
    }
    // Lets null change its spelling, for example from ~ to null or to nothing at all, even when
    // the node kinds differ.
    if (s_null && o_null) {
        return true;
    }
    const YamlSnapshotNode& s = sides.snapshot.nodes[s_index - 1];
    const YamlNode& o = *output_node(sides.model, o_index);
    const auto* o_scalar = std::get_if<YamlScalar>(&o.payload);

    // Comes before the general comparison because the original text is not expected to survive,
    // just an empty string with the same tag and anchor. An output that cannot be read gives false
    // here and not a Diagnostic.
    if (s.kind == YamlSnapshotKind::Scalar && s.mode == EquivalenceMode::EmptyMarkdown) {
        if (o_scalar == nullptr ||
            !span_texts_equal(sides.snapshot_text, o_text, s.tag, scalar_extras(*o_scalar).tag) ||
            !span_texts_equal(sides.snapshot_text, o_text, s.anchor,
                              scalar_extras(*o_scalar).anchor) ||
            !is_string_typed(o_scalar->core_type, scalar_extras(*o_scalar).tag)) {
            return false;
        }
        return is_empty_string_value(formatted_scalar_value(o_text, *o_scalar, o_column));
    }

    // Entered when at least one side is no scalar. The switch goes by the output's kind, and each
    // case then checks that the snapshot's kind fits.
    if (s.kind != YamlSnapshotKind::Scalar || o_scalar == nullptr) {
        switch (yaml_node_kind(o)) {
        case YamlNodeKind::BlockSequence:
        case YamlNodeKind::FlowSequence:
        case YamlNodeKind::BlockMapping:
        case YamlNodeKind::FlowMapping:
            return compare_collections(sides, s, o);
        case YamlNodeKind::Alias:
            // The names are compared as text with surrounding white space removed, without
            // following either alias to its anchor.
            return s.kind == YamlSnapshotKind::Alias &&
                   trim_ascii_whitespace(span_text(sides.snapshot_text, s.value)) ==
                       trim_ascii_whitespace(
                           span_text(o_text, std::get<YamlAlias>(o.payload).alias));
        case YamlNodeKind::Opaque:
            if (s.kind == YamlSnapshotKind::Scalar && s.mode != EquivalenceMode::EmptyMarkdown) {
                // Tried before the plain text comparison, since the snapshot can hold as a scalar
                // what the output holds as opaque. If the text is no block scalar, the comparison
                // below gives false for a scalar snapshot node.
                if (const std::optional<OpaqueBlockScalar> block =
                        opaque_block_scalar(span_text(o_text, o.span))) {
                    return compare_with_opaque_block_scalar(sides, s, s_column, *block);
                }
            }
            return s.kind == YamlSnapshotKind::Opaque &&
                   span_text(sides.snapshot_text, s.value) == span_text(o_text, o.span);
        case YamlNodeKind::Empty:
        case YamlNodeKind::Scalar:
            // An output scalar gets here just when the snapshot node is no scalar, so it always
            // gives false.
            return s.kind == YamlSnapshotKind::Empty && yaml_node_kind(o) == YamlNodeKind::Empty;
        }
        return false;
    }
    return compare_scalars(sides, s, s_column, *o_scalar, o_column);
}

} // namespace

// Takes the document by value and empties it on the way, so callers have to move it in and not use
// it afterwards. text_index names the text its spans point into and is handed down to children
// without a source of their own; 0 stands for the caller's text.
void build_yaml_snapshot(YamlSnapshot& snapshot, Document document, std::uint32_t text_index) {
    if (document.source) {
        snapshot.texts.push_back(std::move(document.source->text));
        // Taken after the push, which makes it one-based: the first stored text gets 1 and 0 stays
        // free for the caller's text.
        text_index = checked_snapshot_index(snapshot.texts.size());
    }
    if (document.kind == DocumentKind::Yaml) {
        YamlSnapshotDocument entry;
        entry.text = text_index;
        entry.start = document.start;
        entry.end = document.end;
        // Has to be read before the roots are added, as it marks where this document's run of
        // root_count entries begins.
        entry.first_root = checked_snapshot_index(snapshot.roots.size());
        // A document without a model, or one written as read, still gets its entry, but no nodes
        // or roots are copied for it.
        if (document.yaml && !document.yaml->written_as_read) {
            const YamlModel& model = *document.yaml;
            // Fixed before the first node is added, because translated shifts every link of this
            // model by it.
            const std::uint32_t base = checked_snapshot_index(snapshot.nodes.size());
            // The result is not needed; the call stops an oversized model before any of its nodes
            // are added.
            checked_snapshot_index(std::size_t{base} + model.nodes.size());
            snapshot.nodes.reserve(snapshot.nodes.size() + model.nodes.size());
            for (const YamlNode& node : model.nodes) {
                // Nodes have to be added one for one and in model order, since node k of the model
                // is expected at index base + k. snapshot_node_of doesn't touch snapshot.nodes, so
                // the order holds.
                snapshot.nodes.push_back(snapshot_node_of(snapshot, node, base));
            }
            for (const YamlDocumentRecord& record : model.documents) {
                // One root is added for each document record, even when the root is 0, so roots
                // and records keep the same order and count.
                snapshot.roots.push_back(translated(record.root, base));
            }
            entry.has_model = true;
            entry.root_count = checked_snapshot_index(model.documents.size());
        }
        // Added before the children are visited, so a document's entry comes ahead of the entries
        // of everything nested in it.
        snapshot.documents.push_back(entry);
    }
    // Children go in order, each taken over and dropped in turn.
    if (!document.yaml || !document.has_markdown_plans) {
        for (Document& child : document.children) {
            build_yaml_snapshot(snapshot, std::move(child), text_index);
        }
        return;
    }
    // A YAML region's children are the Markdown documents of its block
    // scalars, in node order. A Markdown flow scalar comes out as a block
    // scalar whose body is read as Markdown again, so the YAML its planned
    // Markdown document holds takes its place among them.
    std::vector<bool> taken(document.children.size(), false);
    for (YamlNode& node : document.yaml->nodes) {
        auto* scalar = std::get_if<YamlScalar>(&node.payload);
        if (scalar == nullptr) {
            continue;
        }
        // nested_document is a zero-based position in children, unlike the node indices, and is
        // checked against the size before use.
        if (scalar_extras(*scalar).nested_document &&
            *scalar_extras(*scalar).nested_document < document.children.size()) {
            taken[*scalar_extras(*scalar).nested_document] = true;
            build_yaml_snapshot(
                snapshot, std::move(document.children[*scalar_extras(*scalar).nested_document]),
                text_index);
        } else if (plan_is_rendered(node.plan, RenderStyle::MarkdownScalar) &&
                   scalar_extras(*scalar).markdown_plan) {
            EmbeddedMarkdownPlan& plan = *edit_scalar_extras(*scalar).markdown_plan;
            if (plan.kind == EmbeddedMarkdownKind::Document && plan.document && plan.source) {
                Document markdown = std::move(*plan.document);
                // Setting the source makes the recursive call store this text and give it an index
                // of its own. The planned document's spans point into it and not into the text of
                // the surrounding YAML.
                markdown.source = *plan.source;
                build_yaml_snapshot(snapshot, std::move(markdown), text_index);
            }
        }
    }
    // Children that no scalar claimed come last, in their own order, so that none of them is left
    // out of the snapshot.
    for (std::size_t i = 0; i < document.children.size(); ++i) {
        if (!taken[i]) {
            build_yaml_snapshot(snapshot, std::move(document.children[i]), text_index);
        }
    }
}

// The view refers either to caller_text or to a text held by the snapshot, so whichever it is has
// to stay alive and unchanged while the view is in use.
std::string_view snapshot_document_text(const YamlSnapshot& snapshot,
                                        const YamlSnapshotDocument& document,
                                        std::string_view caller_text) {
    if (document.text == 0) {
        return caller_text;
    }
    internal_check(document.text <= snapshot.texts.size(), "YAML snapshot text index out of range");
    return snapshot.texts[document.text - 1];
}

// Both indices are one-based and may be 0 for a missing node. snapshot_text must be the text that
// the snapshot node's spans were measured in, which snapshot_document_text gives for a document
// entry.
Expected<bool, Diagnostic>
compare_yaml_trees(std::string_view snapshot_text, const YamlSnapshot& snapshot,
                   std::uint32_t snapshot_index, std::uint64_t snapshot_parent_column,
                   const Source& output, const YamlModel& model, std::uint32_t output_index,
                   std::uint64_t output_parent_column) {
    const Sides sides{snapshot_text, snapshot, output, model};
    return compare_nodes(sides, snapshot_index, snapshot_parent_column, output_index,
                         output_parent_column);
}

bool snapshot_node_is_null(std::string_view text, const YamlSnapshot& snapshot,
                           std::uint32_t index) {
    if (index == 0) {
        return false;
    }
    const YamlSnapshotNode& node = snapshot.nodes[index - 1];
    if (node.kind == YamlSnapshotKind::Empty) {
        return true;
    }
    // A null with an anchor is not treated as null, because swapping it for a missing node would
    // lose the anchor. Of the tags, !!null alone is allowed, and it has to be spelled just like
    // that.
    return node.kind == YamlSnapshotKind::Scalar && node.core_type == YamlCoreType::Null &&
           !node.anchor.present() && (!node.tag.present() || span_text(text, node.tag) == "!!null");
}

// Applies the same rule as snapshot_node_is_null to an output node. The two have to stay in step,
// since compare_nodes accepts a pair as equal when both say null.
bool formatted_node_is_null(std::string_view text, const YamlNodeList& nodes, std::uint32_t index) {
    if (index == 0) {
        return false;
    }
    const YamlNode& node = nodes[index - 1];
    if (yaml_node_kind(node) == YamlNodeKind::Empty) {
        return true;
    }
    const auto* scalar = std::get_if<YamlScalar>(&node.payload);
    return scalar != nullptr && scalar->core_type == YamlCoreType::Null &&
           !scalar_extras(*scalar).anchor.present() &&
           (!scalar_extras(*scalar).tag.present() ||
            span_text(text, scalar_extras(*scalar).tag) == "!!null");
}

bool collection_tags_equal(std::string_view snapshot_text, std::string_view output_text,
                           Span snapshot_tag, Span output_tag, std::string_view implicit_tag) {
    // A tag that only spells out the implicit one is replaced by an absent span on either side.
    // With "!!map" as the implicit tag, a mapping tagged !!map equals an untagged one, while one
    // tagged !point does not.
    const auto explicit_tag = [implicit_tag](std::string_view text, Span tag) {
        return tag.present() && span_text(text, tag) != implicit_tag ? tag : Span{};
    };
    return span_texts_equal(snapshot_text, output_text, explicit_tag(snapshot_text, snapshot_tag),
                            explicit_tag(output_text, output_tag));
}

bool span_texts_equal(std::string_view snapshot_text, std::string_view output_text,
                      Span snapshot_span, Span output_span) {
    // Presence is compared first, because span_text should be asked only for spans that exist. The
    // offsets themselves are not compared, since formatting moves text around.
    if (snapshot_span.present() != output_span.present()) {
        return false;
    }
    return !snapshot_span.present() ||
           span_text(snapshot_text, snapshot_span) == span_text(output_text, output_span);
}

bool is_empty_string_value(const YamlScalarValue& value) {
    // The kind has to be checked as well, since null, boolean and unreadable values also have
    // empty text.
    return (value.kind == YamlScalarValueKind::String ||
            value.kind == YamlScalarValueKind::Other) &&
           value.text().empty();
}

// Uses the same cutting and trimming as scalar_value_text does for the output, which
// compare_scalars needs when it compares the two texts directly.
std::string_view snapshot_value_text(std::string_view text, const YamlSnapshotNode& node) {
    return scalar_properties_stripped_text(text, node.value, node.tag, node.anchor);
}

} // namespace tovrin
