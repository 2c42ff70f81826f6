// The test of the character just before a position for the Unicode
// White_Space property, with the trimming functions of core/unicode.h.
// Blanks (the word delimiters) are a different set and are not handled here.
#pragma once

#include "core/unicode.h"

#include <cstdint>
#include <string_view>

namespace tovrin {

// The character that ends just before position has the White_Space property
// (false at position 0). Position must be a character boundary.
bool white_space_before(std::string_view text, std::uint64_t position);

// The byte offset where the character ending at position starts (position
// above 0 and on a character boundary).
std::uint64_t previous_char_start(std::string_view text, std::uint64_t position);

} // namespace tovrin
