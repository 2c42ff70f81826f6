/*
 * Checks how a wrap setting gets from text to a usable column: parsed into a kind and a width,
 * resolved to a column number, and narrowed for indented text. A width has meaning only for the
 * kinds Column and SentenceColumn, and column lookup, narrowing and equality are all held to that
 * rule. A zero width is refused by the parser and raises an internal error when a mode built by
 * hand carries it.
 */
#include "core/wrap_mode.h"
#include "support/internal_error_matchers.h"

#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_mode_test {
namespace {

TEST(ParseWrapMode, AcceptsTheFiveForms) {
    // One plus sign and leading zeros are accepted, so "+72" and "0072" both give 72. The largest
    // number here is 2^64 - 1, the top of a 64-bit width.
    const std::pair<std::string, WrapMode> cases[] = {
        {"none", {WrapKind::None, 0}},
        {"paragraph", {WrapKind::Paragraph, 0}},
        {"sentence", {WrapKind::Sentence, 0}},
        {"72", {WrapKind::Column, 72}},
        {"+72", {WrapKind::Column, 72}},
        {"0072", {WrapKind::Column, 72}},
        {"1", {WrapKind::Column, 1}},
        {"18446744073709551615", {WrapKind::Column, 18446744073709551615ULL}},
        {"sentence:80", {WrapKind::SentenceColumn, 80}},
        {"sentence:+80", {WrapKind::SentenceColumn, 80}},
    };
    for (const auto& [text, expected] : cases) {
        const auto parsed = parse_wrap_mode(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(parsed->kind, expected.kind) << text;
        // For the other kinds the width is left unchecked, since nothing reads it.
        if (expected.kind == WrapKind::Column || expected.kind == WrapKind::SentenceColumn) {
            EXPECT_EQ(parsed->width, expected.width) << text;
        }
    }
}

TEST(ParseWrapMode, RefusesEverythingElseWithOneMessage) {
    // 18446744073709551616 is one past the largest accepted width; arithmetic that wrapped round
    // would read it as 0. Blanks, a second sign and other letter case are refused rather than
    // repaired.
    const std::string refused[] = {
        "0",
        "+0",
        "00",
        "-5",
        "+",
        "-",
        "",
        "7.5",
        " 72",
        "72 ",
        "7 2",
        "++72",
        "7_2",
        "\xD9\xA7",
        "18446744073709551616",
        "99999999999999999999",
        "sentence:",
        "sentence:0",
        "sentence:-1",
        "sentence: 80",
        "Sentence",
        "NONE",
        "paragraph:5",
        "sentences",
        " none",
        "none ",
    };
    for (const std::string& text : refused) {
        const auto parsed = parse_wrap_mode(text);
        ASSERT_FALSE(parsed.has_value()) << text;
        EXPECT_EQ(parsed.error(), "wrap must be none, paragraph, sentence, a positive integer, or "
                                  "sentence:<positive integer>")
            << text;
    }
}

TEST(WrapColumn, GivesTheWidthOrSeventyTwo) {
    EXPECT_EQ(wrap_column_of({WrapKind::Sentence, 0}), 72u);
    // None has no column, so the 5 is ignored and 72 comes back.
    EXPECT_EQ(wrap_column_of({WrapKind::None, 5}), 72u);
    EXPECT_EQ(wrap_column_of({WrapKind::Column, 100}), 100u);
    EXPECT_EQ(wrap_column_of({WrapKind::SentenceColumn, 40}), 40u);
    // A zero width must fail here, not fall back to 72.
    EXPECT_INTERNAL_ERROR(wrap_column_of({WrapKind::Column, 0}),
                          "Markdown wrap column width must be positive");
}

TEST(WrapModeForIndent, NarrowsColumnsButNeverBelowOne) {
    EXPECT_EQ(wrap_mode_for_indent({WrapKind::Column, 80}, 4), (WrapMode{WrapKind::Column, 76}));
    // 80 - 80 would be 0, and 80 - 200 would pass below zero in an unsigned width, so both stop at
    // 1.
    EXPECT_EQ(wrap_mode_for_indent({WrapKind::Column, 80}, 80), (WrapMode{WrapKind::Column, 1}));
    EXPECT_EQ(wrap_mode_for_indent({WrapKind::Column, 80}, 200), (WrapMode{WrapKind::Column, 1}));
    EXPECT_EQ(wrap_mode_for_indent({WrapKind::SentenceColumn, 10}, 3),
              (WrapMode{WrapKind::SentenceColumn, 7}));
    EXPECT_EQ(wrap_mode_for_indent({WrapKind::Paragraph, 0}, 50),
              (WrapMode{WrapKind::Paragraph, 0}));
    // The zero must be caught before narrowing, or the floor of 1 would hide it.
    EXPECT_INTERNAL_ERROR(wrap_mode_for_indent({WrapKind::SentenceColumn, 0}, 1),
                          "Markdown wrap column width must be positive");
}

TEST(WrapModeEquality, IgnoresTheWidthOfKindsWithoutColumns) {
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((WrapMode{WrapKind::Sentence, 1}), (WrapMode{WrapKind::Sentence, 2}));
    EXPECT_FALSE((WrapMode{WrapKind::Column, 1}) == (WrapMode{WrapKind::Column, 2}));
    EXPECT_FALSE((WrapMode{WrapKind::Column, 72}) == (WrapMode{WrapKind::SentenceColumn, 72}));
}

} // namespace
} // namespace core_wrap_mode_test
} // namespace tovrin
