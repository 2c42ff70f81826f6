// Alphabetic and alphanumeric characters as inline Markdown reads them.
#include "core/unicode.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace core_unicode_alphabetic_test {
namespace {

TEST(UnicodeAlphabetic, Cases) {
    const struct {
        char32_t c;
        bool alphabetic;
        bool alphanumeric;
    } cases[] = {
        {U'a', true, true},       {U'Z', true, true},   {U'5', false, true},
        {U'_', false, false},     {U' ', false, false}, {0xA9, false, false}, // copyright sign
        {0xAA, true, true},      // feminine ordinal: the first non-ASCII letter
        {0xB2, false, true},     // superscript two: a number from U+00B2 on
        {0xBD, false, true},     // one half (No)
        {0xE9, true, true},      // e acute
        {0x0345, true, true},    // combining ypogegrammeni: Other_Alphabetic, not a letter
        {0x2160, true, true},    // Roman numeral one (Nl) is alphabetic
        {0x0660, false, true},   // Arabic-Indic digit zero
        {0x4E00, true, true},    // CJK ideograph
        {0x3000, false, false},  // ideographic space
        {0x1F600, false, false}, // emoji
        {0x10FFFF, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_alphabetic(c.c), c.alphabetic) << std::hex << static_cast<unsigned>(c.c);
        EXPECT_EQ(is_alphanumeric(c.c), c.alphanumeric) << std::hex << static_cast<unsigned>(c.c);
    }
}

} // namespace
} // namespace core_unicode_alphabetic_test
} // namespace tovrin
