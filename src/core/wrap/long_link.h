// Splitting of an inline link or image that is wider than the line limit at
// the places where a line break does not change it: after the opening
// parenthesis of its destination, before the closing one, inside its
// attribute block, and between the words of a fig-alt value. Line filling
// asks for this when a single word does not fit its line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

struct ParsedDestination;

// The pieces of an over-long link or image token, at least two, to be written
// on lines of their own (the first where the token would have stood), or
// nothing when the token must stay whole. Read in order, the pieces hold the
// token's text; some begin with two spaces of indentation, and a break inside
// a fig-alt value takes the place of one space. limit counts characters; 0
// means no room at all.
std::optional<std::vector<std::string>> split_long_link(std::string_view token,
                                                        std::uint64_t limit);

// The destination (without a title) as one piece preceded by two spaces.
std::vector<std::string> indent_link_pieces(const ParsedDestination& destination,
                                            std::uint64_t limit);

// Greedy filling of words into lines by character counts: the first line
// within first_budget, the others within later_budget. Nothing when a word
// cannot fit its budget.
std::optional<std::vector<std::string>> pack_piece_lines(std::span<const std::string_view> words,
                                                         std::uint64_t first_budget,
                                                         std::uint64_t later_budget);

// Whether text reads exactly as the destination, or as destination, one space
// and title when there is a title.
bool destination_text_equals(std::string_view text, const ParsedDestination& destination);

// Non-empty and starting with "." or "#", or holding "=".
bool looks_like_attribute(std::string_view text);

// Holds a character other than the sentence punctuation "!,.:;?".
bool has_text_beyond_punctuation(std::string_view text);

// A run of closers ")]}" followed by a run of sentence punctuation, either
// possibly empty, and nothing else.
bool only_closers_and_punctuation(std::string_view text);

} // namespace tovrin
