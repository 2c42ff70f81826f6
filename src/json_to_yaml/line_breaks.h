// Line breaks recognised on UTF-8 bytes, without decoding: the JSON-family
// readers and writers need them where most bytes are copied as they stand.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovrin {

// U+2028 or U+2029 (E2 80 A8 or E2 80 A9) starts at byte `at`.
bool starts_line_separator(std::string_view text, std::size_t at);

// The length of the line break at byte `at`: LF, CR, CR LF, U+0085, U+2028
// or U+2029; 0 when none starts there.
std::size_t line_break_length(std::string_view text, std::size_t at);

} // namespace tovrin
