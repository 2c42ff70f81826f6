/*
 * Pins down how scalar text is typed, quoted and rewritten when YAML is reformatted, mostly
 * through tables of input and expected answer. The cases run from the bottom up: first the type a
 * plain text has, then whether it may stand without quotes in flow or block context, then which
 * quoting is shortest, and last the functions that combine these answers for a quoted scalar or a
 * whole node. A text loses its quotes when it is a string to the core schema, is plain-safe in its
 * context and is not typed by YAML 1.1 readers. The tests share no state, so their order does not
 * matter.
 */
#include "core/source.h"
#include "core/yaml/plan/typing.h"
#include "support/internal_error_matchers.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_plan_typing_test {
namespace {

// A plain text and the type it should get. The text is used exactly as given, so blanks in it are
// part of the case.
struct ClassifyCase {
    std::string text;
    PlainScalarType type;
};

// The whole text has to fit one pattern, otherwise it is a string. An underscore counts between
// two digits, so "1_000" is an integer, but "1__000", "1_" and "_1" are strings. The same holds on
// each side of a point and in an exponent: "1e1_0" is a float, "1e_5" is not. A sign may stand
// before a number or an infinity but not before a not-a-number spelling, so "-.inf" is a float and
// "+.nan" a string. Size plays no part: "1e999" is still a float.
TEST(ClassifyPlainScalar, TypesTextByTheCoreSchema) {
    using T = PlainScalarType;
    const ClassifyCase cases[] = {
        // Null and bool: exact spellings only.
        {"", T::Null},
        {"~", T::Null},
        {"null", T::Null},
        {"Null", T::Null},
        {"NULL", T::Null},
        {"nULL", T::String},
        {"null ", T::String}, // no trimming
        {"true", T::Bool},
        {"True", T::Bool},
        {"FALSE", T::Bool},
        {"tRUE", T::String},
        {"yes", T::String},
        {"on", T::String},
        // Decimal integers.
        {"123", T::Int},
        {"+1", T::Int},
        {"-0", T::Int},
        {"1_000", T::Int},
        {"1__000", T::String},
        {"1_", T::String},
        {"_1", T::String},
        {"+", T::String},
        {"--1", T::String},
        {" 1", T::String},
        {"1,000", T::String},
        // Prefixed integers.
        {"-0x1_F", T::Int},
        {"0x1F", T::Int},
        {"0XaBc", T::Int},
        {"0o17", T::Int},
        {"0O7", T::Int},
        {"0b101", T::Int},
        {"+0B1_0", T::Int},
        {"-0x_1", T::String},
        {"0x1_", T::String},
        {"0b", T::String},
        {"0x", T::String},
        {"0b2", T::String},
        {"0o8", T::String},
        {"0xG", T::String},
        {"1x1", T::String},
        // Floats.
        {"1e5", T::Float},
        {"1E5", T::Float},
        {"1.5e-3", T::Float},
        {"1e+5", T::Float},
        {".5", T::Float},
        {"1.", T::Float},
        {"-1.5", T::Float},
        {"1.e5", T::Float},
        {"1_0.5_0", T::Float},
        {"1e1_0", T::Float},
        {"1e999", T::Float},
        {"-.inf", T::Float},
        {"+.Inf", T::Float},
        {".INF", T::Float},
        {".nan", T::Float},
        {".NaN", T::Float},
        {"+.nan", T::String},
        {"-.NAN", T::String},
        {".iNf", T::String},
        {"inf", T::String},
        {"e5", T::String},
        {"1e", T::String},
        {"1e+", T::String},
        {"1e_5", T::String},
        {"1e5_", T::String},
        {".e5", T::String},
        {".", T::String},
        {"-.", T::String},
        {"1.2.3", T::String},
        {"1._5", T::String},
        {"1__0.5", T::String},
        {"1.5e", T::String},
        {"0x1p3", T::String},
        {"a", T::String},
    };
    for (const ClassifyCase& c : cases) {
        EXPECT_EQ(classify_plain_scalar(c.text), c.type) << c.text;
    }
}

// This predicate sees only the digits and the point. "-1.5" and "1.5e3" fail here although the
// classifier types "-1.5" and "1.5e-3" as floats, so sign and exponent have to be dealt with
// outside it. In the other direction "1e5" is a float without any point, so a false answer here
// does not rule out a float.
TEST(IsFloatDigits, NeedsAPointWithDigitsOnOneSideAtLeast) {
    for (const char* yes : {".5", "1.", "1.5", "1_0.5_0", "0.0"}) {
        EXPECT_TRUE(is_float_digits(yes)) << yes;
    }
    // The near misses: a point with no digit, no point at all, an underscore beside the point or
    // at the end, two underscores in a row, and a second point.
    for (const char* no : {".", "1", "", "1._5", "1__0.5", "1.5_", "1.5.", "-1.5", "1.5e3"}) {
        EXPECT_FALSE(is_float_digits(no)) << no;
    }
}

// Normalising accepts the same exact spellings as the classifier and gives nothing for the rest,
// so "tRUE" and "yes" stay as they are instead of becoming a boolean.
TEST(NormalisedSpellings, NormaliseBooleansAndNulls) {
    EXPECT_EQ(normalize_bool_text("True"), "true");
    EXPECT_EQ(normalize_bool_text("TRUE"), "true");
    EXPECT_EQ(normalize_bool_text("False"), "false");
    EXPECT_EQ(normalize_bool_text("tRUE"), std::nullopt);
    EXPECT_EQ(normalize_bool_text("yes"), std::nullopt);
    // The length is that of the matched spelling, 5 for "FALSE".
    EXPECT_EQ(is_bool_text("FALSE").length, 5U);
    EXPECT_FALSE(is_bool_text("").matches);

    // Empty text is written out as "null", but "~" keeps its short form. Blanks are not trimmed,
    // so " ~" is no null.
    EXPECT_EQ(null_text("Null"), "null");
    EXPECT_EQ(null_text(""), "null");
    EXPECT_EQ(null_text("~"), "~");
    EXPECT_EQ(null_text("nil"), std::nullopt);
    EXPECT_EQ(null_text(" ~"), std::nullopt);

    // The text must suit the type asked for: "true" under the null type gives nothing. Integers
    // and strings give nothing either, since no normalised spelling is offered for them here.
    EXPECT_EQ(core_tag_scalar_text("NULL", YamlCoreType::Null), "null");
    EXPECT_EQ(core_tag_scalar_text("False", YamlCoreType::Bool), "false");
    EXPECT_EQ(core_tag_scalar_text("true", YamlCoreType::Null), std::nullopt);
    EXPECT_EQ(core_tag_scalar_text("1", YamlCoreType::Int), std::nullopt);
    EXPECT_EQ(core_tag_scalar_text("x", YamlCoreType::String), std::nullopt);

    // The width is that of the text that would be written, not of the source: empty text under the
    // null type has width 4 because it becomes "null", while "~" stays at 1. Without a match the
    // width is 0.
    struct MatchCase {
        std::string text;
        YamlCoreType type;
        bool matches;
        std::size_t width;
    };
    const MatchCase cases[] = {
        {"", YamlCoreType::Null, true, 4},      {"Null", YamlCoreType::Null, true, 4},
        {"~", YamlCoreType::Null, true, 1},     {"True", YamlCoreType::Bool, true, 4},
        {"FALSE", YamlCoreType::Bool, true, 5}, {"yes", YamlCoreType::Bool, false, 0},
        {"1", YamlCoreType::Int, false, 0},     {"1.5", YamlCoreType::Float, false, 0},
        {"", YamlCoreType::String, false, 0},
    };
    for (const MatchCase& c : cases) {
        const CoreTagMatch match = matches_core_tag(c.text, c.type);
        EXPECT_EQ(match.matches, c.matches) << c.text;
        EXPECT_EQ(match.width, c.width) << c.text;
    }
}

// Unlike the classifier, which calls " 1" and "null " strings, this one trims spaces and tabs
// first. Blanks alone therefore become empty text and so null. The first character left decides on
// quoted: an unclosed "\"x" is quoted, while "x'" with its quote at the end is a string.
TEST(IsPlainOfType, TrimsAndAnswersQuotedForQuotedText) {
    EXPECT_EQ(is_plain_of_type(" 12\t"), PlainScalarType::Int);
    EXPECT_EQ(is_plain_of_type("  "), PlainScalarType::Null);
    EXPECT_EQ(is_plain_of_type(" '12'"), PlainScalarType::Quoted);
    EXPECT_EQ(is_plain_of_type("\"x"), PlainScalarType::Quoted);
    EXPECT_EQ(is_plain_of_type("x'"), PlainScalarType::String);
    // Quoted text and plain strings fall together in the core type, so the difference between them
    // is lost after this conversion.
    EXPECT_EQ(yaml_core_type_of(PlainScalarType::Quoted), YamlCoreType::String);
    EXPECT_EQ(yaml_core_type_of(PlainScalarType::String), YamlCoreType::String);
    EXPECT_EQ(yaml_core_type_of(PlainScalarType::Float), YamlCoreType::Float);
}

// The expected answers for one text in flow and in block context. Flow is the stricter of the two:
// each row that is safe in flow is also safe in block.
struct SafetyCase {
    std::string text;
    bool flow;
    bool block;
};

TEST(PlainSafety, DecidesPerContext) {
    // White space is judged by its place. A no-break space between letters is harmless, but at
    // either end a reader could trim it, so the text is unsafe there. A tab makes the text unsafe
    // even in the middle. Likewise "#" matters only at the start or after a blank, and ":" only at
    // the end or before a blank, which is why "a#b" and "a:b" pass and "a #b" and "a: b" do not.
    const SafetyCase cases[] = {
        {"plain", true, true},
        {"two words", true, true},
        {"-x", true, true},
        // YAML 1.1 readers take a leading ":" and any "?" in flow context
        // for indicators.
        {":x", false, true},
        {"?x", false, true},
        {"a?b", false, true},
        {"x:8080", true, true},
        {"--", true, true},
        {"a:b", true, true},
        {"a#b", true, true},
        {"a'b", true, true},
        {"a\"b", true, true},
        {"it's", true, true},
        {"caf\u00e9", true, true},
        {"a\u00a0b", true, true},
        {"a\u2028b", true, true},
        // Flow indicators after the first character: block context only.
        {"a,b", false, true},
        {"a[b]", false, true},
        {"a{b}", false, true},
        // Indicators at the start.
        {",a", false, false},
        {"[a", false, false},
        {"]a", false, false},
        {"{a", false, false},
        {"}a", false, false},
        {"#a", false, false},
        {"&a", false, false},
        {"*a", false, false},
        {"!a", false, false},
        {"|", false, false},
        {">a", false, false},
        {"%a", false, false},
        {"@a", false, false},
        {"`a", false, false},
        {"'a", false, false},
        {"\"a", false, false},
        {"- x", false, false},
        {"-", false, false},
        {":", false, false},
        {"?", false, false},
        {"? x", false, false},
        // Any Unicode white space after a leading "-", ":" or "?".
        {"-\u00a0x", false, false},
        {":\u3000x", false, false},
        // Comments and mapping separators.
        {"a #b", false, false},
        {"a: b", false, false},
        {"a:", false, false},
        // White space and controls.
        {"", false, false},
        {" a", false, false},
        {"a ", false, false},
        {"\u00a0a", false, false},
        {"a\u00a0", false, false},
        {"a\u2029", false, false},
        {"a\tb", false, false},
        {"a\nb", false, false},
        {"a\x7F", false, false},
        {"a\u0085b", false, false},
        {"a\u009fb", false, false},
        {"a\ufeffb", false, false},
        {"a\ufffeb", false, false},
        {"a\uffff", false, false},
        {"\u000b", false, false},
        // Longer texts, where what ends a plain scalar stands in or after a
        // run of eight or more bytes of printable ASCII.
        {"abcdefgh ijklmnop qrstuvwx", true, true},
        {"abcdefghijklmnop#q", true, true},
        {"abcdefgh:ijklmnop", true, true},
        {"abcdefgh\u00e9 ijklmnop", true, true},
        {"abcdefgh, ijklmnop", false, true},
        {"abcdefgh #x", false, false},
        {"abcdefghijklmnopqrstuvw #x", false, false},
        {"abcdefgh: x", false, false},
        {"abcdefghijklmnop:", false, false},
        {"abcdefghijklmnop ", false, false},
        {"abcdefghijklmnop\u00a0", false, false},
        {"abcdefghijklmno\x7F", false, false},
        {"abcdefghijklmnop\tq", false, false},
        {"abcdefghi\u0085jklmnopq", false, false},
    };
    for (const SafetyCase& c : cases) {
        EXPECT_EQ(plain_safe_in_flow(c.text), c.flow) << c.text;
        EXPECT_EQ(plain_safe_in_block(c.text), c.block) << c.text;
    }
}

// Two conditions have to hold: the text is typed as a string and it is plain-safe in the given
// context, where the flag stands for flow. "12" fails on its type, "a,b" fails in flow on its
// comma. "yes" passes because the core schema reads it as a string; what YAML 1.1 readers make of
// it is a separate question.
TEST(KeepsPlainMeaning, NeedsAStringThatIsPlainSafe) {
    EXPECT_TRUE(keeps_plain_meaning("yes", true));
    EXPECT_TRUE(keeps_plain_meaning("a,b", false));
    EXPECT_FALSE(keeps_plain_meaning("a,b", true));
    EXPECT_FALSE(keeps_plain_meaning("12", false));
    EXPECT_FALSE(keeps_plain_meaning("true", false));
    EXPECT_FALSE(keeps_plain_meaning("", false));
    EXPECT_FALSE(keeps_plain_meaning("~", false));
    EXPECT_FALSE(keeps_plain_meaning("'x'", false));
    EXPECT_FALSE(keeps_plain_meaning(" x", false));
}

// The old schema types more than the core one does. "yes" and "1.2.3" are strings to the
// classifier but count as typed here, so quotes around them must not be dropped.
TEST(TypedByYaml11Readers, CoversBooleansDatesAndNumbersOfTheOldSchema) {
    const char* const typed[] = {"yes",
                                 "No",
                                 "ON",
                                 "off",
                                 "y",
                                 "N",
                                 "<<",
                                 "=",
                                 "2022-12-22",
                                 "2001-12-14t21:59:43.10-05:00",
                                 "2001-12-14 21:59:43.10 -5",
                                 "50:00:00:01:00:16",
                                 "22:33",
                                 "190:20:30.15",
                                 "0b1010",
                                 "0x_1A",
                                 "017",
                                 "1_000",
                                 "+12",
                                 "-.inf",
                                 ".NaN",
                                 "6.8523015e+5",
                                 "1.2.3"};
    for (const char* text : typed) {
        EXPECT_TRUE(typed_by_yaml11_readers(text)) << text;
    }
    // A typed beginning is not enough, the whole text has to fit: "12 monkeys" and "1.2.3-beta"
    // start like numbers and "yesterday" starts with a letter that is typed on its own. A colon
    // between letters, as in "a:b", does not make a base-60 number.
    const char* const strings[] = {"yesterday",  "onboard", "x", "a b", "v1.2",     "1.2.3-beta",
                                   "12 monkeys", "",        "-", "a:b", "https://x"};
    for (const char* text : strings) {
        EXPECT_FALSE(typed_by_yaml11_readers(text)) << text;
    }
    // Here the YAML 1.1 check joins the plain test. "no" is a string in the core schema, yet it
    // has to keep its quotes.
    EXPECT_TRUE(quoted_text_may_be_plain("yesterday", false));
    EXPECT_FALSE(quoted_text_may_be_plain("no", false));
    EXPECT_FALSE(quoted_text_may_be_plain("2022-12-22", true));
}

struct QuoteCase {
    std::string text;
    bool prefer_single;
    std::string quoted;
};

// The preference only breaks a tie. The two quotes cost the same in both forms, so the difference
// comes from the content: a single quote is doubled in single quotes, a backslash or double quote
// is escaped in double quotes. For a\b that makes 5 bytes against 6, so single quotes win although
// double ones are preferred. Characters that need an escape overrule both length and preference.
TEST(QuoteScalarText, TakesTheShorterFormWithTheTieToTheCaller) {
    const QuoteCase cases[] = {
        // 6 bytes double-quoted against 7 with the doubled quote.
        {"it's", true, "\"it's\""},
        {"it's", false, "\"it's\""},
        {"a", true, "'a'"},
        {"a", false, "\"a\""},
        {"", true, "''"},
        {"", false, "\"\""},
        {"a\\b", false, "'a\\b'"},
        {"\"", false, "'\"'"},
        {"''", true, "\"''\""},
        {"a,b", true, "'a,b'"},
        // Characters that need an escape force double quotes.
        {"a\tb", true, "\"a\\tb\""},
        {"\u0085", true, "\"\\x85\""},
        {"\ufeff", true, "\"\\uFEFF\""},
        {"it's\n", true, "\"it's\\n\""},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(quote_scalar_text(c.text, c.prefer_single), c.quoted) << c.text;
    }
}

TEST(EscapeDoubleQuoted, WritesEveryEscapeWithUpperCaseHex) {
    // The explicit length of 9 is needed because the literal starts with a NUL, at which the
    // string would otherwise end and be empty.
    const std::string all_named = std::string("\0\a\b\t\n\v\f\r\x1B", 9) + "\"\\";
    EXPECT_EQ(escape_double_quoted(all_named), R"("\0\a\b\t\n\v\f\r\e\"\\")");
    // Control characters without a short name take two hex digits up to U+009F; the characters of
    // the next check lie above U+00FF and need the four-digit form.
    EXPECT_EQ(escape_double_quoted("\x01\x1F\x7F\u0080\u009f"), R"("\x01\x1F\x7F\x80\x9F")");
    EXPECT_EQ(escape_double_quoted("\ufeff\ufffe\uffff"), R"("\uFEFF\uFFFE\uFFFF")");
    // Everything else stays: "/", "'", non-ASCII and white space beyond ASCII.
    EXPECT_EQ(escape_double_quoted("/'\u00e9\u00a0\u2028\U0001F600"),
              "\"/'\u00e9\u00a0\u2028\U0001F600\"");
}

// The inner text can be taken as it stands only if the source between the quotes equals the value.
// A backslash is literal in single quotes but starts an escape in double quotes, so 'a\b' gives
// its text and "a\b" gives nothing. A doubled single quote would have to be joined first. A lone
// quote character is not an empty scalar, as the opening and closing quotes must be two
// characters.
TEST(QuotedInnerText, GivesTheTextOnlyWhenNothingNeedsUnescaping) {
    EXPECT_EQ(quoted_inner_text("\"abc\""), "abc");
    EXPECT_EQ(quoted_inner_text("\"\""), "");
    EXPECT_EQ(quoted_inner_text("'ab'"), "ab");
    EXPECT_EQ(quoted_inner_text("'a\"b'"), "a\"b");
    EXPECT_EQ(quoted_inner_text("'a\\b'"), "a\\b");
    for (const char* none :
         {"\"a\\b\"", "\"a\nb\"", "\"a\rb\"", "\"a\"b\"", "'a''b'", "'", "\"", "'a\"", "ab", ""}) {
        EXPECT_EQ(quoted_inner_text(none), std::nullopt) << none;
    }
}

struct ScanCase {
    std::string quoted;
    bool flow;
    std::optional<std::uint64_t> width; // nothing: undecided or invalid
};

TEST(QuotedPlainClass, DecidesPlainOrQuotedWidthInOnePass) {
    const ScanCase cases[] = {
        // Plain: the character count.
        {"\"hello world\"", true, 11},
        {"'it''s'", true, 4},
        {"\"caf\\u00e9\"", true, 4},
        {"'a,b'", false, 3},
        // Quoted: single wins a tie here.
        {"'a,b'", true, 5},
        {"\"a: b\"", true, 6},
        {"\"- x\"", false, 5},
        {"\"a?b\"", false, 3},
        {"\"a?b\"", true, 5},
        {"\":80\"", true, 5},
        {"\"\"", true, 2},
        {"\" a\"", true, 4},
        {"\"\\u00a0x\"", true, 4},
        {"\"a\\u00a0\"", true, 4},
        {"\"-\\u00a0x\"", true, 5},
        {"\"a:\"", true, 4},
        // Double quotes needed: the escaped width.
        {"\"a\\tb\"", true, 6},
        {"\"\\ufeff\"", true, 8},
        {"\"\\x01\"", true, 6},
        // Texts that are typed null, bool, int or float stay quoted.
        {"\"123\"", true, 5},
        {"\"1e5\"", true, 5},
        {"\"~\"", true, 3},
        {"\"True\"", true, 6},
        {"\"0x1F\"", true, 6},
        // Keyword characters only, but a string: left to the re-styling.
        {"\"abc\"", true, std::nullopt},
        {"\"tRUE\"", true, std::nullopt},
        // A digit run too long for the keyword buffer: still a number to
        // YAML 1.1 readers, so it stays quoted.
        {"\"11111111111111111\"", true, 19},
        {"\"2022-12-22 10:00:00\"", true, 21},
        {"\"yes\"", true, 5},
        // Not valid one-line quoted scalars.
        {"\"a", true, std::nullopt},
        {"'a'b'", true, std::nullopt},
        {"\"a\\qb\"", true, std::nullopt},
        {"\"a\nb\"", true, std::nullopt},
        {"\"a\\\nb\"", true, std::nullopt},
        {"\"a\"b\"", true, std::nullopt},
        {"\"\\uD800\"", true, std::nullopt},
    };
    for (const ScanCase& c : cases) {
        EXPECT_EQ(quoted_plain_class(c.quoted, c.flow), c.width) << c.quoted << " flow " << c.flow;
    }
}

// The counts describe the decoded text, not its source: é, a single quote, a tab, U+FEFF and
// U+0001 are 5 characters and 2 + 1 + 1 + 3 + 1 = 8 bytes.
TEST(PlainScan, TracksBothQuotedLengths) {
    const std::optional<PlainScan> scan = scan_quoted_scalar("\"\u00e9'\\t\\ufeff\\x01\"", true);
    ASSERT_TRUE(scan.has_value());
    EXPECT_EQ(scan->char_count, 5U);
    EXPECT_EQ(scan->byte_count, 8U);
    EXPECT_EQ(scan->single_quote_count, 1U);
    // Quotes 2, "é" 2 bytes and 1 character, "'" 1, "\t" 2, "\uFEFF" 6, "\x01" 4.
    EXPECT_EQ(scan->double_quoted_length, 17U);
    // One less than the length, because é takes two bytes but one column.
    EXPECT_EQ(scan->double_quoted_width, 16U);
    EXPECT_TRUE(scan->needs_double_quotes);
    EXPECT_TRUE(scan->not_keyword);
    EXPECT_FALSE(scan->keyword_valid);
    EXPECT_EQ(scan->first, U'\u00e9');
    EXPECT_EQ(scan->last, U'\x01');

    // A single-quoted scalar prefers its own style on a tie.
    const std::optional<PlainScan> number = scan_quoted_scalar("'12'", false);
    ASSERT_TRUE(number.has_value());
    EXPECT_EQ(number->keyword_length, 2U);
    // An integer cannot lose its quotes without changing its type, so both calls give 2 digits
    // plus 2 quotes.
    EXPECT_EQ(decide_plain_scan(*number, true), 4U);
    EXPECT_EQ(decide_plain_scan(*number, false), 4U);
}

struct RestyleCase {
    std::string quoted;
    bool flow;
    std::optional<std::string> result;
};

TEST(RestyleQuotedText, WritesPlainWhenTheValueStaysAndElseTheShorterQuoting) {
    const RestyleCase cases[] = {
        {"\"yesterday\"", true, "yesterday"},
        {"'a b'", true, "a b"},
        // Texts that YAML 1.1 readers type keep their quotes.
        {"\"yes\"", true, "\"yes\""},
        {"'off'", true, "'off'"},
        {"\"2022-12-22\"", true, "\"2022-12-22\""},
        {"\"it's\"", true, "it's"},
        {"\"a,b\"", false, "a,b"},
        {"\"a\\x41\"", false, "aA"},
        // Typed values stay quoted: the own style wins a tie.
        {"\"123\"", true, "\"123\""},
        {"'123'", true, "'123'"},
        {"\"\"", true, "\"\""},
        {"''", false, "''"},
        {"\"a,b\"", true, "\"a,b\""},
        {"'  a'", false, "'  a'"},
        // A change of quoting where it is shorter.
        {"'it''s: x'", false, "\"it's: x\""},
        {"\"\\\"x\"", false, "'\"x'"},
        {"\"a\\nb\"", false, "\"a\\nb\""},
        {"\"\\u0085\"", false, "\"\\x85\""},
        // Nothing for line breaks and for text that does not decode.
        {"'a\nb'", false, std::nullopt},
        {"\"a\\\n b\"", false, std::nullopt},
        {"\"bad", false, std::nullopt},
        {"\"\\q\"", false, std::nullopt},
        {"plain", false, std::nullopt},
    };
    for (const RestyleCase& c : cases) {
        EXPECT_EQ(restyle_quoted_text(c.quoted, c.flow), c.result) << c.quoted;
    }
}

// A scalar whose value span is [start, end), without properties.
YamlNode scalar_node(std::size_t start, std::size_t end, YamlScalarStyle style) {
    // The string type is fixed and the extras stay unset, so a test that needs a tag, an anchor or
    // another type sets it on the node itself.
    YamlScalar scalar;
    scalar.value = new_span(start, end);
    scalar.style = style;
    scalar.core_type = YamlCoreType::String;
    return new_yaml_node(std::move(scalar), start, end, {}, 0);
}

TEST(ChooseFlowScalarStyle, RestylesOnlyPlainQuotedStrings) {
    const std::string source = "k: \"yep\"";
    YamlNode node = scalar_node(3, 8, YamlScalarStyle::DoubleQuoted);
    EXPECT_EQ(choose_flow_scalar_style(source, node, true), "yep");

    // Builds a fresh node for each change, so that a check fails for that one property and not for
    // something left by the check before.
    auto with = [&](auto change) {
        YamlNode copy = scalar_node(3, 8, YamlScalarStyle::DoubleQuoted);
        change(std::get<YamlScalar>(copy.payload));
        return choose_flow_scalar_style(source, copy, true);
    };
    // The span covers just the "k" of the key, which is no tag. That a tag is present is enough to
    // leave the scalar alone, whatever the span holds.
    EXPECT_EQ(with([](YamlScalar& s) { edit_scalar_extras(s).tag = new_span(0, 1); }),
              std::nullopt);
    EXPECT_EQ(with([](YamlScalar& s) { edit_scalar_extras(s).anchor = new_span(0, 1); }),
              std::nullopt);
    EXPECT_EQ(with([](YamlScalar& s) { s.core_type = YamlCoreType::Other; }), std::nullopt);
    EXPECT_EQ(with([](YamlScalar& s) { s.style = YamlScalarStyle::Plain; }), std::nullopt);
    EXPECT_EQ(with([](YamlScalar& s) { edit_scalar_extras(s).header_line = new_span(0, 8); }),
              std::nullopt);
    // This body has no length, yet it counts as set, so presence must not be judged by whether the
    // span is empty.
    EXPECT_EQ(with([](YamlScalar& s) { edit_scalar_extras(s).body = new_span(8, 8); }),
              std::nullopt);

    const YamlNode alias = new_yaml_node(YamlAlias{new_span(3, 5), {}}, 3, 5, {}, 0);
    EXPECT_EQ(choose_flow_scalar_style(source, alias, true), std::nullopt);
}

// The scalar's source text is replaced by the given one while its properties are kept. In the
// first case both properties lie within the value span: the two blanks between them survive, but
// the gap before the value shrinks to one space.
TEST(RenderCoreScalarText, PutsTheValueBehindThePropertiesAsWritten) {
    // Properties inside the value span are copied as written, trimmed.
    const std::string source = "k: !!bool  &a  True";
    YamlNode node = scalar_node(3, source.size(), YamlScalarStyle::Plain);
    auto& scalar = std::get<YamlScalar>(node.payload);
    edit_scalar_extras(scalar).tag = new_span(3, 9);
    edit_scalar_extras(scalar).anchor = new_span(11, 13);
    EXPECT_EQ(render_core_scalar_text(source, node, "true"), "!!bool  &a true");

    // Properties outside the value span: joined by one space in source order.
    const std::string outside = "&a !!null ~";
    YamlNode tilde = scalar_node(10, 11, YamlScalarStyle::Plain);
    auto& tilde_scalar = std::get<YamlScalar>(tilde.payload);
    edit_scalar_extras(tilde_scalar).tag = new_span(3, 9);
    edit_scalar_extras(tilde_scalar).anchor = new_span(0, 2);
    EXPECT_EQ(render_core_scalar_text(outside, tilde, "~"), "&a !!null ~");

    const YamlNode bare = scalar_node(10, 11, YamlScalarStyle::Plain);
    EXPECT_EQ(render_core_scalar_text(outside, bare, "null"), "null");

    // Passing a scalar is a precondition here and breaking it is an internal error, whereas the
    // choice of a flow style just gives nothing for an alias.
    const YamlNode alias = new_yaml_node(YamlAlias{new_span(0, 2), {}}, 0, 2, {}, 0);
    EXPECT_INTERNAL_ERROR(render_core_scalar_text(outside, alias, "x"),
                          "core scalar text rendered for a node that is not a scalar");
}

// A tag that only repeats what the collection's syntax already says is redundant: !!map on a
// mapping, !!seq on a sequence. The same tag on the other kind, a local tag or an anchor carries
// information and counts as explicit.
TEST(CollectionProperties, DropOnlyTheKindsOwnTag) {
    const std::string source = "!!map !!seq &a !x";
    const Span map_tag = new_span(0, 5);
    const Span seq_tag = new_span(6, 11);
    const Span anchor = new_span(12, 14);
    const Span local_tag = new_span(15, 17);

    EXPECT_FALSE(has_non_map_tag(source, map_tag));
    // A default span stands for an absent tag.
    EXPECT_FALSE(has_non_map_tag(source, Span{}));
    EXPECT_TRUE(has_non_map_tag(source, seq_tag));

    auto mapping = [&](Span tag, Span anchor_span) {
        YamlBlockMapping payload;
        payload.tag = tag;
        payload.anchor = anchor_span;
        return new_yaml_node(std::move(payload), 0, 1, {}, 0);
    };
    auto flow_sequence = [&](Span tag, Span anchor_span) {
        YamlFlowSequence payload;
        payload.tag = tag;
        payload.anchor = anchor_span;
        return new_yaml_node(std::move(payload), 0, 1, {}, 0);
    };
    EXPECT_FALSE(has_explicit_properties(source, mapping(map_tag, Span{})));
    EXPECT_FALSE(has_explicit_properties(source, mapping(Span{}, Span{})));
    EXPECT_TRUE(has_explicit_properties(source, mapping(map_tag, anchor)));
    EXPECT_TRUE(has_explicit_properties(source, mapping(seq_tag, Span{})));
    EXPECT_TRUE(has_explicit_properties(source, mapping(local_tag, Span{})));
    EXPECT_FALSE(has_explicit_properties(source, flow_sequence(seq_tag, Span{})));
    EXPECT_TRUE(has_explicit_properties(source, flow_sequence(map_tag, Span{})));
    EXPECT_TRUE(has_explicit_properties(source, flow_sequence(Span{}, anchor)));

    // The question is put to collections only: a scalar gets false even with a local tag, so this
    // answer cannot be used to tell whether a scalar has properties.
    YamlScalar scalar;
    edit_scalar_extras(scalar).tag = local_tag;
    EXPECT_FALSE(has_explicit_properties(source, new_yaml_node(std::move(scalar), 0, 1, {}, 0)));
}

// The two predicates are not opposites. Empty text and "a\tb" fail the first and yet hold nothing
// that the second objects to, because tabs and line feeds may stand in a block body. The edges are
// also looser than for plain text: a leading no-break space is accepted here but makes a plain
// scalar unsafe.
TEST(PrintablePredicates, SeparateControlsFromPrintableText) {
    for (const char* yes : {"a", "a b", "caf\u00e9", "\u00a0a"}) {
        EXPECT_TRUE(is_single_printable_line(yes)) << yes;
    }
    for (const char* no : {"", " a", "a ", "\ta", "a\tb", "a\nb", "a\rb", "a\x7F", "a\u0085"}) {
        EXPECT_FALSE(is_single_printable_line(no)) << no;
    }
    // A byte-order mark or a noncharacter cannot stand raw in a block body.
    for (const char* yes :
         {"a\rb", "\x01", "a\x7F", "\u0085", "\u009f", "\v", "a\ufeff", "\uffff", "\ufffe"}) {
        EXPECT_TRUE(has_non_printable_char(yes)) << yes;
    }
    for (const char* no : {"", "a\tb\nc", "caf\u00e9", "\u00a0"}) {
        EXPECT_FALSE(has_non_printable_char(no)) << no;
    }
}

} // namespace
} // namespace core_yaml_plan_typing_test
} // namespace tovrin
