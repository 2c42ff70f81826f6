/*
 * Checks the two ways JSON becomes YAML text here. Strict JSON goes through parse_json_value into
 * a tree that write_json_flow prints on one line; JSONC goes through read_jsonc_text, which prints
 * the same flow form when there are no comments and indented block form when there are. Failures
 * come back as a Diagnostic whose message starts with the dialect's label. Later tests generate
 * texts with a numbered comment in every gap between tokens, then compare the whole output with
 * one assembled by hand from a JsoncCommentCursor and the block writer. That cursor carries the
 * state that keeps a comment from being written twice.
 */
#include "json_to_yaml/json5_to_yaml.h"
#include "json_to_yaml/json_to_yaml.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_json_to_yaml_test {
namespace {

// Returns an empty string after a failed parse, since there is then no tree to dereference. The
// recorded failure shows the parser's message beside the text.
std::string flow_of(std::string_view json) {
    Expected<JsonTree, Diagnostic> tree = parse_json_value(json, 0);
    EXPECT_TRUE(tree.has_value()) << json << ": " << (tree ? "" : tree.error().message);
    if (!tree) {
        return {};
    }
    std::string out;
    write_json_flow(out, *tree);
    return out;
}

// Used wherever a text must convert; a failure is recorded with its message and yields an empty
// string, so the caller's comparison runs as well.
std::string jsonc(std::string_view text) {
    Expected<std::string, Diagnostic> yaml = read_jsonc_text(text);
    EXPECT_TRUE(yaml.has_value()) << text << ": " << (yaml ? "" : yaml.error().message);
    return yaml ? *yaml : std::string();
}

// The line_offset is what the caller passes for the lines that precede the text in a larger input.
// Only the parse_json_value cases use it; the JSONC cases set it to 0.
struct ErrorCase {
    std::string text;
    std::size_t line_offset;
    std::string message;
    std::uint64_t line;
    std::uint64_t column;
};

TEST(JsonFlow, WritesEveryValueWithoutSpacesAndNumbersAsWritten) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"a": [1, true]})", R"({"a":[1,true]})"},
        {"[1E+2, -0, 0.50, 1.0, 1e3, 123456789012345678901234567890]",
         "[1E+2,-0,0.50,1.0,1e3,123456789012345678901234567890]"},
        {R"( { "k e y" : { } , "n" : null , "f" : false , "e" : [ ] } )",
         R"({"k e y":{},"n":null,"f":false,"e":[]})"},
        {R"("tab\there \u0007 \u00a0 \u0085 \u007f \u2028")", R"("tab\there \a \_ \N \x7F \L")"},
        {R"({"true": "{{ name }}", "": "#"})", R"({"true":"{{ name }}","":"#"})"},
        {"\"caf\xC3\xA9\"", "\"caf\xC3\xA9\""},
        {"7", "7"},
    };
    for (const auto& [json, expected] : cases) {
        EXPECT_EQ(flow_of(json), expected) << json;
    }
}

TEST(ParseJsonValue, MessagesCarryTheLabelAndTheRecordsLine) {
    const std::vector<ErrorCase> cases = {
        {"", 0, "invalid JSON: expected a JSON value", 1, 1},
        {"  \n", 0, "invalid JSON: expected a JSON value", 1, 1},
        {" ", 6, "invalid JSON: expected a JSON value", 7, 1},
        {R"({"a": 1,})", 0, "invalid JSON: Trailing commas are not allowed", 1, 8},
        {"[1, 2", 2, "invalid JSON: Unterminated array", 3, 1},
        {"\n  [1 // c\n]", 0, "invalid JSON: Comments are not allowed", 2, 6},
        {"  {\"x\": tru}", 4, "invalid JSON: Unexpected word", 5, 9},
        {R"({"id": 1, "id": 2})", 2, "invalid JSON: duplicate key in JSON object: id", 3, 11},
        {std::string(257, '[') + std::string(257, ']'), 0,
         "invalid JSON: nesting exceeds 256 levels", 1, 257},
        {"\r" + std::string(300, '['), 3, "invalid JSON: nesting exceeds 256 levels", 5, 257},
    };
    for (const ErrorCase& c : cases) {
        Expected<JsonTree, Diagnostic> tree = parse_json_value(c.text, c.line_offset);
        ASSERT_FALSE(tree.has_value()) << c.text;
        const Diagnostic& error = tree.error();
        EXPECT_EQ(error.message, c.message) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.column, c.column) << c.text;
        // The parser receives only text and an offset, so it has no path to put into the
        // diagnostic.
        EXPECT_FALSE(error.path.has_value());
        EXPECT_EQ(error.severity, Severity::Error);
    }
    // At exactly 256 levels the parse succeeds, and the output equals the input because there are
    // no spaces to drop.
    const std::string deepest = std::string(256, '[') + std::string(256, ']');
    EXPECT_EQ(flow_of(deepest), deepest);
}

// Without a comment there is nothing to place on lines of its own, so the layout stays flow.
// Trailing commas and source line breaks disappear, and exactly one line feed ends the output.
TEST(ReadJsoncText, WithoutCommentsWritesOneFlowLine) {
    EXPECT_EQ(jsonc(R"({"a": 1})"), "{\"a\":1}\n");
    EXPECT_EQ(jsonc("{\"a\": [1, 2,],\r\n}"), "{\"a\":[1,2]}\n");
    EXPECT_EQ(jsonc("\"x\""), "\"x\"\n");
}

// YAML limits an implicit key to 1024 characters, so a key of 1100 needs the explicit form with a
// question mark. The value then follows a colon on the next line: a scalar right after it, a
// filled container indented below it. The comment is there to force block layout.
TEST(ReadJsoncText, KeysTooLongForAnImplicitKeyAreWrittenExplicit) {
    const std::string key(1100, 'k');
    EXPECT_EQ(jsonc("{// c\n\"" + key + "\": {\"a\": 1}, \"" + key + "x\": 2, \"b\": []}"),
              "# c\n? " + key + "\n:\n  a: 1\n? " + key + "x\n: 2\nb: []\n");
}

// The second comment stands after the comma that ends name, so it goes above port and not beside
// the value it shares a line with. In block form string values keep their quotes, while simple
// keys lose them.
TEST(ReadJsoncText, WritesTheWorkedExample) {
    const std::string text = "{\n"
                             "  // first\n"
                             "  \"name\": \"value\", /* second */ \"port\": 80,\n"
                             "  \"key\": []\n"
                             "}\n";
    EXPECT_EQ(jsonc(text), "# first\n"
                           "name: \"value\"\n"
                           "# second\n"
                           "port: 80\n"
                           "key: []\n");
}

TEST(ReadJsoncText, PutsEachCommentNearWhereItStoodAndWritesItOnce) {
    // A filled container inside an array gets a dash on a line of its own, with its content
    // indented two spaces below, while empty containers stay [] or {}. A key is left plain only if
    // it starts with a letter or an underscore, goes on with letters, digits, underscores or
    // hyphens, and is no word that YAML reads as null or a boolean. That word check depends on the
    // exact casing: NO, No and no are YAML 1.1 booleans but nO is not, so nO stays plain.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Before and after the root value.
        {"// head\n[1] // tail\n/* end */", "# head\n- 1\n# tail\n# end\n"},
        // Between name, colon and value: above the property.
        {"{\"a\" /*1*/ : /*2*/ 1}", "# 1\n# 2\na: 1\n"},
        // After a value, before the comma, before the closing bracket.
        {"{\"a\": 1 /*x*/, \"b\": 2 // y\n}", "a: 1\n# x\nb: 2\n# y\n"},
        // Inside empty brackets.
        {"{\"a\": [ /* none */ ], \"b\": { // nothing\n}}", "# none\na: []\n# nothing\nb: {}\n"},
        // Nested blocks: comments at their own level.
        {"{\"outer\": { // in\n \"x\": [1, /* two */ 2]\n } // after\n}",
         "outer:\n  # in\n  x:\n    - 1\n    # two\n    - 2\n# after\n"},
        // An array of blocks, and a comment after an element in block form.
        {"[{\"a\": 1} /* c */, [2]]", "-\n  a: 1\n# c\n-\n  - 2\n"},
        // An empty root container with a comment inside.
        {"{ // only\n}", "# only\n{}\n"},
        {"/* c */ []", "# c\n[]\n"},
        // A comment inside a scalar root's neighbourhood.
        {"/* c */ \"s\"", "# c\n\"s\"\n"},
        // Keys: plain only when no YAML reader could take them for anything else.
        {"{\"_id\": 1, \"kebab-key\": 2, \"Key2\": 3, \"true\": 4, \"NULL\": 5, \"False\": 6, "
         "\"1abc\": 7, \"a.b\": 8, \"a b\": 9, \"\": 10, \"-x\": 11, \"\\n\": 12} // k",
         "_id: 1\nkebab-key: 2\nKey2: 3\n\"true\": 4\n\"NULL\": 5\n\"False\": 6\n\"1abc\": 7\n"
         "\"a.b\": 8\n\"a b\": 9\n\"\": 10\n\"-x\": 11\n\"\\n\": 12\n# k\n"},
        // Words that YAML 1.1 readers take for booleans are quoted like values.
        {"// c\n{\"no\": 1, \"on\": \"off\", \"y\": \"n\", \"Yes\": 2, \"OFF\": {\"N\": []}, "
         "\"nO\": 3, \"yes_no\": 4}",
         "# c\n\"no\": 1\n\"on\": \"off\"\n\"y\": \"n\"\n\"Yes\": 2\n\"OFF\":\n  \"N\": []\n"
         "nO: 3\nyes_no: 4\n"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(jsonc(text), expected) << text;
    }
}

TEST(ReadJsoncText, SplitsBlockCommentsIntoLines) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/*\n * first\n */ 1", "#\n# first\n#\n1\n"},
        {"/* note */ 1", "# note\n1\n"},
        {"/**/ 1", "#\n1\n"},
        {"/***/ 1", "#\n1\n"},
        {"/** a\r\n  ** b\r c\xC2\x85"
         "d\xE2\x80\xA9"
         "e\n*/ 1",
         "# a\n# * b\n# c\n# d\n# e\n1\n"},
        {"/* a\n\n b */ 1", "# a\n#\n# b\n1\n"},
        {"/* a\n*/ 1", "# a\n1\n"},
        {"/* a\xE2\x80\xA8"
         "b */ 1",
         "# a\n# b\n1\n"},
        {"/* \tkeeps\ta tab\x01 */ 1", "# keeps\ta tab\\x01\n1\n"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(jsonc(text), expected) << text;
    }
}

// Written unchanged, such a line would read as a formatter directive in the YAML. The label goes
// in when the text starts with fmt: after optional white space, a no-break space included. The
// match is case-sensitive, so FMT: stays as it is.
TEST(ReadJsoncText, CommentsThatLookLikeDirectivesAreLabelled) {
    EXPECT_EQ(jsonc("// fmt: skip\n//fmt:off\n// FMT: off\n/* fmt: on */\n// \xC2\xA0"
                    "fmt: off\n1"),
              "# [jsonc] fmt: skip\n# [jsonc] fmt:off\n# FMT: off\n# [jsonc] fmt: on\n"
              "# [jsonc] \xC2\xA0"
              "fmt: off\n1\n");
}

TEST(ReadJsoncText, LineBreaksInsideCommentsBecomeLineFeeds) {
    // A lone carriage return ends a line comment: what follows is read.
    EXPECT_EQ(jsonc("[1, // one\r2]"), "- 1\n# one\n- 2\n");
    EXPECT_EQ(jsonc("[1, // one\xE2\x80\xA8"
                    "2]"),
              "- 1\n# one\n- 2\n");
    // Outside comments nothing changes: a CR in a string stays, CR LF lines stay.
    EXPECT_EQ(jsonc("[\"a\rb // c\xE2\x80\xA8\", // d\r\n2]"), "- \"a\\rb // c\\L\"\n# d\n- 2\n");
    // Positions after a replaced break count it as a line.
    const std::vector<ErrorCase> cases = {
        {"/* a\r b */ [1 2]", 0, "invalid JSONC: Expected comma", 2, 10},
        {"// a\xE2\x80\xA8[1 2]", 0, "invalid JSONC: Expected comma", 2, 4},
        {"\"\r\" // a\r\n[1 2]", 0, "invalid JSONC: Text cannot contain more than one JSON value",
         2, 1},
        {"", 0, "invalid JSONC: expected a JSON value", 1, 1},
        {"/* only */\n", 0, "invalid JSONC: expected a JSON value", 1, 1},
        {"{\"a\": 1, 'b': 2}", 0, "invalid JSONC: Single-quoted strings are not allowed", 1, 10},
        {"// x\r[{\"k\": 1, /* y */ \"k\": 2}]", 0,
         "invalid JSONC: duplicate key in JSON object: k", 2, 19},
        {"/*\r*/" + std::string(257, '['), 0, "invalid JSONC: nesting exceeds 256 levels", 2, 259},
    };
    for (const ErrorCase& c : cases) {
        Expected<std::string, Diagnostic> yaml = read_jsonc_text(c.text);
        ASSERT_FALSE(yaml.has_value()) << c.text;
        EXPECT_EQ(yaml.error().message, c.message) << c.text;
        EXPECT_EQ(yaml.error().line, c.line) << c.text;
        EXPECT_EQ(yaml.error().column, c.column) << c.text;
        EXPECT_FALSE(yaml.error().path.has_value());
    }
}

TEST(DuplicateKeyMessage, ShowsTheKeyOnOneShortLineInEveryDialect) {
    // The key is written as a JSON escape so that each dialect reads the same
    // decoded key; the message must neither break the line, nor pass control
    // characters to the terminal, nor grow with the key.
    const std::string long_key(10'000, 'k');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\\nb", "a\\u000Ab"},
        {"\\u001B[31mred", "\\u001B[31mred"},
        {"x\\u2028y\\u0085z", "x\\u2028y\\u0085z"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {long_key, std::string(40, 'k') + "..."},
    };
    for (const auto& [key, shown] : cases) {
        const std::string text = "{\"" + key + "\": 1, \"" + key + "\": 2}";
        const std::string expected = "duplicate key in JSON object: " + shown;
        Expected<JsonTree, Diagnostic> json = parse_json_value(text, 0);
        ASSERT_FALSE(json.has_value()) << key;
        EXPECT_EQ(json.error().message, "invalid JSON: " + expected);
        // Inside this loop jsonc names the result and hides the helper function of the same name.
        Expected<std::string, Diagnostic> jsonc = read_jsonc_text(text);
        ASSERT_FALSE(jsonc.has_value()) << key;
        EXPECT_EQ(jsonc.error().message, "invalid JSONC: " + expected);
        Expected<std::string, Diagnostic> json5 = read_json5_text(text);
        ASSERT_FALSE(json5.has_value()) << key;
        EXPECT_EQ(json5.error().message, "invalid JSON5: " + expected);
    }
}

TEST(JsoncCommentCursor, WritesEachCommentOnceWhateverTheLookups) {
    const std::string text = "[ /* a */ 1 /* b */ ]";
    Expected<JsonReadResult, JsonReadError> read = read_json(text, JsonDialect::Jsonc);
    ASSERT_TRUE(read.has_value());
    // The cursor points into read, so read must outlive it. The comment a lies between offsets 1
    // and 10 and the comment b between 11 and 20; each pair of offsets leads to one group, and the
    // second lookup of a pair must add nothing.
    JsoncCommentCursor cursor{&read->comments, 0};
    std::string out = "x"; // output not ending in a line feed gets one first
    write_jsonc_comments(cursor, out, 1, 2);
    write_jsonc_comments(cursor, out, 10, 2); // the same group under its other key
    write_jsonc_comments(cursor, out, 5, 2);  // no group here
    write_jsonc_comments(cursor, out, 11, 0);
    write_jsonc_comments(cursor, out, 20, 0);
    EXPECT_EQ(out, "x\n  # a\n# b\n");

    // A cursor without a comment map is allowed and writes nothing, so the output stays as it was.
    JsoncCommentCursor empty{nullptr, 0};
    write_jsonc_comments(empty, out, 1, 0);
    EXPECT_EQ(out, "x\n  # a\n# b\n");
}

// Splits JSON text into its tokens (strings, punctuation, words and numbers),
// dropping the whitespace between them.
std::vector<std::string> json_tokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Punctuation takes neither branch below and keeps this length of one.
        std::size_t end = i + 1;
        if (c == ' ' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '"') {
            // Steps over a backslash together with the character after it, so an escaped quote
            // does not end the token. The string must be closed, because the loop looks for
            // nothing but the quote.
            while (text[end] != '"') {
                end += text[end] == '\\' ? 2 : 1;
            }
            ++end;
        } else if (std::string_view("{}[]:,").find(c) == std::string_view::npos) {
            while (end < text.size() &&
                   std::string_view("{}[]:, \n").find(text[end]) == std::string_view::npos) {
                ++end;
            }
        }
        tokens.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

// A JSONC text with a comment of each form, cycled, in every gap between the
// tokens of json and at both ends.
std::string commented_everywhere(std::string_view json) {
    // The line comment carries its own line feed; without it the next token would become part of
    // the comment.
    const std::vector<std::string> forms = {"/* cN */", "// cN\n", "/*\n * cN\n */"};
    std::string text;
    std::size_t count = 0;
    auto add_comment = [&] {
        // The N is replaced by a running number, so the comment before token k is number k and the
        // one at the end has the number of tokens.
        std::string comment = forms[count % forms.size()];
        comment.replace(comment.find('N'), 1, std::to_string(count));
        text += comment;
        ++count;
    };
    for (const std::string& token : json_tokens(json)) {
        add_comment();
        text += token;
    }
    add_comment();
    return text;
}

// The block text of a whole tree, its comments looked up as the root's items
// are written one after another.
std::string block_of_whole_tree(std::string_view text) {
    Expected<JsonReadResult, JsonReadError> read = read_json(text, JsonDialect::Jsonc);
    EXPECT_TRUE(read.has_value()) << text;
    if (!read) {
        return {};
    }
    JsoncCommentCursor cursor{&read->comments, 0};
    const JsonValue& root = read->tree.root_value();
    std::string out;
    // One cursor serves all three calls, in source order: comments before the root, the tree
    // itself, then comments after it. The writers append to out, so changing the order would
    // change the text.
    write_jsonc_comments(cursor, out, root.start, 0);
    write_jsonc_block(out, read->tree, read->tree.root, 0, cursor);
    write_jsonc_comments(cursor, out, root.end, 0);
    return out;
}

TEST(ReadJsoncText, WritesEveryCommentExactlyOnceAndInSourceOrder) {
    const std::string json = R"({"a": {"b": [1, [], {}, [2, {"c": null}]], "d": {}}, "e": [[[]]],
        "f": "s", "g": [{"h": true}, "x"], "i": {"j": {"k": [false]}}})";
    const std::string text = commented_everywhere(json);
    // One comment stands before each token and one after the last.
    const std::size_t count = json_tokens(json).size() + 1;
    const std::string yaml = jsonc(text);
    std::size_t previous = 0;
    for (std::size_t n = 0; n < count; ++n) {
        // The line feed in the marker keeps "# c1" from matching the start of "# c10".
        const std::string marker = "# c" + std::to_string(n) + "\n";
        const std::size_t at = yaml.find(marker);
        ASSERT_NE(at, std::string::npos) << marker << yaml;
        EXPECT_EQ(yaml.find(marker, at + 1), std::string::npos) << marker << yaml;
        // Searching from the start of the output each time and requiring rising positions proves
        // the source order, not just that the comments are present.
        EXPECT_GE(at, previous) << marker << yaml;
        previous = at;
    }
}

TEST(ReadJsoncText, ARootItemAtATimeWritesWhatTheWholeTreeWrites) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {R"({"a": {"b": [1, [], {}]}, "e": [[[]]], "f": "s", "g": [{"h": true}, "x"]})", 4},
        {R"([{"a": [1, {"b": null}]}, [], {}, "s", [[2]], -1.5e3])", 6},
        {R"([])", 0},
        {R"({})", 0},
        {R"("scalar")", 0},
        {R"([["only"]])", 1},
    };
    for (const auto& [json, item_count] : cases) {
        // Both variants hold at least one comment. The bare JSON would come out in flow form and
        // could not equal the block text it is compared with.
        for (const std::string& text : {commented_everywhere(json), "// one\n" + json}) {
            std::vector<std::size_t> starts;
            // The starts vector receives the offset in the YAML of every item directly under the
            // root. It stays empty for a scalar or an empty container, as the zero counts in the
            // table expect.
            Expected<std::string, Diagnostic> yaml = read_jsonc_text(text, &starts);
            ASSERT_TRUE(yaml.has_value()) << text;
            EXPECT_EQ(*yaml, block_of_whole_tree(text)) << text;
            // Each root item's lines start on a line of their own.
            ASSERT_EQ(starts.size(), item_count) << text;
            for (const std::size_t start : starts) {
                // Zero is tested first because start - 1 would wrap around for an unsigned offset.
                EXPECT_TRUE(start == 0 || (*yaml)[start - 1] == '\n') << start << *yaml;
            }
        }
    }
}

// The second and third texts differ by one backslash. In \" the quote is escaped, so the slashes
// are still inside the string; in \\" the backslash is escaped, the string ends, and the slashes
// open a comment. A single slash as in 2/3 is not enough.
TEST(HoldsJsoncComment, FindsCommentsOutsideStringsOnly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"url": "https://example.org/*x*/"})", false},
        {R"(["a\"//", 1])", false},
        {R"(["a\\"//", 1])", true},
        {R"([1 /* c */])", true},
        {"[1]\n// end", true},
        {R"([1, 2/3])", false},
        {"", false},
    };
    for (const auto& [text, holds] : cases) {
        EXPECT_EQ(holds_jsonc_comment(text), holds) << text;
    }
}

TEST(ReadJsoncText, HostileInputsStayLinear) {
    // 100,000 nested brackets are refused by the pre-scan, whatever their kind.
    for (const std::string open : {"[", "{\"a\":", "// c\n["}) {
        std::string deep;
        for (int i = 0; i < 100'000; ++i) {
            deep += open;
        }
        Expected<std::string, Diagnostic> yaml = read_jsonc_text(deep);
        ASSERT_FALSE(yaml.has_value());
        EXPECT_EQ(yaml.error().message, "invalid JSONC: nesting exceeds 256 levels");
        // Only the failure is checked, since strict JSON may refuse the third text for its
        // comments before nesting matters.
        EXPECT_FALSE(parse_json_value(deep, 0).has_value());
    }
    // 100,000 comments, with carriage returns that must be normalised.
    std::string commented = "{";
    std::string expected;
    for (int i = 0; i < 100'000; ++i) {
        // The first carriage return ends the line comment, so the key after it is read. The second
        // splits the block comment into two blank lines, which become two bare # lines above the
        // property, as the expected text has them.
        commented += "// c\r\"k" + std::to_string(i) + "\": /* \r */ " + std::to_string(i) + ",";
        expected += "# c\n#\n#\nk" + std::to_string(i) + ": " + std::to_string(i) + "\n";
    }
    commented += "}";
    EXPECT_EQ(jsonc(commented), expected);
    // A ten-megabyte string and a ten-megabyte comment.
    const std::string big(10'000'000, 'y');
    EXPECT_EQ(jsonc("\"" + big + "\""), "\"" + big + "\"\n");
    // The carriage return leaves an empty last line in the comment, which is dropped, so a single
    // comment line remains.
    EXPECT_EQ(jsonc("/*" + big + "\r*/ 1"), "# " + big + "\n1\n");
}

} // namespace
} // namespace json_to_yaml_json_to_yaml_test
} // namespace tovrin
