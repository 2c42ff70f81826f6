// Extents of tables, footnote definitions, block quotes, definition lists and
// lists, and the can-plan walks of the last three.
//
// Linear time: a blank line inside a block sends the walk to the next
// non-blank line once per run of blank lines, and the walk then either jumps
// past the run or stops before it; no line is looked at again from each line
// of a run. The list's multi-line inline spans are computed once per list and
// walked with a cursor that only moves forward, since lines are asked about
// in text order.
#include "core/markdown/container_blocks.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/unicode.h"
#include "core/wrap/block_start.h"
#include "core/wrap/gates.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/multiline_start.h"
#include "core/wrap/quote_planner.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrin {

namespace {

// Bytes of leading Unicode whitespace.
std::size_t indentation(std::string_view line) {
    return leading_unicode_white_space_bytes(line);
}

// What the list walks ask of a line's indentation, its leading spaces
// counted once (or known from the text a nested list was cut from): lines
// nested deep have thousands of them, and a list is walked again at every
// level of its nesting.
struct LineIndent {
    std::string_view line;
    std::size_t spaces = 0;

    bool blank() const { return is_blank_line(line.substr(spaces)); }
    // Bytes of leading Unicode whitespace, as indentation() counts them.
    std::size_t bytes() const {
        return spaces + leading_unicode_white_space_bytes(line.substr(spaces));
    }
    std::size_t columns() const { return indent_columns(line, spaces); }
    // The line without the White_Space around it, read past its spaces.
    std::string_view trimmed() const { return trim_unicode_white_space(line.substr(spaces)); }
};

LineIndent line_indent(const Source& source, std::size_t index) {
    return LineIndent{block_line_text(source, index), line_leading_spaces(source, index)};
}

// The first non-blank line in [from, limit), or limit when there is none.
// Callers ask once per run of blank lines and then jump past the run or stop.
// The line found is judged past its known spaces, not read from its start.
std::size_t next_nonblank(const Source& source, std::size_t from, std::size_t limit) {
    std::size_t line = from;
    while (line < limit && line_indent(source, line).blank()) {
        ++line;
    }
    return line;
}

bool is_code_fence_opener(std::string_view text) {
    return fence_opener(text).has_value();
}

// Text that a planner could not keep inside the block's prose.
bool breaks_prose(std::string_view text) {
    return line_interrupts_paragraph(text) || is_code_fence_opener(text);
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A definition line: at most three bytes of leading whitespace, ":" or "~",
// then at least one ASCII whitespace character.
bool is_definition_line(std::string_view line) {
    const std::size_t marker = indentation(line);
    return marker <= 3 && marker + 1 < line.size() &&
           (line[marker] == ':' || line[marker] == '~') && is_ascii_whitespace(line[marker + 1]);
}

// The text column of a definition line: where the text after the marker and
// its ASCII whitespace starts (the line's length when nothing follows).
std::size_t definition_text_column(std::string_view line) {
    std::size_t column = std::min(indentation(line) + 1, line.size());
    while (column < line.size() && is_ascii_whitespace(line[column])) {
        ++column;
    }
    return column;
}

void check_block_start(const Source& source, std::size_t a, std::size_t lines_needed,
                       std::size_t limit, std::string_view what) {
    if (limit > source.lines.size() || a + lines_needed > limit) {
        internal_error(std::string(what) + " starts too close to its region's end");
    }
}

// The current item of a list walk: the column its content starts at, whether
// it has content at all, and its task checkbox window.
struct ListItem {
    std::size_t content_column = 0;
    bool has_content = false;
    std::optional<TaskCheckboxSpan> checkbox;
};

// An item line met by the list's extent walk, its item parsed there once
// and carried to the can-plan walk, which asks about the same lines.
// Whether its text opens a paragraph is kept when the extent walk asked.
// A line that opens with a marker only pandoc reads, right under paragraph
// text where CommonMark reads the list, is recorded as text of that
// paragraph: `item` is then the item the text belongs to.
struct ItemLineRecord {
    std::size_t line = 0;
    ListItem item;
    std::optional<bool> opens_text;
    bool paragraph_text = false;
};

ListItem list_item_at(std::string_view line) {
    ListItem item;
    if (const std::optional<ListItemLayout> layout = list_item_layout(line)) {
        item.content_column = layout->content;
        item.has_content = true;
        item.checkbox = layout->checkbox;
    }
    return item;
}

// The column a reader starts the item's text at: a TAB among the blanks
// before it reaches the next multiple of four ("-\tx" has its text at column
// 4, where its byte offset is 2). Lines left of that column are not nested
// in the item.
std::size_t reader_content_column(std::string_view line, const ListItem& item) {
    const std::string_view before = line.substr(0, std::min(item.content_column, line.size()));
    if (before.find('\t') == std::string_view::npos) {
        return item.content_column;
    }
    std::size_t column = 0;
    for (const char c : before) {
        column = c == '\t' ? column + 4 - column % 4 : column + 1;
    }
    return column + (item.content_column - before.size());
}

// Whether an item's text stands five or more columns after its marker (tabs
// stopping every four columns). Markdown readers take such an item as one
// that starts with indented code; writing the marker with one space would
// turn that code into a paragraph, so the list is kept as read.
// `start` is the line's indentation and `marker` the length of the marker
// after it.
bool item_starts_with_indented_code(std::string_view line, std::size_t start,
                                    std::optional<std::uint64_t> marker) {
    if (!marker) {
        return false;
    }
    std::size_t column = 0;
    std::size_t pos = 0;
    const auto advance = [&] {
        column = line[pos] == '\t' ? column + 4 - column % 4 : column + 1;
        ++pos;
    };
    while (pos < start + *marker) {
        advance();
    }
    const std::size_t marker_end = column;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
        advance();
    }
    return pos < line.size() && !is_blank_line(line.substr(pos)) && column - marker_end >= 5;
}

// Whether an item line holds nothing after its marker while the marker needs
// the white space after it ("1. ", "a) "): written without its trailing
// blanks the line is no longer an item, and the text below it would be read
// differently the next time.
// `text` is the line past its indentation and `marker` the length of the
// marker it starts with.
bool empty_item_needs_trailing_blank(std::string_view text, std::optional<std::uint64_t> marker) {
    return marker && is_blank_line(text.substr(*marker)) &&
           !parse_list_marker(text.substr(0, *marker));
}

// An item line that the list cannot be rewritten around. An example list
// ("(@)" items, numbered by pandoc across the document) is kept as read, and
// a bare ordered marker ("1." alone) is no marker to the planner.
// The marker is read once for all of these: an example marker is a list
// marker too.
bool item_line_blocks_planning(std::string_view line) {
    const std::size_t start = indentation(line);
    const std::string_view text = line.substr(start);
    const std::optional<std::uint64_t> marker = parse_list_marker(text);
    return item_starts_with_indented_code(line, start, marker) ||
           empty_item_needs_trailing_blank(text, marker) ||
           (marker && starts_with_example_marker(text)) || is_bare_ordered_marker_line(line);
}

// A list item line, an empty ordered item ("2." alone) included.
bool is_item_line(std::string_view line) {
    return list_marker_after_indent(line) || is_bare_ordered_marker_line(line);
}

// The list's multi-line inline spans as a sorted union of byte ranges of the
// list's text, asked about at positions that never decrease.
class SpanCursor {
public:
    explicit SpanCursor(std::string_view text) {
        InlineScanner scanner(text);
        MultilineInlineSpans spans(scanner);
        while (const auto span = multiline_inline_spans_next(spans)) {
            if (span->first < span->second) {
                ranges_.push_back(*span);
            }
        }
        // Two phases each give their spans in text order; the union of both
        // is what membership needs.
        std::sort(ranges_.begin(), ranges_.end());
        std::vector<OffsetPair> merged;
        for (const OffsetPair& range : ranges_) {
            if (!merged.empty() && range.first <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, range.second);
            } else {
                merged.push_back(range);
            }
        }
        ranges_ = std::move(merged);
    }

    // Whether position lies inside a range; positions must not decrease
    // from one call to the next.
    bool contains(std::uint64_t position) {
        while (next_ < ranges_.size() && ranges_[next_].second <= position) {
            ++next_;
        }
        return next_ < ranges_.size() && ranges_[next_].first <= position;
    }

private:
    std::vector<OffsetPair> ranges_;
    std::size_t next_ = 0;
};

// Whether the text after a line's indentation opens a block that a list item
// keeps as nested structure rather than as more of its paragraph.
bool opens_nested_block(std::string_view rest) {
    if (is_code_fence_opener(rest) || line_interrupts_paragraph(rest) ||
        is_blockquote_marker(rest) || list_marker_after_indent(rest)) {
        return true;
    }
    const std::string_view text = trim_unicode_white_space_start(rest);
    for (const std::string_view opener : {"|", "$$", "\\[", "\\begin{", ":::", "{{<", "{{%"}) {
        if (starts_with(text, opener)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Whether a line left of an item's text opens a block that ends the list
// there and may run on past its line: a code fence, raw HTML that only its
// closer ends (pre, script, style or textarea, a comment, "<?", a
// declaration, CDATA), or an HTML block of a block tag, which runs to a
// blank line. Such a line interrupts the item's paragraph, so it is no lazy
// line; kept in the list, its later lines would be formatted as the list's
// when they are raw to a reader.
bool opens_block_past_item(std::string_view rest) {
    if (fence_opener(rest) || rest.starts_with("<!") || rest.starts_with("<?") ||
        opens_block_element(rest)) {
        return true;
    }
    for (const std::string_view name : {"pre", "script", "style", "textarea"}) {
        if (rest.size() <= name.size() || rest[0] != '<') {
            continue;
        }
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k) {
            same = ascii_lower(rest[k + 1]) == name[k];
        }
        const std::size_t after = name.size() + 1;
        if (same && (after == rest.size() || rest[after] == ' ' || rest[after] == '\t' ||
                     rest[after] == '>')) {
            return true;
        }
    }
    return false;
}

namespace {

// The code fence that opens an item's text right after its marker.
std::optional<FenceOpener> item_text_fence(std::string_view line, const ListItem& item) {
    if (!item.has_content || item.content_column > line.size()) {
        return std::nullopt;
    }
    return fence_opener(line.substr(item.content_column));
}

// Whether trimmed text holds only a template tag, which stands on its own
// line.
bool is_template_tag_text(std::string_view text) {
    return text.size() >= 4 && text.starts_with("{%") && text.ends_with("%}");
}

} // namespace

bool continues_item_text(std::string_view line) {
    const std::string_view text = trim_unicode_white_space(line);
    // A marker that only pandoc reads ("d.", "T. x") is text to CommonMark,
    // which goes on with the item's paragraph through it: ended there, the
    // lazy lines after it would be left out of the list, and filled into it
    // only on the next run. Where pandoc reads the file, the list planner
    // keeps such lines as read.
    if (text.empty() ||
        (!starts_with_pandoc_only_marker(text) && continuation_starts_block(text))) {
        return false;
    }
    return !is_template_tag_text(text);
}

namespace {

// Whether an item's text, past the markers of items nested on its line,
// leaves no paragraph open for a lazy line to go on with: an empty item
// ("2."), a heading or a rule.
bool item_text_opens_no_paragraph(std::string_view line, const ListItem& item) {
    if (!item.has_content || item.content_column >= line.size()) {
        return false;
    }
    std::string_view text = trim_spaces_and_tabs(line.substr(item.content_column));
    // Only the markers every reader knows: after "(x)" or "a." the text is
    // a paragraph to CommonMark.
    while (const std::optional<std::uint64_t> marker = parse_list_marker(text)) {
        const std::string_view mark = text.substr(0, static_cast<std::size_t>(*marker));
        if (!is_common_list_marker(mark)) {
            return false;
        }
        text = trim_spaces_and_tabs(text.substr(mark.size()));
        if (text.empty()) {
            return true;
        }
    }
    return opens_atx_heading(text) || is_bare_ordered_marker_line(text) || is_thematic_break(text);
}

// Whether an item line's text opens a block quote whose text a lazy line
// below may continue ("- > a" over "b").
bool opens_item_quote(std::string_view line, const ListItem& item) {
    if (!item.has_content || item.content_column >= line.size()) {
        return false;
    }
    const std::string_view text = trim_unicode_white_space(line.substr(item.content_column));
    if (!starts_with(text, ">")) {
        return false;
    }
    // A TAB or more than four blanks after a marker leave the quote's text
    // at a column this walk does not measure: taken for text, whose lazy
    // lines keep the list as read.
    const std::optional<std::string_view> quoted = strip_quote_markers(text);
    return !quoted || continues_item_text(*quoted);
}

// Whether an item line opens a paragraph with its text (not a block, not an
// empty item), which the lines below may continue.
bool opens_item_text(std::string_view line, const ListItem& item) {
    if (!item.has_content || item.content_column >= line.size()) {
        return false;
    }
    // No text stands above it in the item: a delimiter row or an underline
    // there ("- -|-") is the paragraph's first line. So is an inline tag
    // with text after it ("<b> x"), which opens no HTML block there.
    const std::string_view text = trim_unicode_white_space(line.substr(item.content_column));
    return !text.empty() &&
           (!text_start_opens_block(text) || starts_with_inline_tag_before_text(text)) &&
           !is_template_tag_text(text);
}

// Whether a line not blank goes on lazily with an item's text to CommonMark.
// A line that is only a template tag does too, but a rewrite would join it
// to the text: it sets `as_read`, so that the list is written as read.
bool lazy_text_line(std::string_view line, bool& as_read) {
    if (continues_item_text(line)) {
        return true;
    }
    const std::string_view text = trim_unicode_white_space(line);
    if (!is_template_tag_text(text) || continuation_starts_block(text)) {
        return false;
    }
    as_read = true;
    return true;
}

// The lazy lines that start at `at`: lines that continue the paragraph of
// an item above without reaching its column. `end` is the line that stops
// them. They belong to the item when they run to a blank line, the region's
// end or an item line (`closed`); before any other line (an underline, a
// table row, a block) they are left out of the list, as that line may make
// something else of them.
struct LazyRun {
    std::size_t end = 0;
    bool closed = false;
};

LazyRun lazy_run(const Source& source, std::size_t at, std::size_t limit, bool& as_read) {
    for (std::size_t i = at; i < limit; ++i) {
        const std::string_view line = block_line_text(source, i);
        if (is_blank_line(line) || is_item_line(line)) {
            return {i, true};
        }
        if (!lazy_text_line(line, as_read)) {
            return {i, false};
        }
    }
    return {limit, true};
}

// Whether a line left of an item's text, with at most three spaces before
// it, opens a block that ends the lazy lines above it without making
// anything else of them: a quote, an ATX heading or a code fence. (A setext
// underline or a table's delimiter row would turn those lines into a heading
// or a table header; pandoc reads such a quote or heading as more text.)
bool ends_lazy_text_cleanly(const LineIndent& indent) {
    if (indent.columns() > 3 || indent.bytes() != indent.spaces) {
        return false;
    }
    const std::string_view text = indent.line.substr(indent.spaces);
    if (text.starts_with('>') || fence_opener(text)) {
        return true;
    }
    return opens_atx_heading(text);
}

// Whether a line goes on lazily, to CommonMark, with a paragraph open above
// it: past three columns of indentation it is more text (indented code
// cannot interrupt a paragraph); otherwise it opens none of the blocks that
// interrupt one (a fence, a quote, a heading, a break, an item, a note, raw
// HTML of the kinds that need no blank line above) and underlines nothing.
// Wider than continues_item_text, which also stops at lines other readers
// (pandoc, the rewrite) take for blocks of their own ("|", ":", "{: .c}"):
// only asked where such a line is taken in and its list written as read.
bool lazy_to_commonmark(std::string_view line) {
    if (is_blank_line(line)) {
        return false;
    }
    if (indent_columns(line) >= 4) {
        return true;
    }
    const std::string_view rest = trim_spaces_and_tabs(line);
    return !opens_block_past_item(rest) && !starts_with(rest, ">") && !starts_with(rest, "#") &&
           !starts_with(rest, "[^") && !is_thematic_break(rest) &&
           !parse_list_marker(rest).has_value() && !heads_line_above(rest);
}

// Whether an item line's text opens a paragraph to CommonMark, which a lazy
// line below goes on with, where the rewrite may read a block there: an
// open tag left incomplete ("<b"), a "|" or "+" line, an attribute line,
// also as the text of a quote opened on the item's line ("- ><b").
// Everything but the blocks CommonMark opens on an item's line: indented
// code, a fence, a heading, a break, an item, a note, or raw HTML (a lone
// tag included, which needs no text above it there).
bool opens_commonmark_item_text(std::string_view line, const ListItem& item) {
    if (!item.has_content || item.content_column >= line.size()) {
        return false;
    }
    std::string_view after_marker = line.substr(item.content_column);
    if (trim_spaces_and_tabs(after_marker).starts_with('>')) {
        // A TAB or wide blanks after a marker put the quote's text at a
        // column this walk does not measure: taken for text.
        const std::optional<std::string_view> quoted = strip_quote_markers(after_marker);
        if (!quoted) {
            return true;
        }
        after_marker = *quoted;
    }
    const std::string_view text = trim_spaces_and_tabs(after_marker);
    if (text.empty() || indent_columns(after_marker) >= 4 || starts_html_block(text) ||
        opens_atx_heading(text)) {
        return false;
    }
    // An underline or a delimiter row heads nothing on the item's line.
    return lazy_to_commonmark(text) || (heads_line_above(text) && !is_thematic_break(text));
}

// Whether an item line's text is an item nested on its line whose own text
// opens a paragraph ("+ 2. a"), which a lazy line below goes on with.
bool opens_nested_item_text(std::string_view line, const ListItem& item) {
    if (!item.has_content || item.content_column >= line.size()) {
        return false;
    }
    std::string_view text = trim_spaces_and_tabs(line.substr(item.content_column));
    bool nested = false;
    while (const std::optional<std::uint64_t> marker = parse_list_marker(text)) {
        const std::string_view mark = text.substr(0, static_cast<std::size_t>(*marker));
        if (!is_common_list_marker(mark)) {
            break;
        }
        text = trim_spaces_and_tabs(text.substr(mark.size()));
        nested = true;
    }
    return nested && !text.empty() &&
           (!text_start_opens_block(text) || starts_with_inline_tag_before_text(text)) &&
           !is_template_tag_text(text);
}

// A list marker after white space that holds a TAB. Only a TAB right after
// the leading spaces makes such a line: the spaces are stepped over in
// blocks, as lines nested deep have thousands.
bool starts_with_tab_item(std::string_view line, std::size_t spaces) {
    if (spaces >= line.size() || line[spaces] != '\t') {
        return false;
    }
    const std::size_t blanks = std::min(line.find_first_not_of(" \t", spaces), line.size());
    return parse_list_marker(line.substr(blanks)).has_value();
}

// Text right under a nested item's text goes on with it for a CommonMark
// reader, and a marker after a TAB in that run may reach the nested list
// and add an item to it, which a rewrite of the list above would set apart
// (a changed bullet starts a new list). Whether the run from `at` to the
// next blank line or block holds such a marker line.
bool lazy_text_holds_tab_item(const Source& source, std::size_t at, std::size_t limit) {
    for (std::size_t i = at; i < limit; ++i) {
        const std::string_view line = block_line_text(source, i);
        if (starts_with_tab_item(line, line_leading_spaces(source, i))) {
            return true;
        }
        if (is_blank_line(line)) {
            // After the blank, such a marker still reaches the list.
            const std::size_t next = next_nonblank(source, i, limit);
            return next < limit && starts_with_tab_item(block_line_text(source, next),
                                                        line_leading_spaces(source, next));
        }
        if (i > at && !continues_item_text(line)) {
            return false;
        }
    }
    return false;
}

// Where fenced code inside a list item ends, and whether a closing fence
// ended it.
struct FencedCodeEnd {
    std::size_t end = 0;
    bool closed = false;
};

// The end of fenced code that opens at line `at` inside a list item whose
// text begins at `column`: the line after its closing fence (at most three
// spaces past the column, a run of at least the opener's length of its
// character, then only whitespace), else the first non-blank line left of the
// column, which ends the item and with it the code, else limit.
FencedCodeEnd fenced_code_end(const Source& source, std::size_t at, std::size_t limit,
                              std::size_t column, const FenceOpener& fence) {
    for (std::size_t i = at + 1; i < limit; ++i) {
        const std::string_view line = block_line_text(source, i);
        if (is_blank_line(line)) {
            continue;
        }
        const std::size_t r = indentation(line);
        if (r < column) {
            return FencedCodeEnd{i, false};
        }
        // A line of other white space only (a no-break space) is text.
        if (r - column > 3 || r == line.size() || line[r] != fence.fence_char) {
            continue;
        }
        const std::string_view rest = line.substr(r);
        const std::size_t run_end = rest.find_first_not_of(fence.fence_char);
        const std::size_t run = run_end == std::string_view::npos ? rest.size() : run_end;
        if (run >= fence.run_length && is_blank_line(rest.substr(run))) {
            return FencedCodeEnd{i + 1, true};
        }
    }
    return FencedCodeEnd{limit, false};
}

// The number of ">" markers that open a quote line, blanks between them.
std::size_t quote_marker_count(std::string_view line) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (true) {
        while (pos < line.size() && is_ascii_whitespace(line[pos])) {
            ++pos;
        }
        if (pos == line.size() || line[pos] != '>') {
            return count;
        }
        ++count;
        ++pos;
    }
}

// A quote line whose one marker, at most three spaces in, is followed by
// five spaces or more (no TAB) and then text.
bool is_wide_quote_line(std::string_view line) {
    const std::size_t marker = line.find_first_not_of(' ');
    if (marker == std::string_view::npos || marker > 3 || line[marker] != '>') {
        return false;
    }
    const std::size_t text = line.find_first_not_of(' ', marker + 1);
    return text != std::string_view::npos && text - marker - 1 > 4 &&
           !is_ascii_whitespace(line[text]) && line[text] != '>';
}

// The walk meets the item lines of `records` (in line order, the first at
// line a) again: their items are taken from there, not parsed again.
bool list_can_plan(const Source& source, std::size_t a, std::size_t end,
                   std::span<const ItemLineRecord> records) {
    const std::string_view first = block_line_text(source, a);
    const std::size_t base_indent = indentation(first);
    const std::size_t code_indent = base_indent + 4;
    std::size_t next_record = 0;
    // The record of item line i, if the extent walk met it.
    const auto record_at = [&](std::size_t i) -> const ItemLineRecord* {
        while (next_record < records.size() && records[next_record].line < i) {
            ++next_record;
        }
        return next_record < records.size() && records[next_record].line == i
                   ? &records[next_record]
                   : nullptr;
    };
    const auto opens_text = [](std::string_view line, const ItemLineRecord& record) {
        return record.opens_text ? *record.opens_text : opens_item_text(line, record.item);
    };
    const ItemLineRecord* first_record = record_at(a);
    if (first_record == nullptr) {
        internal_error("list walked without its first item line");
    }
    ListItem item = first_record->item;
    const std::size_t list_start = source.lines[a].start;
    std::optional<SpanCursor> spans;
    const auto inside_span = [&](std::uint64_t position) {
        if (!spans) {
            const std::size_t list_end = source.lines[end - 1].line().end_offset();
            spans.emplace(range_text(source.text, list_start, list_end));
        }
        return spans->contains(position);
    };

    if (item_line_blocks_planning(first)) {
        return false;
    }
    // The indentation of the nested block (a nested list four columns in,
    // say) that the lines since it belong to: the planner cuts that region
    // out and formats it as a document of its own, where its continuation
    // lines, deeper items and code are read as such.
    // None is an indentation no line reaches.
    constexpr std::size_t kNoNestedBlock = SIZE_MAX;
    std::size_t nested_indent = kNoNestedBlock;
    // Whether the line before is text of the item's paragraph, which a line
    // left of the item's text continues (a lazy line) even four spaces in:
    // indented code cannot interrupt a paragraph.
    bool paragraph_open = opens_text(first, *first_record);
    for (std::size_t i = a + 1; i < end; ++i) {
        const LineIndent indent = line_indent(source, i);
        const std::string_view line = indent.line;
        const bool after_text = std::exchange(paragraph_open, false);
        if (indent.blank()) {
            continue;
        }
        // A marker after a TAB starts an item of some level to a reader
        // (an empty one only after a blank line: under text it is text),
        // which this walk, judging spaces, does not place: rewritten around
        // it, the list would keep that item's bullet and split there.
        // Under text, an empty one is text only where its indentation
        // reaches the item that text belongs to; short of that item's
        // content it is a sibling item there.
        if (starts_with_tab_item(line, indent.spaces)) {
            const std::size_t blanks =
                std::min(line.find_first_not_of(" \t", indent.spaces), line.size());
            if (!is_empty_item_line(line.substr(blanks)) || line_indent(source, i - 1).blank() ||
                indent.columns() < item.content_column) {
                return false;
            }
        }
        const ItemLineRecord* record = record_at(i);
        if (record != nullptr || is_item_line(line)) {
            if (item_line_blocks_planning(line)) {
                return false;
            }
            if (record != nullptr && record->paragraph_text) {
                paragraph_open = true;
                continue;
            }
            if (record != nullptr) {
                item = record->item;
                paragraph_open = opens_text(line, *record);
            } else {
                item = list_item_at(line);
                paragraph_open = opens_item_text(line, item);
            }
            nested_indent = kNoNestedBlock;
            continue;
        }
        if (is_blockquote_marker(line)) {
            const auto quoted = strip_quote_markers(line);
            if (!quoted || list_marker_after_indent(*quoted) || breaks_prose(*quoted)) {
                return false;
            }
            continue;
        }
        const std::size_t r = indent.bytes();
        if (r >= nested_indent) {
            continue;
        }
        nested_indent = kNoNestedBlock;
        // Text at the item's content column is a paragraph line of the
        // item, and so is text up to three spaces further (further in, after
        // a blank line, it is code); the planner places each such line.
        // Other white space keeps its bytes apart from columns: only the
        // column itself is taken then.
        const bool within_paragraph_reach =
            r == item.content_column ||
            (r > item.content_column && r < item.content_column + 4 && indent.spaces == r);
        if (item.has_content && within_paragraph_reach) {
            const std::string_view rest = line.substr(r);
            if (!parse_list_marker(rest) && !breaks_prose(rest)) {
                paragraph_open = true;
                continue;
            }
        }
        if (item.checkbox && r >= item.checkbox->from && r < item.checkbox->to) {
            continue;
        }
        if (r < code_indent &&
            !breaks_prose(after_text && r < item.content_column ? line.substr(r) : line)) {
            paragraph_open = after_text;
            continue;
        }
        if (item.has_content && r >= item.content_column && opens_nested_block(line.substr(r))) {
            nested_indent = r;
            continue;
        }
        if (list_marker_after_indent(trim_unicode_white_space_start(line))) {
            return false;
        }
        const std::uint64_t line_offset = source.lines[i].start - list_start;
        if (inside_span(line_offset) || inside_span(line_offset + r)) {
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

std::size_t grid_table_end(const Source& source, std::size_t a, std::size_t limit) {
    check_block_start(source, a, 1, limit, "grid table");
    return raw_block_end(source, a, limit);
}

std::size_t multiline_table_end(const MultilineTableStart& start) {
    if (!start.found) {
        internal_error("multiline table without a start");
    }
    return start.end;
}

std::size_t simple_table_end(const Source& source, std::size_t a, std::size_t limit) {
    check_block_start(source, a, 2, limit, "simple table");
    std::size_t i = a + 2;
    while (i < limit) {
        const std::string_view line = block_line_text(source, i);
        const std::string_view text = trim_unicode_white_space_start(line);
        // A blank line or a caption ends the table and stays out of it.
        if (is_blank_line(line) || starts_with(text, ":") || starts_with(text, "Table:")) {
            break;
        }
        ++i;
    }
    return i;
}

std::size_t pipe_table_end(const Source& source, std::size_t a, std::size_t limit) {
    check_block_start(source, a, 2, limit, "pipe table");
    std::size_t i = a + 2;
    while (i < limit) {
        const std::string_view line = block_line_text(source, i);
        if (is_blank_line(line) || line.find('|') == std::string_view::npos) {
            break;
        }
        ++i;
    }
    return i;
}

namespace {

// Whether the line's leading spaces and TABs reach column 4, a TAB going to
// the next multiple of four.
bool indented_as_code(std::string_view line) {
    std::size_t column = 0;
    for (std::size_t at = 0; at < line.size() && column < 4; ++at) {
        if (line[at] == ' ') {
            ++column;
        } else if (line[at] == '\t') {
            column += 4 - column % 4;
        } else {
            break;
        }
    }
    return column >= 4;
}

} // namespace

bool pipe_table_row_opens_block(const Source& source, std::size_t a, std::size_t end) {
    for (std::size_t i = a + 2; i < end; ++i) {
        const std::string_view line = block_line_text(source, i);
        // A row indented as code is code to cmark-gfm, which ends the table.
        // So is a row that opens an HTML block ("<div>a|b", "<!-- a | b"):
        // raw HTML from there to its end.
        if (list_marker_after_indent(line) || is_blockquote_marker(line) ||
            fence_opener(line).has_value() || parse_atx_heading(source, i).has_value() ||
            indented_as_code(line)) {
            return true;
        }
        const std::string_view rest =
            line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
        if (opens_block_past_item(rest) || starts_html_block(rest)) {
            return true;
        }
    }
    return false;
}

// An item line with nothing but blanks after its marker.
bool is_empty_item_line(std::string_view line) {
    if (is_bare_ordered_marker_line(line)) {
        return true;
    }
    const std::size_t start = indentation(line);
    const std::optional<std::uint64_t> marker = parse_list_marker(line.substr(start));
    return marker && is_blank_line(line.substr(start + static_cast<std::size_t>(*marker)));
}

// Whether a line left of a note's text column opens a block there that
// cmark-gfm takes out of the note: an item (a bullet or one to nine digits,
// empty or not) or HTML. The note's paragraph does not go on with it, as it
// would at the margin: the note itself does not go on there, and a block
// that starts after it is not read as interrupting a paragraph. The item's
// list goes on with items after blank lines, and the HTML may run on past
// them to its closer.
bool leaves_footnote_for_commonmark(std::string_view line) {
    const std::string_view rest = line.substr(indentation(line));
    const std::optional<std::uint64_t> marker = parse_list_marker(rest);
    const bool common_item = (marker && (is_bullet_marker(rest[0]) || is_ascii_digit(rest[0]))) ||
                             is_bare_ordered_marker_line(line);
    return common_item || opens_block_past_item(rest) || starts_html_block(rest);
}

std::size_t footnote_definition_end(const Source& source, std::size_t a, std::size_t limit,
                                    bool commonmark) {
    check_block_start(source, a, 1, limit, "footnote definition");
    std::size_t i = a + 1;
    while (i < limit) {
        const std::string_view line = block_line_text(source, i);
        if (!is_blank_line(line)) {
            // A fence left of the definition's text column (four) opens
            // code outside it: it interrupts the text. A TAB counts to its
            // stop: one that reaches column four keeps the line in the note.
            const std::size_t indent = std::max(indentation(line), indent_columns(line));
            if (indent < 2 ||
                (indent < 4 &&
                 (fence_opener(line) || (commonmark && leaves_footnote_for_commonmark(line))))) {
                return i;
            }
            ++i;
            continue;
        }
        // After blank lines only a line indented like code continues it, a
        // TAB reaching column four.
        const std::size_t next = next_nonblank(source, i, limit);
        if (next == limit || indent_columns(block_line_text(source, next)) < 4) {
            return i;
        }
        i = next + 1;
    }
    return i;
}

ContainerExtent block_quote_extent(const Source& source, std::size_t a, std::size_t limit) {
    check_block_start(source, a, 1, limit, "block quote");
    ContainerExtent extent{a, true};
    std::size_t i = a;
    bool wide = false;
    bool one_level = true;
    // The first line is a quote line by the parser's own test.
    do {
        const std::string_view line = block_line_text(source, i);
        one_level = one_level && quote_marker_count(line) == 1;
        if (is_wide_quote_line(line)) {
            wide = true;
        } else if (extent.can_plan && !strip_quote_markers(line)) {
            extent.can_plan = false;
        }
        ++i;
    } while (i < limit && is_blockquote_marker(block_line_text(source, i)));
    extent.end = i;
    // Text four columns or more into a quote is code, or the continuation of
    // a nested item ("> - a" then ">     b" under "> - x"). A quote that
    // holds nested blocks is laid out as a document of its own, whose parse
    // tells the two apart; one that would be re-filled as a paragraph could
    // not, and stays as read.
    if (wide && extent.can_plan) {
        const std::string_view text =
            range_text(source.text, source.lines[a].start, source.lines[i - 1].line().end_offset());
        extent.can_plan = one_level && quote_has_nested_block(text);
    }
    return extent;
}

ContainerExtent definition_list_extent(const Source& source, std::size_t a, std::size_t limit) {
    check_block_start(source, a, 2, limit, "definition list");
    // Line a + 1 is a definition line by the parser's own test.
    // The column of the current definition's text; a later definition moves it.
    std::size_t column = definition_text_column(block_line_text(source, a + 1));
    std::size_t i = a + 2;
    while (i < limit) {
        if (!is_blank_line(block_line_text(source, i))) {
            ++i;
            continue;
        }
        const std::size_t next = next_nonblank(source, i, limit);
        if (next == limit) {
            break;
        }
        const std::string_view line = block_line_text(source, next);
        if (indentation(line) >= column) {
            i = next + 1;
        } else if (is_definition_line(line)) {
            column = definition_text_column(line);
            i = next + 1;
        } else if (is_definition_list_start(source, next, limit)) {
            // A new term; its definition line follows it.
            column = definition_text_column(block_line_text(source, next + 1));
            i = next + 2;
        } else {
            break;
        }
    }
    ContainerExtent extent{i, true};
    for (std::size_t k = a; k < i && extent.can_plan; ++k) {
        const std::string_view line = block_line_text(source, k);
        if (is_blank_line(line)) {
            continue;
        }
        // A definition is judged by its text after the marker, an indented
        // line by its text after the indentation, any other line whole.
        const std::size_t indent = indentation(line);
        std::string_view examined = line;
        if (is_definition_line(line)) {
            examined = trim_unicode_white_space_start(line.substr(indent + 1));
        } else if (indent > 3) {
            examined = line.substr(indent);
        }
        extent.can_plan = !breaks_prose(examined);
    }
    return extent;
}

ContainerExtent list_extent(const Source& source, std::size_t a, std::size_t limit,
                            bool commonmark) {
    check_block_start(source, a, 1, limit, "list");
    const std::size_t base_indent = indentation(block_line_text(source, a));
    ListItem item = list_item_at(block_line_text(source, a));
    // The item lines met, carried to the can-plan walk.
    std::vector<ItemLineRecord> records;
    // Code fenced in an item is skipped whole: its blank lines and the
    // marker-like lines after them are code, not the list's end. Code that
    // only the item's end closes goes on to the next line that the list is
    // read to end before: once the item's text moves, that may be another
    // line, a fence that closes the code, say. Such a list is written as read.
    bool code_left_open = false;
    const auto skip_code = [&](std::size_t at, std::size_t column, const FenceOpener& fence) {
        const FencedCodeEnd code = fenced_code_end(source, at, limit, column, fence);
        code_left_open = code_left_open || !code.closed;
        return code.end;
    };
    // An item with nothing after its marker takes in the next line only at
    // its text column (the marker's end and one more); a line left of it
    // ends the list, as no paragraph is open there for it to continue.
    // Whether the line is an empty item line is known already where this is
    // asked, and passed in.
    const auto empty_item_column = [](std::string_view line, const ListItem& at, bool empty) {
        return at.has_content && !empty ? 0 : trim_unicode_white_space_end(line).size() + 1;
    };
    // Whether the current item holds nothing yet: its marker line is blank
    // after the marker and no line has gone into it. A blank line ends such
    // an item for CommonMark readers, which take nothing after the blank
    // line into it.
    bool item_empty = is_empty_item_line(block_line_text(source, a));
    // The current item of the list's own level, not nested in another.
    ListItem top = item;
    std::size_t top_column = reader_content_column(block_line_text(source, a), top);
    bool top_empty = item_empty;
    // Where the text of an empty item starts: one column past its marker.
    const auto empty_text_column = [](std::string_view line) {
        return trim_unicode_white_space_end(line).size() + 1;
    };
    std::size_t top_text_column = empty_text_column(block_line_text(source, a));
    std::size_t i = a;
    std::size_t empty_column = empty_item_column(block_line_text(source, a), item, item_empty);
    // Whether the line before holds text of a paragraph that opens on a
    // top-level item's line, which a lazy line may continue.
    bool open_text = opens_item_text(block_line_text(source, a), item);
    // Whether the line before holds text of any paragraph in an item, also
    // one after a blank line, which a lazy line may continue too.
    bool item_text = open_text;
    // Whether the line before is an item line whose text is a quote's text.
    bool quote_text = opens_item_quote(block_line_text(source, a), item);
    // Whether the line before is an item line whose text is a nested item's
    // paragraph ("+ 2. a"), which a lazy line below goes on with.
    bool nested_text = opens_nested_item_text(block_line_text(source, a), item);
    // Whether the line before is an item line whose text opens a paragraph
    // to CommonMark (see opens_commonmark_item_text).
    bool commonmark_text = opens_commonmark_item_text(block_line_text(source, a), item);
    records.push_back(ItemLineRecord{a, item, open_text});
    // Whether the line before is an item line whose text leaves no
    // paragraph open: a line under it left of the item's text is then no
    // lazy line and ends the list.
    bool under_textless_item = item_text_opens_no_paragraph(block_line_text(source, a), item);
    if (const auto fence = item_text_fence(block_line_text(source, a), item)) {
        i = skip_code(a, item.content_column, *fence);
        open_text = false;
        item_text = false;
    } else {
        ++i;
    }
    std::size_t end = limit;
    bool ends_left_of_item = false;
    // Whether the walk took in a line whose place in the list this walk
    // cannot reproduce in a rewrite: the list is then written as read.
    bool item_as_read = false;
    while (i < limit) {
        const LineIndent indent = line_indent(source, i);
        const std::string_view line = indent.line;
        if (is_item_line(line)) {
            // A marker only pandoc reads ("c.", "(iv)"), right under the text
            // of any paragraph of an item, is more of that text to
            // CommonMark: the item and its content column stay those of the
            // item above, which the lines after a blank line are measured
            // against ("1) a" over " c. b", then "   more" after a blank
            // line, is the item's second paragraph).
            if (commonmark && item_text && starts_with_pandoc_only_marker(indent.trimmed())) {
                records.push_back(ItemLineRecord{i, item, std::nullopt, true});
                quote_text = false;
                under_textless_item = false;
                empty_column = 0;
                ++i;
                continue;
            }
            item = list_item_at(line);
            const bool top_level = !top.has_content || indent.bytes() < top_column;
            item_empty = is_empty_item_line(line);
            top_empty = top_level && item_empty;
            if (top_empty) {
                top_text_column = empty_text_column(line);
            }
            if (top_level) {
                top = item;
                top_column = reader_content_column(line, top);
            }
            // A marker only pandoc reads, right under the item's text, is
            // more of that text to CommonMark, at any column and whatever
            // follows the marker ("i. 1.", "d. -"): the paragraph stays open
            // for the lazy lines under it. To pandoc it opens an item, which
            // the list planner judges on its own.
            const bool pandoc_only_under_text =
                open_text && starts_with_pandoc_only_marker(indent.trimmed());
            ItemLineRecord& record = records.emplace_back(ItemLineRecord{i, item, std::nullopt});
            if (!pandoc_only_under_text) {
                record.opens_text = opens_item_text(line, item);
            }
            open_text = pandoc_only_under_text || (top_level && *record.opens_text);
            item_text = pandoc_only_under_text || *record.opens_text;
            quote_text = opens_item_quote(line, item);
            nested_text = opens_nested_item_text(line, item);
            commonmark_text = opens_commonmark_item_text(line, item);
            under_textless_item =
                !pandoc_only_under_text && item_text_opens_no_paragraph(line, item);
            empty_column = pandoc_only_under_text ? 0 : empty_item_column(line, item, item_empty);
            if (const auto fence = item_text_fence(line, item)) {
                i = skip_code(i, item.content_column, *fence);
                open_text = false;
                item_text = false;
            } else {
                ++i;
            }
            continue;
        }
        const bool textless_above = std::exchange(under_textless_item, false);
        const bool under_quote_text = std::exchange(quote_text, false);
        const bool under_nested_text = std::exchange(nested_text, false);
        const bool under_commonmark_text = std::exchange(commonmark_text, false);
        if (!indent.blank()) {
            const std::size_t r = indent.bytes();
            // Left of an empty nested item's text, a line at the text of the
            // item that holds it stays in that item, as a block of its own.
            const std::size_t columns = std::max(r, indent.columns());
            const bool in_top_item = top.has_content && columns >= top_column;
            // A TAB that takes a line no further in than the list's margin in
            // bytes to an item's text column puts it in that item ("-" over
            // "\t~~~" opens code there). Its columns differ from its bytes,
            // which the rest of this walk counts: the line is taken in and
            // the list written as read.
            const bool tab_in_item = r <= base_indent &&
                                     line.substr(0, r).find('\t') != std::string_view::npos &&
                                     (in_top_item || (empty_column > 0 && columns >= empty_column));
            item_as_read = item_as_read || tab_in_item;
            if (textless_above && r < top.content_column && !tab_in_item) {
                end = i;
                break;
            }
            // A block that runs on past its line, or any tag alone on its
            // line, left of the item's text ends the list: to CommonMark the
            // item does not go on at that line, so no paragraph is open for
            // it to continue, and the tag opens an HTML block that holds the
            // lines up to a blank one. Judged on spaces only: a TAB's
            // columns depend on where it stands. Past the list's margin, the
            // line would fall into an item whose marker is written narrower,
            // so the list is kept.
            if (top.has_content && r < top.content_column && line.find('\t') >= r &&
                (opens_block_past_item(line.substr(r)) || starts_html_block(line.substr(r)))) {
                end = i;
                ends_left_of_item = r > base_indent;
                break;
            }
            if ((r <= base_indent && !tab_in_item) || (columns < empty_column && !in_top_item)) {
                // Lines that only continue the item's text are its own
                // (lazy lines), up to a blank line or the next item. One walk
                // finds them for every kind of text they may go on with.
                bool lazy_as_read = false;
                const LazyRun run = open_text || under_quote_text || (item_text && top.has_content)
                                        ? lazy_run(source, i, limit, lazy_as_read)
                                        : LazyRun{i, false};
                std::optional<std::size_t> lazy_end;
                if ((open_text || under_quote_text) && run.closed) {
                    lazy_end = run.end;
                }
                // Lazy lines of a quote that opens on an item's line stand in
                // that quote: taken in, the list written as read.
                if (!open_text && under_quote_text) {
                    lazy_as_read = true;
                }
                item_as_read = item_as_read || (lazy_end && lazy_as_read);
                // The line that ends the lazy lines may stand in the item
                // after all, where a TAB takes it to the item's text column
                // or it is a fence or a quote that spaces take there
                // ("\t~~~" or "    ~~~" under a "* " item opens code there):
                // taken in, the list written as read. The lazy lines before
                // it are all CommonMark takes for text ("|" too), also under
                // an item nested on the line above ("+ 2. a"), a quote
                // opened on the item's line ("- >m" over "|") or item text
                // only CommonMark reads as text ("- <b" over "|"): the walk
                // goes on from where the rewrite's lazy lines stop.
                if ((open_text || item_text || under_nested_text || under_quote_text ||
                     under_commonmark_text) &&
                    !lazy_end && top.has_content && !run.closed) {
                    std::size_t k = run.end;
                    // Whether a line only CommonMark takes for lazy text,
                    // or an item nested on the line above, or item text only
                    // CommonMark reads, carries the run: the rewrite has no
                    // reading of it, so an item line that stands in the item
                    // under it (a list that may hold code further down)
                    // keeps the list as read too.
                    bool beyond_rewrite =
                        under_nested_text || (under_commonmark_text && !open_text && !item_text);
                    const auto lazy = [&](std::string_view text) {
                        if (lazy_text_line(text, lazy_as_read)) {
                            return true;
                        }
                        const bool taken =
                            indent_columns(text) < top_column && lazy_to_commonmark(text);
                        beyond_rewrite = beyond_rewrite || taken;
                        return taken;
                    };
                    while (k < limit && !is_blank_line(block_line_text(source, k)) &&
                           lazy(block_line_text(source, k))) {
                        ++k;
                    }
                    const bool closed = k == limit || is_blank_line(block_line_text(source, k));
                    const LineIndent stop = line_indent(source, std::min(k, limit - 1));
                    const std::string_view blanks = stop.line.substr(0, stop.bytes());
                    if (k > i && !closed && stop.columns() >= top_column &&
                        ((beyond_rewrite && parse_list_marker(stop.line.substr(stop.bytes()))) ||
                         blanks.find('\t') != std::string_view::npos ||
                         fence_opener(stop.line.substr(stop.bytes())) ||
                         starts_with(stop.line.substr(stop.bytes()), ">"))) {
                        lazy_end = k;
                        item_as_read = true;
                    } else if (open_text && k > i && !closed && stop.columns() < top_column &&
                               ends_lazy_text_cleanly(stop)) {
                        // Lazy lines right over a quote, a heading or a
                        // fence at the margin: the block ends the item's
                        // paragraph and the list, so the lines are the
                        // item's text, written inside it.
                        lazy_end = k;
                        item_as_read = item_as_read || lazy_as_read;
                    } else if (k > i && k < limit && closed) {
                        // Lazy lines that run on to a blank line: past it,
                        // a line at the item's text column goes on with the
                        // item ("\t~~~" opens code there), which then holds
                        // those lines too: taken in, the list written as
                        // read.
                        const std::size_t next = next_nonblank(source, k, limit);
                        if (next < limit) {
                            const LineIndent following = line_indent(source, next);
                            if (std::max(following.bytes(), following.columns()) >= top_column) {
                                lazy_end = k;
                                item_as_read = true;
                            }
                        }
                    }
                }
                if (!lazy_end) {
                    end = i;
                    ends_left_of_item = !open_text &&
                                        !is_blank_line(block_line_text(source, i - 1)) &&
                                        lazy_text_holds_tab_item(source, i, limit);
                    break;
                }
                i = *lazy_end;
                continue;
            }
            // The first text line under an empty item ("-" over "  a")
            // opens its paragraph, which a lazy line may continue; deeper
            // in, it is code.
            const bool opens_empty_item =
                top_empty && r >= top_text_column && r < top_text_column + 4;
            empty_column = 0;
            item_empty = false;
            top_empty = false;
            // Judged past the line's known spaces: a line nested deep has
            // thousands, and the list is walked again at every level.
            const bool continues_text = continues_item_text(line.substr(indent.spaces));
            open_text = (open_text || opens_empty_item) && continues_text;
            item_text =
                continues_text && (item_text || !item.has_content || r < item.content_column + 4);
            // A fence at the item's text (up to three spaces further) opens
            // code; one left of it belongs to an enclosing item, whose text
            // column is taken as the fence's own.
            const bool in_item = item.has_content && r >= item.content_column;
            const std::optional<FenceOpener> fence = in_item && r - item.content_column > 3
                                                         ? std::nullopt
                                                         : fence_opener(line.substr(r));
            if (fence) {
                i = skip_code(i, in_item ? item.content_column : r, *fence);
                open_text = false;
                item_text = false;
            } else {
                ++i;
            }
            continue;
        }
        open_text = false;
        item_text = false;
        const std::size_t next = next_nonblank(source, i, limit);
        if (next == limit) {
            // Trailing blank lines at the region's end belong to the list.
            end = limit;
            break;
        }
        // A line at the text of an item of this list's own level belongs to
        // that item, even after a nested list whose text stands further in.
        // So does an item line there: it starts or goes on with a list
        // nested in that item, which a reader keeps inside it. An item line
        // left of that text is the next item of the list, which the blank
        // line sets apart as a list block of its own.
        const LineIndent following = line_indent(source, next);
        // A TAB here reaches the next multiple of four, as a reader counts
        // it for a line of the list's own level.
        const std::size_t following_indent = std::max(following.bytes(), following.columns());
        const ListItem& owner =
            (following_indent < item.content_column || item_empty) && top.has_content ? top : item;
        // A blank line at the item's text column or further in goes on
        // with it even when it is empty; only a shorter one ends it.
        // A TAB in it reaches the next multiple of four.
        bool short_blank = false;
        for (std::size_t k = i; k < next; ++k) {
            const LineIndent blank = line_indent(source, k);
            short_blank =
                short_blank || std::max(blank.bytes(), blank.columns()) < owner.content_column;
        }
        const bool owner_empty = (&owner == &item ? item_empty : top_empty) && short_blank;
        // An empty numbered item ("1)" alone) stays open over blank lines
        // that all reach its text column, one past its marker, for a line
        // there: CommonMark reads such a line as the item's first.
        if (!owner.has_content && top_empty && following_indent >= top_text_column) {
            bool reach = true;
            for (std::size_t k = i; k < next && reach; ++k) {
                const LineIndent blank = line_indent(source, k);
                reach = std::max(blank.bytes(), blank.columns()) >= top_text_column;
            }
            if (reach) {
                i = next;
                continue;
            }
        }
        if (!owner.has_content || following_indent < owner.content_column || owner_empty) {
            end = i;
            break;
        }
        i = next;
    }
    return ContainerExtent{end, !code_left_open && !ends_left_of_item && !item_as_read &&
                                    list_can_plan(source, a, end, records)};
}

} // namespace tovrin
