#include "core/markdown/pandoc_block_starts.h"

#include "core/ascii.h"
#include "core/lines.h"
#include "core/markdown/container_blocks.h"
#include "core/markdown/fence_info.h"
#include "core/unicode.h"
#include "core/wrap/fences.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/multiline_start.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovrin {

namespace {

// Whether the line above holds a block element's tag alone ("<div
// class=x>", "</div>") or a div's closing fence (":::"), whose opener may
// stand in lines read here as raw HTML: pandoc ends a block with such a
// line, so the current line starts a block there, not more text.
bool under_block_tag_line(const MarkdownParse& parse) {
    if (parse.line == parse.first_line) {
        return false;
    }
    const std::string_view above =
        trim_unicode_white_space(region_line_text(parse, parse.line - 1));
    const FencedDivFence fence = fenced_div_fence(above);
    return (fence.colon_count > 0 && !fence.is_opener) ||
           (starts_with_block_element_tag(above) && above.find('>') + 1 == above.size());
}

// Whether what follows a fenced div opener's colons is a div's name to
// pandoc: an attribute list or one word, then only blanks and colons.
bool pandoc_div_name(std::string_view rest) {
    const auto only_closing_colons = [](std::string_view after) {
        after = trim_spaces_and_tabs(after);
        after.remove_prefix(std::min(after.find_first_not_of(':'), after.size()));
        return trim_spaces_and_tabs(after).empty();
    };
    rest = trim_spaces_and_tabs(rest);
    if (rest.starts_with('{')) {
        // Read as attributes, the list must end the name ("{.a} b" is text).
        const std::size_t close = rest.find('}');
        if (close != std::string_view::npos) {
            return only_closing_colons(rest.substr(close + 1));
        }
    }
    const std::size_t word_end = std::min(rest.find_first_of(" \t"), rest.size());
    return word_end > 0 && only_closing_colons(rest.substr(word_end));
}

// Whether a line is a simple table's dash line to pandoc: up to three
// spaces, then runs of "-" with blanks between and after them ("- -",
// " ---", "--- --").
bool is_pandoc_dash_line(std::string_view text) {
    const std::size_t spaces = leading_spaces(text);
    if (spaces > 3 || spaces == text.size() || text[spaces] != '-') {
        return false;
    }
    return text.find_first_not_of("- \t", spaces) == std::string_view::npos;
}

// Whether pandoc reads the line as the start of a block that it tries
// before a table: a bullet item, an ATX heading, a code fence or a div.
bool opens_block_before_pandoc_table(std::string_view text) {
    if (leading_spaces(text) > 3) {
        return false;
    }
    const std::string_view rest = trim_unicode_white_space_start(text);
    const bool bullet = !rest.empty() && is_bullet_marker(rest[0]) &&
                        (rest.size() == 1 || rest[1] == ' ' || rest[1] == '\t') &&
                        !is_thematic_break(text);
    return bullet || opens_atx_heading(rest) || fence_opener(text) ||
           fenced_div_fence(text).colon_count > 0;
}

// Whether the lines right above, inside the block just read, are a line
// block's: a line that opens one, and under it only lines that open with a
// blank, which go on with it. Only that block's lines are looked at, so
// every line is looked at once.
bool under_line_block_lines(const MarkdownParse& parse) {
    if (parse.line == parse.first_line || !directly_after_block(parse) ||
        parse.document.blocks.empty()) {
        return false;
    }
    const std::uint64_t block_start = parse.document.blocks.back().start;
    for (std::size_t g = parse.line;
         g > parse.first_line && parse_line_start(parse, g - 1) >= block_start; --g) {
        const std::string_view text = region_line_text(parse, g - 1);
        if (opens_line_block(text)) {
            return true;
        }
        if (text.empty() || (text[0] != ' ' && text[0] != '\t')) {
            return false;
        }
    }
    return false;
}

// Whether the text is one run of "=" or of "-".
bool is_underline_run(std::string_view text) {
    return !text.empty() && (text[0] == '=' || text[0] == '-') &&
           text.find_first_not_of(text[0]) == std::string_view::npos;
}

// The end of the code span that the backtick run at `at` opens: past the
// next run of as many backticks, nothing when none follows. A scan that goes
// on after the span, or stops where there is none, looks at each byte a
// bounded number of times.
std::optional<std::size_t> code_span_end(std::string_view text, std::size_t at) {
    const std::size_t run = byte_run_length(text, at, '`');
    std::size_t close = text.find('`', at + run);
    while (close != std::string_view::npos && byte_run_length(text, close, '`') != run) {
        close = text.find('`', close + byte_run_length(text, close, '`'));
    }
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return close + run;
}

// The end of a simple table to pandoc that opens on line `line` (see
// pandoc_simple_table_end). A header that is text to pandoc though it opens
// a block here (a fence with two words of info) heads one as any text does.
std::size_t simple_table_end(MarkdownParse& parse, std::size_t line, bool header_is_text) {
    if (!parse.options.pandoc_abbreviations || line + 2 >= parse.end_line) {
        return line;
    }
    const std::string_view header = region_line_text(parse, line);
    const std::string_view dashes = parse_line_text(parse, line + 1);
    if (!is_pandoc_dash_line(dashes) || is_blank_line(parse_line_text(parse, line + 2))) {
        return line;
    }
    // A table read here as well is formatted as one.
    if (is_simple_table_start(parse.source, line, parse.end_line) &&
        !is_indented_code_line(header)) {
        return line;
    }
    if (!holds_block_element_tag(header)) {
        const bool underline =
            !opens_pandoc_inline_past_line(header) && !dashes.starts_with(' ') &&
            trim_spaces_and_tabs_end(dashes).find(' ') == std::string_view::npos &&
            trim_spaces_and_tabs_end(dashes).find('\t') == std::string_view::npos;
        if (underline || (!header_is_text && opens_block_before_pandoc_table(header))) {
            return line;
        }
    }
    return text_run_end(parse, line + 2);
}

} // namespace

std::optional<std::string_view> after_pandoc_block_tag(std::string_view text) {
    text = trim_unicode_white_space_start(text);
    const std::size_t comment_end = text.starts_with("<!--") ? text.find("-->", 4) : 0;
    if (comment_end != 0 && comment_end != std::string_view::npos) {
        return trim_unicode_white_space(text.substr(comment_end + 3));
    }
    const std::size_t instruction_end = text.starts_with("<?") ? text.find("?>", 2) : 0;
    if (instruction_end != 0 && instruction_end != std::string_view::npos) {
        return trim_unicode_white_space(text.substr(instruction_end + 2));
    }
    if (!starts_with_block_element_tag(text)) {
        return std::nullopt;
    }
    return trim_unicode_white_space(text.substr(text.find('>') + 1));
}

bool under_line_block_line(const MarkdownParse& parse) {
    if (parse.line == parse.first_line || !directly_after_block(parse)) {
        return false;
    }
    return opens_line_block(region_line_text(parse, parse.line - 1));
}

bool under_processing_instruction(const MarkdownParse& parse) {
    return parse.line > parse.first_line && directly_after_block(parse) &&
           trim_unicode_white_space_end(region_line_text(parse, parse.line - 1)).ends_with("?>");
}

bool under_pandoc_dash_line_in_list(MarkdownParse& parse) {
    if (!parse.options.pandoc_abbreviations || !directly_after_block(parse) ||
        parse.document.blocks.empty()) {
        return false;
    }
    // Lines kept as read after a list (indented code here) may be an
    // item's text to pandoc, its dash line included. Link and note
    // definitions right under the dash line are rows of that table there as
    // well: the lines above them decide.
    const std::vector<MarkdownBlock>& blocks = parse.document.blocks;
    const std::size_t from = blocks.size() - 1;
    std::size_t index = from;
    auto& [walk_from, walk_to] = parse.last_definitions_walk;
    while (index > 0 &&
           (is_markdown_category(blocks[index], MarkdownBlockCategory::LinkReferenceDefinition) ||
            is_markdown_category(blocks[index], MarkdownBlockCategory::FootnoteDefinition)) &&
           blocks[index - 1].end == blocks[index].start) {
        if (index == walk_from && walk_to < walk_from) {
            index = walk_to;
            break;
        }
        --index;
    }
    walk_from = from;
    walk_to = index;
    const MarkdownBlock& above_block = blocks[index];
    if (!is_markdown_category(above_block, MarkdownBlockCategory::List) &&
        !(parse.after_list && is_markdown_category(above_block, MarkdownBlockCategory::Verbatim))) {
        return false;
    }
    auto& [cached_list, cached_found] = parse.last_dash_line_list;
    if (cached_list == std::pair{above_block.start + 1, above_block.end}) {
        return cached_found;
    }
    const auto dashes_only = [](std::string_view line) {
        const std::string_view trimmed = trim_unicode_white_space(line);
        return !trimmed.empty() && trimmed.find_first_not_of("- \t") == std::string_view::npos;
    };
    std::string_view rest = trim_unicode_white_space_end(
        std::string_view(parse.source.text)
            .substr(above_block.start, above_block.end - above_block.start));
    // The last line, or a line of the last lines with text that stands
    // under another: the lines below it are the table's rows to pandoc,
    // which run on into the text under the list.
    bool found = false;
    for (bool last = true; !rest.empty() && !found; last = false) {
        const std::size_t cut = rest.find_last_of("\r\n");
        const std::string_view line = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
        if (is_blank_line(line)) {
            break;
        }
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(0, cut);
        if (rest.ends_with('\r') && line.data()[-1] == '\n') {
            rest.remove_suffix(1);
        }
        found = dashes_only(line) && (last || !rest.empty());
    }
    cached_list = {above_block.start + 1, above_block.end};
    cached_found = found;
    return found;
}

bool opens_pandoc_title_block(const MarkdownParse& parse, std::string_view text) {
    return parse.options.pandoc_abbreviations && parse_line_start(parse, parse.line) == 0 &&
           trim_unicode_white_space_start(text).starts_with('%');
}

bool follows_pandoc_text(const MarkdownParse& parse) {
    if (!parse.options.pandoc_abbreviations) {
        return false;
    }
    if (follows_open_text(parse)) {
        return true;
    }
    const std::vector<MarkdownBlock>& blocks = parse.document.blocks;
    if (!blocks.empty() && blocks.back().end == parse.pandoc_text_end &&
        blocks.back().end == parse_line_start(parse, parse.line)) {
        return true;
    }
    if (blocks.empty() || blocks.back().end != parse_line_start(parse, parse.line) ||
        blocks.back().category.family != BlockFamily::Markdown) {
        return false;
    }
    const MarkdownBlock& above = blocks.back();
    switch (static_cast<MarkdownBlockCategory>(above.category.category)) {
    case MarkdownBlockCategory::HtmlComment:
        return !trim_unicode_white_space(std::string_view(parse.source.text)
                                             .substr(above.start, above.end - above.start))
                    .ends_with("-->");
    case MarkdownBlockCategory::AtxHeading: {
        if (blocks.size() < 2) {
            return false;
        }
        const MarkdownBlock& before = blocks[blocks.size() - 2];
        return before.end == above.start &&
               !(before.category.family == BlockFamily::Markdown &&
                 before.category.category ==
                     static_cast<std::uint8_t>(MarkdownBlockCategory::Blank));
    }
    default:
        return false;
    }
}

bool list_under_pandoc_text(const MarkdownParse& parse) {
    if (!follows_pandoc_text(parse)) {
        return false;
    }
    const MarkdownBlock& above = parse.document.blocks.back();
    return above.end == parse.pandoc_text_end ||
           static_cast<MarkdownBlockCategory>(above.category.category) !=
               MarkdownBlockCategory::List;
}

bool hard_break_over_pandoc_item(const MarkdownParse& parse, std::size_t begin, std::size_t end) {
    if (!parse.options.pandoc_abbreviations) {
        return false;
    }
    const std::size_t last = std::min(end + 1, parse.end_line);
    for (std::size_t i = begin; i + 1 < last; ++i) {
        const std::string_view text = parse_line_text(parse, i);
        if (!text.ends_with("  ") || is_blank_line(text)) {
            continue;
        }
        // A ">" line there is no quote to pandoc but more of the item's
        // text, which the break goes on into.
        const std::string_view next = trim_unicode_white_space_start(parse_line_text(parse, i + 1));
        if (parse_list_marker(next) || is_lone_list_marker(trim_unicode_white_space(next)) ||
            next.starts_with('>')) {
            return true;
        }
    }
    return false;
}

bool list_holds_pandoc_dash_line(const MarkdownParse& parse, std::size_t begin, std::size_t end) {
    if (!parse.options.pandoc_abbreviations) {
        return false;
    }
    // The line right under the block counts too: a dash line there is no
    // item's line here, yet a lazy line of the item to pandoc.
    for (std::size_t i = begin + 1; i < std::min(end + 1, parse.end_line); ++i) {
        const std::string_view line = region_line_text(parse, i);
        const std::string_view text = trim_unicode_white_space(line);
        // One run of dashes after indentation right under the block is no
        // underline to pandoc either, where the item's column leaves some of
        // that indentation (a lazy line): a dash line of one column.
        const bool indented_run = i == end && text.size() > 1 &&
                                  text.find_first_not_of('-') == std::string_view::npos &&
                                  trim_unicode_white_space_start(line).size() != line.size();
        if (text.starts_with('-') &&
            (text.find_first_of(" \t") != std::string_view::npos || indented_run) &&
            text.find_first_not_of("- \t") == std::string_view::npos &&
            !is_blank_line(region_line_text(parse, i - 1))) {
            return true;
        }
    }
    return false;
}

bool empty_bullet_changes_for_pandoc(const MarkdownParse& parse, std::size_t begin,
                                     std::size_t end) {
    if (!parse.options.pandoc_abbreviations) {
        return false;
    }
    for (std::size_t i = begin; i < end; ++i) {
        const std::string_view text = trim_unicode_white_space_start(region_line_text(parse, i));
        const std::string_view marker = trim_spaces_and_tabs_end(text);
        if (marker.size() == 1 && is_bullet_marker(marker[0]) &&
            (marker[0] != '-' || text.size() != 1)) {
            return true;
        }
    }
    return false;
}

bool list_moves_pandoc_lines(MarkdownParse& parse, std::size_t begin, std::size_t block_end) {
    if (!parse.options.pandoc_abbreviations) {
        return false;
    }
    const std::size_t end = text_run_end(parse, block_end);
    // After a marker line the walk goes on the same way whatever came
    // before it, so its answer from there is kept for the next list of the
    // same run of lines: lists one line apart would each walk the whole
    // run otherwise.
    std::vector<std::uint64_t>& known = parse.pandoc_moves_after_marker;
    std::vector<std::size_t> markers;
    const auto answer = [&](bool moves) {
        for (const std::size_t marker : markers) {
            known[marker] = (static_cast<std::uint64_t>(end) << 1 | (moves ? 1 : 0)) + 1;
        }
        return moves;
    };
    std::size_t narrowed = 0; // the column one blank after the last marker
    std::size_t read = 0;     // the column of that item's text as read
    // Whether the line above is a line of plain paragraph text (no marker
    // line): a plain line right under it goes on with that paragraph
    // wherever its text starts, so the rewrite moves nothing of it.
    bool under_plain_text = false;
    for (std::size_t i = begin; i < end; ++i) {
        const std::string_view line = region_line_text(parse, i);
        if (is_blank_line(line)) {
            under_plain_text = false;
            continue;
        }
        const std::string_view trimmed = trim_unicode_white_space(line);
        if (i > begin && !is_blank_line(region_line_text(parse, i - 1)) &&
            is_lone_list_marker(trimmed)) {
            return answer(true);
        }
        const bool plain = continues_item_text(trimmed) &&
                           !starts_with_pandoc_only_marker(trimmed) &&
                           !parse_list_marker(trimmed).has_value();
        const std::size_t column = indent_columns(line);
        if (column >= narrowed && column < read && !(under_plain_text && plain)) {
            return answer(true);
        }
        under_plain_text = plain;
        const std::string_view text = trim_unicode_white_space_start(line);
        if (const std::optional<std::uint64_t> marker = parse_list_marker(text)) {
            if (known.size() <= i) {
                known.resize(parse.end_line, 0);
            }
            if (known[i] != 0 && (known[i] - 1) >> 1 == end) {
                return answer(((known[i] - 1) & 1) != 0);
            }
            markers.push_back(i);
            narrowed = column + *marker + 1;
            read = narrowed;
            const std::string_view after = text.substr(*marker);
            const std::size_t blanks = after.find_first_not_of(" \t");
            if (blanks != std::string_view::npos && blanks > 1) {
                read = column + *marker + indent_columns(after);
            }
        }
    }
    return answer(false);
}

bool bare_marker_item_shifts_pandoc_lines(const MarkdownParse& parse, std::size_t begin,
                                          std::size_t end) {
    if (!parse.options.pandoc_abbreviations) {
        return false;
    }
    // The first line with text after the blank lines under the block may
    // be such an item's too.
    std::size_t last = end;
    while (last < parse.end_line && is_blank_line(region_line_text(parse, last))) {
        ++last;
    }
    last = std::min(last + 1, parse.end_line);
    std::size_t bare = 0; // the column pandoc's open item counts from, 0 for none
    bool after_blank = false;
    for (std::size_t i = begin; i < last; ++i) {
        const std::string_view line = region_line_text(parse, i);
        if (is_blank_line(line)) {
            after_blank = true;
            continue;
        }
        std::size_t column = indent_columns(line);
        if (bare != 0 && column >= bare) {
            // A marker right at that column opens an item inside the open
            // one to pandoc, a sibling to a reader that counts one column
            // further, as pandoc then does too.
            if (after_blank ||
                (column == bare && parse_list_marker(trim_unicode_white_space_start(line)))) {
                return true;
            }
        } else {
            bare = 0;
        }
        after_blank = false;
        // Markers before the text of items that hold each other ("- 1."),
        // down to one that ends the line.
        std::string_view text = trim_unicode_white_space_start(line);
        while (const std::optional<std::uint64_t> marker = parse_list_marker(text)) {
            if (*marker >= text.size()) {
                break;
            }
            const std::string_view rest = text.substr(*marker);
            const std::size_t blanks = std::min(rest.find_first_not_of(" \t"), rest.size());
            column += *marker + blanks;
            text = rest.substr(blanks);
        }
        if (!text.empty() && is_lone_list_marker(text) &&
            (bare == 0 || column + text.size() < bare)) {
            bare = column + text.size();
        }
    }
    return false;
}

bool indented_pandoc_setext_heading(const MarkdownParse& parse, std::size_t line) {
    if (!parse.options.pandoc_abbreviations) {
        return false;
    }
    const auto indented = [&](std::size_t index) {
        const std::string_view text = region_line_text(parse, index);
        return trim_unicode_white_space_start(text).size() != text.size();
    };
    return indented(line) || indented(line + 1);
}

bool pandoc_simple_table_under_text(const MarkdownParse& parse, std::size_t line) {
    if (!parse.options.pandoc_abbreviations || line + 1 >= parse.end_line) {
        return false;
    }
    const std::string_view underline = region_line_text(parse, line + 1);
    const std::string_view dashes = trim_unicode_white_space(underline);
    return trim_unicode_white_space_start(underline).size() != underline.size() &&
           !dashes.empty() && dashes.find_first_not_of('-') == std::string_view::npos;
}

bool underlined_for_pandoc(const MarkdownParse& parse, std::size_t line) {
    return parse.options.pandoc_abbreviations && line + 1 < parse.end_line &&
           is_underline_run(trim_spaces_and_tabs_end(parse_line_text(parse, line + 1)));
}

bool quote_underlined_for_pandoc(const MarkdownParse& parse, std::size_t line) {
    return parse.options.pandoc_abbreviations && line + 1 < parse.end_line &&
           is_underline_run(trim_unicode_white_space(parse_line_text(parse, line + 1)));
}

std::size_t continued_line_block_end(const MarkdownParse& parse) {
    const std::size_t line = parse.line;
    if (!parse.options.pandoc_abbreviations) {
        return line;
    }
    const std::string_view first = region_line_text(parse, line);
    const bool goes_on =
        !first.empty() && (first[0] == ' ' || first[0] == '\t') && under_line_block_lines(parse);
    // Under a processing instruction pandoc skips the line's indentation
    // (see under_processing_instruction): a "|" after it opens a line block.
    const bool opens =
        opens_line_block(first) || (under_processing_instruction(parse) &&
                                    opens_line_block(trim_unicode_white_space_start(first)));
    if (!goes_on && !opens) {
        return line;
    }
    std::size_t end = line + 1;
    bool continued = goes_on;
    while (end < parse.end_line) {
        const std::string_view text = parse_line_text(parse, end);
        const bool blank_first = !text.empty() && (text[0] == ' ' || text[0] == '\t');
        if (!blank_first && !opens_line_block(text)) {
            break;
        }
        continued = continued || blank_first;
        ++end;
    }
    return continued ? end : line;
}

std::size_t pandoc_block_tag_end(const MarkdownParse& parse) {
    const std::size_t line = parse.line;
    if (!parse.options.pandoc_abbreviations) {
        return line;
    }
    const std::string_view text = trim_unicode_white_space_start(region_line_text(parse, line));
    const std::optional<std::string_view> after = after_pandoc_block_tag(text);
    if (!after) {
        return line;
    }
    if (after->empty()) {
        // A closed comment alone is no such line ("<!" is no "</").
        return text[1] == '/' ? line + 1 : line;
    }
    std::size_t end = line + 1;
    bool after_blank = false;
    for (; end < parse.end_line; ++end) {
        const std::string_view next = parse_line_text(parse, end);
        if (is_blank_line(next)) {
            after_blank = true;
            continue;
        }
        if (after_blank && indent_columns(next) == 0) {
            break;
        }
        after_blank = false;
    }
    // Blank lines at the end are no part of the block.
    while (end > line + 1 && is_blank_line(parse_line_text(parse, end - 1))) {
        --end;
    }
    return end;
}

bool fence_is_pandoc_text(const MarkdownParse& parse, std::string_view text,
                          const FenceOpener& opener) {
    if (!parse.options.pandoc_abbreviations) {
        return false;
    }
    // Pandoc lets a "`" fence interrupt text only from the text's own
    // column; indented, it opens a code span there.
    const bool interrupts = opener.fence_char == '`' && !text.starts_with(' ');
    if (!interrupts && follows_pandoc_text(parse) && !under_block_tag_line(parse)) {
        return true;
    }
    const std::optional<std::string_view> info = fence_info(text);
    if (!info) {
        return false;
    }
    const std::string_view words = trim_unicode_white_space(*info);
    return !words.starts_with('{') && words.find_first_of(" \t") != std::string_view::npos;
}

bool div_is_pandoc_text(const MarkdownParse& parse, std::string_view text) {
    if (!parse.options.pandoc_abbreviations) {
        return false;
    }
    if (follows_pandoc_text(parse) && !under_block_tag_line(parse)) {
        return true;
    }
    const std::string_view fence = trim_unicode_white_space_start(text);
    if (fence.size() != text.size()) {
        return true; // pandoc opens no div after indentation
    }
    return !pandoc_div_name(fence.substr(std::min(fence.find_first_not_of(':'), fence.size())));
}

std::size_t pandoc_text_fence_end(MarkdownParse& parse, std::size_t line, std::size_t closing) {
    std::size_t end = closing + 1;
    const std::optional<FenceOpener> closer = fence_opener(parse_line_text(parse, closing));
    if (closer && closer->fence_char == '`') {
        if (const std::optional<std::size_t> next =
                code_fence_closing_line(parse.source, closing, parse.end_line, *closer)) {
            end = *next + 1;
        }
    }
    // Over a dash line the opener is a simple table's header to pandoc,
    // whose rows may run on past the closer.
    return std::max(end, simple_table_end(parse, line, true));
}

bool holds_block_element_tag(std::string_view text) {
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (opens_block_element(text.substr(at))) {
            return true;
        }
    }
    return false;
}

bool opens_pandoc_inline_past_line(std::string_view text) {
    std::size_t depth = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\\') {
            at += 2;
            continue;
        }
        if (c == '`') {
            // The brackets inside a code span are text.
            const std::optional<std::size_t> end = code_span_end(text, at);
            if (!end) {
                return true;
            }
            at = *end;
            continue;
        }
        if (c == '[') {
            ++depth;
        } else if (c == ']' && depth > 0) {
            --depth;
        }
        ++at;
    }
    return depth > 0;
}

std::size_t pandoc_simple_table_end(MarkdownParse& parse, std::size_t line) {
    return simple_table_end(parse, line, false);
}

std::size_t pandoc_multiline_table_end(const MarkdownParse& parse) {
    const std::size_t line = parse.line;
    if (!parse.options.pandoc_abbreviations || line + 2 >= parse.end_line) {
        return line;
    }
    const std::string_view opener = region_line_text(parse, line);
    if (!is_pandoc_dash_line(opener) || opens_block_before_pandoc_table(opener) ||
        is_blank_line(parse_line_text(parse, line + 1))) {
        return line;
    }
    for (std::size_t row = line + 1; row < parse.end_line; ++row) {
        const std::string_view text = parse_line_text(parse, row);
        if (fence_opener(text)) {
            return line;
        }
        if (is_pandoc_dash_line(text)) {
            return row == line + 1 ? line : row + 1;
        }
    }
    return line;
}

bool paragraph_over_quoted_underline(const MarkdownParse& parse, std::size_t line,
                                     std::size_t end) {
    if (!parse.options.pandoc_abbreviations || end >= parse.end_line ||
        !directly_after_list_or_quote(parse) ||
        !trim_unicode_white_space(region_line_text(parse, line - 1)).ends_with('>')) {
        return false;
    }
    const std::string_view below = trim_unicode_white_space(parse_line_text(parse, end));
    if (!below.starts_with('>')) {
        return false;
    }
    return is_underline_run(trim_unicode_white_space(below.substr(1)));
}

bool holds_note_marker(const MarkdownParse& parse, std::size_t begin, std::size_t end,
                       std::size_t skip) {
    for (std::size_t i = begin; i < end; ++i) {
        const std::string_view text = region_line_text(parse, i);
        if (text.find("[^", i == begin ? std::min(skip, text.size()) : 0) !=
            std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool note_marker_in_pandoc_note_text(const MarkdownParse& parse, std::size_t line,
                                     std::size_t end) {
    return parse.options.pandoc_abbreviations && directly_after_block(parse) &&
           !parse.document.blocks.empty() &&
           is_markdown_category(parse.document.blocks.back(),
                                MarkdownBlockCategory::FootnoteDefinition) &&
           holds_note_marker(parse, line, end, 0);
}

bool emphasis_run_in_pandoc_continued_text(const MarkdownParse& parse, std::size_t line,
                                           std::size_t end) {
    if (!follows_pandoc_text(parse) || line >= end) {
        return false;
    }
    // The paragraph's lines stand together in the source. A run inside a
    // code span is text, and so is a "_" right after a letter or digit
    // (pandoc opens no emphasis inside a word); a backtick run that opens
    // no span leaves the rest in doubt.
    const std::uint64_t start = parse_line_start(parse, line);
    const std::string_view text =
        std::string_view(parse.source.text).substr(start, parse_line_start(parse, end) - start);
    std::size_t at = text.find_first_of("*_`");
    while (at != std::string_view::npos) {
        if (text[at] == '`') {
            const std::optional<std::size_t> span_end = code_span_end(text, at);
            if (!span_end) {
                return true;
            }
            at = text.find_first_of("*_`", *span_end);
            continue;
        }
        if (text[at] == '*' || at == 0 || !is_ascii_alphanumeric(text[at - 1])) {
            return true;
        }
        at = text.find_first_of("*_`", at + 1);
    }
    return false;
}

bool opens_pandoc_list(const MarkdownParse& parse, const MarkdownBlock& block) {
    if (!parse.options.pandoc_abbreviations || block.category.family != BlockFamily::Markdown ||
        block.category.category == static_cast<std::uint8_t>(MarkdownBlockCategory::Blank) ||
        block.category.category ==
            static_cast<std::uint8_t>(MarkdownBlockCategory::ThematicBreak)) {
        return false;
    }
    // Pandoc reads an underlined line as a heading before it looks for an
    // item ("dl." or "(a)" over "-" is a heading): one rewritten as a heading
    // opens no list, as the "#" line written for it opens none.
    if (block.kind.variant == BlockVariant::SetextHeading) {
        return false;
    }
    const std::string_view text = std::string_view(parse.source.text).substr(block.start);
    // A marker alone counts too: a "-" read here as an underline under a
    // line block is an empty item to pandoc.
    const std::string_view first = text.substr(0, text.find('\n'));
    if (parse_list_marker(trim_unicode_white_space_start(first)) ||
        is_lone_list_marker(trim_unicode_white_space(first))) {
        return true;
    }
    // Lines kept with indented code or raw HTML, left of the code's column,
    // are blocks of their own to pandoc where the line above is no text it
    // goes on with (a "-" under a line block): a marker there may open a
    // list as well.
    const std::string_view body = text.substr(0, block.end - block.start);
    if (is_markdown_category(block, MarkdownBlockCategory::Verbatim)) {
        for (std::size_t at = body.find('\n'); at != std::string_view::npos && at + 1 < body.size();
             at = body.find('\n', at + 1)) {
            const std::string_view line = body.substr(at + 1, body.find('\n', at + 1) - at - 1);
            const std::size_t spaces = leading_spaces_up_to(line, 4);
            if (spaces < 4 && (spaces == line.size() || line[spaces] != '\t') &&
                (parse_list_marker(trim_unicode_white_space_start(line)) ||
                 is_lone_list_marker(trim_unicode_white_space(line)))) {
                return true;
            }
        }
    }
    // A line of the block that opens with a block element's tag ends any
    // text above it to pandoc, and a marker after the tag opens a list
    // ("$$\n</div>(x)"). Only the "<" bytes are visited, and the blanks
    // right before each, once: a "<" after other text opens no tag line.
    for (std::size_t at = body.find('<'); at != std::string_view::npos;
         at = body.find('<', at + 1)) {
        std::size_t before = at;
        while (before > 0 && (body[before - 1] == ' ' || body[before - 1] == '\t')) {
            --before;
        }
        if (before > 0 && body[before - 1] != '\n') {
            continue;
        }
        const std::optional<std::string_view> after =
            after_pandoc_block_tag(body.substr(at, body.find('\n', at) - at));
        if (after && (parse_list_marker(*after) || is_lone_list_marker(*after))) {
            return true;
        }
    }
    const std::string_view last =
        trim_unicode_white_space_end(text.substr(0, block.end - block.start));
    const std::size_t closer = last.rfind("?>");
    if (closer == std::string_view::npos || last.find('\n', closer) != std::string_view::npos) {
        return false;
    }
    const std::string_view after = trim_unicode_white_space_start(last.substr(closer + 2));
    return parse_list_marker(after).has_value() || is_lone_list_marker(after);
}

bool continues_pandoc_text(const MarkdownBlock& block) {
    if (block.category.family != BlockFamily::Markdown) {
        return false;
    }
    switch (static_cast<MarkdownBlockCategory>(block.category.category)) {
    case MarkdownBlockCategory::List:
    case MarkdownBlockCategory::BlockQuote:
    case MarkdownBlockCategory::HtmlComment:
    case MarkdownBlockCategory::AtxHeading:
    case MarkdownBlockCategory::FootnoteDefinition:
    case MarkdownBlockCategory::ThematicBreak:
        return true;
    default:
        return false;
    }
}

} // namespace tovrin
