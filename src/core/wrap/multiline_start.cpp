// Block starts that look past their first line, and the extents of raw
// blocks. Every loop here walks forward from its first line and stops at the
// first line that settles the answer; none starts over from a later line.
#include "core/wrap/multiline_start.h"

#include "core/directives/lenient.h"
#include "core/lines.h"
#include "core/unicode.h"
#include "core/wrap/block_start.h"
#include "core/wrap/fences.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/table/text_table.h"

#include <algorithm>
#include <string>

namespace tovrin {

namespace {

// Leading whitespace removed, the text starts with prefix.
bool starts_after_indent(std::string_view text, std::string_view prefix) {
    return trim_unicode_white_space_start(text).starts_with(prefix);
}

bool starts_with_blank(std::string_view text) {
    return !text.empty() && (text[0] == ' ' || text[0] == '\t');
}

// A multiline table with a full line on top (at least 3 bytes of "-" and "=",
// is_table_rule_line): header lines, a dash line, body lines and a full
// closing line.
MultilineTableStart full_top_line_table(const Source& source, std::size_t a, std::size_t limit) {
    std::size_t header_lines = 0;
    std::size_t g = a + 1;
    for (; g < limit; ++g) {
        const std::string_view text = block_line_text(source, g);
        if (is_blank_line(text)) {
            return {};
        }
        if (is_dash_line(text)) {
            if (header_lines == 0) {
                return {};
            }
            break;
        }
        if (is_table_rule_line(text)) {
            return {};
        }
        ++header_lines;
    }
    if (g == limit) {
        return {};
    }
    bool body_text = false;
    for (++g; g < limit; ++g) {
        const std::string_view text = block_line_text(source, g);
        if (is_table_rule_line(text)) {
            return {body_text, g + 1};
        }
        body_text = body_text || !is_blank_line(text);
    }
    return {};
}

MultilineTableStart dash_top_line_table(const Source& source, std::size_t a, std::size_t limit) {
    MultilineTableStart remembered;
    for (std::size_t g = a + 1; g < limit; ++g) {
        if (!is_dash_line(block_line_text(source, g))) {
            continue;
        }
        if (remembered.found) {
            return {true, g + 1};
        }
        if (g + 1 == limit) {
            return {true, limit};
        }
        if (is_blank_line(block_line_text(source, g + 1))) {
            return {true, g + 1};
        }
        remembered = {true, g + 1};
    }
    return remembered;
}

// Lines after a that join a raw block by the rule for the kind of line a.
enum class JoinRule {
    GridRows,        // "+" rows and rule lines
    PipeRows,        // "|" rows
    IndentedByBlank, // captions
    LinkDefinition,  // indented lines and lone list markers
    Always,          // a dash line
    IndentedCode,    // four bytes of indentation on both lines
    None,
};

JoinRule join_rule_for(std::string_view first) {
    if (starts_after_indent(first, "+") || is_rule_line(first)) {
        return JoinRule::GridRows;
    }
    if (first.starts_with("|")) {
        return JoinRule::PipeRows;
    }
    if (first.starts_with("Table:") || first.starts_with(":")) {
        return JoinRule::IndentedByBlank;
    }
    if (first.starts_with("[") && first.find("]:") != std::string_view::npos) {
        return JoinRule::LinkDefinition;
    }
    if (is_dash_line(first)) {
        return JoinRule::Always;
    }
    if (leading_unicode_white_space_bytes(first) >= 4) {
        return JoinRule::IndentedCode;
    }
    return JoinRule::None;
}

bool joins(JoinRule rule, std::string_view text) {
    switch (rule) {
    case JoinRule::GridRows:
        return starts_after_indent(text, "+") || starts_after_indent(text, "|") ||
               is_rule_line(text);
    case JoinRule::PipeRows:
        return starts_after_indent(text, "|");
    case JoinRule::IndentedByBlank:
        return starts_with_blank(text);
    case JoinRule::LinkDefinition:
        // A CommonMark reader takes a link definition's line for paragraph
        // text until the definition parses, and an empty item cannot
        // interrupt a paragraph: the marker is text there (or the
        // definition's destination), never an item to rewrite.
        return starts_with_blank(text) || (leading_spaces_up_to(text, 4) <= 3 &&
                                           is_lone_list_marker(trim_unicode_white_space(text)));
    case JoinRule::Always:
        return true;
    case JoinRule::IndentedCode:
        return leading_unicode_white_space_bytes(text) >= 4;
    case JoinRule::None:
        return false;
    }
    return false;
}

std::size_t generic_raw_block_end(const Source& source, std::size_t a, std::size_t limit) {
    const std::string_view first = block_line_text(source, a);
    const JoinRule rule = join_rule_for(first);
    std::size_t g = a + 1;
    // A link definition whose line ends at the label's colon takes its
    // destination from the next line, unless that line opens a block.
    if (rule == JoinRule::LinkDefinition && trim_spaces_and_tabs_end(first).ends_with("]:") &&
        g < limit) {
        const std::string_view next = block_line_text(source, g);
        if (!is_blank_line(next) && !line_interrupts_paragraph(next) && !fence_opener(next) &&
            !list_marker_after_indent(next)) {
            ++g;
        }
    }
    while (g < limit) {
        const std::string_view text = block_line_text(source, g);
        if (is_blank_line(text) || !joins(rule, text)) {
            break;
        }
        ++g;
    }
    return g;
}

// Only a line of paragraph text can become heading text: a break, a quote,
// a comment, an HTML line, a link reference or footnote definition, or any
// other line that starts its own block keeps its meaning above an underline.
bool is_paragraph_text_line(std::string_view text) {
    const std::string_view rest = trim_unicode_white_space_start(text);
    if (is_thematic_break(text) || is_blockquote_marker(text) || is_footnote_definition(text) ||
        rest.starts_with("<!--") || line_interrupts_paragraph(text)) {
        return false;
    }
    return !(rest.starts_with("[") && rest.find("]:") != std::string_view::npos);
}

// 1 for a run of "=", 2 for a run of "-", 0 for any other line. The run
// follows at most three spaces and only spaces and TABs follow it; deeper or
// other whitespace makes the line paragraph text.
int setext_underline_level(std::string_view line) {
    std::size_t pos = 0;
    while (pos < line.size() && pos < 4 && line[pos] == ' ') {
        ++pos;
    }
    if (pos > 3 || pos == line.size() || (line[pos] != '=' && line[pos] != '-')) {
        return 0;
    }
    const char marker = line[pos];
    while (pos < line.size() && line[pos] == marker) {
        ++pos;
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
        ++pos;
    }
    if (pos != line.size()) {
        return 0;
    }
    return marker == '=' ? 1 : 2;
}

bool is_raw_text_tag(std::string_view name) {
    for (const std::string_view raw : {"pre", "script", "style", "textarea"}) {
        if (equals_ignoring_ascii_case(name, raw)) {
            return true;
        }
    }
    return false;
}

// A processing instruction, CDATA section or declaration (after at most three
// spaces) runs to the first line holding its closer, blank lines included.
std::optional<std::string_view> special_html_block_closer(std::string_view line) {
    std::size_t spaces = 0;
    while (spaces < line.size() && spaces < 4 && line[spaces] == ' ') {
        ++spaces;
    }
    if (spaces > 3) {
        return std::nullopt;
    }
    const std::string_view rest = line.substr(spaces);
    if (rest.starts_with("<?")) {
        return "?>";
    }
    if (rest.starts_with("<![CDATA[")) {
        return "]]>";
    }
    if (rest.size() > 2 && rest.starts_with("<!") && is_ascii_letter(rest[2])) {
        return ">";
    }
    return std::nullopt;
}

// A closing tag (after at most three spaces) that a CommonMark reader takes
// for the start of an HTML block: one of the block names with anything after
// it, or any other tag alone on its line. Such a block runs to the first
// blank line, and the lines in it are raw HTML, not Markdown.
bool opens_html_block_with_end_tag(std::string_view line) {
    std::size_t spaces = 0;
    while (spaces < line.size() && spaces < 4 && line[spaces] == ' ') {
        ++spaces;
    }
    const std::string_view rest = line.substr(spaces);
    return spaces <= 3 && rest.starts_with("</") && starts_html_block(rest);
}

// Display math is paragraph text to a CommonMark reader, so a "-" or "="
// line right under it underlines it as a setext heading: that line goes with
// the math, written as read, rather than open a list or a break of its own.
std::size_t with_setext_underline(const Source& source, std::size_t end, std::size_t limit) {
    if (end < limit && setext_underline_level(block_line_text(source, end)) != 0) {
        return end + 1;
    }
    return end;
}

} // namespace

// "</pre>", "</script>", "</style>" or "</textarea>" with more text after it
// on the line. Only the opening tags of these elements open an HTML block to
// CommonMark; such a line is paragraph text there, which pandoc reads
// otherwise, so it is kept as read all the same.
bool is_raw_text_end_tag_before_text(std::string_view rest) {
    if (!rest.starts_with("</")) {
        return false;
    }
    // The whole tag name, as HTML reads it: "</pre2>" closes no "pre".
    std::size_t end = 2;
    while (end < rest.size() && (is_ascii_alphanumeric(rest[end]) || rest[end] == '-')) {
        ++end;
    }
    if (!is_raw_text_tag(rest.substr(2, end - 2))) {
        return false;
    }
    // Only a complete end tag alone on its line opens an HTML block: blanks
    // may stand before its ">", nothing else.
    const std::size_t close = rest.find_first_not_of(" \t", end);
    return close == std::string_view::npos || rest[close] != '>' ||
           rest.find_first_not_of(" \t\r\n", close + 1) != std::string_view::npos;
}

std::string_view block_line_text(const Source& source, std::size_t index) {
    std::string_view text = line_content_text(source, index);
    if (index == 0 && source.bom && text.size() > 2 && text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    return text;
}

bool is_pipe_table_start(const Source& source, std::size_t a, std::size_t limit) {
    if (a + 1 >= limit || !starts_after_indent(block_line_text(source, a), "|")) {
        return false;
    }
    const std::string_view row = trim_unicode_white_space(block_line_text(source, a + 1));
    // Hyphens alone underline the line above as a setext heading for
    // CommonMark and pandoc readers alike: no delimiter row. Every other
    // cell must be hyphens with an optional colon at either end, as both
    // readers ask: a row such as "- -|" is a list item to them, and written
    // as a table it would become one.
    if (row.find_first_not_of('-') == std::string_view::npos) {
        return false;
    }
    return table_delimiter_cells(row).has_value();
}

bool is_simple_table_start(const Source& source, std::size_t a, std::size_t limit) {
    if (a + 1 >= limit) {
        return false;
    }
    const std::string_view header = trim_unicode_white_space_start(block_line_text(source, a));
    if (header.empty() || trim_unicode_white_space_end(header).empty()) {
        return false;
    }
    if (header.starts_with("Table:") || header.starts_with(":")) {
        return false;
    }
    return is_dash_line(trim_unicode_white_space(block_line_text(source, a + 1)));
}

bool is_grid_table_start(const Source& source, std::size_t a, std::size_t limit) {
    const GridBorder top = grid_border(block_line_text(source, a));
    if (!top.is_border || a + 1 >= limit) {
        return false;
    }
    const std::string_view second = block_line_text(source, a + 1);
    const GridBorder second_border = grid_border(second);
    if ((second_border.is_border && second_border.segments == top.segments) ||
        !starts_after_indent(second, "|") || a + 2 >= limit) {
        return false;
    }
    for (std::size_t g = a + 2; g < limit; ++g) {
        const std::string_view text = block_line_text(source, g);
        const GridBorder border = grid_border(text);
        if (border.is_border && border.segments == top.segments) {
            return true;
        }
        if (!starts_after_indent(text, "|")) {
            return false;
        }
    }
    return false;
}

MultilineTableStart is_multiline_table_start(const Source& source, std::size_t a,
                                             std::size_t limit) {
    if (a + 2 >= limit) {
        return {};
    }
    const std::string_view first = block_line_text(source, a);
    if (is_table_rule_line(first)) {
        return full_top_line_table(source, a, limit);
    }
    if (is_dash_line(first)) {
        return dash_top_line_table(source, a, limit);
    }
    return {};
}

bool is_definition_list_start(const Source& source, std::size_t a, std::size_t limit) {
    if (a + 1 >= limit || is_blank_line(block_line_text(source, a))) {
        return false;
    }
    const std::string_view next = block_line_text(source, a + 1);
    const std::string_view marker = trim_unicode_white_space_start(next);
    if (marker.size() < 2 || next.size() - marker.size() > 3) {
        return false;
    }
    // A heading line is a heading to pandoc, never a term: the ":" line
    // under it is a paragraph of its own. Asked last, since few lines are
    // followed by a marker line.
    return (marker[0] == ':' || marker[0] == '~') && is_ascii_whitespace(marker[1]) &&
           !parse_atx_heading(source, a).has_value();
}

std::optional<SetextHeading> parse_setext_heading(const Source& source, std::size_t a,
                                                  std::size_t limit) {
    if (a + 1 >= limit) {
        return std::nullopt;
    }
    // Asked first: few lines have an underline under them, and the tests of
    // the line itself cost more.
    const int level = setext_underline_level(block_line_text(source, a + 1));
    if (level == 0) {
        return std::nullopt;
    }
    const std::string_view text = block_line_text(source, a);
    if (is_blank_line(text) || peek_markdown_directive(text).has_value() ||
        parse_atx_heading(source, a).has_value() || fence_opener(text).has_value() ||
        list_marker_after_indent(text) || !is_paragraph_text_line(text)) {
        return std::nullopt;
    }
    std::string_view content = text;
    if (content.size() > 2 && content.starts_with("\xEF\xBB\xBF")) {
        content.remove_prefix(3);
    }
    while (!content.empty() && is_ascii_whitespace(content[0])) {
        content.remove_prefix(1);
    }
    content = trim_unicode_white_space_end(content);
    const std::size_t start = static_cast<std::size_t>(content.data() - source.text.data());
    return SetextHeading{start, start + content.size(), level};
}

std::optional<std::size_t> next_nonblank_line(const Source& source, std::size_t from,
                                              std::size_t to) {
    for (std::size_t g = from; g < to; ++g) {
        if (!is_blank_line(block_line_text(source, g))) {
            return g;
        }
    }
    return std::nullopt;
}

std::size_t find_line_containing(const Source& source, std::size_t from, std::size_t to,
                                 std::string_view needle) {
    for (std::size_t g = from; g < to; ++g) {
        if (block_line_text(source, g).find(needle) != std::string_view::npos) {
            return g + 1;
        }
    }
    return to;
}

namespace {

// The name of a raw-text element ("pre", "script", "style", "textarea") that
// the line opens after at most three spaces, followed by a blank, ">" or the
// line's end: to CommonMark that HTML block runs to the element's end tag.
std::optional<std::string_view> raw_text_opener(std::string_view line) {
    const std::size_t spaces = std::min(line.find_first_not_of(' '), line.size());
    if (spaces > 3 || !line.substr(spaces).starts_with('<')) {
        return std::nullopt;
    }
    const std::size_t begin = spaces + 1;
    std::size_t end = begin;
    while (end < line.size() && is_ascii_letter(line[end])) {
        ++end;
    }
    const std::string_view name = line.substr(begin, end - begin);
    if (!is_raw_text_tag(name) || (end < line.size() && line[end] != ' ' && line[end] != '\t' &&
                                   line[end] != '>' && line[end] != '\r' && line[end] != '\n')) {
        return std::nullopt;
    }
    return name;
}

// A line that opens an HTML block with a block element's tag (after at most
// three spaces): to CommonMark it interrupts paragraph text and runs to the
// next blank line. The end tags of the raw-text elements open nothing.
bool opens_block_element_html_block(std::string_view line) {
    const std::size_t spaces = leading_spaces_up_to(line, 4);
    if (spaces > 3) {
        return false;
    }
    const std::string_view rest = line.substr(spaces);
    if (rest.starts_with("</")) {
        std::size_t end = 2;
        while (end < rest.size() && is_ascii_letter(rest[end])) {
            ++end;
        }
        if (is_raw_text_tag(rest.substr(2, end - 2))) {
            return false;
        }
    }
    return opens_block_element(rest);
}

// The column where the content of an item starts on a line that, to
// CommonMark, starts a list inside paragraph text: a bullet or "1." / "1)"
// with text after it.
std::optional<std::size_t> item_interrupting_text(std::string_view line) {
    if (!item_interrupts_paragraph(line)) {
        return std::nullopt;
    }
    return list_item_content(line);
}

// Lines in [from, end) are paragraph text to CommonMark and end at a blank
// line. A list that interrupts them holds the lines after that blank which
// are indented to its items' content: they go with the block, as read.
std::size_t past_item_continuations(const Source& source, std::size_t from, std::size_t end,
                                    std::size_t limit) {
    std::optional<std::size_t> content;
    for (std::size_t k = from; k < end; ++k) {
        if (const std::optional<std::size_t> column =
                item_interrupting_text(block_line_text(source, k))) {
            content = content ? std::min(*content, *column) : *column;
        }
    }
    if (!content) {
        return end;
    }
    std::size_t g = end;
    while (g < limit) {
        std::size_t next = g;
        while (next < limit && is_blank_line(block_line_text(source, next))) {
            ++next;
        }
        if (next == limit || leading_spaces(block_line_text(source, next)) < *content) {
            return g;
        }
        g = next;
        while (g < limit && !is_blank_line(block_line_text(source, g))) {
            ++g;
        }
    }
    return g;
}

} // namespace

bool opens_raw_text_element(std::string_view line) {
    return raw_text_opener(line).has_value();
}

bool opens_lone_tag_html_block(std::string_view line) {
    const std::size_t spaces = leading_spaces_up_to(line, 4);
    if (spaces > 3) {
        return false;
    }
    const std::string_view rest = line.substr(spaces);
    return starts_html_block(rest) && !special_html_block_closer(line) && !rest.starts_with("<!") &&
           !raw_text_opener(line) && !opens_block_element_html_block(line);
}

bool opens_atx_heading(std::string_view text) {
    std::size_t hashes = 0;
    while (hashes < text.size() && text[hashes] == '#') {
        ++hashes;
    }
    return hashes >= 1 && hashes <= 6 &&
           (hashes == text.size() || text[hashes] == ' ' || text[hashes] == '\t');
}

CommonmarkTextRun commonmark_text_run(const Source& source, std::size_t from, std::size_t limit) {
    bool open = true;
    for (std::size_t g = from; g < limit; ++g) {
        const std::string_view line = block_line_text(source, g);
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            return {g, false};
        }
        // Four columns in, a line is more text: indented code cannot
        // interrupt a paragraph. Short of them only spaces stand before the
        // text, as a TAB reaches the fourth column.
        if (indent_columns(line) >= 4) {
            continue;
        }
        // An underline makes a heading of the text and ends it.
        if (setext_underline_level(line) != 0) {
            return {g + 1, false, true};
        }
        const std::string_view rest = line.substr(leading_spaces_up_to(line, 3));
        if (opens_atx_heading(rest) || fence_opener(line) || is_thematic_break(line) ||
            rest.starts_with('>') || item_interrupts_paragraph(line) ||
            is_footnote_definition(rest) || special_html_block_closer(line) ||
            rest.starts_with("<!--") || raw_text_opener(line) ||
            opens_block_element_html_block(line)) {
            return {g, false};
        }
        // A delimiter row may make a table of the line above: its rows are
        // no paragraph text, yet they run on to the same lines.
        open = open && !table_delimiter_cells(trim_spaces_and_tabs(rest)).has_value();
    }
    return {limit, open};
}

std::size_t past_raw_html_opened_within(const Source& source, std::size_t from, std::size_t end,
                                        std::size_t limit) {
    for (std::size_t k = from; k < end; ++k) {
        const std::string_view text = block_line_text(source, k);
        // Nothing opened on this line: the next line is looked at.
        std::size_t closed = k + 1;
        if (const std::optional<std::string_view> name = raw_text_opener(text)) {
            closed = limit;
            for (std::size_t g = k; g < limit; ++g) {
                if (find_html_end_tag(block_line_text(source, g), *name)) {
                    closed = g + 1;
                    break;
                }
            }
        } else if (const std::optional<std::string_view> closer = special_html_block_closer(text)) {
            closed = find_line_containing(source, k, limit, *closer);
        } else if (starts_after_indent(text, "<!--")) {
            closed = find_line_containing(source, k, limit, "-->");
        } else if (opens_block_element_html_block(text)) {
            closed = k + 1;
            while (closed < limit && !is_blank_line(block_line_text(source, closed))) {
                ++closed;
            }
        } else if (const std::optional<FenceOpener> opener = fence_opener(text)) {
            const std::optional<std::size_t> closing =
                code_fence_closing_line(source, k, limit, *opener);
            closed = closing ? *closing + 1 : limit;
        }
        if (closed > end) {
            return closed;
        }
        // The lines up to the closer are raw, so an opener among them opens
        // nothing; going on after the closer keeps the scan linear.
        k = std::max(k, closed - 1);
    }
    return end;
}

namespace {

std::size_t first_line_raw_block_end(const Source& source, std::size_t a, std::size_t limit);

} // namespace

std::size_t raw_block_end(const Source& source, std::size_t a, std::size_t limit) {
    const std::size_t end = first_line_raw_block_end(source, a, limit);
    const std::string_view first = block_line_text(source, a);
    const std::string_view rest = trim_unicode_white_space_start(first);
    // An HTML block to CommonMark holds raw lines, and indented code holds
    // no block start; other lines kept as read here are text to it, the end
    // tag of a raw-text element with more on its line among them.
    if ((starts_html_block(rest) && !is_raw_text_end_tag_before_text(rest)) ||
        special_html_block_closer(first) || leading_unicode_white_space_bytes(first) >= 4) {
        return end;
    }
    const std::size_t past_html = past_raw_html_opened_within(source, a + 1, end, limit);
    if (past_html != end || !is_raw_text_end_tag_before_text(rest)) {
        return past_html;
    }
    return past_item_continuations(source, a + 1, end, limit);
}

namespace {

std::size_t first_line_raw_block_end(const Source& source, std::size_t a, std::size_t limit) {
    const std::size_t least = a + 1;
    if (least >= limit) {
        return least;
    }
    const std::string_view first = block_line_text(source, a);
    // Four columns in (a TAB reaches them), a line is indented code whatever
    // it holds: a tag there opens no HTML block.
    if (indent_columns(first) >= 4) {
        return generic_raw_block_end(source, a, limit);
    }
    if (is_simple_table_start(source, a, limit)) {
        std::size_t g = least;
        while (g < limit && !is_blank_line(block_line_text(source, g))) {
            ++g;
        }
        return g;
    }
    if (const std::optional<std::string> tag = html_block_tag(first)) {
        // pre, script, style and textarea run to their end tag; any other
        // HTML block ends at the first blank line, so a tag without an end
        // tag (img, br, input...) does not swallow the rest of the file. A
        // CommonMark reader takes the lines after the end tag up to that
        // blank line into the block too, as raw HTML, where pandoc reads
        // Markdown: kept as read for both.
        if (!is_raw_text_tag(*tag)) {
            std::size_t g = least;
            while (g < limit &&
                   block_line_text(source, g).find_first_not_of(" \t") != std::string_view::npos) {
                ++g;
            }
            return g;
        }
        for (std::size_t g = least; g < limit; ++g) {
            if (find_html_end_tag(block_line_text(source, g), *tag)) {
                return g + 1;
            }
        }
        return limit;
    }
    if (const std::optional<std::string_view> closer = special_html_block_closer(first)) {
        return find_line_containing(source, a, limit, *closer);
    }
    if (opens_html_block_with_end_tag(first)) {
        std::size_t g = least;
        while (g < limit &&
               block_line_text(source, g).find_first_not_of(" \t") != std::string_view::npos) {
            ++g;
        }
        return g;
    }
    if (is_open_tag_line(first)) {
        return find_line_containing(source, least, limit, ">");
    }
    const std::string_view q = trim_unicode_white_space_start(first);
    // Display math is closed within its paragraph or not at all: a blank
    // line ends it for every reader. Unclosed, it is text, kept as read up
    // to that blank line, and the lines after it are read as usual.
    if (q.starts_with("$$")) {
        if (q.find("$$", 2) != std::string_view::npos) {
            return with_setext_underline(source, least, limit);
        }
        for (std::size_t g = least; g < limit; ++g) {
            const std::string_view line = block_line_text(source, g);
            if (starts_after_indent(line, "$$")) {
                return with_setext_underline(source, g + 1, limit);
            }
            if (is_blank_line(line)) {
                return g;
            }
        }
        return limit;
    }
    if (q.starts_with("\\[")) {
        for (std::size_t g = a; g < limit; ++g) {
            const std::string_view line = block_line_text(source, g);
            if (line.find("\\]") != std::string_view::npos) {
                return with_setext_underline(source, g + 1, limit);
            }
            if (is_blank_line(line)) {
                return g;
            }
        }
        return limit;
    }
    if (q.starts_with("\\begin{")) {
        const std::size_t close = q.find('}', 7);
        if (close != std::string_view::npos && close > 7) {
            std::string marker = "\\end{";
            marker.append(q.substr(7, close - 7));
            marker.push_back('}');
            if (q.find(marker) != std::string_view::npos) {
                return least;
            }
            return find_line_containing(source, least, limit, marker);
        }
    }
    if (q.starts_with("<!--") && q.find("-->") == std::string_view::npos) {
        return find_line_containing(source, least, limit, "-->");
    }
    return generic_raw_block_end(source, a, limit);
}

} // namespace

} // namespace tovrin
