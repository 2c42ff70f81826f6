// Lists: items re-filled behind their markers, quotes inside items planned as
// nested quotes, and nested block structure cut out as nested documents.
// Every failure gives NoPlan, so the list is written as it was read.
//
// Writing a marker with one space after it moves the item's content column
// (where a reader starts the item's content) to the left. Everything that
// belongs to the item moves with it: its paragraphs are written at the new
// column and its nested blocks are moved left by the same amount, so that no
// line changes the item it belongs to nor what it is. What follows the block
// is written elsewhere and does not move; the caller tells where it stands
// (ListFollower), and the last item keeps its column when moving it would
// take that line in.
//
// The planner does not recurse: a nested list, quote or fence becomes a
// nested document or a quote plan over a slice of the block, and any deeper
// structure is planned again only when that nested document is parsed.
#include "core/wrap/list_planner.h"

#include "core/ascii.h"
#include "core/lines.h"
#include "core/source.h"
#include "core/unicode.h"
#include "core/wrap/block_start.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/multiline_start.h"
#include "core/wrap/planner_lines.h"
#include "core/wrap/quote_planner.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tovrin {
namespace {

// The line's text after its spaces, leading White_Space removed.
std::string_view text_after_indent(std::string_view content) {
    return trim_unicode_white_space_start(content.substr(leading_spaces(content)));
}

WrapPlan no_plan() {
    return WrapPlan{};
}

// A blank line before an item: its content when not empty, then its break.
void copy_blank_line(WrapPlan& plan, std::string_view text, const SourceLine& line) {
    if (!line.content.empty()) {
        plan_push_verbatim_text(plan, text_fragment_of(text, line.content));
    }
    if (!line.terminator.empty()) {
        plan_push_verbatim_text(plan, text_fragment_of(text, line.terminator));
    }
}

// The list-marker grammar the lines of one list are read with. Where
// CommonMark reads the document and the list opens with a marker it reads,
// pandoc's other markers ("a.", "(iv)", "(@)") are text: a line of the list
// that starts with one goes on with the paragraph above it. Lines are still
// written so that none starts with any marker of the wider grammar.
struct MarkerReading {
    bool common_only = false;

    // The length of the list marker at the start of text, read so.
    std::optional<std::uint64_t> marker(std::string_view text) const {
        const std::optional<std::uint64_t> length = parse_list_marker(text);
        if (length && common_only &&
            !is_common_list_marker(text.substr(0, static_cast<std::size_t>(*length)))) {
            return std::nullopt;
        }
        return length;
    }

    // Whether the line, after its indentation, is text that opens with a
    // marker that only pandoc reads, or is such a marker alone ("d.", a
    // credit "@name)" that a changelog left on a line of its own), read as
    // text here: no block starts on it, as no other block starts with a
    // letter, a digit, "(" or "@". Filled lines never start with one, so it
    // cannot come back at a line's start as a marker.
    bool text_behind_pandoc_marker(std::string_view content) const {
        if (!common_only) {
            return false;
        }
        const std::string_view text = text_after_indent(content);
        const std::optional<std::uint64_t> length = parse_list_marker(text);
        if (!length) {
            return starts_with_pandoc_only_marker(trim_unicode_white_space_end(text));
        }
        return !is_common_list_marker(text.substr(0, static_cast<std::size_t>(*length))) &&
               !is_blank_line(text.substr(static_cast<std::size_t>(*length)));
    }
};

bool starts_with_marker(std::string_view content, const MarkerReading& reading) {
    return reading.marker(text_after_indent(content)).has_value();
}

// A top-level item line of the block, as read and as it is written.
struct ItemLine {
    std::size_t spaces = 0;        // before the marker
    std::size_t marker_length = 0; // "*" and "+" are written "-", of the same length
    // Columns of blanks after the marker, tabs reaching the next multiple of
    // four; 1 for an item with nothing after its marker.
    std::size_t spacing = 1;
    bool common_marker = false;
    std::size_t written_spaces = 0;
    // Written with its blanks after the marker as read, instead of one space.
    bool keep_spacing = false;

    // Where a reader starts the item's content: its paragraphs and nested
    // blocks stand at this column or up to three columns further.
    std::size_t content_column() const { return spaces + marker_length + spacing; }
    std::size_t written_content_column() const {
        return written_spaces + marker_length + (keep_spacing ? spacing : 1);
    }
};

// The item line whose marker, of `marker_length` bytes, stands after
// `spaces` spaces; nothing when its text starts five columns or more after
// the marker, where a reader sees indented code that one space would make a
// paragraph.
std::optional<ItemLine> read_item_line(std::string_view content, std::size_t spaces,
                                       std::size_t marker_length) {
    ItemLine item;
    item.spaces = spaces;
    item.marker_length = marker_length;
    item.common_marker = is_common_list_marker(content.substr(spaces, marker_length));
    const std::size_t marker_end = spaces + marker_length;
    std::size_t column = marker_end;
    std::size_t pos = marker_end;
    while (pos < content.size() && (content[pos] == ' ' || content[pos] == '\t')) {
        column = content[pos] == '\t' ? column + 4 - column % 4 : column + 1;
        ++pos;
    }
    if (is_blank_line(content.substr(pos))) {
        return item;
    }
    if (column - marker_end > 4) {
        return std::nullopt;
    }
    item.spacing = column - marker_end;
    return item;
}

// The block's lines sorted out: the top-level item lines with the columns
// they are written at, and the nested block starts.
struct ListShape {
    static constexpr std::size_t kNoItem = static_cast<std::size_t>(-1);
    std::vector<ItemLine> items;
    std::vector<std::size_t> item_of;        // per line: index into items, or kNoItem
    std::vector<IndentedNestedBlock> starts; // per line
    MarkerReading reading;
    // Per line: its leading spaces, counted once. A line nested deep in the
    // block has thousands of them, and the block is read again at every
    // level of its nesting.
    std::vector<std::size_t> spaces;
    // Per line: whether it is blank (only spaces and TABs), judged once
    // from its text after those spaces.
    std::vector<unsigned char> blank;
    // The whole block, whose searches for display math closers the lines
    // planned here share, and where these lines stand in it.
    ListStretches* block = nullptr;
    std::size_t offset = 0;
    // Lines of the block follow these (a stretch planned apart): a fence
    // left open here runs on over the next item line, which a reader then
    // takes for code, so the list is written as read.
    bool more_follows = false;

    bool is_blank(std::size_t index) const { return blank[index] != 0; }
    // The line's text after its indentation, leading White_Space removed.
    std::string_view after_indent(std::span<const SourceLine> lines, std::size_t index) const {
        return trim_unicode_white_space_start(lines[index].content.substr(spaces[index]));
    }
};

// Whether lines[index] is the top border of a grid table, found as the block
// parser finds one at the top level. Such a table is a nested block of its
// item: left among the item's lines, its border and header row would be
// taken for text and the table cut apart at its first "|" row. The block is
// read as a source only once a border line asks. `trimmed` is the line's
// text after its leading white space, which the border test steps over.
bool opens_grid_table(std::string_view text, std::span<const SourceLine> lines, std::size_t index,
                      std::string_view trimmed, std::optional<Source>& source) {
    if (!grid_border(trimmed).is_border) {
        return false;
    }
    if (!source) {
        source = source_from_text(std::string(text));
    }
    return is_grid_table_start(*source, index, lines.size());
}

// Whether the line, after its spaces, is a list marker with only blanks
// after it.
bool is_bare_marker_line(std::string_view rest, const MarkerReading& reading) {
    const std::string_view trimmed = trim_unicode_white_space_start(rest);
    const std::optional<std::uint64_t> marker = reading.marker(trimmed);
    return marker && is_blank_line(trimmed.substr(static_cast<std::size_t>(*marker)));
}

// Whether the blank lines right above lines[index] follow an item line with
// nothing after its marker. Only the white space of such blank lines, up to
// the item's text, keeps that item open for cmark-gfm, and blank lines are
// written empty: a block under them would leave the item.
bool under_empty_item_and_blanks(std::span<const SourceLine> lines, const ListShape& shape,
                                 std::size_t index) {
    std::size_t above = index;
    while (above > 0 && shape.is_blank(above - 1)) {
        --above;
    }
    return above < index && above > 0 && shape.item_of[above - 1] != ListShape::kNoItem &&
           is_bare_marker_line(lines[above - 1].content.substr(shape.spaces[above - 1]),
                               shape.reading);
}

// Whether the line before lines[index] may hold paragraph text of an item:
// an item line with text after its marker, or a line that opens no nested
// block (it may also be text of a nested block, which only makes the
// caller more cautious).
bool follows_item_text(std::span<const SourceLine> lines, const ListShape& shape,
                       std::size_t index) {
    if (index == 0 || shape.is_blank(index - 1)) {
        return false;
    }
    const std::string_view above = lines[index - 1].content;
    if (shape.item_of[index - 1] != ListShape::kNoItem) {
        return !is_bare_marker_line(above.substr(shape.spaces[index - 1]), shape.reading);
    }
    return !shape.starts[index - 1].opens;
}

// An item line left of the content of the item before it is a sibling item,
// never a nested block, even when it is indented (" * b" after "* a", or a
// first item indented by a space): cut out as a nested document it would keep
// its bullet while the others change theirs. A sibling whose marker would
// stand at or right of the content column written for the item before it
// would be nested in that item: it takes that item's indentation instead.
// Nothing when an item line cannot be written at a known column.
std::optional<ListShape> read_list_shape(std::string_view text, std::span<const SourceLine> lines,
                                         const MarkerReading& reading,
                                         std::vector<std::size_t> line_spaces,
                                         std::vector<unsigned char> line_blank) {
    ListShape shape;
    shape.reading = reading;
    shape.spaces = std::move(line_spaces);
    shape.blank = std::move(line_blank);
    std::optional<Source> source; // the block as a source, for grid tables
    shape.item_of.assign(lines.size(), ListShape::kNoItem);
    shape.starts.resize(lines.size());
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view content = lines[index].content;
        const std::size_t spaces = shape.spaces[index];
        const std::string_view rest = content.substr(spaces);
        const std::string_view trimmed = trim_unicode_white_space_start(rest);
        const std::optional<std::uint64_t> marker = reading.marker(trimmed);
        const bool sibling =
            marker && (shape.items.empty() || spaces < shape.items.back().content_column());
        if (!sibling) {
            IndentedNestedBlock& start = shape.starts[index];
            start = indented_nested_block(content, spaces);
            // Right under a line of text, a marker only pandoc reads goes on
            // with that text where CommonMark reads the list; after a blank
            // line it opens a paragraph, which formatted as a nested block
            // (a list to pandoc) keeps its text.
            start.opens = start.opens && !(index > 0 && !shape.is_blank(index - 1) &&
                                           reading.text_behind_pandoc_marker(trimmed));
            start.opens = start.opens || (start.spaces > 0 &&
                                          opens_grid_table(text, lines, index, trimmed, source));
            // A marker with nothing after it cannot interrupt a paragraph:
            // right under the item's text a "-" alone underlines that text
            // into a heading. Cut out as a nested list it would take the
            // lines under it in as its item. (Another marker alone goes on
            // with the text, and written as read in a nested document it
            // still does.)
            if (start.opens && trimmed[0] == '-' && follows_item_text(lines, shape, index) &&
                is_bare_marker_line(rest, reading)) {
                return std::nullopt;
            }
            // A delimiter row there makes a table of the text line above:
            // joined to the item's other lines, that line would change.
            if (start.opens && follows_item_text(lines, shape, index) &&
                table_delimiter_cells(trimmed)) {
                return std::nullopt;
            }
            continue;
        }
        // A tab or other white space before the marker moves it by more
        // than its bytes; four spaces or more make it text of the item
        // before, or code.
        if (trimmed.size() != rest.size() || (!shape.items.empty() && spaces > 3)) {
            return std::nullopt;
        }
        std::optional<ItemLine> item =
            read_item_line(content, spaces, static_cast<std::size_t>(*marker));
        if (!item) {
            return std::nullopt;
        }
        item->written_spaces = spaces;
        if (!shape.items.empty() && spaces >= shape.items.back().written_content_column()) {
            item->written_spaces = shape.items.back().written_spaces;
        }
        shape.item_of[index] = shape.items.size();
        shape.items.push_back(*item);
        shape.starts[index] = IndentedNestedBlock{false, spaces};
    }
    return shape;
}

// What the item line gives: the prefixes and where its text begins.
struct ItemStart {
    std::string first_prefix;
    // The first paragraph's further lines stand behind the whole first
    // prefix, task box included; the item's later paragraphs at its content
    // column, since a task box is content to a reader.
    std::string continuation_prefix;
    std::string further_prefix;
    std::string_view item_text;
    std::size_t text_offset = 0;   // o: the item text's offset in the line
    bool dash_without_box = false; // written "- " and then the item text
    // A task box with only white space after it: the blank makes it a box,
    // and a written line loses its trailing blanks.
    bool box_needs_trailing_blank = false;
};

ItemStart item_start(const SourceLine& line, const ItemLine& shape) {
    const std::string_view rest = line.content.substr(shape.spaces);
    std::string marker(rest.substr(0, shape.marker_length));
    if (marker == "*" || marker == "+") {
        marker = "-";
    }
    const std::string_view after = trim_unicode_white_space_start(rest.substr(shape.marker_length));
    ItemStart item;
    const std::size_t spacing = shape.keep_spacing ? shape.spacing : 1;
    item.first_prefix = std::string(shape.written_spaces, ' ') + marker + std::string(spacing, ' ');
    const bool task_box =
        after.size() >= 3 && after[0] == '[' &&
        (after[1] == ' ' || after[1] == 'x' || after[1] == 'X') && after[2] == ']' &&
        (after.size() == 3 || after[3] == ' ' || after[3] == '\t' || after[3] == '\f');
    if (task_box) {
        item.first_prefix += std::string(after.substr(0, 3)) + ' ';
        item.item_text = trim_unicode_white_space_start(after.substr(3));
        item.box_needs_trailing_blank = after.size() > 3 && item.item_text.empty();
    } else {
        item.item_text = after;
        item.dash_without_box = marker == "-";
    }
    // Every byte of the prefix is ASCII, so its width is its length.
    item.continuation_prefix = std::string(item.first_prefix.size(), ' ');
    item.further_prefix = std::string(shape.written_content_column(), ' ');
    item.text_offset = static_cast<std::size_t>(item.item_text.data() - line.content.data());
    return item;
}

// Whether text, the first line of an item's paragraph (lines[index]),
// opens an HTML block with a block element's tag, even one whose ">" is on a
// later line ("<pre", "<div class=a"), that filling would change: the
// line's own blanks, or a line under it (up to a blank line or the next
// item), are raw HTML, not text to break or join.
bool tag_opens_html_over_next_line(std::string_view text, std::span<const SourceLine> lines,
                                   std::size_t index, std::size_t end, const ListShape& shape) {
    if (!opens_block_element(text)) {
        return false;
    }
    if (trim_spaces_and_tabs_end(text).find_first_of(" \t") != std::string_view::npos) {
        return true;
    }
    return index + 1 < end && !shape.is_blank(index + 1) &&
           !shape.reading.marker(shape.after_indent(lines, index + 1));
}

// Whether a further paragraph of an item, from lines[index], opens a block.
bool paragraph_start_opens_block(std::string_view text, std::span<const SourceLine> lines,
                                 std::size_t index, std::size_t end, const ListShape& shape) {
    return starts_block_marker(text) ||
           tag_opens_html_over_next_line(text, lines, index, end, shape);
}

// Whether the item's text opens a block of its own. A colon right before a
// letter or digit (":warning:", an emoji shortcode) is text: no reader takes
// it for a definition marker, which wants a blank after the colon, nor for a
// div fence, which wants three colons.
bool item_text_opens_block(std::string_view text, const MarkerReading& reading) {
    if (text.size() > 1 && text[0] == ':' && is_ascii_alphanumeric(text[1])) {
        return false;
    }
    if (reading.text_behind_pandoc_marker(text)) {
        return false;
    }
    return starts_block_marker(text);
}

// Whether the item's text opens with what reads as a tag whose ">" is on
// its line ("<ps:/d x>."), no inline tag before more text: the list parse
// then reads the item as opening no paragraph, so a lazy line under it ends
// the list. Re-filled, the ">" may move to the next line, and the next run
// would read a paragraph there that the lazy line goes on with.
bool item_text_opens_with_tag_to_its_line(std::string_view text) {
    return html_block_tag(text).has_value() && !starts_with_inline_tag_before_text(text);
}

// Whether the item line could read as a thematic break once written: a "-"
// bullet before a word of hyphens ("- --"), after which re-filling may end
// the line.
bool may_read_as_rule(const ItemStart& item) {
    if (!item.dash_without_box) {
        return false;
    }
    // The first word is all hyphens when the run of them that opens the text
    // ends it or a blank ends the run; the walk stops at the run's end, as
    // the item's text is often one long word (a link).
    const std::string_view text = item.item_text;
    std::size_t dashes = 0;
    while (dashes < text.size() && text[dashes] == '-') {
        ++dashes;
    }
    return dashes >= 2 && (dashes == text.size() || text[dashes] == ' ' || text[dashes] == '\t');
}

// A nested region of an item: the index after its last line; whether it is
// fenced code that a closing fence ends for every reader, after which no
// line continues it; and whether it is a fence that no line closes.
struct NestedRegion {
    std::size_t end = 0;
    bool closed_fence = false;
    bool unclosed_fence = false;
    // The spaces cut from each of its lines: fewer than its first line's
    // when a sibling item of a nested list stands left of that line.
    std::optional<std::size_t> cut;
};

// Whether the line closes a fence of `fence_length` `fence` bytes opened at
// `indent` spaces as CommonMark reads it: up to three spaces further in, a
// run at least as long, then only spaces and TABs.
bool strictly_closes_fence(std::string_view content, std::size_t indent, char fence,
                           std::size_t fence_length) {
    const std::size_t spaces = leading_spaces(content);
    if (spaces < indent || spaces > indent + 3) {
        return false;
    }
    const std::string_view rest = content.substr(spaces);
    const std::size_t run = std::min(rest.find_first_not_of(fence), rest.size());
    return run >= fence_length && is_blank_line(rest.substr(run));
}

// The fenced region opened by a run of `fence_length` `fence` bytes at
// indentation `indent`: up to its closing line, or to the end.
NestedRegion fenced_region(std::span<const SourceLine> lines, const ListShape& shape,
                           std::size_t start, std::size_t indent, char fence,
                           std::size_t fence_length) {
    for (std::size_t index = start + 1; index < lines.size(); ++index) {
        const std::string_view content = lines[index].content;
        if (shape.spaces[index] < indent) {
            continue;
        }
        const std::string_view trimmed = trim_unicode_white_space(content.substr(indent));
        if (trimmed.size() >= fence_length &&
            trimmed.find_first_not_of(fence) == std::string_view::npos) {
            const bool strict = fence_opener(shape.after_indent(lines, start)).has_value() &&
                                strictly_closes_fence(content, indent, fence, fence_length);
            return NestedRegion{index + 1, strict, false, std::nullopt};
        }
    }
    return NestedRegion{lines.size(), false, true, std::nullopt};
}

// The content column of a nested item whose marker stands `indent` spaces
// in, or nothing when the line is no item line.
std::optional<std::size_t> nested_item_column(std::string_view content, std::size_t indent,
                                              const MarkerReading& reading) {
    const std::string_view rest = content.substr(indent);
    const std::optional<std::uint64_t> marker = reading.marker(rest);
    if (!marker || trim_unicode_white_space_start(rest).size() != rest.size()) {
        return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(*marker);
    const std::optional<ItemLine> item = read_item_line(content, indent, length);
    return item ? item->content_column() : indent + length + 1;
}

// The nested region that starts at lines[start], an indented nested-block
// start with `indent` spaces, in an item whose text starts `item_text`
// columns in.
NestedRegion nested_region(std::span<const SourceLine> lines, const ListShape& shape,
                           std::size_t start, std::size_t indent, std::size_t item_text) {
    const MarkerReading& reading = shape.reading;
    const std::string_view opener = shape.after_indent(lines, start);
    const char first = opener.empty() ? '\0' : opener.front();
    if (first == '`' || first == '~') {
        const std::size_t run = opener.find_first_not_of(first);
        const std::size_t length = run == std::string_view::npos ? opener.size() : run;
        if (length >= 3) {
            return fenced_region(lines, shape, start, indent, first, length);
        }
    }
    // A nested list goes on past blank lines to the lines at its last
    // item's content column or further in (that item's further paragraphs,
    // code and blocks, not the outer item's) and to its next items. An item
    // left of the list's first one, yet in the outer item's text, is one of
    // its next items too ("    * a" over "   * b"): the region takes it and
    // is cut at its column, so that the list is written whole.
    std::optional<std::size_t> item_column;
    std::size_t cut = indent;
    // Whether an item line `spaces` in, left of the region's cut, is a
    // sibling of the nested list's last item.
    const auto sibling_left = [&](std::string_view content, std::size_t spaces) {
        return item_column && spaces >= item_text && spaces < cut &&
               nested_item_column(content, spaces, reading).has_value();
    };
    std::size_t end = start;
    while (end < lines.size()) {
        const std::string_view content = lines[end].content;
        if (!shape.is_blank(end)) {
            const std::size_t spaces = shape.spaces[end];
            if (spaces < cut && !sibling_left(content, spaces)) {
                break;
            }
            cut = std::min(cut, spaces);
            if (spaces == cut) {
                item_column = nested_item_column(content, spaces, reading);
            }
            ++end;
            continue;
        }
        std::size_t next = end;
        while (next < lines.size() && shape.is_blank(next)) {
            ++next;
        }
        // A sibling item of the nested list after blank lines is more of
        // that list too: cut out apart, the two halves could be written
        // differently.
        if (!item_column || next == lines.size() ||
            (shape.spaces[next] < *item_column &&
             !(shape.spaces[next] == cut &&
               nested_item_column(lines[next].content, cut, reading)))) {
            break;
        }
        end = next;
    }
    return NestedRegion{end, false, false, cut};
}

// The character that ends an item's marker: the bullet, or the "." or ")"
// after a number.
char marker_kind(std::string_view marker) {
    marker = trim_spaces_and_tabs_end(marker);
    return marker.empty() ? '\0' : marker.back();
}

// Whether sibling bullet items share their bullet. Items with different
// bullets ("*" then "-") are separate lists to a reader; once their bullets
// are all rewritten to "-" they would read as one. Numbered markers are kept
// as written, so their delimiters need no test.
// An item is a sibling of an earlier one when it starts left of that item's
// text but not left of its parent's text. Lines of fenced code are passed
// over (a diff's "-" and "+" lines are no items) up to a closing run of the
// fence or a line left of the opener, which may end the code's item; lines
// of other code may be taken for items, which only makes the answer more
// cautious.
bool sibling_markers_agree(std::span<const SourceLine> lines, const MarkerReading& reading,
                           const std::vector<std::size_t>& line_spaces,
                           const std::vector<unsigned char>& line_blank) {
    struct Open {
        std::size_t content_column;
        char kind;
    };
    std::vector<Open> open;
    std::optional<FenceOpener> fence;
    std::size_t fence_indent = 0;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const SourceLine& line = lines[index];
        const std::size_t spaces = line_spaces[index];
        if (fence && (line_blank[index] != 0 || spaces >= fence_indent)) {
            const std::string_view run = trim_spaces_and_tabs(line.content);
            if (run.size() >= fence->run_length &&
                run.find_first_not_of(fence->fence_char) == std::string_view::npos) {
                fence.reset();
            }
            continue;
        }
        fence = fence_opener(line.content.substr(spaces));
        if (fence) {
            fence_indent = spaces;
            continue;
        }
        const std::string_view rest = trim_unicode_white_space_start(line.content.substr(spaces));
        const std::optional<std::uint64_t> length = reading.marker(rest);
        if (!length) {
            continue;
        }
        const char kind = marker_kind(rest.substr(0, static_cast<std::size_t>(*length)));
        const std::size_t content_column = static_cast<std::size_t>(
            trim_unicode_white_space_start(rest.substr(*length)).data() - line.content.data());
        while (!open.empty() && spaces < open.back().content_column) {
            const bool inside_parent =
                open.size() == 1 || spaces >= open[open.size() - 2].content_column;
            if (inside_parent) {
                if (open.back().kind != kind && is_bullet_marker(kind) &&
                    is_bullet_marker(open.back().kind)) {
                    return false;
                }
                open.back().content_column = content_column;
                break;
            }
            open.pop_back();
        }
        if (open.empty() || spaces >= open.back().content_column) {
            open.push_back({content_column, kind});
        }
    }
    return true;
}

// Where an item's paragraphs stand and what their lines are written behind.
struct ItemParagraphs {
    std::vector<LinePiece> pieces; // the paragraph begun so far
    std::string paragraph_prefix;
    std::string continuation_prefix;
    std::string further_prefix; // the item's later paragraphs, at its content column
    std::size_t width = 0;      // the column the paragraph's lines start at
    std::size_t text_offset = 0;
};

enum class ItemOutcome : std::uint8_t {
    NoPlan,   // the list is written as read
    NextItem, // the item ended before another item or a line of no paragraph
    EndOfRun, // the run ended in blank lines, copied
};

// Whether item text, starting `offset` bytes into the lines planned, opens
// display math ("\\[" or "$$") that nothing after it in the block closes: then it is
// text ("\\[[abc](url)] - fix" in a changelog), not a block.
bool is_unclosed_math(std::string_view item_text, std::size_t offset, const ListShape& shape) {
    ListStretches& block = *shape.block;
    offset += shape.offset;
    if (item_text.starts_with("\\[")) {
        if (!block.last_math_close) {
            block.last_math_close = block.text.rfind("\\]");
        }
        return *block.last_math_close == std::string_view::npos || *block.last_math_close < offset;
    }
    if (item_text.starts_with("$$")) {
        if (!block.last_dollars) {
            block.last_dollars = block.text.rfind("$$");
        }
        return *block.last_dollars == std::string_view::npos || *block.last_dollars < offset + 2;
    }
    return false;
}

// Whether a paragraph after a blank line, `spaces` columns in, is a further
// paragraph of the item: at its content column or up to three columns
// further (further in, it is code; to a reader who does not take the marker
// for one, code from column 4).
bool further_paragraph_fits(const ItemLine& columns, std::size_t spaces) {
    return spaces >= columns.content_column() && spaces < columns.content_column() + 4 &&
           (columns.common_marker || spaces < 4);
}

// Whether the paragraph begun so far holds text that a line may continue:
// an item with nothing after its marker has no paragraph open.
bool holds_text(std::span<const LinePiece> pieces) {
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const LinePiece& piece) { return !is_blank_line(piece.text); });
}

// Plans the item's paragraph begun in `item` from line `index` on, then its
// further paragraphs after blank lines, up to the next item line or `end`.
ItemOutcome plan_item_paragraphs(std::string_view text, std::span<const SourceLine> lines,
                                 std::size_t end, const ItemLine& columns, ItemParagraphs item,
                                 const ListShape& shape, std::size_t& index, WrapPlan& plan) {
    const MarkerReading& reading = shape.reading;
    const std::size_t content_column = columns.content_column();
    const std::size_t written_column = columns.written_content_column();
    // A quote ends its item: nothing of the item may follow it.
    bool item_has_quote = false;
    // One paragraph of the item per pass, the item's further paragraphs
    // after blank lines in later passes.
    for (;;) {
        std::optional<std::size_t> quote_start;
        while (index < end) {
            const SourceLine& line = lines[index];
            if (shape.is_blank(index)) {
                break;
            }
            const std::string_view after_indent = shape.after_indent(lines, index);
            if (reading.marker(after_indent)) {
                break;
            }
            const std::size_t spaces = shape.spaces[index];
            const bool quote_line = after_indent.starts_with('>');
            if (quote_line) {
                // A quote stays where it stands, which must be the item's
                // content column both as read and as written.
                if (spaces != written_column || spaces != content_column) {
                    return ItemOutcome::NoPlan;
                }
                if (!quote_start) {
                    quote_start = index;
                }
            } else if (spaces < content_column) {
                // A lazy line: left of the item's content, it only goes on
                // with the paragraph above, and is written inside the item.
                const std::string_view lazy = after_indent;
                if (quote_start || !holds_text(item.pieces) ||
                    (!reading.text_behind_pandoc_marker(lazy) && continuation_starts_block(lazy))) {
                    return ItemOutcome::NoPlan;
                }
                item.pieces.push_back({lazy, line.terminator});
            } else if (spaces < item.width || spaces >= item.width + 4) {
                return ItemOutcome::NoPlan;
            } else if (quote_start) {
                return ItemOutcome::NoPlan;
            } else if (!reading.text_behind_pandoc_marker(after_indent) &&
                       continuation_starts_block(line.content.substr(item.width))) {
                // A heading, rule, HTML block or setext underline inside the
                // item would be joined into its text.
                return ItemOutcome::NoPlan;
            } else {
                item.pieces.push_back(
                    {line.content.substr(std::min(spaces, item.text_offset)), line.terminator});
            }
            ++index;
        }
        // An item with nothing after its marker and no line under it: only
        // the white space of a blank line below, at the item's column, keeps
        // the item open for cmark-gfm, and blank lines are written empty.
        const bool empty_item = !holds_text(item.pieces);
        plan_push_segment(plan, text, item.pieces, item.paragraph_prefix, item.continuation_prefix,
                          false);
        // One item that cannot be wrapped (a lone backtick, a template tag
        // in a link) keeps its own lines; its neighbours are still formatted.
        mark_last_paragraph_as_read_alone(plan);
        item.pieces.clear();
        if (quote_start) {
            const std::size_t quote_begin = lines[*quote_start].start;
            const SourceLine& last = lines[index - 1];
            const std::string_view slice =
                text.substr(quote_begin, last.start + last.line.size() - quote_begin);
            WrapPlan quote = plan_block_quote(slice);
            if (quote.form == WrapPlanForm::NoPlan) {
                return ItemOutcome::NoPlan;
            }
            item_has_quote = true;
            plan_push_nested_plan(plan, std::move(quote), text_fragment_of(text, slice));
        }
        // What follows the item: its end, blank lines and then the next item,
        // a further paragraph, or a line that fits nowhere.
        if (index == end || !shape.is_blank(index)) {
            return ItemOutcome::NextItem;
        }
        std::size_t next = index;
        while (next < end && shape.is_blank(next)) {
            ++next;
        }
        if (next == end) {
            // Trailing blank lines stay, each with its break.
            for (; index < end; ++index) {
                plan_push_verbatim_text(plan, text_fragment_of(text, lines[index].line));
            }
            return ItemOutcome::EndOfRun;
        }
        if (reading.marker(shape.after_indent(lines, next))) {
            for (; index < next; ++index) {
                copy_blank_line(plan, text, lines[index]);
            }
            return ItemOutcome::NextItem;
        }
        if (item_has_quote || empty_item || !further_paragraph_fits(columns, shape.spaces[next])) {
            return ItemOutcome::NoPlan;
        }
        for (; index < next; ++index) {
            plan_push_verbatim_text(plan, text_fragment_of(text, lines[index].line));
        }
        // A further paragraph of the same item, written at its content
        // column on every line.
        const std::string_view further = shape.after_indent(lines, index);
        if (!reading.text_behind_pandoc_marker(further) &&
            paragraph_start_opens_block(further, lines, index, end, shape)) {
            return ItemOutcome::NoPlan;
        }
        item.pieces.push_back({further, lines[index].terminator});
        item.paragraph_prefix = item.further_prefix;
        item.continuation_prefix = item.further_prefix;
        item.width = written_column;
        // Its later lines lose the blanks up to the content column, where
        // the item's first line lost them up to its text (an empty item's
        // text starts right after the marker).
        item.text_offset = content_column;
        ++index;
    }
}

// Plans lines [begin, end) of the block, a run that holds no nested block
// start. `current` is the item the run's lines belong to until an item line
// starts the next one; it is left at the run's last item. A run right after
// a nested block of the current item, which started `region_indent` columns
// in, may open with a further paragraph of that item: after a blank line and
// no further in than the nested block's start, where it cannot continue that
// block (a nested item's text, code of a nested item). After fenced code
// closed for every reader, nothing continues the block: the paragraph may
// follow its closing line right away.
WrapPlan plan_item_run(std::string_view text, std::span<const SourceLine> lines, std::size_t begin,
                       std::size_t end, const ListShape& shape, std::optional<std::size_t>& current,
                       std::optional<std::size_t> region_indent, bool after_closed_fence) {
    WrapPlan plan = new_segment_sequence();
    // Most lines of a run give one segment (an item of one line); reserved
    // once, a long list moves none of its segments while it grows.
    plan.segments.reserve(end - begin);
    std::size_t index = begin;
    // Blank lines before the first item are copied.
    while (index < end && shape.is_blank(index)) {
        copy_blank_line(plan, text, lines[index]);
        ++index;
    }
    while (index < end) {
        ItemParagraphs item;
        if (shape.item_of[index] == ListShape::kNoItem) {
            // Only right after the blank lines that open the run, or right
            // at its start after closed fenced code, below a nested block of
            // the current item.
            const bool opens_run = index == begin ? after_closed_fence : shape.is_blank(index - 1);
            if (!current || !region_indent || !opens_run) {
                return no_plan();
            }
            const ItemLine& columns = shape.items[*current];
            const std::size_t spaces = shape.spaces[index];
            const std::string_view further = shape.after_indent(lines, index);
            if (spaces > *region_indent || !further_paragraph_fits(columns, spaces) ||
                (!shape.reading.text_behind_pandoc_marker(further) &&
                 paragraph_start_opens_block(further, lines, index, end, shape))) {
                return no_plan();
            }
            item.further_prefix = std::string(columns.written_content_column(), ' ');
            item.paragraph_prefix = item.further_prefix;
            item.continuation_prefix = item.further_prefix;
            item.width = columns.written_content_column();
            item.text_offset = columns.content_column();
            item.pieces.push_back({further, lines[index].terminator});
        } else {
            current = shape.item_of[index];
            const ItemStart start = item_start(lines[index], shape.items[*current]);
            // Text that opens a block of its own (a heading, a quote, a
            // nested marker) would swallow the item's other lines once
            // re-filled.
            if ((item_text_opens_block(start.item_text, shape.reading) &&
                 !is_unclosed_math(start.item_text, lines[index].start + start.text_offset,
                                   shape)) ||
                may_read_as_rule(start) || start.box_needs_trailing_blank ||
                (!shape.reading.text_behind_pandoc_marker(start.item_text) &&
                 item_text_opens_with_tag_to_its_line(start.item_text)) ||
                (!shape.reading.text_behind_pandoc_marker(start.item_text) &&
                 tag_opens_html_over_next_line(start.item_text, lines, index, end, shape))) {
                return no_plan();
            }
            item.further_prefix = start.further_prefix;
            item.paragraph_prefix = start.first_prefix;
            item.continuation_prefix = start.continuation_prefix;
            item.width = start.first_prefix.size();
            item.text_offset = start.text_offset;
            item.pieces.push_back({start.item_text, lines[index].terminator});
        }
        ++index;
        switch (plan_item_paragraphs(text, lines, end, shape.items[*current], std::move(item),
                                     shape, index, plan)) {
        case ItemOutcome::NoPlan:
            return no_plan();
        case ItemOutcome::EndOfRun:
            return plan;
        case ItemOutcome::NextItem:
            break;
        }
    }
    return plan;
}

// A line ending in two spaces breaks the line before the text after it.
bool ends_with_hard_break(std::string_view content) {
    return content.ends_with("  ") && !is_blank_line(content);
}

// A planned block and where its last non-blank line stands.
struct ListWalk {
    WrapPlan plan;
    // The indentation (as read) of the nested region holding the block's
    // last non-blank line, when a nested region holds it.
    std::optional<std::size_t> last_region_indent;
    // Whether that region is fenced code closed for every reader.
    bool last_region_closed_fence = false;
};

ListWalk plan_list_lines(std::string_view text, std::span<const SourceLine> lines,
                         const ListShape& shape) {
    ListWalk walk;
    walk.plan = new_segment_sequence();
    std::optional<std::size_t> current;
    std::size_t index = 0;
    while (index < lines.size()) {
        const IndentedNestedBlock start = shape.starts[index];
        if (!start.opens) {
            std::size_t end = index + 1;
            while (end < lines.size() && !shape.starts[end].opens) {
                ++end;
            }
            WrapPlan run = plan_item_run(text, lines, index, end, shape, current,
                                         walk.last_region_indent, walk.last_region_closed_fence);
            if (run.form == WrapPlanForm::NoPlan) {
                return ListWalk{};
            }
            plan_append_draft(walk.plan, std::move(run));
            for (; index < end; ++index) {
                if (!shape.is_blank(index)) {
                    walk.last_region_indent.reset();
                }
            }
            continue;
        }
        // A nested block belongs to the item before it: it stands at the
        // item's content column or up to three columns further (further in
        // it is code or text of the item), and moves with that column.
        std::size_t indent = start.spaces;
        if (!current) {
            return ListWalk{};
        }
        // A hard break right before the line: a reader that takes the line
        // for text of the paragraph above ("|b" with no table under it)
        // keeps the break, which ends a paragraph once written apart.
        if ((index > 0 && ends_with_hard_break(lines[index - 1].content)) ||
            under_empty_item_and_blanks(lines, shape, index)) {
            return ListWalk{};
        }
        const ItemLine& owner = shape.items[*current];
        if (indent < owner.content_column() || indent >= owner.content_column() + 4 ||
            (!owner.common_marker && indent >= 4)) {
            return ListWalk{};
        }
        const NestedRegion region =
            nested_region(lines, shape, index, indent, owner.content_column());
        indent = region.cut.value_or(indent);
        const std::size_t written_indent =
            indent - (owner.content_column() - owner.written_content_column());
        if (region.unclosed_fence && shape.more_follows) {
            return ListWalk{};
        }
        const std::size_t end = region.end;
        walk.last_region_closed_fence = region.closed_fence;
        const std::size_t first_line = index;
        SourceLinesBuilder nested;
        // At most the region's bytes: one allocation, and no copy while it grows.
        if (end > index) {
            nested.reserve(lines[end - 1].start + lines[end - 1].line.size() - lines[index].start,
                           end - index);
        }
        for (; index < end; ++index) {
            const SourceLine& line = lines[index];
            const std::size_t spaces = shape.spaces[index];
            std::size_t cut = indent;
            if (shape.is_blank(index)) {
                // Keep the whitespace past the indentation: inside a code
                // fence it is code.
                cut = std::min(indent, spaces);
            } else if (spaces >= indent) {
                walk.last_region_indent = indent;
            } else {
                return ListWalk{};
            }
            nested.append(line.content.substr(cut), line.terminator, spaces - cut);
        }
        // The nested text is formatted as a document of its own when the plan
        // is run; each of its lines comes back behind the item's indentation.
        // Its lines are ends of the block's lines: it holds nothing the block
        // does not.
        Source nested_source = nested.take();
        nested_source.absent = shape.block->absent;
        plan_push_nested_document(
            walk.plan, std::make_shared<const Source>(std::move(nested_source)),
            NestedLinePrefix{NestedLinePrefixKind::Indent, written_indent, {}, {}}, written_indent,
            first_line, first_line > 0 && shape.is_blank(first_line - 1));
    }
    return walk;
}

// Whether the line after the block, `indent` columns in, is read as before.
// Left of the last item's content column as written, it is outside the item
// both times. Otherwise it may belong to the item, which must then keep its
// column; and a nested list that ends the block, whose column its own
// document may move, must start right of the line.
bool follower_keeps_its_reading(std::size_t indent, const ItemLine& last,
                                std::optional<std::size_t> last_region_indent) {
    if (indent < last.written_content_column()) {
        return true;
    }
    if (last.written_content_column() != last.content_column()) {
        return false;
    }
    return !last_region_indent || indent < *last_region_indent + 2;
}

// Whether a line ends in a hard break right over an item line that only
// pandoc reads as an item: to CommonMark that line goes on with the text
// and the break stays, where the item's text written anew ends the break.
bool hard_break_over_pandoc_item(std::span<const SourceLine> lines) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!ends_with_hard_break(lines[i].content)) {
            continue;
        }
        const std::string_view below = text_after_indent(lines[i + 1].content);
        const std::optional<std::uint64_t> marker = parse_list_marker(below);
        if (marker && !is_common_list_marker(below.substr(0, static_cast<std::size_t>(*marker)))) {
            return true;
        }
    }
    return false;
}

// Whether the first line with text of the block opens with a marker that
// only pandoc reads.
bool opens_with_pandoc_only_marker(std::string_view block_text) {
    LineIterator walk{block_text, 0};
    std::optional<SourceLine> first = next_source_line(walk);
    while (first && is_blank_line(first->content)) {
        first = next_source_line(walk);
    }
    const std::string_view opening = first ? text_after_indent(first->content) : std::string_view{};
    const std::optional<std::uint64_t> length = parse_list_marker(opening);
    return length && !is_common_list_marker(opening.substr(0, static_cast<std::size_t>(*length)));
}

// How the lines of a list block are read, `lines` being those planned now
// (the block or a stretch of it). Nothing when CommonMark reads the document
// and the block opens with a marker that only pandoc reads: to CommonMark
// the block is paragraph text, which a line opening with a marker CommonMark
// reads may interrupt or go on with; the lines are then written as read.
std::optional<MarkerReading> marker_reading(const ListStretches& block,
                                            std::span<const SourceLine> lines) {
    if (block.reader == ListReader::Pandoc) {
        return MarkerReading{};
    }
    const MarkerReading common{true};
    if (!opens_with_pandoc_only_marker(block.text)) {
        return common;
    }
    for (const SourceLine& line : lines) {
        if (starts_with_marker(line.content, common)) {
            return std::nullopt;
        }
    }
    return MarkerReading{};
}

// The plan of lines of a list block: the whole block, or a stretch of it
// (see list_stretch_end) that `block` holds; `text` is what they are read
// from, and every fragment refers to it.
WrapPlan plan_list_text(std::string_view text, const std::vector<SourceLine>& lines,
                        const ListFollower& follower, ListStretches& block, std::size_t offset,
                        std::vector<std::size_t> known_spaces = {}) {
    const std::optional<MarkerReading> reading = marker_reading(block, lines);
    if (!reading) {
        return no_plan();
    }
    // Each line's spaces and blankness, counted once (the spaces may be
    // known from the text the block was cut from): a line nested deep in the
    // block has thousands of spaces, and the walks below ask again and
    // again.
    const bool spaces_known = known_spaces.size() == lines.size();
    std::vector<std::size_t> line_spaces = std::move(known_spaces);
    line_spaces.resize(lines.size());
    std::vector<unsigned char> line_blank(lines.size());
    bool white_space_text_line = false;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view content = lines[index].content;
        if (!spaces_known) {
            line_spaces[index] = leading_spaces(content);
        }
        const std::string_view rest = content.substr(line_spaces[index]);
        line_blank[index] = is_blank_line(rest) ? 1 : 0;
        white_space_text_line =
            white_space_text_line || (line_blank[index] == 0 && is_only_unicode_white_space(rest));
    }
    if (white_space_text_line || !sibling_markers_agree(lines, *reading, line_spaces, line_blank)) {
        return no_plan();
    }
    // A line that continues the last item's text right after the block
    // would lose the hard break before it: the break is written only inside
    // a paragraph.
    if ((follower.lazy_line && !lines.empty() && ends_with_hard_break(lines.back().content)) ||
        hard_break_over_pandoc_item(lines)) {
        return no_plan();
    }
    std::optional<ListShape> shape =
        read_list_shape(text, lines, *reading, std::move(line_spaces), std::move(line_blank));
    if (!shape || shape->items.empty()) {
        return no_plan();
    }
    shape->block = &block;
    shape->offset = offset;
    shape->more_follows = offset + text.size() < block.text.size();
    // A line of text that stands no further in than the list's first line
    // ends the list on the next reading: an item left of the first one
    // ("  - a" over "- b c") cannot have its text filled over lines.
    const std::size_t first_indent = shape->items.front().written_spaces;
    for (const ItemLine& item : shape->items) {
        if (item.written_content_column() <= first_indent) {
            return no_plan();
        }
    }
    ListWalk walk = plan_list_lines(text, lines, *shape);
    if (walk.plan.form == WrapPlanForm::NoPlan || (!follower.indent && !follower.lazy_indent)) {
        return std::move(walk.plan);
    }
    ItemLine& last = shape->items.back();
    const auto followers_keep_their_reading = [&] {
        return (!follower.indent ||
                follower_keeps_its_reading(*follower.indent, last, walk.last_region_indent)) &&
               (!follower.lazy_indent ||
                follower_keeps_its_reading(*follower.lazy_indent, last, walk.last_region_indent));
    };
    if (followers_keep_their_reading()) {
        return std::move(walk.plan);
    }
    // The last item keeps the blanks after its marker, and with them its
    // column; moved left of its place as read it cannot.
    if (last.written_spaces != last.spaces) {
        return no_plan();
    }
    last.keep_spacing = true;
    walk = plan_list_lines(text, lines, *shape);
    if (walk.plan.form == WrapPlanForm::NoPlan || !followers_keep_their_reading()) {
        return no_plan();
    }
    return std::move(walk.plan);
}

// An item line at the margin, its marker first: the marker's kind ("-",
// "*", "+", "." or ")"), or nothing for any other line.
std::optional<char> margin_item_kind(std::string_view content, const MarkerReading& reading) {
    if (content.empty() || trim_unicode_white_space_start(content).size() != content.size()) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> marker = reading.marker(content);
    if (!marker) {
        return std::nullopt;
    }
    return marker_kind(content.substr(0, static_cast<std::size_t>(*marker)));
}

} // namespace

ListReader list_reader(const FormatOptions& options) {
    return options.pandoc_abbreviations ? ListReader::Pandoc : ListReader::CommonMark;
}

WrapPlan plan_list_block(std::string_view text, const ListFollower& follower, ListReader reader,
                         const TextAbsences& absent) {
    return plan_list_block(text, split_source_lines(text), follower, reader, absent);
}

WrapPlan plan_list_block(std::string_view text, std::vector<SourceLine> lines,
                         const ListFollower& follower, ListReader reader,
                         const TextAbsences& absent, std::vector<std::size_t> line_spaces) {
    ListStretches block;
    block.text = text;
    block.reader = reader;
    block.absent = absent;
    return plan_list_text(text, lines, follower, block, 0, std::move(line_spaces));
}

std::optional<ListStretches> list_stretches(std::string_view text, ListReader reader) {
    LineIterator lines{text, 0};
    const std::optional<SourceLine> first = next_source_line(lines);
    const std::optional<char> kind =
        first ? margin_item_kind(first->content, MarkerReading{}) : std::nullopt;
    if (!kind) {
        return std::nullopt;
    }
    ListStretches stretches;
    stretches.text = text;
    stretches.marker_kind = *kind;
    stretches.reader = reader;
    return stretches;
}

std::size_t list_stretch_end(const ListStretches& stretches, std::size_t begin,
                             std::size_t min_bytes) {
    const std::string_view text = stretches.text;
    if (text.size() - begin <= min_bytes) {
        return text.size();
    }
    // Where CommonMark reads the list, a line that opens with a marker only
    // pandoc reads is text of the item above it, no place to cut.
    const MarkerReading reading{stretches.reader == ListReader::CommonMark &&
                                !opens_with_pandoc_only_marker(text)};
    LineIterator lines{text, begin};
    std::optional<SourceLine> above = next_source_line(lines);
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        if (line->start - begin >= min_bytes &&
            margin_item_kind(line->content, reading) == stretches.marker_kind &&
            !ends_with_hard_break(above->content)) {
            return line->start;
        }
        above = line;
    }
    return text.size();
}

WrapPlan plan_list_stretch(ListStretches& stretches, std::size_t begin, std::size_t end,
                           const ListFollower& follower) {
    const ListFollower none;
    const std::string_view text = stretches.text.substr(begin, end - begin);
    return plan_list_text(text, split_source_lines(text),
                          end == stretches.text.size() ? follower : none, stretches, begin);
}

} // namespace tovrin
