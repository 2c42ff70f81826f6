// The Unicode character data the formatter needs: the White_Space property,
// general categories and display widths. This is the only place that talks to
// the Unicode data library.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovrin {

// The 25 code points with the Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

enum class GeneralCategory : unsigned char {
    Cn, // unassigned
    Lu,
    Ll,
    Lt,
    Lm,
    Lo,
    Mn,
    Mc,
    Me,
    Nd,
    Nl,
    No,
    Pc,
    Pd,
    Ps,
    Pe,
    Pi,
    Pf,
    Po,
    Sm,
    Sc,
    Sk,
    So,
    Zs,
    Zl,
    Zp,
    Cc,
    Cf,
    Cs,
    Co,
};

GeneralCategory general_category(char32_t c);

// The control characters U+0000 to U+001F and U+007F to U+009F.
constexpr bool is_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// The Unicode Alphabetic property (letters, letter numbers, Other_Alphabetic).
bool is_unicode_alphabetic(char32_t c);

// Alphabetic for inline Markdown: an ASCII letter, or from U+00AA on a
// character with the Alphabetic property.
bool is_alphabetic(char32_t c);

// An ASCII digit or letter, or from U+00AA on Alphabetic, or from U+00B2 on
// a number (general category Nd, Nl or No).
bool is_alphanumeric(char32_t c);

// Display columns of one character: 2 for East Asian wide and fullwidth
// characters, 0 for zero-width and combining characters and for the control
// characters U+0000 to U+001F and U+007F to U+009F, 1 otherwise.
int char_display_width(char32_t c);

// Display columns of a valid UTF-8 string: the sum of the characters' widths,
// except that control characters count 1, and a carriage return directly
// before a line feed counts 0.
std::size_t string_display_width(std::string_view text);

// Valid UTF-8 text without the White_Space characters at its start, its end,
// or both.
// The walk behind trim_unicode_white_space_start, for any first byte.
std::string_view trim_unicode_white_space_start_walk(std::string_view text);
inline std::string_view trim_unicode_white_space_start(std::string_view text) {
    // Most texts asked about start with a printable ASCII byte, which is no
    // White_Space (every ASCII one is at most a space): answered inline.
    if (!text.empty() && text.front() > ' ' && static_cast<unsigned char>(text.front()) < 0x80) {
        return text;
    }
    return trim_unicode_white_space_start_walk(text);
}
std::string_view trim_unicode_white_space_end(std::string_view text);

// The bytes of the White_Space characters at the start of valid UTF-8 text.
inline std::size_t leading_unicode_white_space_bytes(std::string_view text) {
    return text.size() - trim_unicode_white_space_start(text).size();
}
std::string_view trim_unicode_white_space(std::string_view text);

// Whether valid UTF-8 text is empty or holds only White_Space characters.
bool is_only_unicode_white_space(std::string_view text);

} // namespace tovrin
