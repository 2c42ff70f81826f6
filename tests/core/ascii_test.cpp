#include "core/ascii.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_ascii_test {
namespace {

// Each class holds exactly its listed bytes: every one of the 256 byte values
// is asked, so a byte added to or missing from a class, or a byte of 0x80 and
// above taken for ASCII through a signed char, shows here.
TEST(AsciiClass, HoldsExactlyItsBytes) {
    struct Case {
        const char* name;
        bool (*holds)(char);
        std::string_view members;
    };
    const Case cases[] = {
        {"digit", is_ascii_digit, "0123456789"},
        {"upper", is_ascii_upper, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"lower", is_ascii_lower, "abcdefghijklmnopqrstuvwxyz"},
        {"letter", is_ascii_letter, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
        {"alphanumeric", is_ascii_alphanumeric,
         "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
        {"space or tab", is_space_or_tab, " \t"},
        {"line break", is_line_break_byte, "\n\r"},
        {"space, tab or line break", is_space_tab_or_line_break, " \t\n\r"},
        {"whitespace", is_ascii_whitespace, " \t\n\f\r"},
        {"C locale space", is_c_locale_space, " \t\n\v\f\r"},
    };
    for (const Case& c : cases) {
        for (int byte = 0; byte < 256; ++byte) {
            const char ch = static_cast<char>(byte);
            EXPECT_EQ(c.holds(ch), c.members.find(ch) != std::string_view::npos)
                << c.name << ", byte " << byte;
        }
    }
}

// Case changes touch the 26 letters and nothing else: digits, punctuation
// next to the letter ranges ("@", "[", "`", "{") and UTF-8 bytes stay.
TEST(AsciiCase, ChangesOnlyTheLetters) {
    for (int byte = 0; byte < 256; ++byte) {
        const char ch = static_cast<char>(byte);
        const char lower = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : ch;
        const char upper = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : ch;
        EXPECT_EQ(ascii_lower(ch), lower) << "byte " << byte;
        EXPECT_EQ(ascii_upper(ch), upper) << "byte " << byte;
    }
    EXPECT_EQ(ascii_lowercase("Py3.IPYNB @[`{ \xC3\x84X"), "py3.ipynb @[`{ \xC3\x84x");
    EXPECT_EQ(ascii_lowercase(""), "");
}

TEST(AsciiTrim, DropsOnlyItsClassAtTheEnds) {
    struct Case {
        std::string_view (*trim)(std::string_view);
        std::string_view text;
        std::string_view trimmed;
    };
    const Case cases[] = {
        {trim_spaces_and_tabs, " \t a b \t ", "a b"},
        {trim_spaces_and_tabs, "\na\n", "\na\n"},
        {trim_spaces_and_tabs, " \t ", ""},
        {trim_spaces_and_tabs, "", ""},
        {trim_spaces_and_tabs_end, " a \t", " a"},
        {trim_spaces_and_tabs_end, "a \r\n", "a \r\n"},
        {trim_ascii_whitespace, "\f\r\n\t a \t\n\r\f", "a"},
        {trim_ascii_whitespace, "\va\v", "\va\v"},         // the vertical tab is text
        {trim_ascii_whitespace, " \xC2\xA0 ", "\xC2\xA0"}, // a no-break space is text
        {trim_ascii_whitespace_start, " \na \n", "a \n"},
        {trim_ascii_whitespace_end, " \na \n", " \na"},
        {trim_ascii_whitespace_end, "\n\n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.trim(c.text), c.trimmed) << ::testing::PrintToString(c.text);
    }
    EXPECT_EQ(trim_bytes("\v\f a \v", is_c_locale_space), "a");
    EXPECT_EQ(trim_bytes_start("--a-", [](char c) { return c == '-'; }), "a-");
    EXPECT_EQ(trim_bytes_end("--a-", [](char c) { return c == '-'; }), "--a");
}

// The trims return views into the text they were given, even when nothing is
// left: callers turn them back into offsets.
TEST(AsciiTrim, KeepsPointingIntoTheText) {
    const std::string_view text = "  ab \t";
    const std::string_view trimmed = trim_ascii_whitespace(text);
    EXPECT_EQ(trimmed.data(), text.data() + 2);
    const std::string_view blank = "  \t";
    EXPECT_EQ(trim_spaces_and_tabs(blank).data(), blank.data() + blank.size());
}

// Runs of spaces are counted several bytes at a time: every run length
// around those steps, ended by text, a TAB or the end, counts exactly.
TEST(AsciiLeadingSpaces, CountsRunsOfEveryLength) {
    static_assert(leading_spaces("  a") == 2);
    // Past the first sixteen, by sixty-four and sixteen: runs up to 200
    // end in every block of both steps.
    for (std::size_t run = 0; run <= 200; ++run) {
        for (const std::string_view after : {"", "x", "\t", " \t", "\xC2\xA0"}) {
            const std::string text = std::string(run, ' ') + std::string(after) + "    ";
            const std::size_t expected = after.starts_with(' ') ? run + 1 : run;
            EXPECT_EQ(leading_spaces(text), after.empty() ? run + 4 : expected)
                << run << ::testing::PrintToString(after);
            EXPECT_EQ(leading_spaces(std::string_view(text).substr(0, run)), run);
        }
    }
}

// A byte set holds exactly the bytes it was made from, high bytes and NUL
// among them, and no byte whose signed value aliases one of them.
TEST(AsciiByteSet, HoldsExactlyItsBytes) {
    constexpr ByteSet set(std::string_view("a\\\x80\xFF\0", 5));
    static_assert(set.contains('a') && !set.contains('b'));
    for (int byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<char>(byte);
        const bool expected =
            byte == 'a' || byte == '\\' || byte == 0x80 || byte == 0xFF || byte == 0;
        EXPECT_EQ(set.contains(c), expected) << byte;
    }
}

} // namespace
} // namespace core_ascii_test
} // namespace tovrin
