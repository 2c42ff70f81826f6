/*
 * Feeds JSON texts straight to read_json, in the Strict and Jsonc dialects, and compares what
 * comes back. A read that succeeds gives a tree, whose containers hold indexes that tree.at turns
 * into values, together with a map of the comments; a read that fails gives one message with a
 * line and a column. Texts that should parse go through read_ok, and tables of texts that should
 * fail go through expect_errors. The tests share no state, so they can run in any order. Offsets
 * into the text are bytes counted from 0, while error positions are lines and characters counted
 * from 1.
 */
#include "json_to_yaml/json_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_json_reader_test {
namespace {

// Uses EXPECT because the fatal ASSERT macros need a function returning void. After a failed read
// the caller therefore goes on with a default-constructed result, which is why tests that look
// deep into the tree assert has_value first.
JsonReadResult read_ok(std::string_view text, JsonDialect dialect = JsonDialect::Strict) {
    Expected<JsonReadResult, JsonReadError> read = read_json(text, dialect);
    EXPECT_TRUE(read.has_value()) << text << ": " << (read ? "" : read.error().text);
    return read ? std::move(*read) : JsonReadResult{};
}

// Source ranges are half-open and cover the raw spelling, while names and string texts are
// decoded. The text has one space before the opening brace and one after the closing brace, so the
// root runs from 1 to size - 1.
TEST(JsonReader, KeepsRangesNumberTextsAndDecodedStrings) {
    const std::string text = R"( {"a b": [1E+2, -0, 0.50, 12345678901234567890123, true, null],
 "k\u00e9": {"x": false}, "": "q\"\\\/\b\f\n\r\t\u0041\ud83d\ude00"} )";
    const JsonReadResult result = read_ok(text);
    ASSERT_TRUE(result.has_value);
    const JsonTree& tree = result.tree;
    const JsonValue& root = tree.root_value();
    ASSERT_EQ(root.kind, JsonValueKind::Object);
    EXPECT_EQ(root.start, 1U);
    EXPECT_EQ(root.end, text.size() - 1);
    ASSERT_EQ(root.properties.size(), 3U);

    const JsonProperty& first = root.properties[0];
    EXPECT_EQ(first.name, "a b");
    // The range of a name includes its quotes, so it is two bytes longer than the decoded name
    // here.
    EXPECT_EQ(text.substr(first.name_start, first.name_end - first.name_start), "\"a b\"");
    const JsonValue& array = tree.at(first.value);
    ASSERT_EQ(array.kind, JsonValueKind::Array);
    EXPECT_EQ(text.substr(array.start, array.end - array.start),
              "[1E+2, -0, 0.50, 12345678901234567890123, true, null]");
    std::vector<std::string> texts;
    for (const std::size_t element : array.elements) {
        const JsonValue& value = tree.at(element);
        texts.push_back(text.substr(value.start, value.end - value.start));
        if (value.kind == JsonValueKind::Number) {
            // A number keeps its spelling instead of being converted. 12345678901234567890123
            // would not fit in 64 bits, and 1E+2 or 0.50 would lose their form in a round trip
            // through a double.
            EXPECT_EQ(value.text, texts.back());
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"1E+2", "-0", "0.50", "12345678901234567890123",
                                               "true", "null"}));
    EXPECT_EQ(tree.at(array.elements[4]).kind, JsonValueKind::Boolean);
    EXPECT_TRUE(tree.at(array.elements[4]).boolean);
    EXPECT_EQ(tree.at(array.elements[5]).kind, JsonValueKind::Null);

    EXPECT_EQ(root.properties[1].name, "k\xC3\xA9");
    const JsonValue& inner = tree.at(root.properties[1].value);
    EXPECT_EQ(text.substr(inner.start, inner.end - inner.start), R"({"x": false})");
    EXPECT_FALSE(tree.at(inner.properties[0].value).boolean);

    EXPECT_EQ(root.properties[2].name, "");
    EXPECT_EQ(tree.at(root.properties[2].value).text, "q\"\\/\b\f\n\r\tA\xF0\x9F\x98\x80");
}

TEST(JsonReader, AcceptsEveryUnicodeWhiteSpaceBetweenTokensAndRawControlsInStrings) {
    // The literal is split after \xA8 because a hex escape takes in every hex digit that follows,
    // so the 1 would otherwise become part of it.
    const std::string text = "\xC2\xA0[\xE2\x80\xA8"
                             "1,\xE3\x80\x80\x0B\x0C\xC2\x85 2\xE2\x80\xAF]\xE2\x81\x9F";
    const JsonReadResult result = read_ok(text);
    ASSERT_TRUE(result.has_value);
    EXPECT_EQ(result.tree.root_value().elements.size(), 2U);

    // A tab, a line feed and the control character 1 stand unescaped between the quotes. Even the
    // Strict dialect takes them and keeps them unchanged in the decoded text.
    const JsonReadResult raw = read_ok("\"a\tb\nc\x01\"");
    EXPECT_EQ(raw.tree.root_value().text, "a\tb\nc\x01");
}

// A text without a value is a successful read with has_value false, not an error. The check inside
// read_ok matters here: it flags a read that failed instead of finding nothing.
TEST(JsonReader, ReportsATextWithoutValue) {
    for (const std::string text : {"", "  \n", "\xE2\x80\x83"}) {
        EXPECT_FALSE(read_ok(text).has_value) << text;
    }
    EXPECT_FALSE(read_ok("// only\n/* comments */", JsonDialect::Jsonc).has_value);
}

// The expected line and column both start at 1, unlike the byte offsets in the tree.
struct ErrorCase {
    std::string text;
    std::string message;
    std::size_t line;
    std::size_t column;
};

// The ASSERT leaves only this helper, so a text that unexpectedly parses skips the rest of its
// table while the calling test continues. A wrong message or position is only recorded, and the
// later cases still run.
void expect_errors(const std::vector<ErrorCase>& cases, JsonDialect dialect) {
    for (const ErrorCase& c : cases) {
        Expected<JsonReadResult, JsonReadError> read = read_json(c.text, dialect);
        ASSERT_FALSE(read.has_value()) << c.text;
        EXPECT_EQ(read.error().text, c.message) << c.text;
        EXPECT_EQ(read.error().line, c.line) << c.text;
        EXPECT_EQ(read.error().column, c.column) << c.text;
    }
}

TEST(JsonReader, StrictErrorsWithTheirPositions) {
    expect_errors(
        {
            {"[1, // c\n2]", "Comments are not allowed", 1, 5},
            {"/* c */ 1", "Comments are not allowed", 1, 1},
            {"{\"a\" 1}", "Expected colon after the string or word in object property", 1, 6},
            {"{\"a\"", "Expected colon after the string or word in object property", 1, 5},
            {"{\"a\":}", "Expected value after colon in object property", 1, 6},
            {"{\"a\":,\"b\":1}", "Expected value after colon in object property", 1, 6},
            {"{\"a\":\n", "Expected value after colon in object property", 2, 1},
            {"1.", "Expected digit", 1, 3},
            {"[1.e5]", "Expected digit", 1, 4},
            {"1e+", "Expected digit", 1, 4},
            {"-", "Expected digit following negative sign", 1, 2},
            {"[-Infinity]", "Expected digit following negative sign", 1, 3},
            {"1e", "Expected plus, minus, or digit in number literal", 1, 3},
            {"[2Ex]", "Expected plus, minus, or digit in number literal", 1, 4},
            {"{a: 1}", "Expected string for object property", 1, 2},
            {"{1: 1}", "Expected string for object property", 1, 2},
            {"{true: 1}", "Expected string for object property", 1, 2},
            {"0x1F", "Hexadecimal numbers are not allowed", 1, 1},
            {"[-0X1]", "Hexadecimal numbers are not allowed", 1, 2},
            {"[1 2]", "Expected comma", 1, 4},
            {"[1 \"a\"]", "Expected comma", 1, 4},
            {"{\"a\": 1 \"b\": 2}", "Expected comma", 1, 9},
            {"{\"a\": [] {}}", "Expected comma", 1, 10},
            {"1 2", "Text cannot contain more than one JSON value", 1, 3},
            {"01", "Text cannot contain more than one JSON value", 1, 2},
            {"{} ]", "Text cannot contain more than one JSON value", 1, 4},
            {"['a']", "Single-quoted strings are not allowed", 1, 2},
            {"{'a': 1}", "Single-quoted strings are not allowed", 1, 2},
            {"[1,]", "Trailing commas are not allowed", 1, 3},
            {"{\"a\": 1 ,\n}", "Trailing commas are not allowed", 1, 9},
            {"+1", "Unary plus on numbers is not allowed", 1, 1},
            {"[}", "Unexpected close brace", 1, 2},
            {"[1}", "Unexpected close brace", 1, 3},
            {"}", "Unexpected close brace", 1, 1},
            {"]", "Unexpected close bracket", 1, 1},
            {"{]", "Unexpected close bracket", 1, 2},
            {"{\"a\": 1]", "Unexpected close bracket", 1, 8},
            {"{\"a\": ]}", "Unexpected close bracket", 1, 7},
            {":", "Unexpected colon", 1, 1},
            {"[:]", "Unexpected colon", 1, 2},
            {"{:}", "Unexpected colon", 1, 2},
            {"[1:]", "Unexpected colon", 1, 3},
            {"{\"a\": 1:}", "Unexpected colon", 1, 8},
            {",", "Unexpected comma", 1, 1},
            {"[,1]", "Unexpected comma", 1, 2},
            {"[1,,2]", "Unexpected comma", 1, 4},
            {"{,}", "Unexpected comma", 1, 2},
            {"{\"a\":1,,}", "Unexpected comma", 1, 8},
            {"#", "Unexpected token", 1, 1},
            {".5", "Unexpected token", 1, 1},
            {"[1 @]", "Unexpected token", 1, 4},
            {"\xEF\xBB\xBF{}", "Unexpected token", 1, 1}, // a byte-order mark is no white space
            {"{[]}", "Unexpected token in object", 1, 2},
            {"{\"a\": 1 @}", "Unexpected token in object", 1, 9},
            {"True", "Unexpected word", 1, 1},
            {"[nulls]", "Unexpected word", 1, 2},
            {"[NaN]", "Unexpected word", 1, 2},
            {"\xC3\xA9t\xC3\xA9", "Unexpected word", 1, 1},
            {"[1, 2", "Unterminated array", 1, 1},
            {" \n [", "Unterminated array", 2, 2},
            {"{\"a\": 1", "Unterminated object", 1, 1},
            {"{\"a\": 1,", "Unterminated object", 1, 1},
            {"{", "Unterminated object", 1, 1},
            {"[\"a\\'\"]", "Invalid escape in double quote string", 1, 4},
            {"\"\\u12\"", "Expected four hex digits", 1, 2},
            {"\"\\uZZZZ\"", "Expected four hex digits", 1, 2},
            {"\"\\ud800\\u12\"", "Expected four hex digits", 1, 8},
            {"\"\\ud800\"",
             "Invalid unicode escape sequence. '\\ud800' is not a valid UTF8 character", 1, 2},
            {"\"x\\uDC00\"",
             "Invalid unicode escape sequence. '\\uDC00' is not a valid UTF8 character", 1, 3},
            {"\"\\ud800\\u0041\"",
             "Invalid unicode escape sequence. '\\ud800' is not a valid UTF8 character", 1, 2},
            {"\"\\ud800\\n\"",
             "Invalid unicode escape sequence. '\\ud800' is not a valid UTF8 character", 1, 2},
            {"\"\\x41\"", "Invalid escape", 1, 2},
            {"\"\\0\"", "Invalid escape", 1, 2},
            {"\"a\\\nb\"", "Invalid escape", 1, 3},
            {"[\"abc", "Unterminated string literal", 1, 2},
            {"\"abc\\", "Unterminated string literal", 1, 1},
            {"\"abc\\\"", "Unterminated string literal", 1, 1},
            // Lines end at line feeds only; columns count characters.
            {"\r\r[1 2]", "Expected comma", 1, 6},
            {"\xE2\x80\xA8[1 2]", "Expected comma", 1, 5},
            {"[\"\xC3\xA9\xF0\x9F\x98\x80\",\n\n \"\xC3\xA9\" 2]", "Expected comma", 3, 6},
        },
        JsonDialect::Strict);
}

// In the second text the repeated key at column 10 is refused as soon as it is read, before the 3
// at column 17 that lacks a comma.
TEST(JsonReader, FirstFaultInTheTextWins) {
    // The unterminated string is met before the missing comma can be judged.
    expect_errors({{"[1 \"abc", "Unterminated string literal", 1, 4},
                   {"{\"a\": 1, \"a\": 2 3}", "duplicate key in JSON object: a", 1, 10}},
                  JsonDialect::Strict);
}

TEST(JsonReader, JsoncAllowsCommentsAndTrailingCommasOnly) {
    // Covers a trailing comma in an array and one in an object, the latter with a comment between
    // the comma and the closing brace.
    const JsonReadResult trailing = read_ok("{\"a\": [1, 2,], /* c */ }", JsonDialect::Jsonc);
    ASSERT_TRUE(trailing.has_value);
    EXPECT_EQ(trailing.tree.root_value().properties.size(), 1U);
    // Everything else that Strict refuses here stays refused with the same message. Only one
    // trailing comma is allowed, so [1,,] fails at its second comma, and a slash that opens no
    // comment is an unexpected token.
    expect_errors(
        {
            {"[1 /* open", "Unterminated comment block", 1, 4},
            {"{a: 1}", "Expected string for object property", 1, 2},
            {"['a']", "Single-quoted strings are not allowed", 1, 2},
            {"[0x1]", "Hexadecimal numbers are not allowed", 1, 2},
            {"[+1]", "Unary plus on numbers is not allowed", 1, 2},
            {"[1 2]", "Expected comma", 1, 4},
            {"[1,,]", "Unexpected comma", 1, 4},
            {"// c\n/* d */ {", "Unterminated object", 2, 9},
            {"[/ 1]", "Unexpected token", 1, 2},
        },
        JsonDialect::Jsonc);
}

TEST(JsonReader, RefusesTheSecondOfTwoEqualKeysAtItsPosition) {
    for (const JsonDialect dialect : {JsonDialect::Strict, JsonDialect::Jsonc}) {
        Expected<JsonReadResult, JsonReadError> read =
            read_json("{\"a\": 1,\n  \"b\": {\"a\": 2},\n  \"\\u0061\": 3}", dialect);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().text, "duplicate key in JSON object: a");
        EXPECT_EQ(read.error().line, 3U);
        EXPECT_EQ(read.error().column, 3U);
    }
    // Equal keys in different objects are fine.
    EXPECT_TRUE(read_ok("[{\"a\": 1}, {\"a\": 2, \"b\": {\"a\": 3}}]").has_value);
}

// 256 open brackets are the deepest accepted nesting. The error comes at the 257th, so the reader
// stops there however many brackets follow.
TEST(JsonReader, CapsItsOwnNesting) {
    const std::string ok = std::string(256, '[') + std::string(256, ']');
    EXPECT_TRUE(read_ok(ok).has_value);
    expect_errors({{std::string(100000, '[') + std::string(100000, ']'),
                    "Maximum nesting depth exceeded", 1, 257}},
                  JsonDialect::Strict);
}

// Comments between two neighbouring tokens form one group, found under two keys: the offset where
// the token before ends and the offset where the token after starts. The start and the end of the
// text stand in for a missing neighbour. Here the comma ends at 9 and the 2 starts at 23, so both
// offsets lead to the comments b and c.
TEST(JsonReader, GroupsCommentsUnderBothNeighbouringTokens) {
    //                          0         1         2         3
    //                          0123456789012345678901234567890123456
    const std::string text = "/*a*/ [1, // b\r\n /*c*/ 2] //d\n/*e*/";
    const JsonReadResult result = read_ok(text, JsonDialect::Jsonc);
    ASSERT_TRUE(result.has_value);
    const JsonCommentMap& map = result.comments;
    ASSERT_EQ(map.comments.size(), 5U);
    EXPECT_EQ(map.comments[0].kind, JsonCommentKind::Block);
    EXPECT_EQ(map.comments[0].text, "a");
    EXPECT_EQ(map.comments[1].kind, JsonCommentKind::Line);
    EXPECT_EQ(map.comments[1].text, " b"); // without the carriage return
    EXPECT_EQ(map.comments[2].text, "c");
    EXPECT_EQ(map.comments[3].text, "d");
    EXPECT_EQ(map.comments[4].text, "e");
    EXPECT_EQ(map.comments[0].start, 0U);
    EXPECT_EQ(map.comments[0].end, 5U);

    // The field first is an index into map.comments, and count says how many comments from there
    // on belong to the group.
    struct Lookup {
        std::size_t position;
        std::size_t first;
        std::size_t count;
    };
    // Before "[": keys 0 and 6. After ",": keys 9 and 23 (the "2"). After "]": keys 25 and the end.
    const std::vector<Lookup> lookups = {{0, 0, 1},  {6, 0, 1},  {9, 1, 2},
                                         {23, 1, 2}, {25, 3, 2}, {text.size(), 3, 2}};
    for (const Lookup& lookup : lookups) {
        const JsonCommentGroup* group = map.group_at(lookup.position);
        ASSERT_NE(group, nullptr) << lookup.position;
        EXPECT_EQ(group->first, lookup.first) << lookup.position;
        EXPECT_EQ(group->count, lookup.count) << lookup.position;
    }
    // Offsets 7, 8 and 24 are token boundaries with no comment at them, and 1 lies inside a
    // comment. None of them may be taken for the nearest group.
    for (const std::size_t position : {1U, 7U, 8U, 24U}) {
        EXPECT_EQ(map.group_at(position), nullptr) << position;
    }
    EXPECT_TRUE(read_ok("[1]", JsonDialect::Jsonc).comments.empty());
    EXPECT_TRUE(read_ok("[1]").comments.empty());
}

// No clock is read: the checks compare sizes and messages, and work growing with the square of the
// input would show as a very long run.
TEST(JsonReader, HostileInputsStayLinear) {
    // A ten-megabyte string, with and without escapes.
    const std::string long_plain(10'000'000, 'x');
    EXPECT_EQ(read_ok("\"" + long_plain + "\"").tree.root_value().text.size(), long_plain.size());
    std::string escaped = "\"";
    for (int i = 0; i < 1'000'000; ++i) {
        escaped += "\\n\\u00e9";
    }
    escaped += "\"";
    // Each round adds a line feed of one byte and a letter of two bytes, so a million rounds
    // decode to 3,000,000 bytes.
    EXPECT_EQ(read_ok(escaped).tree.root_value().text.size(), 3'000'000U);
    // 100,000 comments, and an array of 100,000 elements.
    std::string commented = "[";
    for (int i = 0; i < 100'000; ++i) {
        commented += "/* c */ // d\n" + std::to_string(i) + ",";
    }
    commented += "]";
    // Needs Jsonc for the comments and also for the comma left before the closing bracket. Every
    // round adds two comments and one element.
    const JsonReadResult result = read_ok(commented, JsonDialect::Jsonc);
    EXPECT_EQ(result.comments.comments.size(), 200'000U);
    EXPECT_EQ(result.tree.root_value().elements.size(), 100'000U);
    // An object of 100,000 distinct keys and a late duplicate.
    std::string object = "{";
    for (int i = 0; i < 100'000; ++i) {
        object += "\"k" + std::to_string(i) + "\":0,";
    }
    // The object text was left open after a comma, so the same prefix can be finished here with a
    // new key and below with a repeated one.
    EXPECT_EQ(read_ok(object + "\"z\":0}").tree.root_value().properties.size(), 100'001U);
    // The repeated k5 comes after 100,000 other keys, so comparing a key with its neighbours alone
    // would not find it.
    Expected<JsonReadResult, JsonReadError> duplicate =
        read_json(object + "\"k5\":0}", JsonDialect::Strict);
    ASSERT_FALSE(duplicate.has_value());
    EXPECT_EQ(duplicate.error().text, "duplicate key in JSON object: k5");
}

} // namespace
} // namespace json_to_yaml_json_reader_test
} // namespace tovrin
