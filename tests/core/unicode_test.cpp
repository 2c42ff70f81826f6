#include "core/unicode.h"

#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_unicode_test {
namespace {

TEST(UnicodeWhiteSpace, HasExactlyTheTwentyFiveCodePoints) {
    const char32_t white[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                              0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                              0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                              0x2029, 0x202F, 0x205F, 0x3000};
    int count = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        count += is_unicode_white_space(c) ? 1 : 0;
    }
    EXPECT_EQ(count, 25);
    for (char32_t c : white) {
        EXPECT_TRUE(is_unicode_white_space(c)) << std::hex << static_cast<unsigned>(c);
    }
    for (char32_t c : {0x08, 0x1C, 0x200B, 0x180E, 0xFEFF}) {
        EXPECT_FALSE(is_unicode_white_space(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(UnicodeCategory, ClassifiesLettersMarksAndDigits) {
    EXPECT_EQ(general_category(U'A'), GeneralCategory::Lu);
    EXPECT_EQ(general_category(U'\u00EF'), GeneralCategory::Ll);
    EXPECT_EQ(general_category(U'\u01C5'), GeneralCategory::Lt);
    EXPECT_EQ(general_category(U'\u4E2D'), GeneralCategory::Lo);
    EXPECT_EQ(general_category(U'\u2160'), GeneralCategory::Nl);
    EXPECT_EQ(general_category(U'\u0301'), GeneralCategory::Mn);
    EXPECT_EQ(general_category(U'7'), GeneralCategory::Nd);
    EXPECT_EQ(general_category(U'_'), GeneralCategory::Pc);
    EXPECT_EQ(general_category(U'\u200D'), GeneralCategory::Cf);
    EXPECT_EQ(general_category(U' '), GeneralCategory::Zs);
}

TEST(UnicodeWidth, CountsWideCharactersTwiceAndCombiningMarksZero) {
    EXPECT_EQ(char_display_width(U'a'), 1);
    EXPECT_EQ(char_display_width(U'\u4E2D'), 2);
    EXPECT_EQ(char_display_width(U'\uFF21'), 2);
    EXPECT_EQ(char_display_width(U'\u0301'), 0);
    EXPECT_EQ(char_display_width(U'\t'), 0);
    EXPECT_EQ(char_display_width(U'\u0085'), 0);

    EXPECT_EQ(string_display_width(""), 0u);
    EXPECT_EQ(string_display_width("abc"), 3u);
    EXPECT_EQ(string_display_width("\xE4\xB8\xAD\xE6\x96\x87"), 4u);
    EXPECT_EQ(string_display_width("e\xCC\x81"), 1u);
    // In strings control characters count one column, except CR before LF.
    EXPECT_EQ(string_display_width("a\tb"), 3u);
    EXPECT_EQ(string_display_width("a\r\n"), 2u);
    EXPECT_EQ(string_display_width("a\r"), 2u);
}

TEST(TrimUnicodeWhiteSpace, TrimsAsciiAndUnicodeSpacesFromBothEnds) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "a"},
        {" \t\v\f\r\na b\r\n\v ", "a b"},
        {"\xC2\xA0 a \xE3\x80\x80", "a"},   // no-break and ideographic spaces
        {" \xE2\x80\x89\t x\xC2\x85", "x"}, // thin space, NEL
        {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"}, // zero-width: kept
        {"\x1C a \x1F", "\x1C a \x1F"},                             // separators: no White_Space
        {"\xC3\xA9 ", "\xC3\xA9"},
        {" \xC2\xA0 ", ""},
        // A long indentation, stepped over several bytes at a time.
        {"                 \xC2\xA0        \t x", "x"},
        {"                \xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim_unicode_white_space(c.text), c.trimmed) << ::testing::PrintToString(c.text);
    }
}

// A text is blank to the host parsers when every character has the
// White_Space property: the Unicode spaces count, the zero-width space and
// the byte-order mark, which have no such property, do not.
TEST(UnicodeWhiteSpaceOnly, HoldsOnlyWhiteSpaceCharacters) {
    struct Case {
        std::string_view text;
        bool only_white_space;
    };
    const Case cases[] = {
        {"", true},
        {" \t\r\n\v\f", true},
        {"\xC2\xA0\xE3\x80\x80\xC2\x85", true}, // no-break, ideographic space, NEL
        {"\xE2\x80\x8B", false},                // zero-width space
        {"\xEF\xBB\xBF", false},                // byte-order mark
        {"  a  ", false},
        {" \xE3\x80\x80x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_only_unicode_white_space(c.text), c.only_white_space)
            << ::testing::PrintToString(c.text);
    }
}

} // namespace
} // namespace core_unicode_test
} // namespace tovrin
