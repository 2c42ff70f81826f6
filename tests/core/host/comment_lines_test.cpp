/*
 * Pins down the helpers that find comment blocks and indentation in host source text and put
 * prefixes back on lines. Most tests run a table of inputs and expected results, printing the
 * input or a case name on failure. Extents and spans are half-open byte ranges, which the tests
 * cut out with substr or compare with fixed offsets. LF, CR LF and lone CR breaks all occur in the
 * tables, and the last test runs the block search over very long inputs.
 */
#include "core/host/comment_lines.h"
#include "core/internal_error.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_host_comment_lines_test {
namespace {

std::string repeat_line(std::string_view line, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text.append(line);
    }
    return text;
}

// The result is a prefix of exact bytes, not a column width, so a tab never matches spaces: "\t a"
// and "\t\tb" share just the first tab.
TEST(CommonIndent, KeepsTheLongestSharedLeadingWhiteSpaceOfNonBlankLines) {
    const std::pair<std::string, std::string> cases[] = {
        {"    a\n  b\n", "  "},
        {"    a\n      b\n", "    "},
        {"  a\nb\n  c", ""},
        {"  a\n \n\n    b", "  "}, // blank lines take no part
        {"\ta\n  b", ""},          // tabs and spaces are not equated
        {"\t a\n\t\tb", "\t"},
        {"", ""},
        {"   \n  \n", ""},
        // U+2002 and U+2003 share their first two bytes: the indent is cut
        // back to whole characters.
        {" \xE2\x80\x82"
         "a\n \xE2\x80\x83"
         "b",
         " "},
        {"\xE3\x80\x80"
         "a\r\n\xE3\x80\x80 b",
         "\xE3\x80\x80"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(common_indent(text), expected) << text;
    }
    EXPECT_EQ(leading_whitespace(" \t\xE3\x80\x80x y"), " \t\xE3\x80\x80");
    EXPECT_EQ(leading_whitespace("x "), "");
}

// Marker and content together give back the whole line. The marker keeps the indentation and takes
// at most one space after the bar, so "  #|  x" splits into "  #| " and " x".
TEST(ParseHashpipeLine, SplitsAfterTheMarkerAndOneSpace) {
    const std::pair<std::string, std::optional<HashpipeLine>> cases[] = {
        {"#| echo: false", HashpipeLine{"#| ", "echo: false"}},
        {"#|echo: false", HashpipeLine{"#|", "echo: false"}},
        {"  #|  x", HashpipeLine{"  #| ", " x"}},
        {"#|", HashpipeLine{"#|", ""}},
        {"#| ", HashpipeLine{"#| ", ""}},
        {"x #| y", std::nullopt},
        {"# | y", std::nullopt},
        {"#", std::nullopt},
        {"  x", std::nullopt},
        {"##| y", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_hashpipe_line(text), expected) << text;
    }
}

// Plain comments and "#|" lines count as different sorts, and a change from one to the other ends
// a block just as code or a blank line does. Indentation may differ within a block.
TEST(CommentBlockExtent, RunsOverCommentLinesOfOneSort) {
    struct Case {
        const char* name;
        std::string text;
        // Zero-based index of the line where the search starts; the search does not look back for
        // an earlier start.
        std::size_t line;
        std::optional<std::string> block;
    };
    const Case cases[] = {
        {"stops at a blank line", "# a\n  # b\n\n# c\n", 0, "# a\n  # b\n"},
        {"stops at code", "# a\nx = 1 # b\n", 0, "# a\n"},
        {"stops where hashpipe lines begin", "# a\n#| x: 1\n", 0, "# a\n"},
        {"hashpipe lines stop at a plain comment", "#| x: 1\n  #| y: 2\n# c\n", 0,
         "#| x: 1\n  #| y: 2\n"},
        {"a directive comment belongs to the block", "# a\n# fmt: off\n", 0, "# a\n# fmt: off\n"},
        {"the last line without a break", "x\n# a\r\n# b", 1, "# a\r\n# b"},
        {"a line of white space ends it", "# a\n \t\n# b\n", 0, "# a\n"},
        {"code is no block", "x = 1\n# a\n", 0, std::nullopt},
        {"a blank line is no block", "\n# a\n", 0, std::nullopt},
    };
    for (const Case& test : cases) {
        const Source source = source_from_text(test.text);
        const auto extent = comment_block_extent(source, test.line, source.lines.size());
        // Stops the test on a mismatch, so test.block is known to hold a value when it is
        // dereferenced below.
        ASSERT_EQ(extent.has_value(), test.block.has_value()) << test.name;
        if (extent) {
            EXPECT_EQ(source.text.substr(extent->start, extent->end - extent->start), *test.block)
                << test.name;
        }
    }
    const Source source = source_from_text("# a\n# b\n# c\n");
    const auto limited = comment_block_extent(source, 0, 2);
    ASSERT_TRUE(limited.has_value());
    EXPECT_EQ(limited->end, 8u); // the line limit ends it
}

TEST(FirstLineIndentSpan, CoversTheIndentOfTheFirstNonBlankBodyLine) {
    const std::string text = "x = \"\"\"\n\n  \n    Text\n\"\"\"\n";
    const std::size_t body_start = 8;
    const std::size_t body_end = 19;
    const std::string body = text.substr(body_start, body_end - body_start);
    // The body begins with an empty line (byte 8) and a line of two spaces (bytes 9 to 11). The
    // first line with content starts at 12, and an indent of 4 gives 12 to 16.
    EXPECT_EQ(first_line_indent_span(text, body_start, body_end, body, 4), new_span(12, 16));
    EXPECT_EQ(first_line_indent_span(text, body_start, body_end, body, 0), new_span(8, 8));
    // The body text may be a prefix of what the source holds there.
    EXPECT_EQ(first_line_indent_span(text, body_start, body_end, "\n  \n    Te", 2),
              new_span(12, 14));
    // With no line holding content there is nothing to cover, and the result is an empty span at
    // the body start, as for an indent of 0.
    EXPECT_EQ(first_line_indent_span(text, body_start, body_end, "\n  \n", 2), new_span(8, 8));
    // A body that differs from the source at that position is a broken precondition and throws
    // instead of giving a span.
    EXPECT_THROW(first_line_indent_span(text, body_start, body_end, "other", 2), InternalError);
}

// The result is a byte offset that includes the line's own break: in "a\rb\r \r" the line "b" ends
// after its CR, at 4. Without any content it is 0.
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

// Unlike indent_nonblank_lines, empty lines get a prefix too, but trimmed, so "# " adds no
// trailing space. An empty text has no lines and stays empty.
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

TEST(CommentBlockExtent, ConsumesLongRunsInOnePass) {
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        // Even turns add one plain comment line, odd turns two "#|" lines, so the sort changes on
        // every turn and each turn forms one block.
        text.append(i % 2 == 0 ? "# a\n" : "  #| x\n#| y\n");
    }
    const Source source = source_from_text(text);
    std::size_t line = 0;
    std::size_t blocks = 0;
    while (line < source.lines.size()) {
        const auto extent = comment_block_extent(source, line, source.lines.size());
        ASSERT_TRUE(extent.has_value());
        // Moves to the first line at or after the block's end. Each extent must reach past the
        // start of its first line, or the outer loop would not advance.
        while (line < source.lines.size() && source.lines[line].start < extent->end) {
            ++line;
        }
        ++blocks;
    }
    EXPECT_EQ(blocks, 100000u);
    // The opposite shape: a single block of 100000 lines, which must reach the end of the text.
    const Source hashes = source_from_text(repeat_line("#\n", 100000));
    EXPECT_EQ(comment_block_extent(hashes, 0, hashes.lines.size())->end, hashes.text.size());
}

} // namespace
} // namespace core_host_comment_lines_test
} // namespace tovrin
