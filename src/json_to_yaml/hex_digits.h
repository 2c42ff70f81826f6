// Hexadecimal digits of the JSON-family escapes and numbers.
#pragma once

#include <optional>

namespace tovrin {

// The value of an ASCII hexadecimal digit (either case), or nothing.
inline std::optional<unsigned> hex_digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return std::nullopt;
}

inline bool is_hex_digit(char c) {
    return hex_digit_value(c).has_value();
}

} // namespace tovrin
