// Attribute blocks rewritten to their canonical form.
#include "core/wrap/inline/attribute_block.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_attribute_block_test {
namespace {

TEST(AttributeBlock, NormalizesItemSpacing) {
    const struct {
        std::string text;
        std::uint64_t position;
        std::optional<std::string> expected;
        std::uint64_t end;
    } cases[] = {
        {"{ .a   #b  k=v }", 0, "{.a #b k=v}", 16},
        {"# H {#id} x", 4, "{#id}", 9},
        {"{k=\"a  b\"}", 0, "{k=\"a  b\"}", 10}, // quoted spaces stay
        // a quoted value is text, blanks and all: an alt text ending in a
        // blank keeps it
        {"{fig-alt=\"A  long\t alt \" .c}", 0, "{fig-alt=\"A  long\t alt \" .c}", 28},
        {"{a {b} c}", 0, "{a {b} c}", 9},
        {"{.a\t.b}", 0, "{.a .b}", 7},
        {"{a \"b}", 0, std::nullopt, 0},            // a lone double quote
        {"{k='v'}", 0, std::nullopt, 0},            // apostrophes are refused
        {"{fig-alt=\"a\nb\"}", 0, std::nullopt, 0}, // so are line breaks
        // An apostrophe inside a double-quoted value is text.
        {"{ k=\"it's\"  .c }", 0, "{k=\"it's\" .c}", 16},
        {"{k=\"a\" 'b c'}", 0, std::nullopt, 0},
        {"{.a\r.b}", 0, std::nullopt, 0},
        {"{   }", 0, std::nullopt, 0},
        {"{}", 0, std::nullopt, 0},
        {"{.a", 0, std::nullopt, 0},
        {"x", 0, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto plain = normalize_attribute_block(c.text, c.position);
        InlineScanner scanner(c.text);
        const auto scanned = normalize_attribute_block(scanner, c.position);
        ASSERT_EQ(plain.has_value(), c.expected.has_value()) << c.text;
        ASSERT_EQ(scanned.has_value(), c.expected.has_value()) << c.text;
        if (c.expected) {
            EXPECT_EQ(plain->text, *c.expected);
            EXPECT_EQ(plain->end, c.end) << c.text;
            EXPECT_EQ(scanned->text, *c.expected);
            EXPECT_EQ(scanned->end, c.end) << c.text;
        }
    }
}

// A block that filling at a column opened over lines, which pandoc reads
// with each line break a blank, is found whole; a block on one line is
// normalize_attribute_block's.
TEST(AttributeBlock, BlocksOpenedOverLines) {
    const struct {
        std::string text;
        std::optional<std::uint64_t> end;
    } cases[] = {
        {"{\n  .border fig-alt=\"A drawing\nof it's trunk.\" width=\"9\"\n}.", 58},
        {"{\r\n  #fig-a\r\n}", 14},
        {"{.a\n.b} x", 7},
        {"{.a .b}", std::nullopt},                         // one line
        {"{\n  fig-alt=\"two \nwords\"\n}", std::nullopt}, // a quoted blank ends a line
        {"{\n  k='v'\n}", std::nullopt},
        {"{\n  k=\"v\n}", std::nullopt},
        {"{\n\n}", std::nullopt},
        {"{\n  .a", std::nullopt},
        {"x{\n.a}", std::nullopt},
        {"{\n.a {.b}}", std::nullopt}, // a brace outside quotes
        {"{\nk=\"{}\"}", 9},
    };
    for (const auto& c : cases) {
        InlineScanner scanner(c.text);
        EXPECT_EQ(attribute_block_over_lines(scanner, 0), c.end) << c.text;
    }
}

TEST(AttributeBlock, SplitsOnUnicodeWhiteSpaceOutsideQuotes) {
    using Items = std::vector<std::string>;
    EXPECT_EQ(split_attribute_tokens("a \"x y\" b"), (Items{"a", "\"x y\"", "b"}));
    EXPECT_EQ(split_attribute_tokens("k=\"a b\"c  d"), (Items{"k=\"a b\"c", "d"}));
    EXPECT_EQ(split_attribute_tokens("a\xE3\x80\x80"
                                     "b"),
              (Items{"a", "b"}));
    EXPECT_EQ(split_attribute_tokens(" "), Items{});
    EXPECT_EQ(split_attribute_tokens("\""), std::nullopt);
    EXPECT_EQ(split_attribute_tokens("fig-alt=\" a  b \""), (Items{"fig-alt=\" a  b \""}));
}

} // namespace
} // namespace core_wrap_inline_attribute_block_test
} // namespace tovrin
