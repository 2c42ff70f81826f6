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
// letters ")"; a roman numeral (a single letter counts) of up to 8 letters
// before "." or ")"; a numbered example "(@)", "@." or "@)", "@" followed by
// an optional label of letters, digits, "_" and "-". Every form but the lone
// bullet needs ASCII whitespace after it.
std::optional<std::uint64_t> parse_list_marker(std::string_view text);

// Whether a run of letters may serve as an alphabetic list number: a single
// ASCII letter, or up to 8 letters that spell a roman numeral in canonical
// form (either case).
bool is_roman_numeral(std::string_view letters);

// Whether a line (or a candidate output line) would open a Markdown block.
bool starts_block_marker(std::string_view text);

// Whether a line written after the first line of a paragraph would change
// what the paragraph means when read again: starts_block_marker, and also a
// line that would turn the line before it into a heading or a definition
// term (a setext underline of "=" or "-" only, a "~" definition marker), or
// that the block parser takes as the end of a paragraph (a rule line of "-",
// ":" and "=", or a start of "+", "#.", "{{<", "{{%", "<div" or "</div").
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
