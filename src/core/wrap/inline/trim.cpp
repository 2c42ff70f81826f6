// White_Space trimming over valid UTF-8 text.
#include "core/wrap/inline/trim.h"

#include "core/unicode.h"
#include "core/utf8.h"

namespace tovrin {

std::uint64_t previous_char_start(std::string_view text, std::uint64_t position) {
    std::uint64_t start = position - 1;
    // Steps back over continuation bytes to the lead byte: in "a€" with position 4, start goes 3,
    // 2, 1 and stops there.
    while (start > 0 && is_utf8_continuation(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    return start;
}

bool white_space_before(std::string_view text, std::uint64_t position) {
    // Without this return, the unsigned position - 1 in previous_char_start would wrap around and
    // index far past the text.
    if (position == 0) {
        return false;
    }
    return is_unicode_white_space(
        decode_utf8_char(text, previous_char_start(text, position)).code_point);
}

} // namespace tovrin
