// Comparison of a text with a lower-case ASCII word, ASCII letters of the
// text folded to lower case: how file extensions and JSON5 keywords are
// matched whatever their letter case.
#pragma once

#include <string_view>

namespace tovrin {

// Whether text equals lower (all lower case) once the ASCII capitals of text
// are folded; other bytes must match exactly.
bool equals_lower_ascii_word(std::string_view text, std::string_view lower);

} // namespace tovrin
