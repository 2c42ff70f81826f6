// Tests on one line of Markdown that tell whether a block may start there.
// Two readers ask them. The block parser asks which kind of block starts on
// a line and whether the line may continue a paragraph: list and quote
// markers, code-fence and fenced-div fences, ATX headings, thematic breaks,
// rule and dash lines, grid borders, quote-marker stripping, footnote
// definitions, list-item content and task checkboxes, HTML tag lines,
// attribute lines and template lines. The planners and line filling ask
// whether a line they would write opens a block, or changes the paragraph
// before it, when the output is read again (starts_block_marker,
// continuation_starts_block and the rest of the second half below). Both
// share one list-marker grammar, wider than the usual Markdown reading on
// purpose: single letters and roman numerals count as list numbers, so that
// re-wrapped prose never starts a line with text that some reader would take
// for a list. Every test is a pure function of its text and looks at UTF-8
// bytes. A line is the content of one line of a Source, its terminator
// excluded; positions and indentation count bytes.
//
// Character classes: "space" is U+0020 only; "blank" is space or TAB; ASCII
// whitespace is TAB, LF, FF, CR and space; trimming and leading whitespace
// always mean the Unicode White_Space characters.
#pragma once

#include "core/options.h"
#include "core/source.h"
#include "core/wrap/table/text_table.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovrin {

// "[" opens the text and its bracket closes right before a colon: a link
// reference or footnote definition to some reader. The label is judged so
// that every reader's spelling of one counts (nested brackets, escapes, code
// spans); "[a][]: text" is a reference link before text to all of them.
bool starts_link_definition(std::string_view text);

// A list marker follows at most three leading spaces.
bool list_marker_after_indent(std::string_view line);

// After at most three leading spaces, one to nine digits and "." or ")" end
// the line, or only spaces and TABs follow. The list-marker grammar wants
// white space after such a marker, yet Markdown readers take the line for an
// empty list item wherever it does not continue a paragraph.
bool is_bare_ordered_marker_line(std::string_view line);

// The first character that is not a space is ">" at byte offset 0 to 3.
bool is_blockquote_marker(std::string_view line);

struct FenceOpener {
    std::size_t run_length = 0; // at least 3
    char fence_char = '`';      // '`' or '~'
};

// A code-fence opener: at most three spaces, then a run of at least three "`"
// or three "~"; after a run of backticks, no backtick on the rest of the
// line. The info string is not examined further.
std::optional<FenceOpener> fence_opener(std::string_view line);

// Absolute byte offsets into the Source text, ends exclusive.
struct AtxHeading {
    std::size_t marker_start = 0; // the "#" run
    std::size_t marker_end = 0;
    std::size_t content_start = 0; // empty content sits at the line end
    std::size_t content_end = 0;
};

// The ATX heading on the given line of the source, if it is one. A leading
// byte-order mark counts toward the indentation of at most three.
std::optional<AtxHeading> parse_atx_heading(const Source& source, std::size_t line_index);

// Three or more of one of "*", "-", "_" with only spaces and TABs around and
// between them, after any leading U+FEFF characters; no indentation limit.
bool is_thematic_break(std::string_view line);

// Indented code: a TAB first, 1 to 3 spaces and a TAB, or three spaces and
// a fourth space or TAB.
bool is_indented_code_line(std::string_view text);

struct FencedDivFence {
    bool is_opener = false;      // ":::" followed by something other than colons
    std::size_t colon_count = 0; // 0 when the line is no fence at all
};

// A fenced-div fence: at most three bytes of leading whitespace, then a run
// of at least three ":". An opener when anything but colons and whitespace
// follows the run; otherwise a line that can close a div of at most
// colon_count colons. A line that is no fence gives {false, 0}.
FencedDivFence fenced_div_fence(std::string_view line);

// Trimmed, at least 3 bytes of only TAB, space, "-", ":" and "=".
bool is_rule_line(std::string_view text);

// is_dash_line (at least two whitespace-separated pieces, each at least 3
// bytes of "-", ":" and "=" with at least one "-" or "=") is the table
// module's, declared in core/wrap/table/text_table.h and included here.

struct GridBorder {
    bool is_border = false;
    std::size_t segments = 0; // non-empty pieces between "+" characters
};

// A grid-table border such as "+---+:==+".
GridBorder grid_border(std::string_view text);

// The content after all nested ">" markers; nothing when the line is no
// quote line or holds a TAB or more than four spaces after a marker.
std::optional<std::string_view> strip_quote_markers(std::string_view line);

// "[^" label "]:", the label not empty, after at most three bytes of
// leading whitespace.
bool is_footnote_definition(std::string_view line);

// The byte offset in the line where a list item's content starts (after a
// task checkbox when there is one); one column after the marker when nothing
// follows it, whatever blanks end the line. Nothing when no list marker
// starts the trimmed line.
std::optional<std::size_t> list_item_content(std::string_view line);

struct TaskCheckboxSpan {
    std::size_t from = 0; // inclusive indentation
    std::size_t to = 0;   // exclusive indentation
};

// For a task item ("- [ ] ", "- [x] ", "- [X] "), the indentations at which a
// following line still continues the item's text.
std::optional<TaskCheckboxSpan> task_checkbox_span(std::string_view line);

// Both of the above from one reading of the marker, for walks that ask both
// of every item line.
struct ListItemLayout {
    std::size_t content = 0; // list_item_content
    std::optional<TaskCheckboxSpan> checkbox;
};
std::optional<ListItemLayout> list_item_layout(std::string_view line);

// The tag name, as written, of a line that opens an HTML block: an opening
// tag whose ">" is on the line, not self-closing, whose end tag is not on the
// same line.
std::optional<std::string> html_block_tag(std::string_view line);

// A tag is opened and the line holds no ">".
bool is_open_tag_line(std::string_view line);

// The text holds "</" name, compared ignoring ASCII case, then ">" after
// optional whitespace.
bool find_html_end_tag(std::string_view text, std::string_view tag_name);

// A line that opens one of pandoc's line blocks: "|" at the margin, alone
// or before a space.
bool opens_line_block(std::string_view line);

// An attribute line "{" ... "}" of "-", ".class", "#id" and key=value tokens.
bool is_attribute_line(std::string_view text);

// The trimmed line is enclosed in one of the template delimiter pairs.
bool is_template_line(std::string_view line, std::span<const DelimiterPair> pairs);

// The line cannot continue a paragraph (list markers and fences are not
// tested here).
bool line_interrupts_paragraph(std::string_view line);

// The length in bytes of the list marker at the start of text, or nothing.
// Bullets "*", "+", "-" (alone, or before ASCII whitespace); a digit run of
// any length before "." or ")"; "(" digits or a roman numeral of up to 8
// letters ")"; pandoc's example markers "(@)", "(@label)", "@label." and
// "@label)"; a roman numeral (a single letter counts) of up to 8 letters
// before "." or ")". Every form but the lone bullet needs ASCII whitespace
// after it.
std::optional<std::uint64_t> parse_list_marker(std::string_view text);

// Whether the character that ends a list marker makes it a bullet ("-", "*"
// or "+") rather than a number's "." or ")".
constexpr bool is_bullet_marker(char c) {
    return c == '-' || c == '*' || c == '+';
}

// Whether every Markdown reader takes the marker (as parse_list_marker cut
// it) for one: a bullet, or one to nine digits before "." or ")". The wider
// forms (letters, roman numerals, parentheses, examples) mark items for
// pandoc only; CommonMark reads them as text.
bool is_common_list_marker(std::string_view marker);

// Whether the line, after at most three spaces, opens a list item that
// CommonMark lets interrupt paragraph text: a bullet, or the number 1 before
// "." or ")", with text after the marker.
bool item_interrupts_paragraph(std::string_view line);

// Whether text starts with one of pandoc's example-list markers ("(@)",
// "(@label)", "@label." or "@label)") followed by ASCII whitespace.
bool starts_with_example_marker(std::string_view text);

// Whether a run of letters may serve as an alphabetic list number: a single
// ASCII letter, or up to 8 letters that spell a roman numeral in canonical
// form (either case).
bool is_roman_numeral(std::string_view letters);

// The number of cells of a GFM table delimiter row ("| :-- | --: |", "-|",
// "-:"): cells of hyphens with an optional colon at either end, split by
// "|", with one "|" allowed at either end of the row. A row of hyphens with
// neither a "|" nor a ":" is a setext underline or a rule, never a delimiter
// row, and gives nothing.
std::optional<std::size_t> table_delimiter_cells(std::string_view text);

// The number of cells a GFM reader splits a table row into: every "|" not
// escaped by a backslash separates two (code spans do not protect it), and
// one "|" at either end of the row opens or closes it.
std::size_t table_row_cells(std::string_view text);

// Whether a line makes a heading or a table head of a line of text right
// above it: a setext underline ("=" or "-" alone) or a table delimiter row.
bool heads_line_above(std::string_view text);

// Whether a line (or a candidate output line) would open a Markdown block.
// Definition markers (":" or "~" and white space) count: at the start of a
// paragraph they make pandoc read the paragraph above as a term.
bool starts_block_marker(std::string_view text);

// Whether a word trimmed of White_Space is a list marker with nothing after
// it ("2.", "-", "R."): at a line start pandoc reads it as an empty item.
// Wider than is_bare_ordered_marker_line, which asks what the block parser
// reads as an empty item: this asks what any reader might, with the whole
// list-marker grammar.
bool is_lone_list_marker(std::string_view trimmed);

// Whether text trimmed of White_Space starts with a list marker that only
// pandoc reads, alone or before text ("d.", "iv) x", "(a)", "(@)"): text to
// CommonMark, which knows only bullets and digits.
bool starts_with_pandoc_only_marker(std::string_view trimmed);

// Whether text starts with a run of "*" followed by a printable ASCII byte
// other than "-" and "_" ("**bold**", "*a"). Such a line opens no block, and
// whatever follows its first word cannot change that: a bullet needs white
// space after its "*", and a rule holds nothing but "*", "-", "_" and white
// space.
bool starts_with_star_run_before_text(std::string_view text);

// Whether a line written after the first line of a paragraph would change
// what the paragraph means when read again: starts_block_marker, and also a
// line that would turn the line before it into a heading (a setext underline
// of "=" or "-" only), a list marker alone (an empty item to pandoc), or a
// line that the block parser takes as the end of a paragraph (a rule line of
// "-", ":" and "=", a start of "+", "#.", "{{<" or "<div", a tag the line
// leaves open).
bool continuation_starts_block(std::string_view text);

// continuation_starts_block of text with no paragraph line above it (an
// item's text on its marker line): an underline or a delimiter row there
// heads nothing and is paragraph text.
bool text_start_opens_block(std::string_view text);

// continuation_starts_block of the words joined by single spaces. The buffer
// is scratch space that the caller reuses over a whole paragraph; it receives
// as much of the joined line as the answer needs. Line filling asks this only
// of lines after a paragraph's first line.
bool line_starts_block_marker(std::span<const std::string_view> words, std::string& buffer);

// Whether a lowercase name is that of a block element, whose tags open an
// HTML block that a paragraph does not hold.
bool is_html_block_name(std::string_view lower_name);

// Whether text starts with a complete opening or closing tag of a block
// element ("<div>", "</pre>"), whatever follows it on the line.
bool starts_with_block_element_tag(std::string_view text);

// Whether text opens with the start or end tag of a block element, its name
// followed by a blank, ">", "/>" or the line's end ("<div", "</p>"): to
// CommonMark, HTML that interrupts a paragraph, whether or not the tag is
// complete on the line.
bool opens_block_element(std::string_view text);

// Whether text at a line start opens an HTML block: "<!", "<?", a tag of a
// block element, or any tag alone on its line.
bool starts_html_block(std::string_view text);

// Whether text starts with a complete tag of an element that is no block
// element, with more text after it on the line ("<b> bold", "<img/> x"):
// paragraph text to CommonMark and pandoc, where it opens no HTML block.
bool starts_with_inline_tag_before_text(std::string_view text);

// Whether a line with its indentation removed opens a block that a list item
// or quote keeps as nested structure.
bool starts_nested_block(std::string_view text);

struct IndentedNestedBlock {
    bool opens = false;
    std::uint64_t spaces = 0; // leading spaces counted
};

// Whether a line is indented by at least one space and then opens a nested
// block, with its number of leading spaces.
IndentedNestedBlock indented_nested_block(std::string_view text);
// The same for a line whose leading spaces are already counted.
IndentedNestedBlock indented_nested_block(std::string_view text, std::size_t spaces);

} // namespace tovrin
