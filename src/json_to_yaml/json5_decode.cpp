// String and identifier escapes of JSON5.
#include "json_to_yaml/json5_decode.h"

#include "core/ascii.h"
#include "core/utf8.h"
#include "json_to_yaml/hex_digits.h"
#include "json_to_yaml/json5_identifier.h"

#include <optional>

namespace tovrin {

namespace {

// The value of `count` hexadecimal digits at `at`, when all are there.
std::optional<char32_t> read_hex(std::string_view raw, std::size_t at, std::size_t count) {
    if (at + count > raw.size()) {
        return std::nullopt;
    }
    char32_t value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const std::optional<unsigned> digit = hex_digit_value(raw[i]);
        if (!digit) {
            return std::nullopt;
        }
        // Each digit moves the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        // The callers ask for at most four digits, so the value stays within 0xFFFF.
        value = value * 16 + *digit;
    }
    return value;
}

bool is_high_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

// Copies the stretches between backslashes unchanged and resolves one escape per turn of the loop.
// The first bad escape ends the decoding; `offset` is added to its position in `raw` to place the
// error in the tokenizer's text.
Expected<std::string, Json5SyntaxError> decode_json5_string(std::string_view raw,
                                                            std::size_t offset) {
    std::string out;
    out.reserve(raw.size());
    std::size_t at = 0;
    auto fail = [&](const char* message, std::size_t where) {
        return unexpected(Json5SyntaxError{message, offset + where});
    };
    while (at < raw.size()) {
        const std::size_t backslash = raw.find('\\', at);
        if (backslash == std::string_view::npos) {
            out.append(raw.substr(at));
            break;
        }
        out.append(raw.substr(at, backslash - at));
        if (backslash + 1 >= raw.size()) {
            return fail("unterminated escape sequence", backslash);
        }
        const std::size_t next = backslash + 1;
        // The escaped character may take several bytes, as U+2028 does, so it is decoded whole.
        // From here on `at` stands just after it, which is where the cases below look for digits
        // or a second character.
        const DecodedChar escaped = decode_utf8_char(raw, next);
        at = next + escaped.length;
        switch (escaped.code_point) {
        // A backslash before a line break continues the string on the next line and adds nothing
        // to it.
        case U'\n':
        case 0x2028:
        case 0x2029:
            break;
        case U'\r':
            // CR LF is one break; without this step the LF would end up in the decoded text.
            if (at < raw.size() && raw[at] == '\n') {
                ++at;
            }
            break;
        case U'b':
            out += '\b';
            break;
        case U'f':
            out += '\f';
            break;
        case U'n':
            out += '\n';
            break;
        case U'r':
            out += '\r';
            break;
        case U't':
            out += '\t';
            break;
        case U'v':
            out += '\v';
            break;
        case U'0':
            // Only a zero with no digit after it means U+0000: "\0a" gives that character and "a",
            // while "\01" is refused.
            if (at < raw.size() && is_ascii_digit(raw[at])) {
                return fail("legacy numeric escape sequences are not supported", backslash);
            }
            out += '\0';
            break;
        case U'1':
        case U'2':
        case U'3':
        case U'4':
        case U'5':
        case U'6':
        case U'7':
        case U'8':
        case U'9':
            return fail("legacy numeric escape sequences are not supported", backslash);
        case U'x': {
            const std::optional<char32_t> value = read_hex(raw, at, 2);
            if (!value) {
                return fail("invalid hexadecimal escape sequence", backslash);
            }
            // The two digits name a code point, not a byte: "\xE9" adds U+00E9, which is two bytes
            // in UTF-8.
            append_utf8(out, *value);
            at += 2;
            break;
        }
        case U'u': {
            const std::optional<char32_t> value = read_hex(raw, at, 4);
            if (!value) {
                return fail("invalid Unicode escape sequence", backslash);
            }
            at += 4;
            // A low surrogate that belongs to a pair is consumed together with its high one
            // further down, so one met here has no partner.
            if (is_low_surrogate(*value)) {
                return fail("lone low surrogate in Unicode escape sequence", backslash);
            }
            if (!is_high_surrogate(*value)) {
                append_utf8(out, *value);
                break;
            }
            // The length test comes first, so neither index below can pass the end of `raw`.
            if (at + 1 >= raw.size() || raw[at] != '\\' || raw[at + 1] != 'u') {
                return fail("lone high surrogate in Unicode escape sequence", backslash);
            }
            const std::optional<char32_t> low = read_hex(raw, at + 2, 4);
            if (!low || !is_low_surrogate(*low)) {
                // `at` is the backslash of the second escape, so the error points there and not at
                // the high surrogate.
                return fail("invalid low surrogate in Unicode escape sequence", at);
            }
            append_utf8(out, 0x10000 + ((*value - 0xD800) << 10) + (*low - 0xDC00));
            at += 6;
            break;
        }
        default:
            // Quotes, "/", the backslash and every other character stand for
            // themselves.
            out.append(raw.substr(next, escaped.length));
            break;
        }
    }
    return out;
}

Expected<std::string, Json5SyntaxError> decode_json5_identifier(std::string_view raw,
                                                                std::size_t offset) {
    std::string out;
    out.reserve(raw.size());
    std::size_t at = 0;
    bool first = true;
    auto fail = [&](const char* message, std::size_t where) {
        return unexpected(Json5SyntaxError{message, offset + where});
    };
    while (at < raw.size()) {
        const std::size_t start = at;
        char32_t c = 0;
        if (raw[at] == '\\') {
            if (at + 1 >= raw.size() || raw[at + 1] != 'u') {
                return fail("identifier escapes must use \\u followed by four hex digits", start);
            }
            const std::optional<char32_t> value = read_hex(raw, at + 2, 4);
            if (!value) {
                return fail("invalid Unicode escape in identifier", start);
            }
            // Pairs are not joined in names, so a character above U+FFFF has to be written
            // directly.
            if (*value >= 0xD800 && *value <= 0xDFFF) {
                return fail("surrogate escapes are not valid in identifiers", start);
            }
            c = *value;
            at += 6;
        } else {
            const DecodedChar decoded = decode_utf8_char(raw, at);
            c = decoded.code_point;
            at += decoded.length;
        }
        if (first ? !is_json5_identifier_start(c) : !is_json5_identifier_part(c)) {
            return fail("escaped character is not valid in a JSON5 IdentifierName", start);
        }
        append_utf8(out, c);
        first = false;
    }
    return out;
}

Expected<std::string, Json5SyntaxError> decode_json5_key(std::string_view text,
                                                         const Json5Token& token) {
    const std::string_view written = json5_token_text(text, token);
    if (token.kind == Json5TokenKind::DoubleQuotedString ||
        token.kind == Json5TokenKind::SingleQuotedString) {
        // Drops the quote at each end and moves the offset past the opening one, so that error
        // positions still match the tokenizer's text.
        return decode_json5_string(written.substr(1, written.size() - 2), token.start + 1);
    }
    return decode_json5_identifier(written, token.start);
}

} // namespace tovrin
