// Flow values and unsupported stretches in block context on model dumps: flow collections over
// lines, collapse hints, text the flow parser rejects, tab-indented lines, and the errors of
// directives aimed at them.
#include "core/yaml/parse_fixture.h"
#include "core/yaml/read/flow_value.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_flow_value_test {
namespace {

// A row is a test name, the text to parse and the dump expected for it. Positions written @N are
// byte offsets into the text, so a byte added to a text shifts the later positions in its dump.
// Nodes are numbered with the children before the collection that holds them. In the first text
// the "{" stands at byte 3, and "b" at byte 19, after the 17 bytes of the first line and two
// spaces. In the tab case the space-indented "   c" still belongs to the opaque stretch, and "d"
// at column 0 ends it and becomes a second root.
const YamlDumpCase kCases[] = {
    {"FlowMappingOverThreeLinesWithACommentInside", "k: {a: 1, # note\n  b: 2,\n  c: 3}\n",
     "#1 scalar plain str value=@0\"k\" span=@0\"k\" st=1\n"
     "#2 scalar plain str value=@4\"a\" span=@4\"a\" st=1\n"
     "#3 scalar plain int value=@7\"1\" span=@7\"1\" st=1\n"
     "#4 scalar plain str value=@19\"b\" span=@19\"b\" st=1\n"
     "#5 scalar plain int value=@22\"2\" span=@22\"2\" st=1\n"
     "#6 scalar plain str value=@27\"c\" span=@27\"c\" st=1\n"
     "#7 scalar plain int value=@30\"3\" span=@30\"3\" st=1\n"
     "#8 flowmap text=@3\"{a: 1, # note\\n  b: 2,\\n  c: 3}\" entries=#2:#3,#4:#5,#6:#7 has_trivia "
     "span=@0\"k: {a: 1, # note\\n  b: 2,\\n  c: 3}\\n\" st=1\n"
     "#9 map col=0 span=@0\"k: {a: 1, # note\\n  b: 2,\\n  c: 3}\\n\" st=1\n"
     "  entry key=#1 value=#8 keytext=@0\"k\" colon=@1\":\" line=@0\"k: {a: 1, # note\\n\" "
     "entry=@0\"k: {a: 1, # note\\n  b: 2,\\n  c: 3}\\n\"\n"
     "doc root=#9\n"},
    {"CollapseHintOfABracketEndingItsLine", "key: [\n  - a\n  - b\nother: 1\n",
     "#1 scalar plain str value=@0\"key\" span=@0\"key\" st=1\n"
     "#2 scalar plain str value=@11\"a\" span=@7\"  - a\\n\" st=1\n"
     "#3 scalar plain str value=@17\"b\" span=@13\"  - b\\n\" st=1\n"
     "#4 seq col=2 hint=@5\"[\" span=@0\"key: [\\n  - a\\n  - b\\n\" st=1\n"
     "  item value=#2 marker=@9\"-\" line=@7\"  - a\\n\"\n"
     "  item value=#3 marker=@15\"-\" line=@13\"  - b\\n\"\n"
     "#5 scalar plain str value=@19\"other\" span=@19\"other\" st=1\n"
     "#6 scalar plain int value=@26\"1\" span=@19\"other: 1\\n\" st=1\n"
     "#7 map col=0 span=@0\"key: [\\n  - a\\n  - b\\nother: 1\\n\" st=1\n"
     "  entry key=#1 value=#4 keytext=@0\"key\" colon=@3\":\" line=@0\"key: [\\n\" entry=@0\"key: "
     "[\\n  - a\\n  - b\\n\"\n"
     "  entry key=#5 value=#6 keytext=@19\"other\" colon=@24\":\" line=@19\"other: 1\\n\" "
     "entry=@19\"other: 1\\n\"\n"
     "doc root=#7\n"},
    {"CollapseHintOfABraceWithItsFirstPair", "key: {a: 1\n  b: 2\n",
     "#1 scalar plain str value=@0\"key\" span=@0\"key\" st=1\n"
     "#2 scalar plain str value=@6\"a\" span=@6\"a\" st=1\n"
     "#3 scalar plain int value=@9\"1\" span=@0\"key: {a: 1\\n\" st=1\n"
     "#4 scalar plain str value=@13\"b\" span=@13\"b\" st=1\n"
     "#5 scalar plain int value=@16\"2\" span=@11\"  b: 2\\n\" st=1\n"
     "#6 map col=6 hint=@5\"{\" span=@0\"key: {a: 1\\n  b: 2\\n\" st=1\n"
     "  entry key=#2 value=#3 keytext=@6\"a\" colon=@7\":\" line=@0\"key: {a: 1\\n\" "
     "entry=@0\"key: {a: 1\\n\"\n"
     "  entry key=#4 value=#5 keytext=@13\"b\" colon=@14\":\" line=@11\"  b: 2\\n\" entry=@11\"  "
     "b: 2\\n\"\n"
     "#7 map col=0 span=@0\"key: {a: 1\\n  b: 2\\n\" st=1\n"
     "  entry key=#1 value=#6 keytext=@0\"key\" colon=@3\":\" line=@0\"key: {a: 1\\n\" "
     "entry=@0\"key: {a: 1\\n  b: 2\\n\"\n"
     "doc root=#7\n"},
    {"FlowCollectionFollowedByTextIsKeptAsWritten", "- x\n- [a] b\n",
     "#1 scalar plain str value=@2\"x\" span=@0\"- x\\n\" st=1\n"
     "#2 opaque flow span=@4\"- [a] b\\n\" st=1\n"
     "#3 seq col=0 span=@0\"- x\\n- [a] b\\n\" st=1\n"
     "  item value=#1 marker=@0\"-\" line=@0\"- x\\n\"\n"
     "  item value=#2 marker=@4\"-\" line=@4\"- [a] b\\n\"\n"
     "doc root=#3\n"},
    {"TabIndentedLinesWithABlankLineInside", "\ta\n\n  \tb\n   c\nd\n",
     "#1 opaque tab span=@0\"\\ta\\n\\n  \\tb\\n   c\\n\" st=1\n"
     "#2 scalar plain str value=@14\"d\" span=@14\"d\\n\" st=1\n"
     "doc root=#1\n"
     "doc root=#2\n"},
};

// Runs the dump test once per row of the table. GoogleTest wants parameter names that are unique
// and free of spaces and punctuation, so the names in the first column keep to letters.
INSTANTIATE_TEST_SUITE_P(FlowValues, YamlParseDump, ::testing::ValuesIn(kCases),
                         yaml_dump_case_name);

TEST(FlowValue, DirectivesAimedAtFlowValues) {
    const struct {
        const char* text;
        // The complete message, position included. In the tab row two spaces come before the tab,
        // so the column is 3, that of the tab itself and not of the line's start.
        const char* error;
    } cases[] = {
        {"# fmt: markdown\nk: [a, b]\n", "error 2:4: fmt: markdown targets a scalar value"},
        {"# fmt: ruff\nk: {a: b}\n", "error 2:4: fmt: ruff targets a literal block scalar"},
        {"k: [a, b] # fmt: skip\n", "error 1:11: fmt directive is not supported in this position"},
        // A rejected collection leaves the directive waiting for the stretch
        // kept as written, which cannot honour it.
        {"# fmt: markdown\nk: [a] b\n",
         "error 2:1: fmt directive targets unsupported YAML flow syntax"},
        {"# fmt: table\nk: [a,\n  b] c\n",
         "error 2:1: fmt directive targets unsupported YAML flow syntax"},
        {"# fmt: table\na:\n  \tx\n", "error 3:3: tabs in YAML indentation are unsupported"},
    };
    for (const auto& test_case : cases) {
        // Dump and error come back through the same result, so a text that parsed after all fails
        // here with its dump shown against the message. The text is added to the output because
        // these rows have no names.
        EXPECT_EQ(parse_yaml_dump(test_case.text), test_case.error) << test_case.text;
    }
}

} // namespace
} // namespace core_yaml_read_flow_value_test
} // namespace tovrin
