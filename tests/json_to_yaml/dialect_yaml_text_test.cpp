// The YAML text that each dialect's reader hands to the formatter, byte for
// byte, for one small document of each kind it must get right: flow forms,
// comment lines, JSONC and JSON5 documents written in block form, key quoting
// and JSON5 numbers.
#include "json_to_yaml/json5_to_yaml.h"
#include "json_to_yaml/json_to_yaml.h"
#include "json_to_yaml/to_yaml_command.h"

#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_dialect_yaml_text_test {
namespace {

// Sends the input through the reader of its dialect and returns plain text either way. A failure
// comes back as "error: " plus the message, so a case that should have been read shows its
// diagnostic in the failed comparison.
std::string yaml_text_of(JsonFamilyKind kind, const std::string& input) {
    // Holds a success value until a reader overwrites it; the Json case returns on its own and
    // never uses it.
    Expected<std::string, Diagnostic> result = std::string();
    switch (kind) {
    case JsonFamilyKind::Json: {
        auto tree = parse_json_value(input, 0);
        if (!tree) {
            return "error: " + tree.error().message;
        }
        std::string out;
        write_json_flow(out, *tree);
        // The flow writer adds no final line break, while the other readers' text already ends
        // with one, so it is added here to let all cases expect the same ending.
        return out + "\n";
    }
    case JsonFamilyKind::JsonLines:
        result = json_lines_to_yaml(input);
        break;
    case JsonFamilyKind::Jsonc:
        result = read_jsonc_text(input);
        break;
    case JsonFamilyKind::Json5:
        result = read_json5_text(input);
        break;
    }
    return result ? *result : "error: " + result.error().message;
}

// One input with the whole text expected for it, final line break included; the name only labels a
// failure.
struct DialectCase {
    const char* name;
    JsonFamilyKind kind;
    std::string input;
    std::string yaml;
};

TEST(DialectYamlText, EachReaderGivesItsYamlTextByteForByte) {
    using enum JsonFamilyKind;
    // Comments decide the layout: the JSONC and JSON5 objects that contain them come out in block
    // form, while those without stay in flow form. A comment after a value moves to its own line
    // below it, as "# the name" does. Among the numbers, 0XFF only gets a lower-case prefix, but
    // negative hexadecimal turns decimal, so -0x1F gives -(1 * 16 + 15) = -31, and -0x0 keeps its
    // sign as -0. A bare point gains a digit: 5.e3 becomes 5.0e3.
    const DialectCase cases[] = {
        {"flow form without spaces", Json, "{\"a\": [1, true]}", "{\"a\":[1,true]}\n"},
        {"one document per record", JsonLines, "{\"a\": [1, true]}\n[]\n",
         "---\n{\"a\":[1,true]}\n---\n[]\n"},
        {"fmt: comment is labelled", Jsonc, "// fmt: off\n1", "# [jsonc] fmt: off\n1\n"},
        {"fmt: labels are exact and case-sensitive", Jsonc,
         "// fmt: skip\n//fmt:off\n// FMT: off\n1",
         "# [jsonc] fmt: skip\n# [jsonc] fmt:off\n# FMT: off\n1\n"},
        {"block comment over three lines", Jsonc, "/*\n * first\n */\n1", "#\n# first\n#\n1\n"},
        {"one-line block comment", Jsonc, "/* note */ 1", "# note\n1\n"},
        {"JSONC document in block form", Jsonc,
         "{\n"
         "  // first\n"
         "  \"name\": \"value\", /* second */ \"port\": 80,\n"
         "  \"key\": []\n"
         "}\n",
         "# first\n"
         "name: \"value\"\n"
         "# second\n"
         "port: 80\n"
         "key: []\n"},
        {"JSON5 flow form", Json5, "{a: 1, 'b c': [2, 3]}", "{a: 1,\"b c\": [2,3]}\n"},
        {"JSON5 document in block form", Json5,
         "// service\n"
         "{\n"
         "  name: 'value', // the name\n"
         "  ports: [80, /* tls */ 443,],\n"
         "}\n",
         "# service\n"
         "name: \"value\"\n"
         "# the name\n"
         "ports:\n"
         "  - 80\n"
         "  # tls\n"
         "  - 443\n"},
        {"JSON5 keys plain and quoted", Json5,
         "{name: 1, $ref: 2, _x1: 3, na\xC3\xAFve: 4, 'a-b': 5, '1a': 6, True: 7, 'a b': 8, '': 9}",
         "{name: 1,$ref: 2,_x1: 3,na\xC3\xAFve: 4,\"a-b\": 5,\"1a\": 6,\"True\": 7,\"a b\": "
         "8,\"\": "
         "9}\n"},
        {"JSON5 numbers", Json5,
         "[-Infinity, -NaN, +NaN, +1, -0x10, 0XFF, .5, 5., 1E5, 5.e3, -0x1F, -0x0]",
         "[-.inf,.nan,.nan,1,-16,0xFF,0.5,5.0,1E5,5.0e3,-31,-0]\n"},
    };
    for (const DialectCase& c : cases) {
        EXPECT_EQ(yaml_text_of(c.kind, c.input), c.yaml) << c.name;
    }
}

} // namespace
} // namespace json_to_yaml_dialect_yaml_text_test
} // namespace tovrin
