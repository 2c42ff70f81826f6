// The pieces of the JSON5 reader that the projection alone does not reach:
// identifier decoding errors (the tokenizer refuses those keys first), the
// position mapping at replacement edges, comment-line cutting, and where the
// reader hangs comments in the document.
#include "json_to_yaml/json5_comments.h"
#include "json_to_yaml/json5_decode.h"
#include "json_to_yaml/json5_numbers.h"
#include "json_to_yaml/json5_prescan.h"
#include "json_to_yaml/json5_reader.h"
#include "json_to_yaml/json5_tokenizer.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_json5_reader_test {
namespace {

TEST(Json5Decode, IdentifierErrorsStandAtTheCharacterOrEscape) {
    struct Case {
        std::string_view raw;
        std::string_view message;
        std::size_t offset; // the identifier starts at 10
    };
    const Case cases[] = {
        {"a\\x", "identifier escapes must use \\u followed by four hex digits", 11},
        {"a\\", "identifier escapes must use \\u followed by four hex digits", 11},
        {"\\u12", "invalid Unicode escape in identifier", 10},
        {"ab\\u12g4", "invalid Unicode escape in identifier", 12},
        {"a\\uDC00", "surrogate escapes are not valid in identifiers", 11},
        {"\\u0031", "escaped character is not valid in a JSON5 IdentifierName", 10},
        {"a\\u002D", "escaped character is not valid in a JSON5 IdentifierName", 11},
        {"1a", "escaped character is not valid in a JSON5 IdentifierName", 10},
        {"a-", "escaped character is not valid in a JSON5 IdentifierName", 11},
    };
    for (const Case& c : cases) {
        Expected<std::string, Json5SyntaxError> decoded = decode_json5_identifier(c.raw, 10);
        ASSERT_FALSE(decoded.has_value()) << c.raw;
        EXPECT_EQ(decoded.error().message, c.message) << c.raw;
        EXPECT_EQ(decoded.error().offset, c.offset) << c.raw;
    }
    // Letters of every kind, combining marks, digits and connectors after the
    // first character; U+200C and U+200D only after it.
    const std::string_view valid[] = {"\xC7\x85x",
                                      "\xE1\x9B\xAE",
                                      "a\xCC\x81"
                                      "1\xE2\x80\xBF",
                                      "x\xE2\x80\x8C",
                                      "\\u0024\\u005F",
                                      "\xE3\x81\x82"};
    for (std::string_view raw : valid) {
        EXPECT_TRUE(decode_json5_identifier(raw, 0).has_value()) << raw;
    }
    EXPECT_FALSE(decode_json5_identifier("\xE2\x80\x8Cx", 0).has_value());
    EXPECT_FALSE(decode_json5_identifier("\xCC\x81", 0).has_value());
}

TEST(Json5Prescan, OffsetsMapBackAcrossReplacements) {
    // Input: "'" U+2028 "'" U+2029 "x": the first separator becomes six bytes,
    // the second one byte.
    const std::string input = "'\xE2\x80\xA8'\xE2\x80\xA9x";
    Expected<std::vector<Json5Replacement>, Diagnostic> replacements = prescan_json5(input);
    ASSERT_TRUE(replacements.has_value());
    ASSERT_EQ(replacements->size(), 2u);
    const std::string text = apply_json5_replacements(input, *replacements);
    EXPECT_EQ(text, "'\\u2028'\nx");
    const std::size_t expected[][2] = {
        {0, 0}, {1, 1}, {3, 1}, {7, 4}, {8, 5}, {9, 8}, {10, 9}, {11, 10},
    };
    for (const auto& pair : expected) {
        EXPECT_EQ(map_json5_offset(pair[0], *replacements), pair[1]) << pair[0];
    }
    // A backslash keeps the separator after it; in comments separators are
    // line breaks; U+0085 is refused only between tokens.
    Expected<std::vector<Json5Replacement>, Diagnostic> kept =
        prescan_json5("'\\\xE2\x80\xA8' /* \xC2\x85 */");
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->empty());
    EXPECT_EQ(apply_json5_replacements("/*\xE2\x80\xA8*/ //\xE2\x80\xA9",
                                       *prescan_json5("/*\xE2\x80\xA8*/ //\xE2\x80\xA9")),
              "/*\n*/ //\n");
    // A line comment ends at a carriage return; the U+0085 after it is between
    // tokens again.
    Expected<std::vector<Json5Replacement>, Diagnostic> refused = prescan_json5("// c\r\xC2\x85");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().line, 2u);
    EXPECT_EQ(refused.error().column, 1u);
}

TEST(Json5Comments, RunsAreCutIntoLines) {
    struct Case {
        std::string_view run;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"/**/", {""}},
        {"/* a\n * b\n */", {"a", "b", ""}},
        {"/* a\n * b\n*/", {"a", "b"}},
        {"/*\n\n*/", {"", ""}},
        {"/* a\rb\r\nc\xC2\x85"
         "d\xE2\x80\xA8"
         "e\xE2\x80\xA9"
         "f */",
         {"a", "b", "c", "d", "e", "f"}},
        {"/* ** x ** */", {"* x **"}},
        {"/*\t*\tx\t*/", {"x"}},
        {"// a \n  //b\r// \xE2\x80\x83"
         "c\xC2\xA0",
         {"a", "b", "c"}},
        {"//", {""}},
        {"  \n ", {}},
        {"/* open", {"open"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        split_comment_lines(c.run, lines);
        EXPECT_EQ(lines, c.lines) << c.run;
    }
}

// Lower-case hexadecimal digits of a decimal number, by repeated division.
std::string decimal_to_hex(std::string decimal) {
    std::string hex;
    while (!(decimal.size() == 1 && decimal[0] == '0')) {
        std::string quotient;
        unsigned remainder = 0;
        for (const char c : decimal) {
            remainder = remainder * 10 + static_cast<unsigned>(c - '0');
            if (!quotient.empty() || remainder >= 16) {
                quotient += static_cast<char>('0' + remainder / 16);
            }
            remainder %= 16;
        }
        hex.insert(hex.begin(), "0123456789abcdef"[remainder]);
        decimal = quotient.empty() ? "0" : quotient;
    }
    return hex.empty() ? "0" : hex;
}

TEST(Json5Numbers, NegativeHexadecimalOfAnyLength) {
    EXPECT_EQ(negative_hex_to_decimal("0x0"), "-0");
    EXPECT_EQ(negative_hex_to_decimal("0x000"), "-0");
    EXPECT_EQ(negative_hex_to_decimal("0xa"), "-10");
    EXPECT_EQ(negative_hex_to_decimal("0xDE0B6B3A7640000"), "-1000000000000000000");
    EXPECT_EQ(negative_hex_to_decimal("0x" + std::string(40, 'f')),
              "-1461501637330902918203684832716283019655932542975");
    // Long numbers go through the split-and-join path; the decimal text is
    // checked by turning it back into hexadecimal by long division.
    for (const std::size_t length : {65u, 200u, 777u, 3000u}) {
        std::string hex;
        unsigned state = static_cast<unsigned>(length);
        for (std::size_t i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            hex += "0123456789abcdef"[(state >> 16) & 15u];
        }
        hex[0] = 'f';
        const std::string decimal = negative_hex_to_decimal("0x" + hex).substr(1);
        ASSERT_NE(decimal.front(), '0');
        EXPECT_EQ(decimal_to_hex(decimal), hex) << length;
    }
    EXPECT_EQ(decimal_to_hex(negative_hex_to_decimal("0x1" + std::string(500, '0')).substr(1)),
              "1" + std::string(500, '0'));
    EXPECT_THROW(negative_hex_to_decimal("0X1"), InternalError);
    EXPECT_THROW(negative_hex_to_decimal("0x1g"), InternalError);
}

TEST(Json5Tokenizer, BlockCommentsEndAfterTheirDelimiterOnce) {
    // "/* a *//" is a comment and a lone slash, never a longer comment.
    Expected<std::vector<Json5Token>, Json5SyntaxError> tokens = tokenize_json5("/* a *//");
    ASSERT_FALSE(tokens.has_value());
    EXPECT_EQ(tokens.error().message, "Unexpected EOF");
    tokens = tokenize_json5("/*/ x */1");
    ASSERT_TRUE(tokens.has_value());
    ASSERT_EQ(tokens->size(), 2u);
    EXPECT_EQ((*tokens)[0].end, 8u);
}

TEST(Json5Reader, CommentsHangWhereTheyStood) {
    Expected<Json5ReadResult, Diagnostic> read = parse_json5_document(
        "// lead\n/* root */ { // after brace\n a: 1 /* after a */, // after comma\n"
        " b: [ // in b\n ], }\n// end");
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->has_comments);
    const Json5Document& document = read->document;
    EXPECT_EQ(document.leading_lines, (std::vector<std::string>{"lead", "root"}));
    EXPECT_EQ(document.trailing_lines, (std::vector<std::string>{"end"}));
    const Json5Value& root = document.root;
    ASSERT_EQ(root.members.size(), 2u);
    EXPECT_EQ(root.members[0].leading_lines, (std::vector<std::string>{"after brace"}));
    EXPECT_EQ(root.members[0].trailing_lines, (std::vector<std::string>{"after a"}));
    EXPECT_EQ(root.members[1].leading_lines, (std::vector<std::string>{"after comma"}));
    EXPECT_EQ(root.members[1].value.inner_lines, (std::vector<std::string>{"in b"}));
    EXPECT_TRUE(root.inner_lines.empty());

    Expected<Json5ReadResult, Diagnostic> plain = parse_json5_document("{a: '//', b: '/* */'}");
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(plain->has_comments);
}

} // namespace
} // namespace json_to_yaml_json5_reader_test
} // namespace tovrin
