// Double-quoted scalars and comment lines of the JSON-family projections.
//
// Both writers work on bytes: every character they escape is either ASCII or
// one of a handful of fixed two- and three-byte UTF-8 sequences, so nothing
// needs decoding and every other byte is copied as it stands.
#include "json_to_yaml/yaml_text_writers.h"

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/yaml/plan/typing.h"
#include "json_to_yaml/ascii_case.h"
#include "json_to_yaml/comment_lines.h"
#include "json_to_yaml/line_breaks.h"

namespace tovrin {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void write_hex_escape(std::string& out, char kind, unsigned value, int digits) {
    out += '\\';
    out += kind;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kHexDigits[(value >> shift) & 0xF];
    }
}

unsigned char byte_at(std::string_view text, std::size_t offset) {
    return offset < text.size() ? static_cast<unsigned char>(text[offset]) : 0;
}

// The code point of U+2028, U+2029, U+FFFE or U+FFFF starting at offset, or
// 0 when none of them starts there.
char32_t three_byte_special_at(std::string_view text, std::size_t offset) {
    const unsigned char b0 = byte_at(text, offset);
    const unsigned char b1 = byte_at(text, offset + 1);
    const unsigned char b2 = byte_at(text, offset + 2);
    if (starts_line_separator(text, offset)) {
        return b2 == 0xA8 ? 0x2028 : 0x2029;
    }
    if (b0 == 0xEF && b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF)) {
        return b2 == 0xBE ? 0xFFFE : 0xFFFF;
    }
    return 0;
}

// A C1 control character U+0080 to U+009F is the two bytes C2 80 to C2 9F.
bool c1_control_at(std::string_view text, std::size_t offset) {
    const unsigned char next = byte_at(text, offset + 1);
    return byte_at(text, offset) == 0xC2 && next >= 0x80 && next <= 0x9F;
}

void write_ascii_control_escape(std::string& out, unsigned char c) {
    switch (c) {
    case 0x00:
        out += "\\0";
        return;
    case 0x07:
        out += "\\a";
        return;
    case 0x08:
        out += "\\b";
        return;
    case 0x09:
        out += "\\t";
        return;
    case 0x0A:
        out += "\\n";
        return;
    case 0x0B:
        out += "\\v";
        return;
    case 0x0C:
        out += "\\f";
        return;
    case 0x0D:
        out += "\\r";
        return;
    case 0x1B:
        out += "\\e";
        return;
    default:
        write_hex_escape(out, 'u', c, 4);
        return;
    }
}

// Bytes that may start something to escape; every other byte is copied as
// part of a run.
bool may_need_escape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\' || c == 0x7F || c == 0xC2 || c == 0xE2 || c == 0xEF;
}

// The end of the run of bytes from i on that are copied unchanged.
std::size_t plain_run_end(std::string_view text, std::size_t i) {
    while (i < text.size() && !may_need_escape(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    return i;
}

} // namespace

void write_double_quoted_scalar(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20) {
            write_ascii_control_escape(out, c);
            ++i;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c == 0x7F) {
            write_hex_escape(out, 'x', c, 2);
            ++i;
        } else if (c == 0xC2 && (c1_control_at(text, i) || byte_at(text, i + 1) == 0xA0)) {
            const unsigned char second = byte_at(text, i + 1);
            if (second == 0x85) {
                out += "\\N";
            } else if (second == 0xA0) {
                out += "\\_";
            } else {
                write_hex_escape(out, 'x', second, 2); // C2 xx is U+00xx
            }
            i += 2;
        } else if (const char32_t special = three_byte_special_at(text, i); special != 0) {
            if (special == 0x2028) {
                out += "\\L";
            } else if (special == 0x2029) {
                out += "\\P";
            } else {
                write_hex_escape(out, 'u', special, 4);
            }
            i += 3;
        } else {
            const std::size_t run_end = plain_run_end(text, i + 1);
            out.append(text.substr(i, run_end - i));
            i = run_end;
        }
    }
    out += '"';
}

namespace {

// A YAML reader trims every White_Space character after "#" before it looks
// for "fmt:", so the guard must see the text the same way: a no-break space
// or an ideographic space in front must not hide a directive.
bool reads_as_directive(std::string_view text) {
    return trim_unicode_white_space_start(text).starts_with("fmt:");
}

} // namespace

void write_yaml_comment_line(std::string& out, std::string_view text, std::size_t indent,
                             std::string_view label) {
    const std::string_view trimmed = trim_spaces_and_tabs(text);
    out.append(indent, ' ');
    out += '#';
    if (!trimmed.empty()) {
        out += ' ';
        if (reads_as_directive(trimmed)) {
            out += '[';
            out += label;
            out += "] ";
        }
        std::size_t i = 0;
        while (i < trimmed.size()) {
            const unsigned char c = static_cast<unsigned char>(trimmed[i]);
            if ((c < 0x20 && c != '\t') || c == 0x7F) {
                write_hex_escape(out, 'x', c, 2);
                ++i;
            } else if (c1_control_at(trimmed, i)) {
                write_hex_escape(out, 'x', byte_at(trimmed, i + 1), 2);
                i += 2;
            } else if (const char32_t special = three_byte_special_at(trimmed, i); special != 0) {
                write_hex_escape(out, 'u', special, 4);
                i += 3;
            } else {
                // A quote or backslash needs no escape in a comment; the run
                // stops there and goes on from the next byte.
                const std::size_t run_end = plain_run_end(trimmed, i + 1);
                out.append(trimmed.substr(i, run_end - i));
                i = run_end;
            }
        }
    }
    out += '\n';
}

bool word_key_reads_as_string(std::string_view key) {
    const bool core_keyword = equals_lower_ascii_word(key, "true") ||
                              equals_lower_ascii_word(key, "false") ||
                              equals_lower_ascii_word(key, "null");
    return !core_keyword && !typed_by_yaml11_readers(key);
}

void close_block_key(std::string& out, std::size_t key_start, std::size_t indent) {
    if (out.size() - key_start <= kLongestImplicitKey) {
        out += ':';
        return;
    }
    out.insert(key_start, "? ");
    out += '\n';
    out.append(indent, ' ');
    out += ':';
}

} // namespace tovrin
