// JSON5 texts projected to YAML text: values, numbers, keys, strings,
// comments and their places, and every refusal with its position.
#include "json_to_yaml/json5_to_yaml.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_json5_to_yaml_test {
namespace {

// The YAML text, or "line:column: message" for an error.
std::string project(std::string_view json5) {
    // The result holds either the YAML text or a Diagnostic. Both are folded into one string
    // below, so a single table can hold successes and refusals and compare them in the same way.
    Expected<std::string, Diagnostic> result = read_json5_text(json5);
    if (!result) {
        // This refers to the error inside result, so result has to stay alive until the message
        // has been built from it.
        const Diagnostic& d = result.error();
        // These two checks run for each refused input that passes through project, so the tables
        // need not repeat them. They are EXPECTs because an ASSERT, which returns without a value,
        // would not compile in a function that returns a string.
        EXPECT_FALSE(d.path.has_value());
        EXPECT_EQ(d.severity, Severity::Error);
        return std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message;
    }
    return *result;
}

// One table row. The expected field holds what project returns, so it is either YAML with its
// final newline or a "line:column: message" text without one. The fields own their strings because
// some rows are built by concatenation, and a view of such a temporary would dangle.
struct Case {
    std::string input;
    std::string expected;
};

// Without a comment in the input the output stays in flow form: no space after a comma, one space
// after a key's colon, and a trailing comma dropped. Strings come out double-quoted whichever
// quote the input used, which keeps "yes" a string.
TEST(Json5ToYaml, ValuesWithoutCommentsAreOneFlowLine) {
    // The literal with the byte-order mark is split before its 2 because a C++ hex escape takes as
    // many hex digits as follow. Joined, \xA0 and 2 would be read as one escape that does not fit
    // a char.
    const Case cases[] = {
        {"null", "null\n"},
        {"true", "true\n"},
        {" false ", "false\n"},
        {"{a: 1, 'b c': [2, 3]}", "{a: 1,\"b c\": [2,3]}\n"},
        {"[]", "[]\n"},
        {"{}", "{}\n"},
        {"[[], {}, [[1]]]", "[[],{},[[1]]]\n"},
        {"{a: {b: {c: null}},}", "{a: {b: {c: null}}}\n"},
        {"[1, 2,]", "[1,2]\n"},
        {"'plain'", "\"plain\"\n"},
        {"\"yes\"", "\"yes\"\n"},
        // Whitespace of every kind between tokens, a byte-order mark among it.
        {"\xEF\xBB\xBF[\t1,\v\f\xC2\xA0"
         "2\xE3\x80\x80]",
         "[1,2]\n"},
    };
    // The input is streamed into the failure message since the rows have no names, and EXPECT_EQ
    // lets the remaining rows run after a mismatch.
    for (const Case& c : cases) {
        EXPECT_EQ(project(c.input), c.expected) << c.input;
    }
}

// The leading comment forces block form, where a long key is written after "? " and its value
// after ":". A non-empty mapping starts on the next line, indented, while a scalar or an empty
// list stays on the line of the colon. The short key b in the same mapping keeps the ordinary
// form, so the choice is made key by key.
TEST(Json5ToYaml, KeysTooLongForAnImplicitKeyAreWrittenExplicit) {
    // YAML limits an implicit key to 1024 characters, and 1100 is past that. The quoted variant
    // gets its quotes from the hyphen, not from its length.
    const std::string key(1100, 'k');
    EXPECT_EQ(project("{// c\n" + key + ": {a: 1}, '" + key + "-x': 2, " + key + "y: [], b: 3}"),
              "# c\n? " + key + "\n:\n  a: 1\n? \"" + key + "-x\"\n: 2\n? " + key +
                  "y\n: []\nb: 3\n");
}

// A plus sign is dropped and a bare decimal point gets a zero on its empty side, so 5.e3 becomes
// 5.0e3. Otherwise the spelling is kept: the case of the exponent's E, trailing zeros, long digit
// runs and the sign of -0.
TEST(Json5ToYaml, NumbersAreNormalised) {
    // Positive hexadecimal keeps its digits and only has its prefix lowered, but a negative one is
    // rewritten in decimal: -0x1F is 1 * 16 + 15, so -31. The longest such row here is 16 to the
    // power 31, which does not fit in 64 bits, so the conversion cannot rest on a machine integer.
    const Case cases[] = {
        {"1", "1\n"},
        {"-1", "-1\n"},
        {"+1", "1\n"},
        {"-0", "-0\n"},
        {".5", "0.5\n"},
        {"-.5", "-0.5\n"},
        {"5.", "5.0\n"},
        {"5.e3", "5.0e3\n"},
        {".5E-3", "0.5E-3\n"},
        {"1E5", "1E5\n"},
        {"1e+5", "1e+5\n"},
        {"0.50", "0.50\n"},
        {"Infinity", ".inf\n"},
        {"+Infinity", ".inf\n"},
        {"-Infinity", "-.inf\n"},
        {"NaN", ".nan\n"},
        {"-NaN", ".nan\n"},
        {"+NaN", ".nan\n"},
        {"0x1F", "0x1F\n"},
        {"0XFF", "0xFF\n"},
        {"+0x1f", "0x1f\n"},
        {"-0x10", "-16\n"},
        {"-0x1F", "-31\n"},
        {"-0x0", "-0\n"},
        {"-0X00ff", "-255\n"},
        {"-0xFFFFFFFFFFFFFFFF", "-18446744073709551615\n"},
        {"-0x10000000000000000000000000000000", "-21267647932558653966460912964485513216\n"},
        {"123456789012345678901234567890", "123456789012345678901234567890\n"},
        {"[- 1, - 2]", "[-1,-2]\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(project(c.input), c.expected) << c.input;
    }
}

// A key loses its quotes only if it looks like an identifier and no YAML reader would take it for
// another type. Infinity and NaN stay plain because YAML spells those numbers .inf and .nan.
TEST(Json5ToYaml, KeysArePlainOnlyWhenYamlReadsThemAsTheSameString) {
    // The two word lists treat case differently. The spellings of true, false and null are quoted
    // even in mixed case, as fAlse shows, while nO stays plain because YAML 1.1 lists only no, No
    // and NO. Position matters too: a zero-width joiner inside a name is allowed plain, but a key
    // that starts with a zero-width non-joiner is quoted.
    const Case cases[] = {
        {"{name: 1}", "{name: 1}\n"},
        {"{$ref: 1}", "{$ref: 1}\n"},
        {"{_x1: 1}", "{_x1: 1}\n"},
        {"{'na\xC3\xAFve': 1}", "{na\xC3\xAFve: 1}\n"},
        {"{\"a-b\": 1}", "{\"a-b\": 1}\n"},
        {"{'1a': 1}", "{\"1a\": 1}\n"},
        {"{'True': 1}", "{\"True\": 1}\n"},
        {"{'NULL': 1}", "{\"NULL\": 1}\n"},
        {"{'fAlse': 1}", "{\"fAlse\": 1}\n"},
        {"{'a b': 1}", "{\"a b\": 1}\n"},
        {"{'': 1}", "{\"\": 1}\n"},
        // Keywords before a colon are names.
        {"{true: 1}", "{\"true\": 1}\n"},
        {"{null: 1, false: 2}", "{\"null\": 1,\"false\": 2}\n"},
        {"{Infinity: 1, NaN: 2}", "{Infinity: 1,NaN: 2}\n"},
        {"{Infinity /* c */ : Infinity}", "# c\nInfinity: .inf\n"},
        // Words that YAML 1.1 readers take for booleans are quoted like values.
        {"{no: 1, 'on': 'yes', y: {n: [1]}, Off: 2}",
         "{\"no\": 1,\"on\": \"yes\",\"y\": {\"n\": [1]},\"Off\": 2}\n"},
        {"// c\n{NO: 1, Y: [2]}", "# c\n\"NO\": 1\n\"Y\":\n  - 2\n"},
        {"{nO: 1, yes_no: 2, yess: 3}", "{nO: 1,yes_no: 2,yess: 3}\n"},
        // Escaped identifiers are decoded.
        {"{\\u0061b: 1}", "{ab: 1}\n"},
        {"{a\\u0301: 1}", "{a\xCC\x81: 1}\n"},
        {"{'\\u200C': 1}", "{\"\xE2\x80\x8C\": 1}\n"},
        {"{x\xE2\x80\x8Dy: 1}", "{x\xE2\x80\x8Dy: 1}\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(project(c.input), c.expected) << c.input;
    }
}

// Escapes are first decoded by JSON5's rules and the result is then escaped again by YAML's. The
// two differ: \a is the letter a in JSON5 but the bell character in YAML, so copying escapes
// through would change the value.
TEST(Json5ToYaml, StringEscapesAreResolved) {
    // A backslash before a line break removes both, with CR LF counted as one break. The surrogate
    // pair D83D DE00 joins to 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, written as four UTF-8
    // bytes. Literals are split before b because b is a hex digit and would extend the escape
    // before it.
    const Case cases[] = {
        {R"('\x41\u0042C')", "\"ABC\"\n"},
        {R"("\0")", "\"\\0\"\n"},
        {R"("\a\c\d")", "\"acd\"\n"},
        {R"('\'\"\/\\')", "\"'\\\"/\\\\\"\n"},
        {R"("\b\f\n\r\t\v")", "\"\\b\\f\\n\\r\\t\\v\"\n"},
        {"'a\\\nb'", "\"ab\"\n"},
        {"'a\\\r\nb'", "\"ab\"\n"},
        {"'a\\\rb'", "\"ab\"\n"},
        {"'a\\\xE2\x80\xA8"
         "b'",
         "\"ab\"\n"},
        {R"("\uD83D\uDE00")", "\"\xF0\x9F\x98\x80\"\n"},
        {R"("\xe9")", "\"\xC3\xA9\"\n"},
        // A raw line separator in a string stands for itself.
        {"'a\xE2\x80\xA8"
         "b'",
         "\"a\\Lb\"\n"},
        {"'a\xE2\x80\xA9"
         "b'",
         "\"a\\Pb\"\n"},
        {"'a\xC2\x85"
         "b'",
         "\"a\\Nb\"\n"},
        {"\"it's\"", "\"it's\"\n"},
        {"'say \"hi\"'", "\"say \\\"hi\\\"\"\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(project(c.input), c.expected) << c.input;
    }
}

TEST(Json5ToYaml, LineSeparatorsOutsideStringsAreLineBreaks) {
    // Between elements U+2028 is whitespace; in a line comment it ends the
    // comment, so what follows is read again.
    EXPECT_EQ(project("[1,\xE2\x80\xA8"
                      "2]"),
              "[1,2]\n");
    // If U+2029 did not end the comment, the 2 and the closing bracket would be swallowed and the
    // array would be unterminated. The comment follows the comma, so it belongs to the next
    // element and stands above it.
    EXPECT_EQ(project("[1, // one\xE2\x80\xA9"
                      "2]"),
              "- 1\n# one\n- 2\n");
    // The separator also splits a block comment, and both halves need their own "#". Left in one
    // line, the second half could be taken for content by a reader that breaks lines there.
    EXPECT_EQ(project("/* a\xE2\x80\xA8"
                      "b */ 1"),
              "# a\n# b\n1\n");
}

TEST(Json5ToYaml, ServiceDocumentKeepsItsComments) {
    const std::string_view input = "// service\n"
                                   "{\n"
                                   "  name: 'value', // the name\n"
                                   "  ports: [80, /* tls */ 443,],\n"
                                   "}\n";
    // The comment after the first member's comma moves above ports, the member that follows it,
    // instead of staying on the line of name. The one inside the list takes the indent of the
    // items, so it still reads as part of the list.
    EXPECT_EQ(project(input), "# service\n"
                              "name: \"value\"\n"
                              "# the name\n"
                              "ports:\n"
                              "  - 80\n"
                              "  # tls\n"
                              "  - 443\n");
}

// These rows fix both the line and the indent of a comment. The output has no end-of-line
// comments: each one gets its own line, so a comment inside an empty container, which has no inner
// lines, has to move in front of it.
TEST(Json5ToYaml, CommentsStandNextToWhatTheyWereNextTo) {
    // An empty comment still yields a bare "#", and so does the last line of a block comment that
    // holds only spaces before the closing mark. Just one star is stripped from a block comment's
    // line, so "** x" leaves "* x".
    const Case cases[] = {
        // One comment anywhere puts the whole text in block form.
        {"[1, [2, 3], {a: 4}] // end", "- 1\n-\n  - 2\n  - 3\n-\n  a: 4\n# end\n"},
        {"{/* none */}", "# none\n{}\n"},
        {"[/* none */]", "# none\n[]\n"},
        {"/**/ 1", "#\n1\n"},
        {"1 /* a\n * b\n */", "1\n# a\n# b\n#\n"},
        {"//\n1", "#\n1\n"},
        // Comments after a trailing comma are the container's inner lines.
        {"[1, 2, // after\n]", "- 1\n- 2\n# after\n"},
        {"{a: 1, // after\n}", "a: 1\n# after\n"},
        {"{a: [1, // after\n], b: 2}", "a:\n  - 1\n  # after\nb: 2\n"},
        // Between a key and its value the comments go before the member.
        {"{a /* k */ : /* c */ 1}", "# k\n# c\na: 1\n"},
        // Trailing lines: a member in block form puts them at its children's
        // indent, an element at its own.
        {"{a: [1] // t\n}", "a:\n  - 1\n  # t\n"},
        {"{a: [] // t\n}", "a: []\n# t\n"},
        {"[[1] // t\n]", "-\n  - 1\n# t\n"},
        {"{a: {/* in */}}", "# in\na: {}\n"},
        {"[[/* in */]]", "# in\n- []\n"},
        {"{a: {b: 1}, c: 'x' // t\n}", "a:\n  b: 1\nc: \"x\"\n# t\n"},
        // A sign moves past the comment after it.
        {"[- /* c */ 1]", "# c\n- -1\n"},
        // Line comments are trimmed of all Unicode whitespace, block comment
        // lines of spaces and tabs and one star.
        {"//\xC2\xA0 x \xE3\x80\x80\n1", "# x\n1\n"},
        {"/*\t** x */1", "# * x\n1\n"},
        {"/* a\r\n\r\n b */1", "# a\n#\n# b\n1\n"},
        // Leading comments of the root and the document's end.
        {"// a\n// b\n[1] // c\n// d", "# a\n# b\n- 1\n# c\n# d\n"},
        {"// only\n'x'", "# only\n\"x\"\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(project(c.input), c.expected) << c.input;
    }
}

// Formatters read "# fmt: off" as an instruction, so a comment carried over from the input could
// switch formatting off in the output. The marker keeps those words from standing directly after
// the "#".
TEST(Json5ToYaml, FmtCommentsNeverBecomeDirectives) {
    EXPECT_EQ(project("// fmt: off\n1"), "# [json5] fmt: off\n1\n");
    EXPECT_EQ(project("/* fmt: off */1"), "# [json5] fmt: off\n1\n");
    EXPECT_EQ(project("//\xC2\xA0"
                      "fmt: off\n1"),
              "# [json5] fmt: off\n1\n");
    // The guard looks past any Unicode whitespace that a block comment keeps.
    const std::string block = project("/*\xC2\xA0"
                                      "fmt: off */1");
    // Block comment lines are trimmed of spaces and tabs only, so the no-break space survives in
    // front of the words. Only the marker's presence is checked here, not how that space is laid
    // out around it.
    EXPECT_NE(block.find("[json5]"), std::string::npos) << block;
}

// The position is that of the offending token or character, and for an early end of input often
// the place just past the last character. Some errors point back to a start instead: an
// unterminated string or block comment is reported where it opens.
TEST(Json5ToYaml, ErrorsCarryTheirMessageAndInputPosition) {
    // In the unquoted-key message the pair is the token's end offset and its text: in the row with
    // (5, [) the bytes before the bracket are 0 to 3, so it ends at 5. A long source excerpt is
    // cut after 40 characters, here the quote and 39 x. A bad second surrogate is reported at its
    // own backslash, column 8, but a lone first one at column 2.
    const Case cases[] = {
        // Pre-scan and token pass.
        {"[1,\n \xC2\x85 2]", "2:2: invalid JSON5: U+0085 is not JSON5 whitespace"},
        {"[--1]", "1:3: invalid JSON5: Only one unary operator is allowed"},
        {"[- /* c */ + 1]", "1:12: invalid JSON5: Only one unary operator is allowed"},
        // Tokenizer.
        {"", "1:1: invalid JSON5: Unexpected EOF. Was expecting value."},
        {"  // c\n", "2:1: invalid JSON5: Unexpected EOF. Was expecting value."},
        {"'abc", "1:1: invalid JSON5: Unterminated string starting at"},
        {"['a\\", "1:2: invalid JSON5: Unterminated string starting at"},
        {"['a\nb']", "1:4: invalid JSON5: Unexpected line terminator without continuation in "
                     "string literal at"},
        {"[01]", "1:2: invalid JSON5: Octal literals are forbidden"},
        {"[.]", "1:2: invalid JSON5: Lone decimal is an invalid number literal"},
        {"[1, .", "1:5: invalid JSON5: Lone decimal is an invalid literal"},
        {"1.2.3", "1:4: invalid JSON5: Invalid number literal (unexpected decimal)"},
        {"1e5e3", "1:4: invalid JSON5: Invalid number literal (only one exponent part is allowed)"},
        {"1e5.3", "1:4: invalid JSON5: Invalid exponent literal (float exponents forbidden) at"},
        {"1e", "1:3: invalid JSON5: Invalid number literal (missing digit after 'e')"},
        {"1E+x", "1:4: invalid JSON5: Invalid number literal (missing digit after '+')"},
        {"1-2", "1:2: invalid JSON5: Unary within number literal only allowed after exponent part"},
        {"0x", "1:1: invalid JSON5: Expected at least one digit in hexadecimal literal"},
        {"[0x1G]", "1:2: invalid JSON5: Invalid hexadecimal character 'G' in literal starting at"},
        {"12ab", "1:3: invalid JSON5: Invalid character 'a'"},
        {"1 /* open", "1:3: invalid JSON5: Unexpected end of input while processing block comment"},
        {"1 /", "1:4: invalid JSON5: Unexpected EOF"},
        {"[1 / 2]", "1:4: invalid JSON5: unexpected token '/'"},
        {"[#]", "1:2: invalid JSON5: Invalid character '#'"},
        {"{\\x: 1}", "1:2: invalid JSON5: Invalid identifier start"},
        {"{a\\x: 1}", "1:3: invalid JSON5: Invalid unquoted key1"},
        {"{\\u0030: 1}",
         "1:2: invalid JSON5: Illegal identifier start from unicode escape sequence: \\u0030"},
        {"{a\\uD800: 1}", "1:3: invalid JSON5: invalid unicode escape value: \\uD800"},
        {"{a\\u0020: 1}", "1:3: invalid JSON5: invalid unicode escape: \\u0020"},
        {"{a\\u12", "1:3: invalid JSON5: Incomplete unicode escape"},
        {"{a\\u12G4: 1}", "1:3: invalid JSON5: Invalid hex digit 'G' in unicode escape"},
        // Parser.
        {"[", "1:2: invalid JSON5: Unexpected EOF. Was expecting value."},
        {"[1", "1:3: invalid JSON5: Unexpected EOF"},
        {"{", "1:2: invalid JSON5: Unexpected EOF. Was expecting MemberName at"},
        {"{a", "1:3: invalid JSON5: Unexpected EOF"},
        {"{a:", "1:4: invalid JSON5: Unexpected EOF. Was expecting value."},
        {"{a 1}", "1:4: invalid JSON5: Expecting ':' delimiter"},
        {"{a: 1 b: 2}", "1:7: invalid JSON5: Expecting '}' at end of object"},
        {"[1 2]", "1:4: invalid JSON5: Expecting ']' at end of array"},
        {"[,]", "1:2: invalid JSON5: Unexpected token of type Comma: ,"},
        {"[a]", "1:2: invalid JSON5: Unexpected token of type Name: a"},
        {"[true: 1]", "1:2: invalid JSON5: Unexpected token of type Name: true"},
        {"{1: 2}", "1:2: invalid JSON5: Invalid token for unquoted key (2, 1) at"},
        {"{\n  [: 2}", "2:3: invalid JSON5: Invalid token for unquoted key (5, [) at"},
        {"[-'a']", "1:2: invalid JSON5: Unary operations not allowed for value 'a'"},
        {"[-]", "1:2: invalid JSON5: Unary operations not allowed for value ]"},
        {"-", "1:2: invalid JSON5: Unexpected EOF. Was expecting value."},
        {"1 2", "1:3: invalid JSON5: Unexpected Integer token after value"},
        // Source text in messages stays on one line and is cut when long.
        {"[\x01]", "1:2: invalid JSON5: Invalid character '\\u0001'"},
        {"[-\"a\\\nb\"]",
         "1:2: invalid JSON5: Unary operations not allowed for value \"a\\\\u000Ab\""},
        {"[-'" + std::string(50, 'x') + "']",
         "1:2: invalid JSON5: Unary operations not allowed for value '" + std::string(39, 'x') +
             "..."},
        {"{} ]", "1:4: invalid JSON5: Unexpected RightBracket token after value"},
        // String escapes, at the backslash.
        {R"('\x41\u0042\103')",
         "1:12: invalid JSON5: legacy numeric escape sequences are not supported"},
        {R"("\01")", "1:2: invalid JSON5: legacy numeric escape sequences are not supported"},
        {R"("a\9")", "1:3: invalid JSON5: legacy numeric escape sequences are not supported"},
        {R"("\x4")", "1:2: invalid JSON5: invalid hexadecimal escape sequence"},
        {R"("\u12")", "1:2: invalid JSON5: invalid Unicode escape sequence"},
        {R"("\u12x4")", "1:2: invalid JSON5: invalid Unicode escape sequence"},
        {R"("\uDC00")", "1:2: invalid JSON5: lone low surrogate in Unicode escape sequence"},
        {R"("\uD800x")", "1:2: invalid JSON5: lone high surrogate in Unicode escape sequence"},
        {R"("\uD800\u0041")",
         "1:8: invalid JSON5: invalid low surrogate in Unicode escape sequence"},
        {R"("\uD800\u00")", "1:8: invalid JSON5: invalid low surrogate in Unicode escape sequence"},
        {R"({'\x': 1})", "1:3: invalid JSON5: invalid hexadecimal escape sequence"},
        // Duplicate keys, at the second key, after decoding.
        {"{a: 1, 'a': 2}", "1:8: invalid JSON5: duplicate key in JSON object: a"},
        {"{a: 1,\n b: {a: 2, \\u0061: 3}}", "2:12: invalid JSON5: duplicate key in JSON object: a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(project(c.input), c.expected) << c.input;
    }
}

// In the first row the two non-ASCII characters take five bytes but two columns, which puts # at
// column 8. The offsets in the key messages count bytes instead: before the final key 2 stand 11
// bytes, three of them the separator, so the key ends at 12.
TEST(Json5ToYaml, ErrorPositionsAreThoseOfTheInputText) {
    // Columns count characters; CR, CR LF, U+2028 and U+2029 start lines.
    const Case cases[] = {
        {"['\xC3\xA9\xE2\x82\xAC', #]", "1:8: invalid JSON5: Invalid character '#'"},
        {"[1,\r\n 2,\r #]", "3:2: invalid JSON5: Invalid character '#'"},
        {"[1,\xE2\x80\xA8#]", "2:1: invalid JSON5: Invalid character '#'"},
        {"[1,\xE2\x80\xA9 #]", "2:2: invalid JSON5: Invalid character '#'"},
        // Replaced separators inside strings take six bytes in the
        // tokenizer's text and one character (a line break) in the input.
        {"['\xE2\x80\xA8\xE2\x80\xA8', #]", "3:4: invalid JSON5: Invalid character '#'"},
        {"'\xE2\x80\xA8x\\9'",
         "2:2: invalid JSON5: legacy numeric escape sequences are not supported"},
        {"'\xC3\xA9\xE2\x80\xA8\xC3\xA9\xE2\x80\xA9\xC3\xA9\\9'",
         "3:2: invalid JSON5: legacy numeric escape sequences are not supported"},
        {"[// c\xE2\x80\xA8 #]", "2:2: invalid JSON5: Invalid character '#'"},
        // The unquoted-key message names the key's end offset in the input
        // too, whether a separator became one byte or six before it.
        {"{'\xE2\x80\xA8': 1, 2: 3}",
         "2:7: invalid JSON5: Invalid token for unquoted key (12, 2) at"},
        {"{\xE2\x80\xA8\xE2\x80\xA9 12: 2}",
         "3:2: invalid JSON5: Invalid token for unquoted key (10, 12) at"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(project(c.input), c.expected) << c.input;
    }
}

TEST(Json5ToYaml, NestingIsBoundedAt256Levels) {
    // This is the deepest input that is accepted. Nothing in it needs rewriting, so the output
    // must equal the input plus a newline.
    const std::string ok = std::string(256, '[') + std::string(256, ']');
    EXPECT_EQ(project(ok), ok + "\n");
    const std::string deep = std::string(257, '[') + std::string(257, ']');
    // The column is that of the bracket that opens level 257, not the end of the text.
    EXPECT_EQ(project(deep), "1:257: invalid JSON5: nesting exceeds 256 levels");
    std::string objects;
    for (int i = 0; i < 257; ++i) {
        objects += "{a:";
    }
    // Each opening takes three characters, so the 257th brace stands at 256 * 3 + 1 = 769. The
    // objects are never closed, which also shows that the depth error wins over the one for the
    // missing end.
    EXPECT_EQ(project(objects), "1:769: invalid JSON5: nesting exceeds 256 levels");
    // Closed containers do not count.
    std::string wide;
    for (int i = 0; i < 300; ++i) {
        wide += "[[]],";
    }
    // There are 601 opening brackets in total but the depth never passes 3. Comparing the first
    // six characters is enough, since an error text would start with its line number.
    EXPECT_EQ(project("[" + wide + "]").substr(0, 6), "[[[]],");
}

TEST(Json5ToYaml, HostileInputsStayFastAndSafe) {
    // Deep nesting is refused at the limit, before any recursion.
    const std::string deep(100000, '[');
    // The text has no closing brackets, yet the error is the depth limit at the 257th bracket and
    // not an unexpected end.
    EXPECT_EQ(project(deep), "1:257: invalid JSON5: nesting exceeds 256 levels");
    std::string deep_objects;
    for (int i = 0; i < 100000; ++i) {
        deep_objects += "{a:";
    }
    EXPECT_EQ(project(deep_objects), "1:769: invalid JSON5: nesting exceeds 256 levels");
    // A 10 MB string with escapes and line separators in it.
    std::string chunk = std::string(100, 'x') + "\\n\xE2\x80\xA8";
    std::string long_string = "'";
    // Each chunk adds 105 bytes: 100 letters, a two-character escape and a three-byte separator.
    // The loop may overshoot ten million by less than one chunk.
    while (long_string.size() < 10'000'000) {
        long_string += chunk;
    }
    long_string += "'";
    const std::string projected = project(long_string);
    // Index 0 is the opening quote, so index 100 is the last x of the first chunk. The eight
    // characters are that x, the escapes \n and \L, and the next three x.
    EXPECT_EQ(projected.substr(100, 8), "x\\n\\Lxxx");
    // 100,000 comments, and 100,000 signed numbers after comments.
    std::string comments = "[";
    for (int i = 0; i < 100000; ++i) {
        // The second comment sits between a sign and its number, so each round also makes the sign
        // move past a comment.
        comments += "// c\n- /* d */ 1,";
    }
    comments += "]";
    const std::string many = project(comments);
    // The 16 characters are two comment lines of 4, the item line of 5 with its newline, and the 3
    // that begin the next round. Both comments come before the item, and the sign is joined to its
    // digit.
    EXPECT_EQ(many.substr(0, 16), "# c\n# d\n- -1\n# c");
    // A negative hexadecimal number of 100,000 digits: 16^100000 - 1 has
    // 120,412 decimal digits.
    const std::string hex = project("-0x" + std::string(100000, 'f'));
    // The two extra characters are the minus sign and the final newline.
    EXPECT_EQ(hex.size(), 1 + 120412 + 1);
    // The logarithm of 16^100000 to base 10 is about 120411.99827, and 10^0.99827 is about 9.960,
    // which gives both the digit count and the leading digits.
    EXPECT_EQ(hex.substr(0, 5), "-9960");
    // An error deep in a long text with many replacements.
    std::string separators = "[";
    for (int i = 0; i < 100000; ++i) {
        // Each round holds two line breaks, one inside a string and one between tokens. They are
        // replaced by different lengths before tokenizing, so the offset error would grow with
        // each round if positions were not mapped back.
        separators += "'\xE2\x80\xA8',\xE2\x80\xA9";
    }
    separators += "#]";
    EXPECT_EQ(project(separators), "200001:1: invalid JSON5: Invalid character '#'");
}

} // namespace
} // namespace json_to_yaml_json5_to_yaml_test
} // namespace tovrin
