// Small predicates on the start of a line that tell whether Markdown would
// read it as the start of a block: the list-marker grammar (bullets, decimal
// numbers, single letters and roman numerals), headings, thematic breaks,
// quotes, fences, tables, HTML blocks and definitions. The block parser and
// the planners use them to cut text into blocks; line filling uses them so
// that no re-wrapped line begins with text that would open a block, or change
// the paragraph before it, when the output is read again. All of them are total and look at UTF-8
// bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovrin {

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
bool is_lone_list_marker(std::string_view trimmed);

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

// continuation_starts_block of the words joined by single spaces. The buffer
// is scratch space that the caller reuses over a whole paragraph; it receives
// as much of the joined line as the answer needs. Line filling asks this only
// of lines after a paragraph's first line.
bool line_starts_block_marker(std::span<const std::string_view> words, std::string& buffer);

// Whether text at a line start opens an HTML block: "<!", "<?", a tag of a
// block element, or any tag alone on its line.
bool starts_html_block(std::string_view text);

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

} // namespace tovrin
