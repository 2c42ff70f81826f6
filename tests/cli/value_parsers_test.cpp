/*
 * Checks how the texts of option values become positive integers, table-width choices and wrap
 * modes, and which message a refused text gets. The parsers return either a value or a message,
 * and the loops over several texts assert which of the two they hold before reading it. Messages
 * are compared in full, so a change of wording shows up here.
 */
#include "cli/value_parsers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin::cli {
namespace cli_value_parsers_test {
namespace {

TEST(ValueParsers, PositiveIntegerAcceptsDecimalAboveZero) {
    // One leading plus and any leading zeros are accepted. The limit is the value and not the
    // length: the last text has 22 characters but still equals the largest 64-bit number.
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {"1", 1},
        {"80", 80},
        {"+72", 72},
        {"00072", 72},
        {"18446744073709551615", 18446744073709551615ULL},
        {"+018446744073709551615", 18446744073709551615ULL},
    };
    for (const auto& [text, expected] : cases) {
        const auto parsed = parse_positive_integer(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, expected) << text;
    }
}

TEST(ValueParsers, PositiveIntegerRefusalsNameTheFirstProblemFromTheLeft) {
    const std::string empty = "invalid positive integer: cannot parse integer from empty string";
    const std::string digit = "invalid positive integer: invalid digit found in string";
    const std::string large = "invalid positive integer: number too large to fit in target type";
    const std::string zero = "value must be greater than 0";
    // Reading stops at the first problem. In the text of nines followed by "a" the number
    // overflows before the letter is reached, whereas "9a..." meets the letter first. Zero is
    // refused only after the whole number has been read, so "000" counts as zero.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", empty},
        {"+", digit},
        {"-", digit},
        {"-2", digit},
        {"++2", digit},
        {" 2", digit},
        {"2 ", digit},
        {"7x", digit},
        {"18446744073709551616", large},
        {"99999999999999999999a", large},
        {"9a99999999999999999999", digit},
        {"0", zero},
        {"+0", zero},
        {"000", zero},
    };
    for (const auto& [text, message] : cases) {
        const auto parsed = parse_positive_integer(text);
        ASSERT_FALSE(parsed.has_value()) << text;
        EXPECT_EQ(parsed.error(), message) << text;
    }
}

TEST(ValueParsers, TableWidthsTakesExactlyFitOrPreserve) {
    EXPECT_EQ(*parse_table_widths("fit"), TableWidths::Fit);
    EXPECT_EQ(*parse_table_widths("preserve"), TableWidths::Preserve);
    // Neither case nor surrounding blanks are forgiven, and a longer word that begins with a valid
    // one is refused too.
    for (const std::string text : {"Fit", "", " fit", "preserve ", "fitt"}) {
        const auto parsed = parse_table_widths(text);
        ASSERT_FALSE(parsed.has_value()) << text;
        EXPECT_EQ(parsed.error(), "table-widths must be fit or preserve");
    }
}

TEST(ValueParsers, WrapValueUsesTheWrapModeGrammar) {
    EXPECT_EQ(*parse_wrap_value("72"), (WrapMode{WrapKind::Column, 72}));
    EXPECT_EQ(*parse_wrap_value("+72"), (WrapMode{WrapKind::Column, 72}));
    EXPECT_EQ(*parse_wrap_value("072"), (WrapMode{WrapKind::Column, 72}));
    EXPECT_EQ(*parse_wrap_value("sentence:80"), (WrapMode{WrapKind::SentenceColumn, 80}));
    EXPECT_EQ(parse_wrap_value("none")->kind, WrapKind::None);
    // One message covers every refusal, overflow included. If 18446744073709551617 wrapped round
    // it would become 1, an acceptable width, so this text shows that overflow is detected.
    for (const std::string text : {"Sentence", "sentence:0", "0", "-5", "", "18446744073709551617",
                                   "sentence:18446744073709551616"}) {
        const auto parsed = parse_wrap_value(text);
        ASSERT_FALSE(parsed.has_value()) << text;
        EXPECT_EQ(parsed.error(), "wrap must be none, paragraph, sentence, a positive integer, "
                                  "or sentence:<positive integer>");
    }
}

} // namespace
} // namespace cli_value_parsers_test
} // namespace tovrin::cli
