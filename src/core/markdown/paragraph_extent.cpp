/*
 * Finds how far a paragraph reaches by looking at its lines one at a time. The walk tries a cheap
 * test on each line, and only a line it cannot vouch for goes through the full list of block
 * starts. The cheap test may therefore refuse too often at no harm but speed, while a wrong
 * acceptance would pull another block's first line into the paragraph. The table and setext
 * helpers look at a line together with the one under it. Nothing is remembered between calls, and
 * limits are exclusive line indices.
 */
#include "core/markdown/paragraph_extent.h"

#include "core/directives/lenient.h"
#include "core/lines.h"
#include "core/unicode.h"
#include "core/wrap/block_start.h"
#include "core/wrap/multiline_start.h"

namespace tovrin {

namespace {

std::string_view skip_byte_order_marks(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    while (text.starts_with(bom)) {
        text.remove_prefix(bom.size());
    }
    return text;
}

// Takes mixed runs such as "-=-" too, which is wider than a real underline; its caller only uses a
// match to fall back on the full list. Empty text is no match, so a blank next line does not
// count.
bool only_hyphens_and_equals(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c != '-' && c != '=') {
            return false;
        }
    }
    return true;
}

// The characters a block other than a paragraph can start with (after at
// most three bytes of leading whitespace).
bool may_start_other_block(char c) {
    switch (c) {
    case '#':
    case '$':
    case '*':
    case '+':
    case '-':
    case ':':
    case '<':
    case '=':
    case '>':
    case '[':
    case '\\':
    case '_':
    case '`':
    case '{':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

// Both flags are needed: "--|:-:" passes, "---" fails for want of a "|", and "| |" fails for want
// of a "-".
bool is_delimiter_row(std::string_view text) {
    const std::string_view trimmed = trim_unicode_white_space(text);
    bool pipe = false;
    bool dash = false;
    for (const char c : trimmed) {
        if (c == '|') {
            pipe = true;
        } else if (c == '-') {
            dash = true;
        } else if (c != ':' && c != ' ' && c != '\t') {
            return false;
        }
    }
    return pipe && dash;
}

} // namespace

bool is_loose_pipe_table_start(const Source& source, std::size_t line, std::size_t limit) {
    if (line + 1 >= limit) {
        return false;
    }
    const std::string_view header = line_content_text(source, line);
    const std::string_view row = line_content_text(source, line + 1);
    // With a "|" in the header the cell counts need not agree: "a | b" over "|-|" is already a
    // match.
    if (header.find('|') != std::string_view::npos && is_delimiter_row(row)) {
        return true;
    }
    // A GFM reader also takes a line without any "|" for the head of a
    // table when the row under it is a delimiter row of as many cells
    // ("Name" over "-:").
    const std::optional<std::size_t> cells = table_delimiter_cells(row);
    return cells && !is_blank_line(header) && table_row_cells(header) == *cells;
}

bool paragraph_over_delimiter_row(const Source& source, std::size_t first, std::size_t end,
                                  std::size_t limit) {
    if (end >= limit) {
        return false;
    }
    const std::string_view row = line_content_text(source, end);
    if (!is_delimiter_row(row) && !table_delimiter_cells(row)) {
        return false;
    }
    // Any line counts, not just the last: "a | b" then "c" over "--|--" gives true, since
    // rewrapping can carry the "|" down. An empty range gives false.
    for (std::size_t line = first; line < end; ++line) {
        if (line_content_text(source, line).find('|') != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool continues_into_setext_heading(const Source& source, std::size_t line, std::size_t limit,
                                   std::span<const DelimiterPair> template_pairs) {
    // line_ends_paragraph is true for every underlined line, so it cannot be asked here; the tests
    // on the line itself are spelled out below instead.
    if (!parse_setext_heading(source, line, limit)) {
        return false;
    }
    const std::string_view text = line_content_text(source, line);
    return !is_blockquote_marker(text) && !html_block_tag(text) &&
           !line_interrupts_paragraph(text) && !is_thematic_break(text) &&
           !fenced_div_fence(text).is_opener && !is_template_line(text, template_pairs) &&
           !is_grid_table_start(source, line, limit) && !is_pipe_table_start(source, line, limit) &&
           !is_loose_pipe_table_start(source, line, limit);
}

bool line_ends_paragraph(const Source& source, std::size_t line, std::size_t limit,
                         std::span<const DelimiterPair> template_pairs) {
    const std::string_view text = line_content_text(source, line);
    if (is_blank_line(text)) {
        return true;
    }
    if (peek_markdown_directive(text)) {
        return true;
    }
    // A setext heading is caught at its text line: "Title" over "===" ends the paragraph before
    // "Title", not at the underline.
    if (is_simple_table_start(source, line, limit) ||
        is_definition_list_start(source, line, limit) || html_block_tag(text) ||
        parse_setext_heading(source, line, limit) || parse_atx_heading(source, line)) {
        return true;
    }
    if (is_thematic_break(text) || fenced_div_fence(text).is_opener) {
        return true;
    }
    if (is_grid_table_start(source, line, limit) ||
        is_multiline_table_start(source, line, limit).found ||
        is_pipe_table_start(source, line, limit)) {
        return true;
    }
    if (list_marker_after_indent(text) || is_blockquote_marker(text)) {
        return true;
    }
    if (line_interrupts_paragraph(text) || is_template_line(text, template_pairs)) {
        return true;
    }
    if (is_loose_pipe_table_start(source, line, limit)) {
        return true;
    }
    return fence_opener(text).has_value();
}

bool paragraph_line_is_plain(const Source& source, std::size_t line, std::size_t limit,
                             std::span<const DelimiterPair> template_pairs) {
    const std::string_view text = line_content_text(source, line);
    const std::string_view after_marks = skip_byte_order_marks(text);
    const std::string_view rest = trim_unicode_white_space_start(after_marks);
    // Indentation is counted in bytes, so a multi-byte space uses up the allowance faster. It is
    // measured with and without leading byte order marks, and either count above 3 refuses the
    // line. Refusing an empty rest also makes the front() call below valid.
    if (rest.empty() || after_marks.size() - rest.size() > 3 ||
        text.size() - trim_unicode_white_space_start(text).size() > 3) {
        return false;
    }
    // A TAB in the indentation can make a line indented code however few
    // bytes the indentation has, so such lines take the full list.
    if (text.substr(0, text.size() - trim_unicode_white_space_start(text).size()).find('\t') !=
        std::string_view::npos) {
        return false;
    }
    if (may_start_other_block(rest.front())) {
        return false;
    }
    // The character switch knows no letters or digits, so starts made of those need their own
    // tests.
    if (list_marker_after_indent(text) || rest.starts_with("Table:")) {
        return false;
    }
    if (!template_pairs.empty() && is_template_line(text, template_pairs)) {
        return false;
    }
    // The next line can turn harmless text into a heading, a table head or a defined term: "Name"
    // over "====" must take the full list.
    if (line + 1 < limit) {
        const std::string_view next = line_content_text(source, line + 1);
        const std::string_view next_rest = trim_unicode_white_space_start(next);
        if (is_dash_line(trim_unicode_white_space(next)) || is_delimiter_row(next) ||
            table_delimiter_cells(next).has_value() ||
            only_hyphens_and_equals(trim_unicode_white_space(next)) || next_rest.starts_with(':') ||
            next_rest.starts_with('~')) {
            return false;
        }
    }
    return true;
}

std::size_t paragraph_end(const Source& source, std::size_t first, std::size_t limit,
                          std::span<const DelimiterPair> template_pairs) {
    std::size_t line = first + 1;
    while (line < limit) {
        if (!paragraph_line_is_plain(source, line, limit, template_pairs) &&
            line_ends_paragraph(source, line, limit, template_pairs)) {
            break;
        }
        ++line;
    }
    return line;
}

} // namespace tovrin
