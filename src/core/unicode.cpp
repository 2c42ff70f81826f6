/*
 * Classifies code points and, on top of that, measures and trims UTF-8 text. White space is tested
 * against a fixed list, while categories and the widths of single characters come from utf8proc.
 * The string functions share one pattern: an ASCII byte is judged as it stands, and any other is
 * decoded with decode_utf8_char first, so they rely on valid UTF-8 that starts on a character
 * boundary. Trimming returns views into the caller's bytes, which must outlive the result.
 */
#include "core/unicode.h"

#include "core/ascii.h"
#include "core/utf8.h"

#include <utf8proc.h>

namespace tovrin {
namespace {} // namespace

bool is_unicode_white_space(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        // This run is 11 code points, which with the 14 cases above makes 25. U+200B, the zero
        // width space, lies just past it and is not White_Space.
        return c >= 0x2000 && c <= 0x200A;
    }
}

GeneralCategory general_category(char32_t c) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
        return GeneralCategory::Lu;
    case UTF8PROC_CATEGORY_LL:
        return GeneralCategory::Ll;
    case UTF8PROC_CATEGORY_LT:
        return GeneralCategory::Lt;
    case UTF8PROC_CATEGORY_LM:
        return GeneralCategory::Lm;
    case UTF8PROC_CATEGORY_LO:
        return GeneralCategory::Lo;
    case UTF8PROC_CATEGORY_MN:
        return GeneralCategory::Mn;
    case UTF8PROC_CATEGORY_MC:
        return GeneralCategory::Mc;
    case UTF8PROC_CATEGORY_ME:
        return GeneralCategory::Me;
    case UTF8PROC_CATEGORY_ND:
        return GeneralCategory::Nd;
    case UTF8PROC_CATEGORY_NL:
        return GeneralCategory::Nl;
    case UTF8PROC_CATEGORY_NO:
        return GeneralCategory::No;
    case UTF8PROC_CATEGORY_PC:
        return GeneralCategory::Pc;
    case UTF8PROC_CATEGORY_PD:
        return GeneralCategory::Pd;
    case UTF8PROC_CATEGORY_PS:
        return GeneralCategory::Ps;
    case UTF8PROC_CATEGORY_PE:
        return GeneralCategory::Pe;
    case UTF8PROC_CATEGORY_PI:
        return GeneralCategory::Pi;
    case UTF8PROC_CATEGORY_PF:
        return GeneralCategory::Pf;
    case UTF8PROC_CATEGORY_PO:
        return GeneralCategory::Po;
    case UTF8PROC_CATEGORY_SM:
        return GeneralCategory::Sm;
    case UTF8PROC_CATEGORY_SC:
        return GeneralCategory::Sc;
    case UTF8PROC_CATEGORY_SK:
        return GeneralCategory::Sk;
    case UTF8PROC_CATEGORY_SO:
        return GeneralCategory::So;
    case UTF8PROC_CATEGORY_ZS:
        return GeneralCategory::Zs;
    case UTF8PROC_CATEGORY_ZL:
        return GeneralCategory::Zl;
    case UTF8PROC_CATEGORY_ZP:
        return GeneralCategory::Zp;
    case UTF8PROC_CATEGORY_CC:
        return GeneralCategory::Cc;
    case UTF8PROC_CATEGORY_CF:
        return GeneralCategory::Cf;
    case UTF8PROC_CATEGORY_CS:
        return GeneralCategory::Cs;
    case UTF8PROC_CATEGORY_CO:
        return GeneralCategory::Co;
    // CN has no case of its own, so unassigned code points arrive here.
    default:
        return GeneralCategory::Cn;
    }
}

bool is_alphabetic(char32_t c) {
    if (c < 0x80) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    // U+00AA is the first alphabetic character after ASCII, so the comparison saves a lookup for
    // U+0080 to U+00A9 without changing an answer.
    return c >= 0xAA && is_unicode_alphabetic(c);
}

bool is_alphanumeric(char32_t c) {
    if (c < 0x80) {
        return (c >= '0' && c <= '9') || is_alphabetic(c);
    }
    if (is_alphabetic(c)) {
        return true;
    }
    // The first number after ASCII is U+00B2 (superscript two, category No); below it a character
    // that is not alphabetic needs no category lookup.
    if (c < 0xB2) {
        return false;
    }
    const GeneralCategory category = general_category(c);
    return category == GeneralCategory::Nd || category == GeneralCategory::Nl ||
           category == GeneralCategory::No;
}

int char_display_width(char32_t c) {
    if (is_control(c)) {
        return 0;
    }
    return utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
}

// Walks by bytes but adds columns: "a\r\n" gives 1 + 0 + 1 = 2, and a carriage return without a
// line feed after it counts 1. A tab is one column here; it is not expanded to a tab stop.
std::size_t string_display_width(std::string_view text) {
    std::size_t width = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[offset]);
        if (byte < 0x80) {
            // ASCII: printable characters and controls are one column each; a
            // carriage return that ends a CRLF pair takes none.
            const bool crlf = byte == '\r' && offset + 1 < text.size() && text[offset + 1] == '\n';
            width += crlf ? 0 : 1;
            ++offset;
            continue;
        }
        const DecodedChar decoded = decode_utf8_char(text, offset);
        // The controls U+0080 to U+009F take two bytes and so reach this branch. They are tested
        // before the call because char_display_width gives 0 for a control, where a string counts
        // 1.
        width += is_control(decoded.code_point)
                     ? 1
                     : static_cast<std::size_t>(char_display_width(decoded.code_point));
        offset += decoded.length;
    }
    return width;
}

namespace {

// is_unicode_white_space of an ASCII byte, without decoding it.
bool is_ascii_white_space_byte(unsigned char byte) {
    return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}

} // namespace

std::string_view trim_unicode_white_space_start_walk(std::string_view text) {
    // Indentation, the common case, goes in one step.
    text.remove_prefix(leading_spaces(text));
    while (!text.empty()) {
        const auto first = static_cast<unsigned char>(text.front());
        if (first < 0x80) {
            if (!is_ascii_white_space_byte(first)) {
                break;
            }
            text.remove_prefix(1);
            continue;
        }
        // A whole character is removed or none of it, so the view still starts on a boundary: from
        // "\t", U+00A0, "x" the loop drops one byte, then two, and stops at "x".
        const DecodedChar c = decode_utf8_char(text, 0);
        if (!is_unicode_white_space(c.code_point)) {
            break;
        }
        text.remove_prefix(c.length);
    }
    return text;
}

std::string_view trim_unicode_white_space_end(std::string_view text) {
    while (!text.empty()) {
        const auto final_byte = static_cast<unsigned char>(text.back());
        if (final_byte < 0x80) {
            if (!is_ascii_white_space_byte(final_byte)) {
                break;
            }
            text.remove_suffix(1);
            continue;
        }
        std::size_t last = text.size() - 1;
        // Decoding needs the lead byte, so step back over the continuation bytes: for U+3000 (E3
        // 80 80) `last` moves back two places to E3. The `last > 0` test keeps the index from
        // wrapping below zero.
        while (last > 0 && is_utf8_continuation(static_cast<unsigned char>(text[last]))) {
            --last;
        }
        if (!is_unicode_white_space(decode_utf8_char(text, last).code_point)) {
            break;
        }
        // Cutting at the lead byte drops the whole character; when it was the only one left,
        // `last` is 0 and the loop ends on an empty view.
        text = text.substr(0, last);
    }
    return text;
}

std::string_view trim_unicode_white_space(std::string_view text) {
    return trim_unicode_white_space_end(trim_unicode_white_space_start(text));
}

// Stops at the first character that is not white space, so a long text that starts with a letter
// is answered at once.
bool is_only_unicode_white_space(std::string_view text) {
    return trim_unicode_white_space_start(text).empty();
}

} // namespace tovrin
