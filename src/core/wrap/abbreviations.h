// Pandoc's abbreviations ("e.g.", "Dr.", "vs.", ...). Pandoc reads a blank
// after one of them, within a line, as a non-breaking space, and a line break
// after one as an ordinary space: in a document that pandoc reads, filling
// must never break a line at such a blank nor join a line that ends in one.
#pragma once

#include <span>
#include <string_view>

namespace tovrin {

// Pandoc's default list of abbreviations, sorted by byte value.
std::span<const std::string_view> pandoc_abbreviations();

// Whether text ends with one of pandoc's abbreviations standing as a word of
// its own: the run of ASCII letters, digits and "." that ends the text
// (pandoc reads "(e.g." and "a-e.g." as holding one, "xe.g." not) is one of
// them, letter case counted.
bool ends_with_pandoc_abbreviation(std::string_view text);

// Whether a line of the text ends in one of pandoc's abbreviations and then
// a space or TAB: pandoc reads that blank as a non-breaking space, which
// only the line as written keeps (a trimmed line loses it, a joined one
// loses the line break).
bool abbreviation_blank_ends_line(std::string_view text);

} // namespace tovrin
