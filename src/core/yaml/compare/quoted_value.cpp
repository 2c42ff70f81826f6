#include "core/yaml/compare/quoted_value.h"

#include "core/ascii.h"
#include "core/utf8.h"

namespace tovrin {
namespace {

// Past one line break; CR LF is one.
std::size_t after_break(std::string_view text, std::size_t at) {
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

std::size_t skip_white(std::string_view text, std::size_t at) {
    while (at < text.size() && is_space_or_tab(text[at])) {
        ++at;
    }
    return at;
}

// Past the empty lines that follow a line break, each one a line feed of the
// value, and past the next line's leading white space.
std::size_t take_empty_lines(std::string_view text, std::size_t at, std::size_t& empty_lines) {
    for (;;) {
        at = skip_white(text, at);
        if (at >= text.size() || !is_line_break_byte(text[at])) {
            return at;
        }
        ++empty_lines;
        at = after_break(text, at);
    }
}

std::optional<char32_t> hex_value(std::string_view digits) {
    char32_t value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        value = (value << 4) | static_cast<char32_t>(digit);
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return value;
}

// The character of a one-letter escape, or nothing for a letter that is none.
std::optional<char32_t> simple_escape(char c) {
    switch (c) {
    case '0':
        return 0x00;
    case 'a':
        return 0x07;
    case 'b':
        return 0x08;
    case 't':
    case '\t':
        return 0x09;
    case 'n':
        return 0x0A;
    case 'v':
        return 0x0B;
    case 'f':
        return 0x0C;
    case 'r':
        return 0x0D;
    case 'e':
        return 0x1B;
    case ' ':
        return 0x20;
    case '"':
        return 0x22;
    case '/':
        return 0x2F;
    case '\\':
        return 0x5C;
    case 'N':
        return 0x85;
    case '_':
        return 0xA0;
    case 'L':
        return 0x2028;
    case 'P':
        return 0x2029;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> read_quoted_scalar_value(std::string_view text) {
    if (text.size() < 2 || (text.front() != '"' && text.front() != '\'') ||
        text.back() != text.front()) {
        return std::nullopt;
    }
    const bool double_quoted = text.front() == '"';
    const std::string_view inner = text.substr(1, text.size() - 2);
    std::string value;
    // The value up to here is content: white space after it that a line
    // break follows is dropped, white space before it is not.
    std::size_t kept = 0;
    std::size_t at = 0;
    while (at < inner.size()) {
        const char c = inner[at];
        if (is_line_break_byte(c)) {
            value.resize(kept);
            std::size_t empty_lines = 0;
            at = take_empty_lines(inner, after_break(inner, at), empty_lines);
            value.append(empty_lines == 0 ? 1 : empty_lines, empty_lines == 0 ? ' ' : '\n');
            continue;
        }
        if (!double_quoted) {
            if (c == '\'') {
                if (at + 1 >= inner.size() || inner[at + 1] != '\'') {
                    return std::nullopt;
                }
                ++at;
            }
            value.push_back(c);
            ++at;
            if (!is_space_or_tab(c)) {
                kept = value.size();
            }
            continue;
        }
        if (c == '"') {
            return std::nullopt;
        }
        if (c != '\\') {
            value.push_back(c);
            ++at;
            if (!is_space_or_tab(c)) {
                kept = value.size();
            }
            continue;
        }
        if (at + 1 >= inner.size()) {
            return std::nullopt;
        }
        const char escaped = inner[at + 1];
        if (is_line_break_byte(escaped)) {
            // An escaped line break joins the lines: the white space before
            // the backslash stays, the next line's leading white space goes,
            // and each empty line between is a line feed.
            std::size_t empty_lines = 0;
            at = take_empty_lines(inner, after_break(inner, at + 1), empty_lines);
            value.append(empty_lines, '\n');
            kept = value.size();
            continue;
        }
        std::size_t digits = 0;
        if (escaped == 'x') {
            digits = 2;
        } else if (escaped == 'u') {
            digits = 4;
        } else if (escaped == 'U') {
            digits = 8;
        }
        std::optional<char32_t> code;
        if (digits == 0) {
            code = simple_escape(escaped);
        } else if (at + 2 + digits <= inner.size()) {
            code = hex_value(inner.substr(at + 2, digits));
        }
        if (!code) {
            return std::nullopt;
        }
        append_utf8(value, *code);
        kept = value.size();
        at += 2 + digits;
    }
    return value;
}

} // namespace tovrin
