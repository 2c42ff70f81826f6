/*
 * Checks how the text of a block comment is cut into lines, and which byte sequences count as a
 * line break at all. The two tests work at different levels: the first runs whole comment bodies
 * through the splitter, the second asks for the length of a break at offset 0, where zero means
 * there is none.
 */
#include "json_to_yaml/comment_lines.h"
#include "json_to_yaml/line_breaks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_comment_lines_test {
namespace {

TEST(SplitBlockCommentLines, CutsAtEveryLineBreakAndDropsTheMargin) {
    struct Case {
        std::string body;
        std::vector<std::string_view> lines;
    };
    const std::vector<Case> cases = {
        {"", {""}},
        {"  ", {""}},
        {" one ", {"one"}},
        {"a\nb\rc\r\nd\xC2\x85"
         "e\xE2\x80\xA8"
         "f\xE2\x80\xA9g",
         {"a", "b", "c", "d", "e", "f", "g"}},
        // One "*" goes with the margin around it; a second one stays.
        {"*\n * x\n\t** y \n *\t", {"", "x", "* y", ""}},
        {"a\n\nb\n", {"a", "", "b"}},
        // Other Unicode spaces are text, and so is a "*" after text.
        {"\xC2\xA0* x *", {"\xC2\xA0* x *"}},
        // A cut-off separator is no line break.
        {"a\xE2\x80", {"a\xE2\x80"}},
    };
    for (const Case& c : cases) {
        // Starting with an entry already in the vector shows that the splitter appends to its
        // output and does not clear it.
        std::vector<std::string_view> lines = {"kept"};
        split_block_comment_lines(c.body, lines);
        std::vector<std::string_view> expected = {"kept"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(lines, expected) << c.body;
    }
}

TEST(LineBreaks, LengthOfEachBreakAndNothingElse) {
    // Near misses matter here: "\xE2\x80\xAA" shares two bytes with U+2028 but has length 0, as do
    // truncated sequences.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"\n", 1},           {"\r", 1},           {"\r\n", 2}, {"\xC2\x85", 2},
        {"\xE2\x80\xA8", 3}, {"\xE2\x80\xA9", 3}, {"x", 0},    {"\xC2\xA0", 0},
        {"\xE2\x80\xAA", 0}, {"\xE2\x80", 0},     {"\xC2", 0},
    };
    for (const auto& [text, length] : cases) {
        EXPECT_EQ(line_break_length(text, 0), length) << text;
        // Only the three-byte breaks, U+2028 and U+2029, count as line separators; U+0085 and
        // "\r\n" are two bytes long and do not.
        EXPECT_EQ(starts_line_separator(text, 0), length == 3) << text;
    }
}

} // namespace
} // namespace json_to_yaml_comment_lines_test
} // namespace tovrin
