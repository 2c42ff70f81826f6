// Scalar values as the equivalence check reads them: block scalars (literal
// and folded, chomping, indentation found or given from the parent column),
// quoted scalars with and without escapes, plain scalars over several lines,
// typing by core type, and the forms the reader refuses.
#include "core/yaml/compare/comparison_value.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_compare_comparison_value_test {
namespace {

// Stands in the expected column for a refused scalar. It is compared as ordinary text, so a row
// whose real value were this same string could not be told from a refusal.
constexpr const char* kUnreadable = "<unreadable>";

// One row of the table: the source pieces of a scalar, what is already known about it, and the
// value it must read as.
struct ValueCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // GoogleTest accepts there, such as letters and digits.
    const char* name;
    // For a block scalar this is the header, such as "|+", and the content is in body; for a flow
    // scalar it is the whole source, quotes included.
    const char* value_text;
    const char* body; // nullptr for a flow scalar
    YamlScalarStyle style;
    // Given to the reader rather than found by it: "~" reads as null because the row says Null.
    YamlCoreType core_type;
    // Reaches the reader only through the block header, so the Clip in quoted and plain rows has
    // no effect.
    YamlChomping chomping;
    std::uint8_t indent_digit; // 0 for none
    // An explicit digit is added to this column: digit 1 under parent column 2 puts the content at
    // column 3, so a line with four spaces keeps one of them. Without a digit, content must lie
    // deeper than this column when the column is not 0.
    std::uint64_t parent_column;
    // The value text; "<null>", "<true>", "<false>" or kUnreadable for the others.
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValueCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const ValueCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

constexpr auto Plain = YamlScalarStyle::Plain;
constexpr auto Single = YamlScalarStyle::SingleQuoted;
constexpr auto Double = YamlScalarStyle::DoubleQuoted;
constexpr auto Literal = YamlScalarStyle::Literal;
constexpr auto Folded = YamlScalarStyle::Folded;
constexpr auto Str = YamlCoreType::String;
constexpr auto Clip = YamlChomping::Clip;
constexpr auto Strip = YamlChomping::Strip;
constexpr auto Keep = YamlChomping::Keep;

// Expected values follow from the bytes, so trace a row before changing it. In
// KeptBlankLinesBeforeATrailingComment the blank line before the comment is kept and the one after
// it is not, giving "a\n\n". In EscapedWhiteBeforeABreakStays the escaped tab survives, the raw
// break becomes a space, the escaped break vanishes and the empty line after it gives the line
// feed. BodyWithByteOrderMark splits its literal because "a" is a hex digit and would be taken
// into the escape before it.
const ValueCase kCases[] = {
    // Block scalars.
    {"LiteralKeepsLineBreaks", "|", "  a\n  b\n", Literal, Str, Clip, 0, 0, "a\nb\n"},
    {"LiteralKeepsDeeperIndentation", "|", "  a\n    b\n", Literal, Str, Clip, 0, 0, "a\n  b\n"},
    {"LiteralKeepWithTwoTrailingBlankLines", "|+", "  a\n\n\n", Literal, Str, Keep, 0, 0,
     "a\n\n\n"},
    {"LiteralStripWithTwoTrailingBlankLines", "|-", "  a\n\n\n", Literal, Str, Strip, 0, 0, "a"},
    {"LiteralClipWithTwoTrailingBlankLines", "|", "  a\n\n\n", Literal, Str, Clip, 0, 0, "a\n"},
    {"LiteralWithoutFinalLineBreak", "|", "  a", Literal, Str, Clip, 0, 0, "a"},
    {"OnlyBlankLinesClipToEmpty", "|", "\n  \n\n", Literal, Str, Clip, 0, 0, ""},
    {"OnlyBlankLinesKept", ">+", "\n\n", Folded, Str, Keep, 0, 0, "\n\n"},
    {"EmptyBody", "|", "", Literal, Str, Clip, 0, 0, ""},
    {"CrlfBodyReadsAsLf", "|", "  a\r\n  b\r\n", Literal, Str, Clip, 0, 0, "a\nb\n"},
    {"LeadingBlankLinesKept", "|", "\n  a\n", Literal, Str, Clip, 0, 0, "\na\n"},
    {"ExplicitDigitCountsFromTheParentColumn", "|1", "   a\n    b\n", Literal, Str, Clip, 1, 2,
     "a\n b\n"},
    {"ExplicitDigitKeepsLeadingSpacesOfTheFirstLine", "|2", "    a\n", Literal, Str, Clip, 2, 0,
     "  a\n"},
    {"ExplicitDigitWithALineShortOfIt", "|4", "  a\n", Literal, Str, Clip, 4, 0, kUnreadable},
    {"ContentNotPastTheParentColumn", "|", "  a\n", Literal, Str, Clip, 0, 2, kUnreadable},
    {"LeadingBlankLineDeeperThanTheContent", "|", "      \n  a\n", Literal, Str, Clip, 0, 0,
     kUnreadable},
    {"LessIndentedLaterLine", "|", "    a\n  b\n", Literal, Str, Clip, 0, 0, kUnreadable},
    // A comment indented less than the content ends the scalar; only comments
    // and empty lines may follow it.
    {"LessIndentedCommentEndsTheBody", "|", "      a\n    # c\n", Literal, Str, Clip, 0, 2, "a\n"},
    {"KeptBlankLinesBeforeATrailingComment", "|+", "    a\n\n  # c\n  # d\n\n", Literal, Str, Keep,
     0, 0, "a\n\n"},
    {"FoldedBeforeATrailingComment", ">", "    a\n    b\n  # c\n", Folded, Str, Clip, 0, 0,
     "a b\n"},
    {"ContentAfterATrailingComment", "|", "    a\n  # c\n  b\n", Literal, Str, Clip, 0, 0,
     kUnreadable},
    {"FoldedJoinsLinesWithASpace", ">", "  a\n  b\n", Folded, Str, Clip, 0, 0, "a b\n"},
    {"FoldedBlankLineBecomesOneBreak", ">", "  a\n\n  b\n", Folded, Str, Clip, 0, 0, "a\nb\n"},
    {"FoldedKeepsBreaksAroundAMoreIndentedLine", ">", "  a\n    b\n  c\n", Folded, Str, Clip, 0, 0,
     "a\n  b\nc\n"},
    {"FoldedBlankLineNextToAMoreIndentedLine", ">", "  a\n\n    b\n", Folded, Str, Clip, 0, 0,
     "a\n\n  b\n"},
    {"FoldedLeadingBlankLines", ">", "\n\n  a\n", Folded, Str, Clip, 0, 0, "\n\na\n"},
    {"FoldedKeepTrailingLines", ">+", "  a\n  b\n\n", Folded, Str, Keep, 0, 0, "a b\n\n"},
    {"FoldedTabStartsAMoreIndentedLine", ">", "  a\n  \tb\n  c\n", Folded, Str, Clip, 0, 0,
     "a\n\tb\nc\n"},
    {"BodyWithByteOrderMark", "|",
     "  \xEF\xBB\xBF"
     "a\n",
     Literal, Str, Clip, 0, 0, kUnreadable},
    {"BlockStyleWithoutBody", "|", nullptr, Literal, Str, Clip, 0, 0, kUnreadable},
    // Quoted scalars.
    {"SingleQuotedPlainText", "'a b'", nullptr, Single, Str, Clip, 0, 0, "a b"},
    {"SingleQuotedDoubledQuote", "'it''s'", nullptr, Single, Str, Clip, 0, 0, "it's"},
    {"DoubleQuotedEscapes", "\"a\\tb\\u00e9\\\"\"", nullptr, Double, Str, Clip, 0, 0,
     "a\tb\xC3\xA9\""},
    {"DoubleQuotedEscapedLineBreakJoinsLines", "\"ab\\\n   cd\"", nullptr, Double, Str, Clip, 0, 0,
     "abcd"},
    // Quoted scalars over several lines fold as a reader folds them: white
    // space around a break goes, one break is a space, an empty line a line
    // feed; white space before an escaped break stays.
    {"DoubleQuotedRawLineBreak", "\"ab \t\n  cd\"", nullptr, Double, Str, Clip, 0, 0, "ab cd"},
    {"SingleQuotedRawLineBreak", "'ab\n  cd'", nullptr, Single, Str, Clip, 0, 0, "ab cd"},
    {"QuotedEmptyLinesAreLineFeeds", "'a\r\n\r\n \n  b  '", nullptr, Single, Str, Clip, 0, 0,
     "a\n\nb  "},
    {"QuotedBreakAloneIsASpace", "\"\n\"", nullptr, Double, Str, Clip, 0, 0, " "},
    {"EscapedWhiteBeforeABreakStays", "\"a\\t\n b \\\n\n c\"", nullptr, Double, Str, Clip, 0, 0,
     "a\t b \nc"},
    {"DoubleQuotedAllEscapes", "\"\\_\\N\\L\\P\\ \\/\\x41\\U0001F600\"", nullptr, Double, Str, Clip,
     0, 0, "\xC2\xA0\xC2\x85\xE2\x80\xA8\xE2\x80\xA9 /A\xF0\x9F\x98\x80"},
    {"DoubleQuotedUnknownEscape", "\"a\\qb\"", nullptr, Double, Str, Clip, 0, 0, kUnreadable},
    {"DoubleQuotedInnerQuote", "\"a\"b\\n\"", nullptr, Double, Str, Clip, 0, 0, kUnreadable},
    {"SingleQuotedLoneInnerQuote", "'a'b'", nullptr, Single, Str, Clip, 0, 0, kUnreadable},
    {"HexEscapeNamingNoCharacter", "\"\\uD800\"", nullptr, Double, Str, Clip, 0, 0, kUnreadable},
    {"QuoteMissingAtTheEnd", "'ab", nullptr, Single, Str, Clip, 0, 0, kUnreadable},
    {"LoneQuote", "\"", nullptr, Double, Str, Clip, 0, 0, kUnreadable},
    {"QuotedByteOrderMark", "'\xEF\xBB\xBF'", nullptr, Single, Str, Clip, 0, 0, kUnreadable},
    {"EscapedByteOrderMark", "\"\\uFEFF\"", nullptr, Double, Str, Clip, 0, 0, kUnreadable},
    // Plain scalars.
    {"PlainOneLine", "a b", nullptr, Plain, Str, Clip, 0, 0, "a b"},
    {"PlainTwoLinesJoinWithASpace", "a\n    b", nullptr, Plain, Str, Clip, 0, 0, "a b"},
    {"PlainBlankLineBecomesABreak", "a\n\n  b\t\n  c", nullptr, Plain, Str, Clip, 0, 0, "a\nb c"},
    {"PlainTwoBlankLinesAndCr", "a\r\r\rb", nullptr, Plain, Str, Clip, 0, 0, "a\n\nb"},
    {"PlainByteOrderMark", "a\xEF\xBB\xBF", nullptr, Plain, Str, Clip, 0, 0, kUnreadable},
    // Typing.
    {"NullWhateverTheText", "~", nullptr, Plain, YamlCoreType::Null, Clip, 0, 0, "<null>"},
    {"BoolTrue", "True", nullptr, Plain, YamlCoreType::Bool, Clip, 0, 0, "<true>"},
    {"BoolFalse", "FALSE", nullptr, Plain, YamlCoreType::Bool, Clip, 0, 0, "<false>"},
    {"BoolOtherSpelling", "yes", nullptr, Plain, YamlCoreType::Bool, Clip, 0, 0, kUnreadable},
    {"QuotedBoolUnderATag", "\"true\"", nullptr, Double, YamlCoreType::Bool, Clip, 0, 0, "<true>"},
    {"IntKeptAsText", "0x1F", nullptr, Plain, YamlCoreType::Int, Clip, 0, 0, "0x1F"},
};

// Flattens a value to one string, so that a single expected column can serve every kind.
std::string describe(const YamlScalarValue& value) {
    switch (value.kind) {
    case YamlScalarValueKind::Unreadable:
        return kUnreadable;
    case YamlScalarValueKind::Null:
        return "<null>";
    case YamlScalarValueKind::Bool:
        return value.truth ? "<true>" : "<false>";
    // String, Int, Float and Other all give their text, so the table cannot tell them apart;
    // TypedAsTheCoreTypeSays checks the kind itself.
    default:
        return std::string(value.text());
    }
}

// Holds no state. The parameterized tests run under the prefix "Values/", so the plain tests of
// the same name below form a separate suite.
class ScalarComparisonValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ScalarComparisonValue, ReadsTheValue) {
    const ValueCase& c = GetParam();
    std::optional<std::string_view> body;
    // A missing body and an empty one are different input: EmptyBody reads as an empty string,
    // BlockStyleWithoutBody is unreadable. The test for nullptr is also needed because a
    // string_view cannot be made from a null pointer.
    if (c.body != nullptr) {
        body = c.body;
    }
    std::optional<YamlBlockScalarHeader> header;
    // Flow scalars have no header, so theirs stays empty.
    if (c.style == Literal || c.style == Folded) {
        // The flag is derived from the digit, so a row with 0 asks for the indentation to be found
        // from the body.
        header = YamlBlockScalarHeader{0, c.chomping, c.indent_digit != 0, c.indent_digit};
    }
    const YamlScalarValue value =
        yaml_scalar_value(c.value_text, body, c.style, c.core_type, header, c.parent_column);
    // One side is a std::string, so the characters are compared and not the pointers.
    EXPECT_EQ(describe(value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ScalarComparisonValue, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) {
                             // Names each test after its row instead of its index, so adding a row
                             // in the middle does not rename the others.
                             return std::string(info.param.name);
                         });

// The counterpart of BlockStyleWithoutBody: here the body is present and the header is missing.
// The table cannot express this, because its test builds a header for every Literal or Folded row.
TEST(ScalarComparisonValue, BodyWithoutHeaderIsUnreadable) {
    const YamlScalarValue value =
        yaml_scalar_value("|", std::string_view("  a\n"), Literal, Str, std::nullopt, 0);
    EXPECT_EQ(value.kind, YamlScalarValueKind::Unreadable);
}

TEST(ScalarComparisonValue, TypedAsTheCoreTypeSays) {
    // The text "12" stays the same while the type changes, so the kind can only come from the core
    // type: under String it remains a string although it looks like a number.
    const auto kind_of = [](YamlCoreType type) {
        return yaml_scalar_value("12", std::nullopt, Plain, type, std::nullopt, 0).kind;
    };
    EXPECT_EQ(kind_of(YamlCoreType::String), YamlScalarValueKind::String);
    EXPECT_EQ(kind_of(YamlCoreType::Int), YamlScalarValueKind::Int);
    EXPECT_EQ(kind_of(YamlCoreType::Float), YamlScalarValueKind::Float);
    EXPECT_EQ(kind_of(YamlCoreType::Other), YamlScalarValueKind::Other);
}

TEST(NormalizeLineBreaks, CrLfAndLoneCrBecomeLf) {
    // The tail is a line feed, a lone CR and a CRLF pair, hence three line feeds. Turning each CR
    // into a break without pairing it would give four.
    EXPECT_EQ(normalize_line_breaks("a\r\nb\rc\n\r\r\n"), "a\nb\nc\n\n\n");
}

TEST(ScalarValueText, StartsAfterTheLaterPropertyAndIsTrimmed) {
    const std::string text = "&x !!str  \tvalue \n";
    YamlScalar scalar;
    // Spans run from a start to an end that is not included: the anchor covers "&x" and the tag
    // "!!str".
    edit_scalar_extras(scalar).anchor = new_span(0, 2);
    edit_scalar_extras(scalar).tag = new_span(3, 8);
    // The value span starts at 0 and so covers both properties. Reading must begin at 8, where the
    // tag ends, and then drop the two spaces and the tab; starting after the anchor would leave
    // "!!str" in the result.
    scalar.value = new_span(0, 16);
    EXPECT_EQ(scalar_value_text(text, scalar), "value");
    // With both property spans empty, the start of the value span counts.
    edit_scalar_extras(scalar).tag = Span{};
    edit_scalar_extras(scalar).anchor = Span{};
    // This span runs to the end of the text, so the space and line feed after "value" must be
    // trimmed too.
    scalar.value = new_span(11, 18);
    EXPECT_EQ(scalar_value_text(text, scalar), "value");
}

} // namespace
} // namespace core_yaml_compare_comparison_value_test
} // namespace tovrin
