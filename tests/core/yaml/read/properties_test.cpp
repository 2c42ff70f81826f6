#include "core/yaml/read/properties.h"
#include "support/internal_error_matchers.h"

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_properties_test {
namespace {

std::string range_of(std::string_view text, std::optional<ByteRange> range) {
    if (!range) {
        return "<none>";
    }
    return std::string(text.substr(range->start, range->end - range->start));
}

struct SplitCase {
    std::string text;
    std::string tag;    // "<none>" when absent
    std::string anchor; // "<none>" when absent
    std::size_t content_start;
    std::size_t content_end;
};

TEST(SplitNodeProperties, SplitsTagAndAnchorInEitherOrder) {
    const SplitCase cases[] = {
        {"value", "<none>", "<none>", 0, 5},
        {"two words", "<none>", "<none>", 0, 9},
        {"value \t ", "<none>", "<none>", 0, 5},
        {"!!str &a value", "!!str", "&a", 9, 14},
        {"&a !!str value", "!!str", "&a", 9, 14},
        {"  !t\t&a  x y  ", "!t", "&a", 9, 12},
        // A later token of the same kind replaces the earlier one.
        {"!a !b x", "!b", "<none>", 6, 7},
        {"&a &b x", "<none>", "&b", 6, 7},
        // Only a property-only text: the content is empty at the trimmed end.
        {"!!str", "!!str", "<none>", 5, 5},
        {"!!str &a  ", "!!str", "&a", 8, 8},
        // Properties stand in front only.
        {"x !t &a", "<none>", "<none>", 0, 7},
        {" x !t", "<none>", "<none>", 1, 5},
        // A tag glued to its value takes the value into the tag token.
        {"!!strvalue", "!!strvalue", "<none>", 10, 10},
        {"!!int'12'", "!!int'12'", "<none>", 9, 9},
        // A vertical tab is no blank: it stays inside the token.
        {"!t\vx y", "!t\vx", "<none>", 5, 6},
        {"\vx", "<none>", "<none>", 0, 2},
        // Empty and all-blank ranges.
        {"", "<none>", "<none>", 0, 0},
        {" \t\r\n\f", "<none>", "<none>", 5, 5},
        {"!\u00e9 \u00e9", "!\u00e9", "<none>", 4, 6},
    };
    for (const SplitCase& c : cases) {
        const NodeProperties p = split_node_properties(c.text, 0, c.text.size());
        EXPECT_EQ(range_of(c.text, p.tag), c.tag) << c.text;
        EXPECT_EQ(range_of(c.text, p.anchor), c.anchor) << c.text;
        EXPECT_EQ(p.content.start, c.content_start) << c.text;
        EXPECT_EQ(p.content.end, c.content_end) << c.text;
    }
}

TEST(SplitNodeProperties, WorksOnARangeInsideALongerText) {
    const std::string text = "key: !t &a v  # note";
    const NodeProperties p = split_node_properties(text, 5, 14);
    EXPECT_EQ(range_of(text, p.tag), "!t");
    EXPECT_EQ(p.tag->start, 5U);
    EXPECT_EQ(range_of(text, p.anchor), "&a");
    EXPECT_EQ(p.content.start, 11U);
    EXPECT_EQ(p.content.end, 12U);

    // The same through a span; the empty span at an offset gives an empty
    // content there.
    EXPECT_EQ(split_node_properties_in_span(text, new_span(5, 14)), p);
    const NodeProperties empty = split_node_properties_in_span(text, new_span(3, 3));
    EXPECT_FALSE(empty.tag.has_value());
    EXPECT_EQ(empty.content, (ByteRange{3, 3}));
}

TEST(SplitNodeProperties, RefusesRangesOutsideTheText) {
    EXPECT_INTERNAL_ERROR(split_node_properties("abc", 2, 1),
                          "node properties range out of bounds");
    EXPECT_INTERNAL_ERROR(split_node_properties("abc", 0, 4),
                          "node properties range out of bounds");
}

struct DecodeCase {
    std::string text;
    std::string value;
};

TEST(DecodeQuotedScalar, DecodesSingleQuotedText) {
    const DecodeCase cases[] = {
        {"''", ""},
        {"'plain'", "plain"},
        {"'it''s'", "it's"},
        {"''''", "'"},
        {"'a\\nb'", "a\\nb"}, // no escapes in single quotes
        {"'\"'", "\""},
        {"'caf\u00e9 \u3000'", "caf\u00e9 \u3000"},
        // Raw line breaks are copied; folding is not done here.
        {"'a\nb'", "a\nb"},
        {"'a\r\n  b'", "a\r\n  b"},
    };
    for (const DecodeCase& c : cases) {
        const auto value = decode_quoted_scalar(c.text, QuotedScalarMode::Lenient);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
    }
}

TEST(DecodeQuotedScalar, DecodesEveryDoubleQuotedEscape) {
    const DecodeCase cases[] = {
        {R"("")", ""},
        {"\"\\t|\\\t|\\0|\\a|\\b|\\e|\\f|\\n|\\r|\\v\"", // "\\" + TAB too
         std::string("\t|\t|") + '\0' + "|\a|\b|\x1B|\f|\n|\r|\v"},
        {R"("\"\/\\")", "\"/\\"},
        {R"("\x41")", "A"},
        {R"("\x7f\xFF")", "\x7F\u00ff"},
        {R"("\u00e9\u00E9")", "\u00e9\u00e9"},
        {R"("\ufeff")", "\ufeff"},
        {R"("\U0001F600")", "\U0001F600"},
        {R"("\U0010FFFF")", "\U0010FFFF"},
        {R"("single'quote")", "single'quote"},
        {"\"caf\u00e9\"", "caf\u00e9"},
        // An escaped line break joins the lines without the break and without
        // the next line's leading spaces and TABs.
        {"\"a\\\n   b\"", "ab"},
        {"\"a\\\r\n \t b\"", "ab"},
        {"\"a\\\rb\"", "ab"},
        {"\"a \\\n\"", "a "},
    };
    for (const DecodeCase& c : cases) {
        const auto value = decode_quoted_scalar(c.text, QuotedScalarMode::Lenient);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
    }
}

TEST(DecodeQuotedScalar, RefusesWhatIsNoValidQuotedScalar) {
    const std::string texts[] = {
        "",
        "'",
        "\"",
        "plain",
        "'a\"",
        "\"a'",
        " 'a'", // the text is not trimmed here
        // A lone single quote inside.
        "'a'b'",
        "'''",
        // Raw line breaks inside double quotes.
        "\"a\nb\"",
        "\"a\rb\"",
        // An escaped break followed by a raw one.
        "\"a\\\n\nb\"",
        // Valid YAML escapes this formatter refuses on purpose.
        R"("\ ")",
        R"("\_")",
        R"("\N")",
        R"("\L")",
        R"("\P")",
        R"("\q")",
        "\"\\\u00e9\"",
        // A backslash at the end escapes the closing quote.
        R"("a\")",
        // Hex escapes: too few digits, a non-digit, a surrogate, beyond U+10FFFF.
        R"("\x4")",
        R"("\xG1")",
        R"("\u12")",
        R"("\uD800")",
        R"("\uDFFF")",
        R"("\U00110000")",
        R"("\UFFFFFFFF")",
        // A double quote inside that no backslash escapes would have closed
        // the scalar.
        R"("a"b")",
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(decode_quoted_scalar(text, QuotedScalarMode::Lenient).has_value()) << text;
        EXPECT_FALSE(decode_quoted_scalar(text, QuotedScalarMode::StrictSingleQuoted).has_value())
            << text;
    }
}

TEST(DecodeQuotedScalar, StrictModeRefusesRawLineBreaksInSingleQuotes) {
    EXPECT_FALSE(decode_quoted_scalar("'a\nb'", QuotedScalarMode::StrictSingleQuoted));
    EXPECT_FALSE(decode_quoted_scalar("'a\rb'", QuotedScalarMode::StrictSingleQuoted));
    EXPECT_EQ(decode_quoted_scalar("'it''s'", QuotedScalarMode::StrictSingleQuoted), "it's");
    // Double quotes decode the same in both modes.
    EXPECT_EQ(decode_quoted_scalar("\"a\\\n b\"", QuotedScalarMode::StrictSingleQuoted), "ab");
}

TEST(DecodeHexEscape, ReadsExactlyTheGivenDigitsAsAScalarValue) {
    struct Case {
        std::string stream;
        std::size_t digits;
        std::optional<char32_t> value;
    };
    const Case cases[] = {
        {"41", 2, U'A'},
        {"41zz", 2, U'A'}, // what follows is not read
        {"ff", 2, 0xFF},
        {"00", 2, 0},
        {"4", 2, std::nullopt},
        {"", 2, std::nullopt},
        {"4G", 2, std::nullopt},
        {" 4", 2, std::nullopt},
        {"00E9", 4, 0xE9},
        {"D7FF", 4, 0xD7FF},
        {"D800", 4, std::nullopt},
        {"dfff", 4, std::nullopt},
        {"E000", 4, 0xE000},
        {"FFFF", 4, 0xFFFF},
        {"0010FFFF", 8, 0x10FFFF},
        {"00110000", 8, std::nullopt},
        {"FFFFFFFF", 8, std::nullopt},
        {"0000D800", 8, std::nullopt},
        {"0001F60", 8, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_hex_escape(c.stream, c.digits), c.value) << c.stream;
    }
}

TEST(IsDecimalDigits, AllowsSingleUnderscoresBetweenDigits) {
    for (const char* yes : {"0", "123", "1_000", "1_2_3", "007"}) {
        EXPECT_TRUE(is_decimal_digits(yes)) << yes;
    }
    for (const char* no : {"", "_", "_1", "1_", "1__0", "+1", "-1", "1.0", "1a", " 1", "\u0661"}) {
        EXPECT_FALSE(is_decimal_digits(no)) << no;
    }
}

struct CoreTagCase {
    std::string value;
    std::optional<std::string> tag;
    YamlCoreType type;
};

TEST(CheckCoreTag, TypesUntaggedTextAsWritten) {
    const CoreTagCase cases[] = {
        {"", std::nullopt, YamlCoreType::Null},
        {"  ~ ", std::nullopt, YamlCoreType::Null},
        {" true\t", std::nullopt, YamlCoreType::Bool},
        {"12", std::nullopt, YamlCoreType::Int},
        {"0x1F", std::nullopt, YamlCoreType::Int},
        {"1.5", std::nullopt, YamlCoreType::Float},
        {"yes", std::nullopt, YamlCoreType::String},
        {"a b", std::nullopt, YamlCoreType::String},
        {"'12'", std::nullopt, YamlCoreType::String},
        {" \"true\"", std::nullopt, YamlCoreType::String},
        {"'broken", std::nullopt, YamlCoreType::String},
    };
    for (const CoreTagCase& c : cases) {
        EXPECT_EQ(check_core_tag(c.value, c.tag), c.type) << c.value;
    }
}

TEST(CheckCoreTag, ChecksTheTextAgainstEachCoreTag) {
    const CoreTagCase cases[] = {
        // "!!str" takes any text.
        {"12", "!!str", YamlCoreType::String},
        {"'broken", "!!str", YamlCoreType::String},
        {"", "!!str", YamlCoreType::String},
        // "!!int": decimal only, with an optional sign.
        {"-1_000", "!!int", YamlCoreType::Int},
        {"+5", "!!int", YamlCoreType::Int},
        {" 42 ", "!!int", YamlCoreType::Int},
        {"1__000", "!!int", YamlCoreType::Other},
        {"_1000", "!!int", YamlCoreType::Other},
        {"1000_", "!!int", YamlCoreType::Other},
        {"0x1F", "!!int", YamlCoreType::Other},
        {"0o17", "!!int", YamlCoreType::Other},
        {"1.0", "!!int", YamlCoreType::Other},
        {"-", "!!int", YamlCoreType::Other},
        {"", "!!int", YamlCoreType::Other},
        // Quoted text is decoded first.
        {"'12'", "!!int", YamlCoreType::Int},
        {"\"1_2\"", "!!int", YamlCoreType::Int},
        {"\"\\x31\"", "!!int", YamlCoreType::Int},
        {"'12", "!!int", YamlCoreType::Other},
        {"' 12'", "!!int", YamlCoreType::Other},
        // "!!bool": the six spellings only.
        {"True", "!!bool", YamlCoreType::Bool},
        {"FALSE", "!!bool", YamlCoreType::Bool},
        {"'false'", "!!bool", YamlCoreType::Bool},
        {"yes", "!!bool", YamlCoreType::Other},
        {"tRUE", "!!bool", YamlCoreType::Other},
        // "!!null": the empty value is no null here.
        {"~", "!!null", YamlCoreType::Null},
        {"NULL", "!!null", YamlCoreType::Null},
        {"\"null\"", "!!null", YamlCoreType::Null},
        {"", "!!null", YamlCoreType::Other},
        {"''", "!!null", YamlCoreType::Other},
        {"nil", "!!null", YamlCoreType::Other},
        // "!!float": every decimal number, plain integers included, and values
        // beyond the range of a double.
        {"1e5", "!!float", YamlCoreType::Float},
        {"-.5", "!!float", YamlCoreType::Float},
        {"1.", "!!float", YamlCoreType::Float},
        {"+.INF", "!!float", YamlCoreType::Float},
        {".nan", "!!float", YamlCoreType::Float},
        {"12", "!!float", YamlCoreType::Float},
        {"-1_000", "!!float", YamlCoreType::Float},
        {"1_0.5_0E-1_0", "!!float", YamlCoreType::Float},
        {"1e999", "!!float", YamlCoreType::Float},
        {"-1e-400", "!!float", YamlCoreType::Float},
        {"'2.5'", "!!float", YamlCoreType::Float},
        {"-.nan", "!!float", YamlCoreType::Other},
        {".", "!!float", YamlCoreType::Other},
        {"1e", "!!float", YamlCoreType::Other},
        {"1e+", "!!float", YamlCoreType::Other},
        {"e5", "!!float", YamlCoreType::Other},
        {"1._5", "!!float", YamlCoreType::Other},
        {"1__0.5", "!!float", YamlCoreType::Other},
        {"0x1F", "!!float", YamlCoreType::Other},
        {"inf", "!!float", YamlCoreType::Other},
        {"--1", "!!float", YamlCoreType::Other},
        // Any other tag.
        {"{}", "!!map", YamlCoreType::Other},
        {"x", "!md", YamlCoreType::Other},
        {"x", "!<tag:yaml.org,2002:str>", YamlCoreType::Other},
        {"1", "!!Int", YamlCoreType::Other},
        {"1", "!!int ", YamlCoreType::Other},
        {"1", "", YamlCoreType::Other},
    };
    for (const CoreTagCase& c : cases) {
        EXPECT_EQ(check_core_tag(c.value, c.tag), c.type) << *c.tag << " " << c.value;
    }
}

} // namespace
} // namespace core_yaml_read_properties_test
} // namespace tovrin
