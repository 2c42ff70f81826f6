#include "core/yaml/read/block_mapping.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/read/block_scalar.h"
#include "core/yaml/read/block_sequence.h"
#include "core/yaml/read/flow_value.h"
#include "core/yaml/read/invalid_yaml.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/read/scalar_value.h"
#include "core/yaml/read/trivia.h"

#include <algorithm>
#include <utility>

namespace tovrin {
namespace {

// The value text of an entry line: after the indicator or colon at `after`
// and its blanks, up to a trailing comment and the blanks before it.
struct LineValue {
    std::size_t start = 0; // columns of the line
    std::size_t end = 0;
    std::optional<ByteRange> comment; // zero-based source offsets
};

LineValue value_after(std::string_view content, std::size_t line_start, std::size_t after) {
    LineValue value;
    value.start = skip_ascii_blanks(content, after);
    value.end = content.size();
    if (const std::optional<std::size_t> comment = find_comment_start(content, value.start)) {
        value.end = value_end_before_comment(content, value.start, *comment);
        value.comment = ByteRange{line_start + *comment, line_start + content.size()};
    }
    return value;
}

YamlPositionComment position_comment(const LineValue& value, std::size_t line_start) {
    YamlPositionComment position;
    position.has_comment = value.comment.has_value();
    if (value.comment) {
        position.comment_start = value.comment->start;
        position.comment_end = value.comment->end;
    }
    position.value_start = line_start + value.start;
    position.value_end = line_start + value.end;
    return position;
}

// A value that begins on a line after its key or colon line (the cursor
// stands after that line). `line` is the key or colon line; the value text
// there holds nothing but the properties, if any.
struct FollowingValue {
    std::uint32_t node = 0;
    bool empty_scalar = false; // the value is nothing, made here
};

Expected<FollowingValue, Diagnostic>
value_on_following_lines(YamlPlanContext& context, std::size_t line, std::uint64_t column,
                         const LineValue& value, bool directive_target) {
    const std::string_view text = context.source->text;
    const std::size_t line_start = yaml_line_start(context, line);
    const std::string_view content = yaml_line_content(context, line);
    const NodeProperties properties =
        split_node_properties(text, line_start + value.start, line_start + value.end);
    const bool has_properties = properties.tag || properties.anchor;

    Expected<std::vector<YamlTriviaSpan>, Diagnostic> trivia = read_yaml_trivia(context);
    if (!trivia) {
        return unexpected(std::move(trivia.error()));
    }
    YamlNodeResult built = std::uint32_t{0};
    bool built_here = false;
    std::optional<FlowCollapseHint> hint;
    if (trivia->empty() && context.cursor < context.limit) {
        hint = flow_collection_on_line(
            *context.source, context.cursor,
            flow_scan_limit(
                context, context.cursor,
                skip_bom_and_indent(yaml_line_content(context, context.cursor)).content_column),
            column);
    }
    if (holds_kind(*trivia, YamlTriviaKind::DocumentMarker)) {
        // A document marker ends the document: what follows it is the next
        // document's root, never this key's value.
        built_here = true;
    } else if (hint) {
        built =
            apply_flow_collapse_hint(context, column, std::move(*trivia), *hint, directive_target);
    } else if (line_has_tab_indent(context)) {
        built = parse_tab_indented_lines(context, std::move(*trivia));
    } else if (context.cursor < context.limit) {
        const std::string_view below = yaml_line_content(context, context.cursor);
        const std::size_t below_column = skip_bom_and_indent(below).content_column;
        if (below_column > column) {
            built = parse_yaml_node(context, column + 1, std::move(*trivia), directive_target);
        } else if (below_column == column && is_sequence_entry_at(below, column)) {
            built = parse_yaml_node(context, column, std::move(*trivia), directive_target);
        } else {
            built_here = true;
        }
    } else {
        built_here = true;
    }
    if (!built) {
        return unexpected(std::move(built.error()));
    }
    FollowingValue result;
    if (!built_here) {
        result.node = *built;
        if (has_properties && result.node != 0) {
            keep_value_properties(context, result.node, properties.tag, properties.anchor);
        }
        return result;
    }
    give_back_trivia(context, std::move(*trivia));
    if (!has_properties) {
        YamlNodeResult empty = push_empty_scalar(context, line_start, yaml_line_end(context, line),
                                                 line_start + content.size());
        if (!empty) {
            return unexpected(std::move(empty.error()));
        }
        result.node = *empty;
        result.empty_scalar = true;
        return result;
    }
    YamlScalarExtent extent;
    extent.node_start = line_start;
    extent.node_end = yaml_line_end(context, line);
    extent.value_start = line_start + value.start;
    extent.value_end = line_start + value.end;
    extent.trailing_comment = value.comment;
    YamlNodeResult scalar =
        parse_multiline_scalar(context, extent, YamlContinuation::None, column, column + 1);
    if (!scalar) {
        return unexpected(std::move(scalar.error()));
    }
    result.node = *scalar;
    return result;
}

// An entry's value node and the end of the entry; on_following_lines when
// the value does not begin on the key or colon line (it is nothing, or it
// stands below), so that the line's comment belongs to the entry.
struct EntryValue {
    std::uint32_t node = 0;
    std::uint64_t end = 0;
    bool on_following_lines = false;
};

// The first four forms of a value that begins on the line: a node, or 0 when
// none applies. A line whose value text is empty (nothing, or only a comment)
// has none: its comment is no content.
YamlNodeResult value_forms_on_line(YamlPlanContext& context, std::uint64_t column,
                                   const LineValue& value) {
    if (value.start == value.end) {
        return std::uint32_t{0};
    }
    const std::size_t line = context.cursor;
    const std::size_t line_start = yaml_line_start(context, line);
    if (const std::optional<QuotedValueExtent> quoted = multiline_quoted_value_at(
            *context.source, line, context.limit, value.start, line_start)) {
        return parse_multiline_quoted_scalar(context, *quoted);
    }
    const std::size_t limit = flow_scan_limit(context, line, value.start);
    const FlowCollectionExtent flow =
        find_flow_collection_end(*context.source, line, limit, value.start, line_start);
    if (flow.kind == FlowExtentKind::Closed || flow.kind == FlowExtentKind::ClosedWithComment) {
        return parse_flow_collection(context, flow, {});
    }
    if (const std::optional<FlowCollapseHint> hint =
            flow_collection_in_entry(*context.source, line, limit, value.start)) {
        return apply_flow_collapse_hint(context, column, {}, *hint, false);
    }
    if (const std::optional<BlockScalarHeader> header = classify_block_scalar_line(
            *context.source, line, context.limit, GivenValuePosition{value.start, column})) {
        return parse_block_scalar(context, *header);
    }
    return std::uint32_t{0};
}

// The rest of an entry's value after value_forms_on_line found nothing: a
// scalar on the line, or a value on the following lines. The cursor stands
// on the line and is moved past it.
Expected<EntryValue, Diagnostic>
scalar_or_following_value(YamlPlanContext& context, std::uint64_t column, const LineValue& value,
                          bool comment_is_entry_directive, bool trivia_has_directive) {
    const std::size_t line = context.cursor;
    const std::size_t line_start = yaml_line_start(context, line);
    const std::size_t line_end = yaml_line_end(context, line);
    const std::string_view text = context.source->text;
    const NodeProperties properties =
        split_node_properties(text, line_start + value.start, line_start + value.end);
    const ByteRange content = trim_span(text, properties.content.start, properties.content.end);
    context.cursor = line + 1;

    EntryValue result;
    if (content.start != content.end) {
        YamlScalarExtent extent;
        extent.node_start = line_start;
        extent.node_end = line_end;
        extent.value_start = line_start + value.start;
        extent.value_end = line_start + value.end;
        extent.trailing_comment = value.comment;
        YamlNodeResult scalar =
            parse_multiline_scalar(context, extent, YamlContinuation::Deeper, column, column + 1);
        if (!scalar) {
            return unexpected(std::move(scalar.error()));
        }
        result.node = *scalar;
        result.end = node_end_of(context, result.node);
        return result;
    }

    // The value begins on a following line; the line's comment may be the
    // directive meant for it.
    bool directive_target = trivia_has_directive;
    if (comment_is_entry_directive) {
        Expected<bool, Diagnostic> accepted = accept_entry_directive(context, value.comment);
        if (!accepted) {
            return unexpected(std::move(accepted.error()));
        }
        directive_target = directive_target || *accepted;
    } else {
        Expected<std::optional<PositionedDirective>, Diagnostic> read =
            read_position_directive(context, value.comment);
        if (!read) {
            return unexpected(std::move(read.error()));
        }
        if (*read) {
            if (std::optional<Diagnostic> error = check_embedded_formatter_name(
                    context, std::move((*read)->directive), (*read)->offset)) {
                return unexpected(std::move(*error));
            }
            directive_target = true;
        }
    }
    Expected<FollowingValue, Diagnostic> following =
        value_on_following_lines(context, line, column, value, directive_target);
    if (!following) {
        return unexpected(std::move(following.error()));
    }
    result.node = following->node;
    result.on_following_lines = true;
    result.end = (result.node == 0 || following->empty_scalar) ? line_end
                                                               : node_end_of(context, result.node);
    return result;
}

// The value of an entry whose value text starts at `value` on the line at
// the cursor: a form begun on the line, or (only on the ": " line of an
// explicit entry) a sequence or mapping begun there, else a scalar on the
// line or a value on the following lines.
Expected<EntryValue, Diagnostic> entry_value(YamlPlanContext& context, std::uint64_t column,
                                             const LineValue& value, bool colon_line,
                                             bool trivia_has_directive) {
    const std::string_view content = yaml_line_content(context, context.cursor);
    YamlNodeResult on_line = value_forms_on_line(context, column, value);
    if (colon_line && on_line && *on_line == 0 && value.start != value.end) {
        // ": ? x" holds a mapping whose first key is explicit, not the text
        // "? x". The writers cannot lay out such a mapping after the ":" of
        // an explicit entry, so it is kept as read.
        on_line = parse_item_explicit_mapping(context, column, value.start);
        if (on_line && *on_line != 0) {
            keep_node_as_read(context, *on_line);
        }
    }
    if (colon_line && on_line && *on_line == 0 && value.start != value.end &&
        indicator_at(content, value.start, '-')) {
        on_line = parse_block_sequence(context, value.start);
    }
    if (colon_line && on_line && *on_line == 0 && value.start != value.end) {
        on_line = parse_item_mapping(context, column, value.start);
    }
    if (!on_line) {
        return unexpected(std::move(on_line.error()));
    }
    if (*on_line == 0) {
        return scalar_or_following_value(context, column, value, colon_line, trivia_has_directive);
    }
    EntryValue found;
    found.node = *on_line;
    found.end = node_end_of(context, found.node);
    return found;
}

// Reads the entry at the column when the line at the cursor holds one: an
// explicit key, or a mapping colon. Nothing when it holds neither (the
// trivia are then left untouched).
std::optional<YamlEntryResult> entry_at_column(YamlPlanContext& context, std::uint64_t column,
                                               std::vector<YamlTriviaSpan>& trivia) {
    const std::string_view content = yaml_line_content(context, context.cursor);
    if (skip_bom_and_indent(content).content_column != column) {
        return std::nullopt;
    }
    if (is_explicit_key_at(content, column)) {
        return parse_explicit_entry(context, column, std::move(trivia));
    }
    if (line_mapping_colon(context, context.cursor, column)) {
        return parse_mapping_entry(context, column, std::move(trivia));
    }
    return std::nullopt;
}

// The loop of a block mapping: every entry at the column, plain or explicit.
YamlNodeResult parse_mapping_loop(YamlPlanContext& context, std::uint64_t column,
                                  std::vector<YamlTriviaSpan> pending, bool directive_target) {
    const std::uint32_t state = directive_state_for_target(
        context.tracker, context.document,
        directive_target ? DirectiveTargetKind::BlockMapping : DirectiveTargetKind::None);
    std::vector<YamlTriviaSpan> node_trivia = pending;
    const std::uint64_t start = yaml_line_start(context, context.cursor);
    std::uint64_t end = start;
    YamlOpenRecords<YamlMappingEntry> entries(context.open_entries);
    std::vector<YamlTriviaSpan> trivia = std::move(pending);
    while (context.cursor < context.limit) {
        if (line_has_tab_indent(context)) {
            give_back_trivia(context, std::move(trivia));
            break;
        }
        std::optional<YamlEntryResult> entry = entry_at_column(context, column, trivia);
        if (!entry) {
            give_back_trivia(context, std::move(trivia));
            break;
        }
        if (!*entry) {
            return unexpected(std::move(entry->error()));
        }
        end = (*entry)->end;
        entries.push(std::move((*entry)->entry));

        Expected<std::vector<YamlTriviaSpan>, Diagnostic> after = read_yaml_trivia(context);
        if (!after) {
            return unexpected(std::move(after.error()));
        }
        trivia = std::move(*after);
        if (holds_kind(trivia, YamlTriviaKind::DocumentMarker) || context.cursor >= context.limit ||
            line_has_tab_indent(context) ||
            skip_bom_and_indent(yaml_line_content(context, context.cursor)).content_column <
                column) {
            give_back_trivia(context, std::move(trivia));
            break;
        }
    }
    YamlBlockMapping mapping;
    mapping.entries = entries.take();
    mapping.column = column;
    return push_yaml_node(context,
                          new_yaml_node(std::move(mapping), start, end,
                                        store_yaml_trivia(context.model, node_trivia), state));
}

} // namespace

namespace {

// A node planned when it was appended and changed since: its widths and
// plan are worked out again.
void replan_changed_node(YamlPlanContext& context, std::uint32_t index) {
    if (context.plan_while_parsing) {
        YamlNode& node = context.model.nodes[index - 1];
        node.value_width = YAML_WIDTH_CACHE_EMPTY;
        node.flow_item_width = YAML_WIDTH_CACHE_EMPTY;
        choose_render_plan(context, index);
    }
}

} // namespace

void keep_node_as_read(YamlPlanContext& context, std::uint32_t index) {
    context.model.nodes[index - 1].payload = YamlOpaque{false};
    replan_changed_node(context, index);
}

void keep_value_properties(YamlPlanContext& context, std::uint32_t value,
                           std::optional<ByteRange> tag, std::optional<ByteRange> anchor) {
    YamlNode& node = context.model.nodes[value - 1];
    switch (yaml_node_kind(node)) {
    case YamlNodeKind::BlockSequence:
    case YamlNodeKind::BlockMapping:
    case YamlNodeKind::FlowSequence:
    case YamlNodeKind::FlowMapping:
        if (!set_collection_properties(context.model.nodes, value, tag, anchor)) {
            node.payload = YamlOpaque{false, true};
        }
        break;
    case YamlNodeKind::Opaque:
        break;
    default:
        // A scalar or alias cannot hold properties written on the line above
        // it; written as read, the entry keeps them. Refused as it stands, it
        // makes the whole region one a reader refuses.
        node.payload =
            YamlOpaque{false, yaml_value_below_properties_invalid(*context.source, node)};
        break;
    }
    replan_changed_node(context, value);
}

YamlNodeResult parse_block_mapping(YamlPlanContext& context, std::uint64_t column,
                                   std::vector<YamlTriviaSpan> pending, bool directive_target) {
    return parse_mapping_loop(context, column, std::move(pending), directive_target);
}

YamlNodeResult parse_explicit_key_mapping(YamlPlanContext& context, std::uint64_t column,
                                          std::vector<YamlTriviaSpan> pending,
                                          bool directive_target) {
    return parse_mapping_loop(context, column, std::move(pending), directive_target);
}

YamlEntryResult parse_mapping_entry(YamlPlanContext& context, std::uint64_t column,
                                    std::vector<YamlTriviaSpan> leading_trivia) {
    const std::size_t line = context.cursor;
    const std::string_view content = yaml_line_content(context, line);
    const std::size_t line_start = yaml_line_start(context, line);
    const std::size_t line_end = yaml_line_end(context, line);
    // Where the line's colon at the column is known, the separator is its
    // distance from the column.
    const YamlColonMemo& memo = context.colon_memo;
    const std::optional<std::size_t> separator =
        memo.line == line && memo.column == column && memo.colon
            ? std::optional<std::size_t>(*memo.colon - column)
        : column <= content.size() ? scan_mapping_separator(content.substr(column))
                                   : std::nullopt;
    const std::size_t colon = column + separator.value_or(0);
    internal_check(separator &&
                       (colon + 1 == content.size() || is_ascii_whitespace(content[colon + 1])),
                   "mapping pair exists");
    std::size_t key_end = colon;
    while (key_end > column && is_ascii_whitespace(content[key_end - 1])) {
        --key_end;
    }

    YamlMappingEntry entry;
    entry.key = parse_inline_value(context, line_start + column, line_start + colon);
    const LineValue value = value_after(content, line_start, colon + 1);
    if (std::optional<Diagnostic> error =
            check_trailing_comment_directive(context, position_comment(value, line_start))) {
        return unexpected(std::move(*error));
    }
    const bool trivia_has_directive = holds_kind(leading_trivia, YamlTriviaKind::Directive);

    Expected<EntryValue, Diagnostic> value_read =
        entry_value(context, column, value, false, trivia_has_directive);
    if (!value_read) {
        return unexpected(std::move(value_read.error()));
    }
    const EntryValue found = *value_read;

    entry.leading_trivia = store_yaml_trivia(context.model, leading_trivia);
    entry.key_span = new_span(line_start + column, line_start + key_end);
    entry.colon = new_span(line_start + colon, line_start + colon + 1);
    entry.key_line = new_span(line_start, line_end);
    entry.entry = new_span(line_start, found.end);
    if (found.on_following_lines && value.comment) {
        entry.trailing_comment = new_span(value.comment->start, value.comment->end);
    }
    entry.value = found.node;
    return YamlEntryRead{std::move(entry), found.end};
}

YamlEntryResult parse_explicit_entry(YamlPlanContext& context, std::uint64_t column,
                                     std::vector<YamlTriviaSpan> leading_trivia) {
    const std::size_t key_line = context.cursor;
    const std::string_view content = yaml_line_content(context, key_line);
    const std::size_t line_start = yaml_line_start(context, key_line);
    const std::size_t line_end = yaml_line_end(context, key_line);
    internal_check(indicator_at(content, column, '?'), "explicit mapping key exists");
    const bool trivia_has_directive = holds_kind(leading_trivia, YamlTriviaKind::Directive);

    // The key, on the "?" line or below it.
    const std::size_t key_start = skip_ascii_blanks(content, column + 1);
    std::size_t key_text_end = content.size();
    std::optional<ByteRange> key_comment;
    if (const std::optional<std::size_t> comment = find_comment_start(content, key_start)) {
        key_text_end = value_end_before_comment(content, key_start, *comment);
        key_comment = ByteRange{line_start + *comment, line_start + content.size()};
    }
    if (std::optional<Diagnostic> error = reject_positioned_directive(context, key_comment)) {
        return unexpected(std::move(*error));
    }
    const ByteRange key_text = trim_span(content, key_start, key_text_end);

    YamlNodeResult key = std::uint32_t{0};
    Span key_span = new_span(line_start + key_start, line_start + key_start);
    bool key_from_node = true;
    // A key written on the "?" line: a block scalar, a flow collection, a
    // sequence or a mapping begun there. (A comment alone is no key.)
    const bool has_key_text = key_text.start != key_text.end;
    std::optional<BlockScalarHeader> header;
    FlowCollectionExtent flow;
    std::optional<std::size_t> separator;
    if (has_key_text) {
        header = classify_block_scalar_line(*context.source, key_line, context.limit,
                                            GivenValuePosition{key_start, column});
        flow = find_flow_collection_end(*context.source, key_line,
                                        flow_scan_limit(context, key_line, key_start), key_start,
                                        line_start);
        separator = scan_mapping_separator(content.substr(key_start));
    }
    if (header) {
        key = parse_block_scalar(context, *header);
        if (key && *key != 0) {
            const YamlNode& node = context.model.nodes[*key - 1];
            if (std::optional<Diagnostic> error =
                    markdown_target_error(context, node.state, node.span.begin_offset())) {
                return unexpected(std::move(*error));
            }
        }
    } else if (flow.kind == FlowExtentKind::Closed ||
               flow.kind == FlowExtentKind::ClosedWithComment) {
        key = parse_flow_collection(context, flow, {});
    } else if (has_key_text && indicator_at(content, key_start, '-')) {
        key = parse_block_sequence(context, key_start);
    } else if (separator && (key_start + *separator + 1 == content.size() ||
                             is_ascii_whitespace(content[key_start + *separator + 1]))) {
        key = parse_item_mapping(context, column, key_start);
        if (key) {
            internal_check(*key != 0, "mapping colon produced a mapping key node");
        }
    } else {
        context.cursor = key_line + 1;
        if (has_key_text) {
            key =
                parse_inline_value(context, line_start + key_text.start, line_start + key_text.end);
            key_span = new_span(line_start + key_text.start, line_start + key_text.end);
            key_from_node = false;
        } else {
            Expected<std::vector<YamlTriviaSpan>, Diagnostic> below = read_yaml_trivia(context);
            if (!below) {
                return unexpected(std::move(below.error()));
            }
            if (context.cursor < context.limit &&
                !holds_kind(*below, YamlTriviaKind::DocumentMarker) &&
                skip_bom_and_indent(yaml_line_content(context, context.cursor)).content_column >
                    column) {
                key = parse_yaml_node(context, column + 1, std::move(*below), false);
            } else {
                give_back_trivia(context, std::move(*below));
            }
        }
    }
    if (!key) {
        return unexpected(std::move(key.error()));
    }
    if (key_from_node && *key != 0) {
        const YamlNode& node = context.model.nodes[*key - 1];
        key_span = node.span;
        if (const auto* sequence = yaml_flow_sequence_if(node)) {
            key_span = sequence->text;
        } else if (const auto* mapping = yaml_flow_mapping_if(node)) {
            key_span = mapping->text;
        }
    }

    Expected<std::vector<YamlTriviaSpan>, Diagnostic> between = read_yaml_trivia(context);
    if (!between) {
        return unexpected(std::move(between.error()));
    }

    YamlMappingEntry entry;
    entry.key = *key;
    entry.key_span = key_span;
    entry.explicit_key = true;

    // No ": " line at the column: the value is nothing, at the key's end.
    // A document marker before the ": " line ends the document first.
    const bool document_ends = holds_kind(*between, YamlTriviaKind::DocumentMarker);
    const bool has_colon_line = !document_ends && context.cursor < context.limit && [&] {
        const std::string_view below = yaml_line_content(context, context.cursor);
        return skip_bom_and_indent(below).content_column == column &&
               indicator_at(below, column, ':');
    }();
    if (!has_colon_line) {
        give_back_trivia(context, std::move(*between));
        std::uint64_t position = line_end;
        if (*key != 0) {
            position = std::max<std::uint64_t>(position, node_end_of(context, *key));
        }
        YamlNodeResult empty = push_empty_scalar(context, position, position, position);
        if (!empty) {
            return unexpected(std::move(empty.error()));
        }
        entry.leading_trivia = store_yaml_trivia(context.model, leading_trivia);
        entry.colon = new_span(position, position);
        entry.key_line = new_span(line_start, line_end);
        entry.entry = new_span(line_start, position);
        entry.value = *empty;
        return YamlEntryRead{std::move(entry), position};
    }

    // The trivia between the key and its ": " line lie inside the entry span
    // and are written with it; they are not kept apart.
    const std::size_t colon_line = context.cursor;
    const std::string_view colon_content = yaml_line_content(context, colon_line);
    const std::size_t colon_start = yaml_line_start(context, colon_line);
    const LineValue value = value_after(colon_content, colon_start, column + 1);
    if (std::optional<Diagnostic> error =
            check_trailing_comment_directive(context, position_comment(value, colon_start))) {
        return unexpected(std::move(*error));
    }

    Expected<EntryValue, Diagnostic> value_read =
        entry_value(context, column, value, true, trivia_has_directive);
    if (!value_read) {
        return unexpected(std::move(value_read.error()));
    }
    const EntryValue found = *value_read;

    entry.leading_trivia = store_yaml_trivia(context.model, leading_trivia);
    entry.colon = new_span(colon_start + column, colon_start + column + 1);
    entry.key_line = new_span(colon_start, yaml_line_end(context, colon_line));
    entry.entry = new_span(line_start, found.end);
    if (found.on_following_lines && value.comment) {
        entry.trailing_comment = new_span(value.comment->start, value.comment->end);
    }
    entry.value = found.node;
    return YamlEntryRead{std::move(entry), found.end};
}

} // namespace tovrin
