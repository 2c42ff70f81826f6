#include "core/lines.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_lines_test {
namespace {

struct SplitCase {
    std::string text;
    std::vector<std::string> contents;
    std::vector<std::string> terminators;
};

TEST(LineIterator, SplitsAtEveryKindOfBreak) {
    const SplitCase cases[] = {
        {"", {}, {}},
        {"a", {"a"}, {""}},
        {"a\n", {"a"}, {"\n"}},
        {"a\n\n", {"a", ""}, {"\n", "\n"}},
        {"\r\r\n", {"", ""}, {"\r", "\r\n"}},
        {"a\rb", {"a", "b"}, {"\r", ""}},
        {"one\r\ntwo\nthree", {"one", "two", "three"}, {"\r\n", "\n", ""}},
        {"\n\r", {"", ""}, {"\n", "\r"}},
        // Breaks beyond the first machine word of the search.
        {"0123456789abcdef\rxyz0123456789\n", {"0123456789abcdef", "xyz0123456789"}, {"\r", "\n"}},
    };
    for (const SplitCase& c : cases) {
        LineIterator lines{c.text, 0};
        std::vector<std::string> contents;
        std::vector<std::string> terminators;
        std::size_t expected_start = 0;
        while (const auto line = next_source_line(lines)) {
            EXPECT_EQ(line->start, expected_start);
            EXPECT_EQ(std::string(line->line),
                      std::string(line->content) + std::string(line->terminator));
            expected_start += line->line.size();
            contents.emplace_back(line->content);
            terminators.emplace_back(line->terminator);
        }
        EXPECT_EQ(expected_start, c.text.size());
        EXPECT_EQ(contents, c.contents) << c.text;
        EXPECT_EQ(terminators, c.terminators) << c.text;
    }
}

TEST(LineIterator, RestartsAtAnyLineStart) {
    const std::string text = "first\nsecond\nthird";
    LineIterator lines{text, 6};
    EXPECT_EQ(next_source_line(lines)->content, "second");
    EXPECT_EQ(next_source_line(lines)->content, "third");
    EXPECT_FALSE(next_source_line(lines).has_value());
}

TEST(LineBreakSearch, FindsTheFirstBreakAtEveryAlignment) {
    for (std::size_t length = 0; length < 40; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (char brk : {'\n', '\r'}) {
                std::string text(length, 'x');
                if (at < length) {
                    text[at] = brk;
                    // A second, later break must not win.
                    if (at + 1 < length) {
                        text[length - 1] = brk == '\n' ? '\r' : '\n';
                    }
                }
                const std::size_t expected = at < length ? at : std::string::npos;
                EXPECT_EQ(find_line_break(text, 0), expected) << length << " " << at;
            }
        }
    }
    // Bytes that differ from a break only by borrowing must not match.
    EXPECT_EQ(find_line_break(std::string("\x0b\x0e\x0c\x09\x0b\x0e\x0c\x09\n", 9), 0), 8u);
}

TEST(LineBreakSearch, StartsAtAnyOffsetAndIgnoresNearBreakBytes) {
    // Breaks every 13 bytes, so that the sixteen- and eight-byte steps meet
    // them at every offset from every start; bytes that equal a break but
    // for their high bit lie between them.
    std::string text;
    for (std::size_t i = 0; i < 60; ++i) {
        text += i % 13 == 12 ? (i % 2 == 0 ? '\n' : '\r') : (i % 3 == 0 ? '\x8a' : '\x8d');
    }
    for (std::size_t from = 0; from <= text.size(); ++from) {
        std::size_t expected = std::string::npos;
        for (std::size_t at = from; at < text.size(); ++at) {
            if (text[at] == '\n' || text[at] == '\r') {
                expected = at;
                break;
            }
        }
        EXPECT_EQ(find_line_break(text, from), expected) << from;
    }
}

TEST(LineBreakSearch, FindsTheLastBreakOfEveryRange) {
    // Breaks at irregular places among bytes that differ from a break by one
    // bit or by borrowing, so that the sixteen- and eight-byte steps meet
    // them at every offset; every range is checked against a plain scan.
    std::string text;
    for (std::size_t i = 0; i < 70; ++i) {
        const bool brk = i % 11 == 4 || i % 17 == 0;
        text += brk ? (i % 2 == 0 ? '\n' : '\r')
                    : (i % 3 == 0   ? '\x8a'
                       : i % 3 == 1 ? '\x0b'
                                    : 'x');
    }
    for (std::size_t from = 0; from <= text.size(); ++from) {
        for (std::size_t to = from; to <= text.size(); ++to) {
            std::size_t expected = std::string::npos;
            for (std::size_t at = to; at > from; --at) {
                if (text[at - 1] == '\n' || text[at - 1] == '\r') {
                    expected = at - 1;
                    break;
                }
            }
            EXPECT_EQ(find_last_line_break(text, from, to), expected) << from << " " << to;
        }
    }
    // A range that ends before it starts holds no break.
    EXPECT_EQ(find_last_line_break("a\nb", 2, 1), std::string::npos);
}

std::size_t lines_yielded(std::string_view text) {
    LineIterator lines{text, 0};
    std::size_t count = 0;
    while (next_source_line(lines)) {
        ++count;
    }
    return count;
}

TEST(LineCount, AgreesWithTheIteratorAcrossWordBoundaries) {
    // Every text over "a", CR and LF up to 10 bytes, so that each pattern
    // (a CRLF split between two words among them) meets the word edge.
    const char alphabet[] = {'a', '\r', '\n'};
    for (std::size_t length = 0; length <= 10; ++length) {
        std::size_t total = 1;
        for (std::size_t i = 0; i < length; ++i) {
            total *= 3;
        }
        for (std::size_t code = 0; code < total; ++code) {
            std::string text;
            for (std::size_t rest = code, i = 0; i < length; ++i, rest /= 3) {
                text += alphabet[rest % 3];
            }
            ASSERT_EQ(count_source_lines(text), lines_yielded(text))
                << ::testing::PrintToString(text);
        }
    }
    // Bytes that differ from a break only in their high bit or by borrowing
    // are not breaks.
    const std::string near_misses("\x8a\x8d\x0b\x0c\x09\x0e\x0a\x0d\x8a\x0d\x8d\x0a", 12);
    EXPECT_EQ(count_source_lines(near_misses), lines_yielded(near_misses));
    EXPECT_EQ(count_source_lines(near_misses), 4u);
}

TEST(LineCount, AgreesWithTheIteratorAcrossSixteenByteBlocks) {
    // A CRLF split at every offset of texts long enough for several blocks,
    // among lone CRs, LFs and bytes that are breaks but for their high bit.
    for (std::size_t length = 16; length <= 50; ++length) {
        for (std::size_t at = 0; at + 1 < length; ++at) {
            std::string text(length, 'a');
            text[at] = '\r';
            text[at + 1] = '\n';
            text[(at + 7) % length] = '\r';
            text[(at + 11) % length] = '\x8a';
            text[(at + 13) % length] = '\n';
            ASSERT_EQ(count_source_lines(text), lines_yielded(text))
                << ::testing::PrintToString(text);
        }
    }
}

// Only spaces and TABs make a Markdown line blank: a no-break space, other
// Unicode white space and form feed are text.
TEST(BlankLine, IsSpacesAndTabsOnly) {
    struct Case {
        std::string_view content;
        bool blank;
    };
    const Case cases[] = {
        {"", true},
        {"   ", true},
        {" \t \t", true},
        {"\xC2\xA0", false},         // U+00A0 no-break space
        {"  \xE3\x80\x80  ", false}, // U+3000 ideographic space
        {"\xE2\x80\xAF", false},     // U+202F narrow no-break space
        {"\f", false},
        {"\v", false},
        {"  x", false},
        {"\t", true},
        {"\t  x", false},
        {"x \t ", false},
        // Past a long indentation, read several bytes at a time.
        {"                 \t  ", true},
        {"                 x", false},
        {"                \xC2\xA0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_blank_line(c.content), c.blank) << ::testing::PrintToString(c.content);
    }
}

// A TAB reaches the next multiple of four columns, counted from the spaces
// before it however many there are; the count stops at the first byte that
// is neither.
TEST(IndentColumns, CountsSpacesAndTabStops) {
    const std::string deep(1001, ' ');
    struct Case {
        std::string content;
        std::size_t columns;
    };
    const Case cases[] = {
        {"", 0},
        {"x", 0},
        {"   x", 3},
        {"\t", 4},
        {" \tx", 4},
        {"   \t", 4},
        {"    \t", 8},
        {"\t \t- item", 8},
        {"  \xC2\xA0", 2}, // no-break space is no indentation
        {std::string(17, ' ') + "- item", 17},
        {deep + "\t", 1004},
        {deep + "   \t \tx", 1012},
        {deep + "\n ", 1001},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(indent_columns(c.content), c.columns) << ::testing::PrintToString(c.content);
    }
}

// The final break is the last line's own terminator, CR LF taken whole; a
// text that stops mid-line gives an empty view at its very end, so a caller
// may cut the body off by the break's size or point at where a break goes.
TEST(FinalLineBreak, IsTheLastLinesTerminator) {
    struct Case {
        std::string_view text;
        std::string_view ending;
    };
    const Case cases[] = {
        {"", ""},          {"a", ""},      {"a\n", "\n"}, {"a\r", "\r"},
        {"a\r\n", "\r\n"}, {"\n\r", "\r"}, // a CR after an LF is a break of its own
        {"a\r\n\n", "\n"},                 // only the last break counts
        {"\r\n", "\r\n"},  {"a\n ", ""},
    };
    for (const Case& c : cases) {
        const std::string_view ending = final_line_break(c.text);
        EXPECT_EQ(ending, c.ending) << ::testing::PrintToString(c.text);
        EXPECT_EQ(ending.data() + ending.size(), c.text.data() + c.text.size())
            << ::testing::PrintToString(c.text);
    }
}

} // namespace
} // namespace core_lines_test
} // namespace tovrin
