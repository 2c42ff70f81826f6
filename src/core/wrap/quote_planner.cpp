// The block-quote planner. Every quote gets a Fallback: first the quote
// re-filled behind its markers (one level, one even depth, or mixed depths
// normalised under the wrap mode none), then the quote as a nested Markdown
// document when it holds block structure. Quote depth is counted in a loop,
// never by recursion, so however deep a quote goes it costs one pass.
#include "core/wrap/quote_planner.h"

#include "core/lines.h"
#include "core/source.h"
#include "core/unicode.h"
#include "core/wrap/block_start.h"
#include "core/wrap/planner_lines.h"

#include <memory>
#include <string>
#include <vector>

namespace tovrin {
namespace {

// The text after a ">" at offset marker and at most one space.
std::string_view after_marker(std::string_view line, std::size_t marker) {
    std::size_t at = marker + 1;
    if (at < line.size() && line[at] == ' ') {
        ++at;
    }
    return line.substr(at);
}

// The text after the last of the ">" markers that start at offset marker
// (whitespace allowed between them), each taken with at most one space.
std::string_view innermost_rest(std::string_view line, std::size_t marker) {
    std::string_view rest = after_marker(line, marker);
    std::string_view trimmed = trim_unicode_white_space_start(rest);
    while (trimmed.starts_with('>')) {
        rest = after_marker(trimmed, 0);
        trimmed = trim_unicode_white_space_start(rest);
    }
    return rest;
}

// Whether the line has exactly indent leading spaces and then a ">".
bool marker_after_indent(std::string_view content, std::size_t indent) {
    return leading_spaces(content) == indent && indent < content.size() && content[indent] == '>';
}

// The number of ">" markers at the start of a line, whitespace allowed
// before and between them.
std::uint64_t marker_count(std::string_view content) {
    std::uint64_t count = 0;
    std::string_view rest = trim_unicode_white_space_start(content);
    while (rest.starts_with('>')) {
        ++count;
        rest = trim_unicode_white_space_start(rest.substr(1));
    }
    return count;
}

std::string depth_prefix(std::uint64_t indent, std::uint64_t depth) {
    std::string prefix(indent, ' ');
    prefix.reserve(indent + 2 * depth);
    for (std::uint64_t level = 0; level < depth; ++level) {
        prefix += "> ";
    }
    return prefix;
}

// A one-level quote holding a single paragraph, re-filled behind "> ".
WrapPlan plan_one_level(std::string_view text, const std::vector<SourceLine>& lines) {
    if (quote_has_nested_block(text)) {
        return WrapPlan{};
    }
    const std::size_t indent = leading_spaces(lines.front().content);
    std::vector<LinePiece> pieces;
    for (const SourceLine& line : lines) {
        const std::string_view content = line.content;
        if (!marker_after_indent(content, indent)) {
            return WrapPlan{};
        }
        const std::string_view rest = after_marker(content, indent);
        // An empty quote line separates paragraphs or trails the quote, and a
        // line that opens a block (a heading, a rule, a setext underline) is
        // no paragraph text: joining it would change what the quote says.
        if (is_blank_line(rest) || continuation_starts_block(rest)) {
            return WrapPlan{};
        }
        pieces.push_back({rest, line.terminator});
    }
    const std::string prefix = std::string(indent, ' ') + "> ";
    return build_segment(text, pieces, prefix, prefix, false);
}

// A quote of two or more levels: one paragraph when every line is equally
// deep, else the line-by-line normalisation.
WrapPlan plan_several_levels(std::string_view text, const std::vector<SourceLine>& lines) {
    std::vector<QuoteDepth> depths;
    for (const SourceLine& line : lines) {
        const std::optional<QuoteDepth> depth = quote_depth(line.content);
        if (!depth || depth->depth > kMaxPlannedQuoteDepth) {
            return WrapPlan{};
        }
        // A line that opens a block (a heading, a list item, a rule), the
        // first as any later one, is no paragraph text: neither joined to
        // other lines nor normalised as prose on its own line (which would
        // collapse the blanks that may make it code). The quote is laid out
        // as a nested document instead.
        if (continuation_starts_block(depth->rest)) {
            return WrapPlan{};
        }
        depths.push_back(*depth);
    }
    std::vector<LinePiece> pieces;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const QuoteDepth& depth = depths[index];
        if (depth.indent != depths.front().indent || depth.depth != depths.front().depth ||
            is_blank_line(depth.rest)) {
            return plan_nested_quote(text);
        }
        pieces.push_back({depth.rest, lines[index].terminator});
    }
    const std::string prefix = depth_prefix(depths.front().indent, depths.front().depth);
    return build_segment(text, pieces, prefix, prefix, true);
}

// The re-filled quote.
WrapPlan plan_refilled(std::string_view text, const std::vector<SourceLine>& lines) {
    for (const SourceLine& line : lines) {
        if (marker_count(line.content) > 1) {
            return plan_several_levels(text, lines);
        }
    }
    return plan_one_level(text, lines);
}

// The quote as a nested document, its markers put back by the renderer.
WrapPlan plan_quote_document(std::string_view text, const std::vector<SourceLine>& lines) {
    if (!quote_has_nested_block(text)) {
        return WrapPlan{};
    }
    const std::size_t indent = leading_spaces(lines.front().content);
    if (indent > 3) {
        return WrapPlan{};
    }
    std::string nested;
    for (const SourceLine& line : lines) {
        const std::string_view content = line.content;
        if (!marker_after_indent(content, indent)) {
            return WrapPlan{};
        }
        const std::string_view rest = after_marker(content, indent);
        // A TAB reaches the next tab stop counted from the line's start. A
        // bare ">" is written back as "> ", which moves the rest one column
        // on: a TAB in it would then span other columns, and could turn an
        // item's text into code or code into text. Such a quote stays as read.
        if (rest.size() + 1 + indent == content.size() &&
            rest.find('\t') != std::string_view::npos) {
            return WrapPlan{};
        }
        // The nested text starts its lines at column 0, where the quote's
        // lines start theirs past the markers: a TAB among the blanks and
        // markers that open a line ("* \ta") reaches another tab stop there
        // unless the two columns differ by a whole stop.
        const std::size_t rest_column = content.size() - rest.size();
        const std::size_t opening = rest.find_first_not_of(" \t>*+-.)0123456789");
        if (rest_column % 4 != 0 && rest.substr(0, opening).find('\t') != std::string_view::npos) {
            return WrapPlan{};
        }
        // An empty line ending in a line feed right under one ending in a
        // lone carriage return would make one CR LF break with it in the
        // nested text: the blank line between two paragraphs would be lost.
        // Such a quote stays as read.
        if (rest.empty() && nested.ends_with('\r') && line.terminator.starts_with('\n')) {
            return WrapPlan{};
        }
        nested += rest;
        nested += line.terminator;
    }
    // A quote whose last line ends the text without a line break: that line
    // gets the break of the line before it. A paragraph breaks its filled
    // lines with its own last break, and that is the break the next reading
    // finds after the quote; without one it would take the newline of the
    // nested text, which need not be the one written after the quote. A
    // quote of a single empty line gets a break to exist at all as a line of
    // the nested text, which the plan takes off again.
    bool trim_final_newline = false;
    if (lines.back().terminator.empty()) {
        if (lines.size() > 1) {
            nested += lines[lines.size() - 2].terminator;
        } else if (is_blank_line(after_marker(lines.back().content, indent))) {
            nested += '\n';
            trim_final_newline = true;
        }
    }
    WrapPlan plan = new_segment_sequence();
    NestedLinePrefix prefix;
    prefix.kind = NestedLinePrefixKind::QuotePrefix;
    prefix.text = std::string(indent, ' ');
    // The executor formats the nested text as Markdown of its own (or, until
    // nested documents are parsed, writes it as read) behind the markers.
    plan_push_nested_document(plan,
                              std::make_shared<const Source>(source_from_text(std::move(nested))),
                              std::move(prefix), indent + 2);
    plan.trim_final_newline = trim_final_newline;
    return plan;
}

// Whether the text behind a quote's innermost marker opens with "[!TYPE]":
// the marker of an alert or callout to GitHub, GitLab and note tools, which
// read it only at the start of the quote's first line (alone, or with the
// callout's title after it). Joined to the line before or after it, it would
// be plain text.
bool opens_with_alert_marker(std::string_view line) {
    if (marker_count(line) == 0) {
        return false;
    }
    const std::string_view rest =
        trim_unicode_white_space_start(innermost_rest(line, line.find('>')));
    if (!rest.starts_with("[!")) {
        return false;
    }
    // Note tools let users name callouts of their own ("[!my-note]"): a
    // letter, then letters, digits, "-" or "_".
    if (rest.size() < 3 || !is_ascii_letter(rest[2])) {
        return false;
    }
    std::size_t at = 3;
    while (at < rest.size() &&
           (is_ascii_alphanumeric(rest[at]) || rest[at] == '-' || rest[at] == '_')) {
        ++at;
    }
    return at > 2 && at < rest.size() && rest[at] == ']';
}

// Whether a quote line holds nothing behind its innermost marker.
bool is_blank_quote_line(std::string_view line) {
    return is_blank_line(innermost_rest(line, line.find('>')));
}

// Whether the quote lines from `first` on, read on their own, start with the
// paragraph that they continue behind an alert marker line: the first line
// is plain text at the marker's depth (no block opens there, and nothing
// would read it as code, a list or a link definition once it starts a
// paragraph), and no line of that paragraph is an underline or a delimiter
// row, which would make a heading or a table header of the marker with it.
bool continues_as_own_paragraph(const std::vector<SourceLine>& lines, std::size_t first,
                                std::uint64_t depth) {
    const std::string_view opening = lines[first].content;
    const std::string_view text = innermost_rest(opening, opening.find('>'));
    if (marker_count(opening) != depth || text.empty() || is_ascii_whitespace(text.front()) ||
        continuation_starts_block(text) || starts_nested_block(text) ||
        starts_link_definition(text) || parse_list_marker(text)) {
        return false;
    }
    for (std::size_t index = first + 1; index < lines.size(); ++index) {
        const std::string_view line = lines[index].content;
        if (is_blank_quote_line(line)) {
            break;
        }
        if (heads_line_above(
                trim_unicode_white_space_start(innermost_rest(line, line.find('>'))))) {
            return false;
        }
    }
    return true;
}

// An alert or callout: its marker lines, and the blank quote lines after
// them, are written as read; the quote from the next line on is planned as a
// quote of its own, which it reads as when it is the paragraph (or the
// blocks) that follows the marker. Written as read when that does not hold.
// The marker lines are counted in a loop, so that a quote of many alerts
// costs one pass.
WrapPlan plan_alert_quote(std::string_view text, const std::vector<SourceLine>& lines) {
    std::size_t head = 0;
    std::uint64_t depth = 0;
    bool after_marker_line = false;
    while (head < lines.size()) {
        const std::string_view line = lines[head].content;
        if (opens_with_alert_marker(line)) {
            depth = marker_count(line);
            after_marker_line = true;
        } else if (is_blank_quote_line(line)) {
            after_marker_line = false;
        } else {
            break;
        }
        ++head;
    }
    // A quote of marker lines only has nothing to fill: it is written as
    // read, blanks that end its last line included (to pandoc the blank after
    // an abbreviation there is a no-break space), which a plan's text would
    // lose at its end.
    if (head == lines.size()) {
        return WrapPlan{};
    }
    if (after_marker_line && !continues_as_own_paragraph(lines, head, depth)) {
        return WrapPlan{};
    }
    WrapPlan plan = new_segment_sequence();
    const std::size_t rest_start = lines[head].start;
    plan_push_verbatim_text(plan, text_fragment_of(text, text.substr(0, rest_start)));
    const std::string_view rest = text.substr(rest_start);
    plan_push_nested_plan(plan, plan_block_quote(rest), text_fragment_of(text, rest));
    return plan;
}

} // namespace

std::optional<QuoteDepth> quote_depth(std::string_view line) {
    const std::size_t indent = leading_spaces(line);
    if (indent > 3 || indent == line.size()) {
        return std::nullopt;
    }
    std::size_t at = indent;
    std::uint64_t depth = 0;
    std::string_view rest = line.substr(at);
    while (at < line.size() && line[at] == '>') {
        ++depth;
        rest = after_marker(line, at);
        const std::string_view trimmed = trim_unicode_white_space_start(rest);
        if (!trimmed.starts_with('>')) {
            break;
        }
        at = line.size() - trimmed.size();
    }
    if (depth < 2) {
        return std::nullopt;
    }
    return QuoteDepth{line, indent, depth, rest};
}

bool quote_has_nested_block(std::string_view text) {
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        const std::string_view content = line->content;
        const std::size_t indent = leading_spaces(content);
        if (content.empty() || indent > 3 || indent == content.size() || content[indent] != '>') {
            continue;
        }
        const std::string_view rest = trim_unicode_white_space_start(after_marker(content, indent));
        if (rest.empty() || starts_nested_block(rest)) {
            return true;
        }
        // What the innermost marker holds: a blank there separates blocks
        // of a deeper quote, and a line that opens any block (a heading, a
        // rule, an HTML block, a list item, a setext underline) is no
        // paragraph text at any depth. Joined to the lines around it, or
        // filled as prose, it would change what the quote says.
        const std::string_view inner = innermost_rest(content, indent);
        if (is_blank_line(inner) || continuation_starts_block(inner)) {
            return true;
        }
    }
    return false;
}

WrapPlan plan_block_quote(std::string_view text) {
    const std::vector<SourceLine> lines = split_source_lines(text);
    if (lines.empty()) {
        return new_fallback_plan(WrapPlan{}, WrapPlan{});
    }
    // Laid out as a nested document, each level of a very deep quote would be
    // parsed and written again below the one before: such a quote is written
    // as read, as it is when re-filled.
    for (const SourceLine& line : lines) {
        if (marker_count(line.content) > kMaxPlannedQuoteDepth) {
            return new_fallback_plan(WrapPlan{}, WrapPlan{});
        }
    }
    if (opens_with_alert_marker(lines.front().content)) {
        return new_fallback_plan(plan_alert_quote(text, lines), WrapPlan{});
    }
    return new_fallback_plan(plan_refilled(text, lines), plan_quote_document(text, lines));
}

WrapPlan plan_nested_quote(std::string_view text) {
    WrapPlan sequence = new_segment_sequence();
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        const std::optional<QuoteDepth> depth = quote_depth(line->content);
        if (!depth || depth->depth > kMaxPlannedQuoteDepth) {
            return new_choice_plan(ChoiceSelector::WrapModeNone, WrapPlan{}, WrapPlan{});
        }
        const LinePiece piece{depth->rest, line->terminator};
        const std::string prefix = depth_prefix(depth->indent, depth->depth);
        plan_push_segment(sequence, text, {&piece, 1}, prefix, prefix, true);
    }
    return new_choice_plan(ChoiceSelector::WrapModeNone, std::move(sequence), WrapPlan{});
}

} // namespace tovrin
