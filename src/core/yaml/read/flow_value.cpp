/*
 * Builds nodes for flow collections met as values in block YAML, and opaque nodes for stretches
 * that are kept as read. A value may first be parsed as a trial by look_ahead_flow_value;
 * parse_flow_collection then takes the trial's nodes over when the value range matches, or parses
 * the text straight into the region's list. Text the parser rejects goes on to
 * make_unsupported_flow_node, which asks the directive state whether it may stay as written. The
 * functions share the context: its node list, its line cursor, the scratch list flow_nodes, the
 * cached trial, and spare storage that a trial borrows and hands back through keep_trial_storage.
 * Node indexes are one-based throughout, with 0 for no node.
 */
#include "core/yaml/read/flow_value.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/yaml/plan/entry_plan.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/read/block_sequence.h"
#include "core/yaml/read/flow_parser.h"
#include "core/yaml/read/invalid_yaml.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/read/trivia.h"

#include <utility>

namespace tovrin {
namespace {

// The flow-collection parser over the value range [value_start, value_end)
// whose collection is [content_start, content_end).
std::uint32_t parse_flow_text(std::string_view text, YamlNodeList& nodes,
                              std::vector<std::uint32_t>& flow_nodes, std::uint32_t state,
                              const std::vector<DelimiterPair>& pairs, bool templates,
                              std::uint64_t node_start, std::uint64_t node_end,
                              std::uint64_t value_start, std::uint64_t value_end,
                              std::uint64_t content_start, std::uint64_t content_end,
                              std::optional<ByteRange> trailing_comment) {
    FlowDirectives directives;
    directives.state = state;
    // This is a view of the caller's vector, not a copy. It has to last only for the call below,
    // which is why look_ahead_flow_value can pass a temporary empty list.
    directives.template_pairs = pairs;
    directives.templates_active = templates;
    FlowValueRanges ranges;
    ranges.node = ByteRange{node_start, node_end};
    ranges.value = ByteRange{value_start, value_end};
    ranges.content = ByteRange{content_start, content_end};
    ranges.trailing_comment = trailing_comment;
    return flow_node_from_span(text, nodes, flow_nodes, directives, ranges);
}

// The comment range is read only when the extent says there is one; for the other kinds the parser
// is told of no trailing comment.
std::optional<ByteRange> comment_of(const FlowCollectionExtent& extent) {
    if (extent.kind == FlowExtentKind::ClosedWithComment) {
        return extent.comment;
    }
    return std::nullopt;
}

// Markdown off, no embedded formatter, no table setting: a stretch kept as
// written may be governed by the state.
bool state_allows_verbatim(const DirectiveState& state) {
    // Both callers turn a false result into an error instead of an opaque node. For the table only
    // Unset passes, so a setting of No refuses the stretch too.
    return state.markdown == TriState::No && !state.formatter && state.table == TriState::Unset;
}

// Moves a one-based index from a trial list to its place behind offset existing nodes: index 3
// with offset 10 becomes 13. Index 0 stays 0, since adding the offset would turn "no node" into a
// reference to a real one. The sum is formed in 64 bits so that an overflow is caught rather than
// wrapped.
std::uint32_t shifted(std::uint32_t index, std::uint32_t offset) {
    if (index == 0) {
        return 0;
    }
    const std::uint64_t moved = std::uint64_t{index} + offset;
    internal_check(moved <= 4294967295U, "YAML AST node count exceeded u32::MAX");
    return static_cast<std::uint32_t>(moved);
}

// Empties the trial's lists and keeps them, with the storage they grew, for
// the next look-ahead.
void keep_trial_storage(YamlPlanContext& context, YamlFlowCacheEntry& entry) {
    // Both lists are moved away here, so afterwards only the plain fields of the entry, such as
    // root, may still be read.
    entry.nodes.truncate(0);
    entry.flow_nodes.clear();
    context.spare_flow_nodes = std::move(entry.nodes);
    context.spare_flow_indices = std::move(entry.flow_nodes);
}

// Moves the cached trial nodes into the region's list behind its n0 nodes,
// giving every one the state; returns the root's index.
std::uint32_t take_cached_nodes(YamlPlanContext& context, YamlFlowCacheEntry& entry,
                                std::uint32_t state, std::uint32_t n0) {
    // A region that is one flow collection (a JSON document, say) takes the
    // trial's list whole: moving its records one by one would hold both lists
    // at once, twice the largest memory of the run.
    if (n0 == 0) {
        // With nothing in front of them the indexes already fit, so only the state needs
        // replacing: the trial stamped every node with 0.
        for (YamlNode& node : entry.nodes) {
            node.state = state;
        }
        // The swap leaves the region's empty list in the entry, and keep_trial_storage then stores
        // that one as the spare.
        std::swap(context.model.nodes, entry.nodes);
        context.flow_nodes.swap(entry.flow_nodes);
        keep_trial_storage(context, entry);
        return entry.root;
    }
    // Nodes are appended in trial order, so trial node i lands at n0 + i. That is why adding n0 to
    // every stored child index is enough to keep the links right.
    for (YamlNode& node : entry.nodes) {
        node.state = state;
        switch (yaml_node_kind(node)) {
        case YamlNodeKind::Scalar:
        case YamlNodeKind::Alias:
            break;
        case YamlNodeKind::FlowSequence:
            for (std::uint32_t& item : yaml_flow_sequence(node).items) {
                item = shifted(item, n0);
            }
            break;
        case YamlNodeKind::FlowMapping:
            for (YamlFlowEntry& flow_entry : yaml_flow_mapping(node).entries) {
                flow_entry.key = shifted(flow_entry.key, n0);
                flow_entry.value = shifted(flow_entry.value, n0);
            }
            break;
        // Another kind could hold child indexes that nothing here shifts, so it stops the run
        // instead of entering the list with links to the wrong nodes.
        default:
            internal_error("internal error: entered unreachable code: flow parsing produces only "
                           "flow collections and scalar nodes");
        }
        append_yaml_node(context.model.nodes, std::move(node));
    }
    // Rebuilt in the trial's order, inner collections before outer ones, which the planning loop
    // in parse_flow_collection relies on.
    context.flow_nodes.clear();
    for (const std::uint32_t index : entry.flow_nodes) {
        context.flow_nodes.push_back(shifted(index, n0));
    }
    keep_trial_storage(context, entry);
    return shifted(entry.root, n0);
}

} // namespace

void drop_flow_cache(YamlPlanContext& context) {
    if (context.flow_cache) {
        // The storage has to be rescued before the reset, which destroys the entry.
        keep_trial_storage(context, *context.flow_cache);
        context.flow_cache.reset();
    }
}

void look_ahead_flow_value(YamlPlanContext& context, const FlowCollectionExtent& extent) {
    // Comes before the moves below because it returns an older trial's storage to the spare lists
    // they take from. It also means a failed look-ahead leaves no outdated entry behind.
    drop_flow_cache(context);
    YamlFlowCacheEntry entry;
    entry.nodes = std::move(context.spare_flow_nodes);
    entry.flow_nodes = std::move(context.spare_flow_indices);
    entry.value_start = extent.value_start;
    entry.value_end = extent.value_end;
    // The trial runs before the governing directive state is known, so it uses state 0 and no
    // templates; take_cached_nodes puts the real state in later.
    entry.root =
        parse_flow_text(context.source->text, entry.nodes, entry.flow_nodes, 0, {}, false,
                        extent.node_start, extent.node_end, extent.value_start, extent.value_end,
                        extent.collection_start, extent.collection_end, comment_of(extent));
    // On success the borrowed storage stays with the cache and comes back when the entry is taken
    // or dropped; on failure it is handed back at once.
    if (entry.root != 0) {
        context.flow_cache = std::move(entry);
    } else {
        keep_trial_storage(context, entry);
    }
}

// A pure test: the nodes go into borrowed storage and are thrown away, so a later
// parse_flow_collection does the work again. Extents that are not closed are refused before
// anything is borrowed.
bool flow_value_parses(YamlPlanContext& context, const FlowCollectionExtent& extent,
                       std::uint32_t state) {
    if (extent.kind != FlowExtentKind::Closed && extent.kind != FlowExtentKind::ClosedWithComment) {
        return false;
    }
    YamlFlowCacheEntry entry;
    entry.nodes = std::move(context.spare_flow_nodes);
    entry.flow_nodes = std::move(context.spare_flow_indices);
    const bool templates = state_has_own_delimiters(context, state);
    const std::uint32_t root =
        parse_flow_text(context.source->text, entry.nodes, entry.flow_nodes, state,
                        context.document.states[state].delimiters, templates, extent.node_start,
                        extent.node_end, extent.value_start, extent.value_end,
                        extent.collection_start, extent.collection_end, comment_of(extent));
    // The root is tested first, so the validity check runs only on nodes of a successful parse.
    const bool parses = root != 0 && !yaml_flow_nodes_invalid(*context.source, entry.nodes);
    keep_trial_storage(context, entry);
    return parses;
}

YamlNodeResult parse_flow_collection(YamlPlanContext& context, const FlowCollectionExtent& extent,
                                     std::vector<YamlTriviaSpan> pending) {
    // Done before a waiting directive is taken or a node is made, so returning this error leaves
    // nothing to undo.
    if (std::optional<Diagnostic> error =
            reject_positioned_directive(context, comment_of(extent))) {
        return unexpected(std::move(*error));
    }
    const std::string_view text = context.source->text;
    const ByteRange collection = trim_span(text, extent.collection_start, extent.collection_end);
    // An empty range yields a NUL character instead of a read at its end, and the check below then
    // judges that character.
    const char opening = collection.start < collection.end ? text[collection.start] : '\0';
    internal_check(is_opening_bracket(opening),
                   "flow collection starts with a flow collection indicator");
    const DirectiveTargetKind target =
        opening == '[' ? DirectiveTargetKind::FlowSequence : DirectiveTargetKind::FlowMapping;

    // Waiting directives that the collection takes must wait again if the
    // flow parser rejects the text.
    // Taking them changes only the waiting list and may append one state, so
    // those two are what a rejection puts back.
    std::optional<std::vector<PendingDirective>> saved_pending;
    const std::size_t saved_state_count = context.document.states.size();
    if (!context.tracker.pending.empty()) {
        saved_pending = context.tracker.pending;
    }
    const std::uint32_t state =
        directive_state_for_target(context.tracker, context.document, target);
    // The node count before this value: the rollback length if a directive error follows, and the
    // offset for cached nodes.
    const std::uint32_t n0 = static_cast<std::uint32_t>(context.model.nodes.size());
    const bool templates = state_has_own_delimiters(context, state);
    // Refers into the document's state list, so it must not be used once the rejection path below
    // has resized that list or added to it.
    const std::vector<DelimiterPair>& pairs = context.document.states[state].delimiters;
    const std::string_view collection_text = range_text(text, collection.start, collection.end);

    std::uint32_t root = 0;
    // A cached trial of another value does not match and is left alone; the text is then parsed
    // directly. A matching entry is used up here whether or not its nodes are taken.
    if (context.flow_cache && context.flow_cache->value_start == extent.value_start &&
        context.flow_cache->value_end == extent.value_end) {
        YamlFlowCacheEntry entry = std::move(*context.flow_cache);
        context.flow_cache.reset();
        // The trial knew no template delimiters: parse again when they matter.
        if (!(templates && contains_template_delimiter(collection_text, pairs))) {
            root = take_cached_nodes(context, entry, state, n0);
            YamlNode& node = context.model.nodes[root - 1];
            // The cache is matched on the value range alone, so the root's span is set again from
            // the extent at hand.
            node.span = new_span(extent.node_start, extent.node_end);
        } else {
            keep_trial_storage(context, entry);
        }
    }
    if (root == 0) {
        root = parse_flow_text(text, context.model.nodes, context.flow_nodes, state, pairs,
                               templates, extent.node_start, extent.node_end, extent.value_start,
                               extent.value_end, extent.collection_start, extent.collection_end,
                               comment_of(extent));
    }
    if (root == 0) {
        // The parser has left the node list at its old length, so no node refers to the state that
        // is dropped here. Without the restore, make_unsupported_flow_node would ask for a state
        // after the waiting directives were already spent.
        if (saved_pending) {
            context.tracker.pending = std::move(*saved_pending);
            context.document.states.resize(saved_state_count);
        }
        YamlNodeResult opaque = make_unsupported_flow_node(context, extent.node_start,
                                                           extent.node_end, std::move(pending));
        if (opaque) {
            // Tells a collection the parser rejected from the opaque nodes that are made for other
            // reasons. The result may also be an error, which has no node to mark.
            std::get<YamlOpaque>(context.model.nodes[*opaque - 1].payload).refused_flow = true;
        }
        return opaque;
    }

    // Checked only after a successful parse, so rejected text gets the unsupported-syntax error
    // instead of one of these.
    const DirectiveState& governing = context.document.states[state];
    std::optional<Diagnostic> error;
    if (governing.formatter) {
        error = embedded_formatter_target_error(context, state, extent.value_start);
    } else if (governing.markdown == TriState::Yes) {
        error = diagnostic_at_offset_str(*context.source, extent.value_start,
                                         "fmt: markdown targets a scalar value");
    }
    if (error) {
        // Cutting back to n0 removes the whole collection, and clearing the scratch list drops the
        // indexes that would now point past the end.
        context.model.nodes.truncate(n0);
        context.flow_nodes.clear();
        return unexpected(std::move(*error));
    }

    context.model.nodes[root - 1].leading_trivia = store_yaml_trivia(context.model, pending);
    // The collections of this value, inner ones first; their scalars are
    // planned by the planning pass.
    if (context.plan_while_parsing) {
        for (const std::uint32_t index : context.flow_nodes) {
            choose_render_plan(context, index);
        }
    }
    context.flow_nodes.clear();
    // The end is exclusive, so the last byte is at node_end - 1. If the node ended just after a
    // line break, looking up node_end itself would find the next line and the cursor would skip
    // it.
    context.cursor = yaml_line_of_offset(context, extent.node_end - 1) + 1;
    return root;
}

// Reads the block collection first and then widens it to take in the bracket. With BraceWithPair
// the first pair stands behind the brace on the same line, so reading starts at that offset;
// otherwise the collection starts on a later line.
YamlNodeResult apply_flow_collapse_hint(YamlPlanContext& context, std::uint64_t column,
                                        std::vector<YamlTriviaSpan> pending,
                                        const FlowCollapseHint& hint, bool directive_target) {
    // Saved now because both branches move the cursor, and the node's span must start at the
    // bracket's line.
    const std::size_t line_start = yaml_line_start(context, context.cursor);
    std::uint32_t node = 0;
    if (hint.form == FlowCollapseForm::BraceWithPair) {
        YamlNodeResult mapping = parse_item_mapping(context, column, hint.offset_after_bracket);
        if (!mapping) {
            return mapping;
        }
        internal_check(*mapping != 0, "prechecked flow collapse hint has an inline mapping target");
        node = *mapping;
    } else {
        // Steps over the bracket's line so that the block reader does not meet the bracket again.
        context.cursor += 1;
        Expected<std::vector<YamlTriviaSpan>, Diagnostic> trivia = read_yaml_trivia(context);
        if (!trivia) {
            return unexpected(std::move(trivia.error()));
        }
        // Taken from the line where the cursor stands after the trivia, so the block's own
        // indentation is its minimum: for "  - a" that is 2. At the region's limit there is no
        // line to measure and 0 is used.
        const std::uint64_t minimum =
            context.cursor < context.limit
                ? skip_bom_and_indent(yaml_line_content(context, context.cursor)).content_column
                : 0;
        YamlNodeResult below =
            parse_yaml_node(context, minimum, std::move(*trivia), directive_target);
        if (!below) {
            return below;
        }
        // Index 0 would make the node - 1 below wrap around, so it is stopped here.
        internal_check(*below != 0, "prechecked flow collapse hint has a block collection target");
        node = *below;
    }
    YamlNode& record = context.model.nodes[node - 1];
    record.span = span_with_start(record.span, line_start);
    const Span bracket = new_span(hint.bracket_start, hint.bracket_end);
    if (auto* sequence = yaml_block_sequence_if(record)) {
        sequence->collapse_hint = bracket;
    } else if (auto* mapping = yaml_block_mapping_if(record)) {
        mapping->collapse_hint = bracket;
    }
    record.leading_trivia = store_yaml_trivia(context.model, pending);
    // The collection was planned when it was read, before its hint and its
    // leading trivia were known; both decide whether it can be written on
    // one line.
    if (context.plan_while_parsing) {
        choose_render_plan(context, node);
        plan_entries_while_parsing(context, node);
    }
    return node;
}

YamlNodeResult make_unsupported_flow_node(YamlPlanContext& context, std::uint64_t start,
                                          std::uint64_t end, std::vector<YamlTriviaSpan> pending) {
    // Settles the state for text kept as written, which takes the waiting directives; a caller
    // that already took them for another target must put them back first.
    const std::uint32_t state = directive_state_for_target(context.tracker, context.document,
                                                           DirectiveTargetKind::KeptAsWritten);
    if (!state_allows_verbatim(context.document.states[state])) {
        // At the start of the stretch's first line: a scalar builder that
        // hands its text on has already moved the cursor past that line.
        const std::size_t line = yaml_line_of_offset(context, start);
        return unexpected(
            diagnostic_at_offset_str(*context.source, yaml_line_start(context, line),
                                     "fmt directive targets unsupported YAML flow syntax"));
    }
    context.cursor = yaml_line_of_offset(context, end - 1) + 1;
    return push_yaml_node(context, new_yaml_node(YamlOpaque{false}, start, end,
                                                 store_yaml_trivia(context.model, pending), state));
}

// Gathers lines from the cursor on until one is not blank, not tab-indented and indented no deeper
// than the TAB's column. With the TAB at column 2, a line indented by 4 spaces still belongs and
// one indented by 2 ends the stretch.
YamlNodeResult parse_tab_indented_lines(YamlPlanContext& context,
                                        std::vector<YamlTriviaSpan> pending) {
    const std::size_t first = context.cursor;
    const std::size_t tab_column =
        skip_bom_and_indent(yaml_line_content(context, first)).content_column;
    std::size_t last = first;
    for (std::size_t line = first + 1; line < context.limit; ++line) {
        const std::string_view content = yaml_line_content(context, line);
        if (!is_only_ascii_whitespace(content) && !is_tab_indented(content) &&
            skip_bom_and_indent(content).content_column <= tab_column) {
            break;
        }
        // Blank lines count as well, so those just before the ending line become part of the
        // opaque node.
        last = line;
    }
    const std::uint32_t state = directive_state_for_target(context.tracker, context.document,
                                                           DirectiveTargetKind::KeptAsWritten);
    const std::size_t start = yaml_line_start(context, first);
    if (!state_allows_verbatim(context.document.states[state])) {
        // The column counts from the line's start, so the sum is the offset of the TAB itself.
        return unexpected(diagnostic_at_offset_str(*context.source, start + tab_column,
                                                   "tabs in YAML indentation are unsupported"));
    }
    context.cursor = last + 1;
    // The region is written as read, as it is without a directive comment
    // in it: a reader refuses TAB indentation (and libyaml a comment after
    // one), so the lines around it must not be rewritten either.
    return push_yaml_node(context,
                          new_yaml_node(YamlOpaque{true, true}, start, yaml_line_end(context, last),
                                        store_yaml_trivia(context.model, pending), state));
}

// Takes the state from the caller and touches neither the cursor nor the waiting directives, so
// the caller can go on with the rest of its line. A tag or anchor in front is split off to find
// the bracket, but stays inside the node's span and value range.
std::uint32_t parse_inline_flow_collection(YamlPlanContext& context, std::uint64_t start,
                                           std::uint64_t end, std::uint32_t state) {
    const std::string_view text = context.source->text;
    const NodeProperties properties = split_node_properties(text, start, end);
    const ByteRange content = trim_span(text, properties.content.start, properties.content.end);
    if (content.start == content.end || !is_opening_bracket(text[content.start])) {
        return 0;
    }
    const bool templates = state_has_own_delimiters(context, state);
    const std::uint32_t root =
        parse_flow_text(text, context.model.nodes, context.flow_nodes, state,
                        context.document.states[state].delimiters, templates, start, end, start,
                        end, content.start, content.end, std::nullopt);
    // The parser fills this shared scratch list on success; it is emptied so that the indexes do
    // not linger in it.
    context.flow_nodes.clear();
    return root;
}

bool set_collection_properties(YamlNodeList& nodes, std::uint32_t index,
                               std::optional<ByteRange> tag, std::optional<ByteRange> anchor) {
    // Indexes are one-based, so one equal to the list's size is still valid.
    internal_check(index != 0 && index <= nodes.size(), "YAML node index out of range");
    bool one_each = true;
    // A flow collection may carry its own tag or anchor before its bracket
    // ("k: &a" over "  !t {f: g}"): it keeps them beside those from above,
    // and a second tag or a second anchor makes the node no YAML.
    const auto keep = [&](Span& own, std::optional<ByteRange> above) {
        if (!above) {
            return;
        }
        // The test must come before the assignment, which overwrites the node's own property. For
        // "k: &a" over "&b [x]" the anchor is already present, so the result is false. Carrying
        // the old value along keeps a clash of tags from being forgotten when the anchors are
        // fine.
        one_each = one_each && !own.present();
        own = new_span(above->start, above->end);
    };
    YamlNode& node = nodes[index - 1];
    if (auto* sequence = yaml_block_sequence_if(node)) {
        keep(sequence->tag, tag);
        keep(sequence->anchor, anchor);
    } else if (auto* mapping = yaml_block_mapping_if(node)) {
        keep(mapping->tag, tag);
        keep(mapping->anchor, anchor);
    } else if (auto* flow_sequence = yaml_flow_sequence_if(node)) {
        keep(flow_sequence->tag, tag);
        keep(flow_sequence->anchor, anchor);
    } else if (auto* flow_mapping = yaml_flow_mapping_if(node)) {
        keep(flow_mapping->tag, tag);
        keep(flow_mapping->anchor, anchor);
    }
    return one_each;
}

} // namespace tovrin
