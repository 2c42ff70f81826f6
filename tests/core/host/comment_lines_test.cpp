#include "core/host/comment_lines.h"

#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace {

TEST(LastNonblankLineEnd, EndsAfterTheBreakOfTheLastLineWithContent) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"a\n\n  ", 2},           {"a", 1},         {"", 0},
        {"  \n\t\n", 0},          {"a\r\n\r\n", 3}, // after the line feed of CR LF
        {"a\rb\r \r", 4},                           // a lone CR breaks lines too
        {"x\n\xE3\x80\x80\n", 2},                   // an ideographic space is blank
        {"x\n y \nz", 7},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(last_nonblank_line_end(text), expected) << text;
    }
}

TEST(IndentNonblankLines, PrefixesLinesWithContentOnly) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"a\n\nb", "  ", "  a\n\n  b"},
        {"a\r\n \r\n", "\t", "\ta\r\n\t \r\n"}, // a line of spaces is not empty
        {"a\n\nb\n", "", "a\n\nb\n"},
        {"", "  ", ""},
        {"a\rb", "> ", "> a\r> b"},
    };
    for (const auto& [text, prefix, expected] : cases) {
        EXPECT_EQ(indent_nonblank_lines(text, prefix), expected) << text;
    }
}

TEST(PrefixAllLines, GivesEmptyLinesThePrefixWithoutItsTrailingSpace) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"a\n\nb", "# ", "# a\n#\n# b"},
        {"a\r\n\r\n", "#| ", "#| a\r\n#|\r\n"},
        {"", "# ", ""},
        {"  x\n", "  # ", "  #   x\n"},
        {"\n", "  ", "\n"}, // a prefix of blanks only leaves an empty line empty
    };
    for (const auto& [text, prefix, expected] : cases) {
        EXPECT_EQ(prefix_all_lines(text, prefix), expected) << text;
    }
}

} // namespace
} // namespace tovrin
