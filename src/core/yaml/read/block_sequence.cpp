/*
 * Reads block sequences, together with the mappings and nested sequences that begin on an item's
 * own line. The readers share the context's cursor, a line index: parse_sequence_items loops over
 * parse_sequence_item, whose value readers may recurse into parse_block_sequence, and the loop
 * goes on from wherever the cursor was left. Nodes travel as indices, with 0 meaning that no node
 * was made, so the next form can be tried. Trivia is read ahead of each decision and then either
 * handed to the item, entry or node that follows or given back for an enclosing reader.
 */
#include "core/yaml/read/block_sequence.h"

#include "core/ascii.h"
#include "core/yaml/read/block_mapping.h"
#include "core/yaml/read/block_scalar.h"
#include "core/yaml/read/flow_value.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/read/scalar_value.h"
#include "core/yaml/read/trivia.h"

#include <algorithm>
#include <utility>

namespace tovrin {
namespace {

// Reads the line at the cursor, so callers compare the cursor with context.limit first.
std::size_t content_column_at_cursor(const YamlPlanContext& context) {
    return skip_bom_and_indent(yaml_line_content(context, context.cursor)).content_column;
}

// The separator after the column is a mapping colon: followed by a blank or
// the end of the content.
bool mapping_entry_starts_at(std::string_view content, std::size_t column) {
    // An item such as "-" has its value column at or past the end of the content, and substr
    // throws on a start beyond the end.
    if (column >= content.size()) {
        return false;
    }
    const std::optional<std::size_t> separator = scan_mapping_separator(content.substr(column));
    if (!separator) {
        return false;
    }
    // The separator offset counts from the column, not from the line. In "- a: 1" with column 2
    // the colon is at offset 1, so at 3, and content[4] is a blank; in "- a:" the colon at 3 is
    // the last byte, which also counts.
    const std::size_t colon = column + *separator;
    return colon + 1 == content.size() || is_ascii_whitespace(content[colon + 1]);
}

// The value of an item that begins on a following line (or is nothing).
struct ItemValue {
    // Stays 0 when the lines below gave no node.
    std::uint32_t node = 0;
    std::uint64_t end = 0;
};

// Called when the item line holds at most a tag and an anchor after its '-', with the cursor
// already on the next line. The value is taken from the lines below if they are indented deeper
// than the indicator; otherwise an empty or properties-only scalar is made on the item line
// itself.
Expected<ItemValue, Diagnostic> item_value_below(YamlPlanContext& context, std::size_t line,
                                                 std::uint64_t column, std::size_t value_start,
                                                 std::size_t value_end,
                                                 std::optional<ByteRange> comment,
                                                 bool trivia_has_directive) {
    const std::string_view text = context.source->text;
    const std::size_t line_start = yaml_line_start(context, line);
    const std::size_t line_end = yaml_line_end(context, line);
    const std::string_view content = yaml_line_content(context, line);
    const NodeProperties properties =
        split_node_properties(text, line_start + value_start, line_start + value_end);
    const bool has_properties = properties.tag || properties.anchor;

    // The comment on the item line is offered as a directive before the lines below are read,
    // because its outcome is passed on to the node found there.
    Expected<bool, Diagnostic> accepted = accept_entry_directive(context, comment);
    if (!accepted) {
        return unexpected(std::move(accepted.error()));
    }
    const bool directive_target = *accepted || trivia_has_directive;
    Expected<std::vector<YamlTriviaSpan>, Diagnostic> trivia = read_yaml_trivia(context);
    if (!trivia) {
        return unexpected(std::move(trivia.error()));
    }

    ItemValue result;
    std::optional<YamlNodeResult> below;
    // A document marker ends the document: what follows it is the next
    // document's root, never this item's value.
    const bool document_ends = holds_kind(*trivia, YamlTriviaKind::DocumentMarker);
    if (!document_ends && line_has_tab_indent(context)) {
        below = parse_tab_indented_lines(context, std::move(*trivia));
    } else if (!document_ends && context.cursor < context.limit &&
               content_column_at_cursor(context) > column) {
        // The value has to start right of the indicator. With '-' at column 2, a line at column 3
        // is read as the value, while one at column 2, such as the next "- b", leaves this item
        // empty.
        below = parse_yaml_node(context, column + 1, std::move(*trivia), directive_target);
    }
    if (below) {
        if (!*below) {
            return unexpected(std::move(below->error()));
        }
        result.node = **below;
        // Index 0 has no node to ask for an end, so the item then ends with its own line.
        result.end = result.node == 0 ? line_end : node_end_of(context, result.node);
        // A tag or anchor written on the item line belongs to the node below it, as in "- &x"
        // followed by a deeper mapping.
        if (has_properties && result.node != 0) {
            keep_value_properties(context, result.node, properties.tag, properties.anchor);
        }
        return result;
    }

    // The branches that consume the trivia have returned by now, so it is still whole here. Giving
    // it back lets parse_sequence_items read it again as what follows the item.
    give_back_trivia(context, std::move(*trivia));
    YamlNodeResult here = std::uint32_t{0};
    if (has_properties) {
        YamlScalarExtent extent;
        extent.node_start = line_start;
        extent.node_end = line_end;
        extent.value_start = line_start + value_start;
        extent.value_end = line_start + value_end;
        extent.trailing_comment = comment;
        // No continuation is allowed, since the lines below have already been found not to belong
        // to this item.
        here = parse_multiline_scalar(context, extent, YamlContinuation::None, column, column + 1);
    } else {
        // The empty scalar is placed at the end of the line's content, behind a comment if there
        // is one.
        here = push_empty_scalar(context, line_start, line_end, line_start + content.size());
    }
    if (!here) {
        return unexpected(std::move(here.error()));
    }
    result.node = *here;
    result.end = line_end;
    return result;
}

} // namespace

// Reads one item whose '-' stands at the given column of the cursor's line. Forms that can be
// recognised on that line are tried first; if none makes a node, the text is a plain scalar or the
// value is looked for below. The returned end is that of the value's node, or of the item line
// when there is no node.
Expected<YamlItemRead, Diagnostic> parse_sequence_item(YamlPlanContext& context,
                                                       std::uint64_t column,
                                                       std::vector<YamlTriviaSpan> leading_trivia) {
    const std::size_t line = context.cursor;
    const std::string_view content = yaml_line_content(context, line);
    const std::size_t line_start = yaml_line_start(context, line);
    const std::size_t line_end = yaml_line_end(context, line);
    const std::string_view text = context.source->text;

    const std::size_t value_start = skip_ascii_blanks(content, column + 1);
    std::size_t value_end = content.size();
    std::optional<ByteRange> comment;
    if (const std::optional<std::size_t> found = find_comment_start(content, value_start)) {
        value_end = value_end_before_comment(content, value_start, *found);
        // Columns become offsets in the region by adding line_start. In "- x # c" with '-' at
        // column 0, the value starts at 2 and the comment covers 4 to 7.
        comment = ByteRange{line_start + *found, line_start + content.size()};
    }
    YamlPositionComment position;
    position.has_comment = comment.has_value();
    if (comment) {
        position.comment_start = comment->start;
        position.comment_end = comment->end;
    }
    position.value_start = line_start + value_start;
    position.value_end = line_start + value_end;
    // Checked before a value reader runs, so a rejected directive ends the read ahead of the
    // item's value.
    if (std::optional<Diagnostic> error = check_trailing_comment_directive(context, position)) {
        return unexpected(std::move(*error));
    }
    const bool trivia_has_directive = holds_kind(leading_trivia, YamlTriviaKind::Directive);

    YamlSequenceItem item;
    item.marker = new_span(line_start + column, line_start + column + 1);
    item.item_line = new_span(line_start, line_end);
    std::uint64_t end = line_end;

    // The forms of a value that begins on the item line, in order. A line
    // whose value text is empty (nothing, or only a comment) has none.
    YamlNodeResult value = std::uint32_t{0};
    // Ends up true only for a node read from the item line by one of the forms below, block
    // scalars excepted. Plain scalars and values from the following lines clear it further down.
    bool inline_value = true;
    if (value_start != value_end) {
        const std::size_t limit = flow_scan_limit(context, line, value_start);
        if (const std::optional<QuotedValueExtent> quoted = multiline_quoted_value_at(
                *context.source, line, context.limit, value_start, line_start)) {
            value = parse_multiline_quoted_scalar(context, *quoted);
        } else if (const FlowCollectionExtent flow = find_flow_collection_end(
                       *context.source, line, limit, value_start, line_start);
                   flow.kind == FlowExtentKind::Closed ||
                   flow.kind == FlowExtentKind::ClosedWithComment) {
            value = parse_flow_collection(context, flow, {});
        } else if (const std::optional<FlowCollapseHint> hint =
                       flow_collection_in_entry(*context.source, line, limit, value_start)) {
            value = apply_flow_collapse_hint(context, column, {}, *hint, false);
        } else if (const std::optional<BlockScalarHeader> header =
                       classify_block_scalar_line(*context.source, line, context.limit,
                                                  GivenValuePosition{value_start, column})) {
            value = parse_block_scalar(context, *header);
            // Only the header is on the item line; the body is on the lines after it.
            inline_value = false;
        } else {
            // These three readers need the cursor still on the item line, and a 0 from one means
            // its form is absent. Testing value before *value keeps an error from being
            // overwritten by the next attempt.
            value = parse_item_explicit_mapping(context, column, value_start);
            // Tried ahead of the mapping, so in "- - a: 1" the second '-' opens a sequence at
            // column 2 and the colon is left to that sequence's item, whose key is at column 4.
            if (value && *value == 0 && indicator_at(content, value_start, '-')) {
                value = parse_block_sequence(context, value_start);
            }
            if (value && *value == 0) {
                value = parse_item_mapping(context, column, value_start);
            }
        }
    }
    if (!value) {
        return unexpected(std::move(value.error()));
    }

    if (*value != 0) {
        item.value = *value;
        end = node_end_of(context, item.value);
    } else {
        inline_value = false;
        const NodeProperties properties =
            split_node_properties(text, line_start + value_start, line_start + value_end);
        // What remains after the tag and anchor decides the case: "- !t x" leaves "x", a plain
        // scalar, while "- !t" leaves nothing and the value may be below.
        const ByteRange value_content =
            trim_span(text, properties.content.start, properties.content.end);
        // The cursor moves on only now, because the forms tried above read the item line through
        // it.
        context.cursor = line + 1;
        if (value_content.start != value_content.end) {
            YamlScalarExtent extent;
            extent.node_start = line_start;
            extent.node_end = line_end;
            // The extent starts at value_start, not at the trimmed content, so the tag and anchor
            // stay inside it.
            extent.value_start = line_start + value_start;
            extent.value_end = line_start + value_end;
            extent.trailing_comment = comment;
            YamlNodeResult scalar = parse_multiline_scalar(
                context, extent, YamlContinuation::Deeper, column, column + 1);
            if (!scalar) {
                return unexpected(std::move(scalar.error()));
            }
            item.value = *scalar;
            end = node_end_of(context, item.value);
        } else {
            Expected<ItemValue, Diagnostic> below = item_value_below(
                context, line, column, value_start, value_end, comment, trivia_has_directive);
            if (!below) {
                return unexpected(std::move(below.error()));
            }
            item.value = below->node;
            end = below->end;
            // In the plain scalar case the comment went into the scalar's extent; here it is kept
            // on the item.
            if (comment) {
                item.trailing_comment = new_span(comment->start, comment->end);
            }
        }
    }
    item.inline_value = inline_value;
    item.leading_trivia = store_yaml_trivia(context.model, leading_trivia);
    return YamlItemRead{std::move(item), end};
}

// Expects the cursor on the first item's line. The trivia read after an item becomes the leading
// trivia of the next one, or is given back when the sequence ends. The node ends with its last
// item, so trivia after that stays outside it.
YamlNodeResult parse_sequence_items(YamlPlanContext& context, std::uint64_t column,
                                    std::uint64_t start, std::uint32_t state,
                                    std::vector<YamlTriviaSpan> node_trivia,
                                    std::vector<YamlTriviaSpan> first_trivia) {
    // Sequences nested in an item gather their records in the same context.open_items while this
    // one is still open, so its items go through this object until take() hands them over.
    YamlOpenRecords<YamlSequenceItem> items(context.open_items);
    std::uint64_t end = start;
    std::vector<YamlTriviaSpan> trivia = std::move(first_trivia);
    bool first = true;
    while (context.cursor < context.limit) {
        const std::string_view content = yaml_line_content(context, context.cursor);
        // The first item may stand behind another indicator: in "- - a" the inner sequence has
        // column 2 but the line's content begins at 0. Later items must begin their line. A line
        // at the same column without '-', such as a mapping key, ends the sequence.
        if (!indicator_at(content, column, '-') ||
            (!first && skip_bom_and_indent(content).content_column != column)) {
            give_back_trivia(context, std::move(trivia));
            break;
        }
        first = false;
        Expected<YamlItemRead, Diagnostic> item =
            parse_sequence_item(context, column, std::move(trivia));
        if (!item) {
            return unexpected(std::move(item.error()));
        }
        end = item->end;
        items.push(std::move(item->item));

        Expected<std::vector<YamlTriviaSpan>, Diagnostic> after = read_yaml_trivia(context);
        if (!after) {
            return unexpected(std::move(after.error()));
        }
        trivia = std::move(*after);
        // A marker or an accepted directive line ends the sequence, so that a
        // directive between items targets a new sequence.
        if (holds_kind(trivia, YamlTriviaKind::DocumentMarker) ||
            holds_kind(trivia, YamlTriviaKind::Directive) || context.cursor >= context.limit ||
            line_has_tab_indent(context) || content_column_at_cursor(context) < column) {
            give_back_trivia(context, std::move(trivia));
            break;
        }
    }
    YamlBlockSequence sequence;
    sequence.items = items.take();
    sequence.column = column;
    return push_yaml_node(context,
                          new_yaml_node(std::move(sequence), start, end,
                                        store_yaml_trivia(context.model, node_trivia), state));
}

// Expects '-' at the given column of the cursor's line; the node starts at that byte, not at the
// line start.
YamlNodeResult parse_block_sequence(YamlPlanContext& context, std::uint64_t column) {
    // Must live until the items are read, since nested values are parsed inside this call and
    // count as deeper levels.
    YamlNestingLevel level(context);
    const std::uint64_t start = yaml_line_start(context, context.cursor) + column;
    if (level.too_deep()) {
        return push_too_deep_node(context, start, column, YamlDeepShape::Items, {});
    }
    // The state is requested before the items are parsed, so the sequence reaches the tracker
    // ahead of the values inside it.
    const std::uint32_t state = directive_state_for_target(context.tracker, context.document,
                                                           DirectiveTargetKind::BlockSequence);
    return parse_sequence_items(context, column, start, state, {}, {});
}

namespace {

// The entries of a mapping begun on an item line after its first: every
// later line deeper than the indicator whose column is that of the first of
// them and that holds an entry.
Expected<std::uint64_t, Diagnostic> read_later_entries(YamlPlanContext& context,
                                                       std::uint64_t indicator_column,
                                                       YamlOpenRecords<YamlMappingEntry>& entries,
                                                       std::uint64_t end, bool explicit_keys) {
    // Set by the first later line, whatever the column of the key on the item line. After "- a:
    // 1", a "b: 2" at column 2 fixes it at 2, and a following line at column 3 ends the mapping.
    std::optional<std::size_t> entry_column;
    while (true) {
        Expected<std::vector<YamlTriviaSpan>, Diagnostic> trivia = read_yaml_trivia(context);
        if (!trivia) {
            return unexpected(std::move(trivia.error()));
        }
        if (holds_kind(*trivia, YamlTriviaKind::DocumentMarker) ||
            context.cursor >= context.limit) {
            give_back_trivia(context, std::move(*trivia));
            return end;
        }
        const std::string_view content = yaml_line_content(context, context.cursor);
        const std::size_t column = skip_bom_and_indent(content).content_column;
        // A line at or left of the indicator, such as the next item's '-', belongs to the
        // enclosing sequence.
        if (column <= indicator_column || (entry_column && *entry_column != column)) {
            give_back_trivia(context, std::move(*trivia));
            return end;
        }
        entry_column = column;
        std::optional<YamlEntryResult> entry;
        // A '?' line is read as an explicit key only if the mapping itself began with one;
        // otherwise it has to pass the colon test like other lines.
        if (explicit_keys && is_explicit_key_at(content, column)) {
            entry = parse_explicit_entry(context, column, std::move(*trivia));
        } else if (line_mapping_colon(context, context.cursor, column)) {
            entry = parse_mapping_entry(context, column, std::move(*trivia));
        } else {
            // A deeper line that holds no entry is not an error here; it is left at the cursor for
            // the caller.
            give_back_trivia(context, std::move(*trivia));
            return end;
        }
        if (!*entry) {
            return unexpected(std::move(entry->error()));
        }
        end = (*entry)->end;
        entries.push(std::move((*entry)->entry));
    }
}

// The first entry is read from the item line at key_column, the rest by read_later_entries. The
// cursor must still be on the item line.
YamlNodeResult parse_mapping_on_item_line(YamlPlanContext& context, std::uint64_t indicator_column,
                                          std::uint64_t key_column, bool explicit_first) {
    YamlNestingLevel level(context);
    const std::uint64_t line_start = yaml_line_start(context, context.cursor);
    // With the line at offset 100, "- a: 1" gives a mapping that starts at 102, its key, while "-
    // ? a" gives one that starts at 100, the line itself.
    const std::uint64_t start = explicit_first ? line_start : line_start + key_column;
    if (level.too_deep()) {
        return push_too_deep_node(context, start, indicator_column + 1, YamlDeepShape::Keys, {});
    }
    const std::uint32_t state = directive_state_for_target(context.tracker, context.document,
                                                           DirectiveTargetKind::BlockMapping);
    YamlEntryResult first = explicit_first ? parse_explicit_entry(context, key_column, {})
                                           : parse_mapping_entry(context, key_column, {});
    if (!first) {
        return unexpected(std::move(first.error()));
    }
    YamlOpenRecords<YamlMappingEntry> entries(context.open_entries);
    const std::uint64_t first_end = first->end;
    entries.push(std::move(first->entry));
    Expected<std::uint64_t, Diagnostic> end =
        read_later_entries(context, indicator_column, entries, first_end, explicit_first);
    if (!end) {
        return unexpected(std::move(end.error()));
    }
    YamlBlockMapping mapping;
    mapping.entries = entries.take();
    // This is the first key's column; the later entries may share a different one.
    mapping.column = key_column;
    return push_yaml_node(context, new_yaml_node(std::move(mapping), start, *end, {}, state));
}

} // namespace

// Returns 0 with the cursor unmoved when no key and colon stand at key_column, so
// parse_sequence_item can go on to read a plain scalar.
YamlNodeResult parse_item_mapping(YamlPlanContext& context, std::uint64_t indicator_column,
                                  std::uint64_t key_column) {
    if (!mapping_entry_starts_at(yaml_line_content(context, context.cursor), key_column)) {
        return std::uint32_t{0};
    }
    return parse_mapping_on_item_line(context, indicator_column, key_column, false);
}

YamlNodeResult parse_item_explicit_mapping(YamlPlanContext& context, std::uint64_t indicator_column,
                                           std::uint64_t key_column) {
    // Without a '?' nothing has been read or pushed, and the caller may try the next form on the
    // same line.
    if (!indicator_at(yaml_line_content(context, context.cursor), key_column, '?')) {
        return std::uint32_t{0};
    }
    return parse_mapping_on_item_line(context, indicator_column, key_column, true);
}

} // namespace tovrin
