// UTF-8 validation with exact error positions, decoding of single characters,
// and fast character counting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// Where and how a byte sequence stops being valid UTF-8. `error_length` is the
// length of the longest prefix of a valid sequence starting at `valid_up_to`
// (1 to 3), or 0 when the input ends inside a sequence that could still have
// been completed.
struct Utf8Error {
    std::size_t valid_up_to = 0;
    std::size_t error_length = 0;
};

// Checks that the bytes are valid UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF); returns the first fault.
std::optional<Utf8Error> validate_utf8(std::string_view bytes);

// "invalid utf-8 sequence of N bytes from index I" or
// "incomplete utf-8 byte sequence from index I".
std::string describe_utf8_error(const Utf8Error& error);

// The UTF-8 byte-order mark, EF BB BF.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// True when the bytes start with a UTF-16 byte-order mark (FF FE or FE FF).
inline bool has_utf16_byte_order_mark(std::string_view bytes) {
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                 (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

// Why input bytes are not UTF-8 text: "unsupported encoding: UTF-16 BOM" or
// "invalid UTF-8: " and the fault; nothing for valid text (a UTF-8
// byte-order mark is valid and stays).
std::optional<std::string> input_text_error(std::string_view bytes);

inline bool is_utf8_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// True when offset is 0, the length of the text, or the start of a character.
inline bool is_char_boundary(std::string_view text, std::size_t offset) {
    if (offset == 0 || offset == text.size()) {
        return true;
    }
    return offset < text.size() && !is_utf8_continuation(static_cast<unsigned char>(text[offset]));
}

// Number of characters (Unicode scalar values) in valid UTF-8 text: every byte
// that is not a continuation byte starts one.
std::size_t count_utf8_chars(std::string_view text);

// The bytes with every invalid UTF-8 sequence replaced by U+FFFD: the form in
// which raw arguments and paths are shown to users.
std::string lossy_utf8(std::string_view bytes);

inline bool is_valid_utf8(std::string_view bytes) {
    return !validate_utf8(bytes).has_value();
}

struct DecodedChar {
    char32_t code_point = 0;
    std::size_t length = 0;
};

// Decodes the character starting at offset of valid UTF-8 text. The offset must
// be below the text's length and on a character boundary.
DecodedChar decode_utf8_char(std::string_view text, std::size_t offset);

// Appends the UTF-8 encoding of a Unicode scalar value.
void append_utf8(std::string& out, char32_t code_point);

} // namespace tovrin
