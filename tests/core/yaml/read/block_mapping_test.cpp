// Block mappings and explicit-key entries on model dumps: entries and their spans, trivia between
// entries, values on the key line or below it, properties alone on a key line, explicit keys with
// and without their colon line, and the directive errors of entries.
#include "core/yaml/parse_fixture.h"
#include "core/yaml/read/block_mapping.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_block_mapping_test {
namespace {

// Numbers after @ are byte offsets into the input, followed by the text found there. In the first
// case "# lead\n" takes 7 bytes, so key a is at @7; its entry ends at 12, "# between\n" runs to
// 22, the blank line to 23, and key b is at @23. Nodes are numbered with children before parents,
// and key=, value= and root= refer to those numbers. A scalar value on its key line has that whole
// line as span, with value= giving just its text. An explicit key without a colon line has an
// empty colon span, as in colon=@4"".
const YamlDumpCase kCases[] = {
    {"CommentsBetweenEntriesLeadTheNextEntry", "# lead\na: 1\n# between\n\nb: 2\n# after\n",
     "#1 scalar plain str value=@7\"a\" span=@7\"a\" st=1\n"
     "#2 scalar plain int value=@10\"1\" span=@7\"a: 1\\n\" st=1\n"
     "#3 scalar plain str value=@23\"b\" span=@23\"b\" st=1\n"
     "#4 scalar plain int value=@26\"2\" span=@23\"b: 2\\n\" st=1\n"
     "#5 map col=0 span=@7\"a: 1\\n# between\\n\\nb: 2\\n\" st=1\n"
     "  trivia comment @0\"# lead\\n\"\n"
     "  entry key=#1 value=#2 keytext=@7\"a\" colon=@8\":\" line=@7\"a: 1\\n\" entry=@7\"a: "
     "1\\n\"\n"
     "    trivia comment @0\"# lead\\n\"\n"
     "  entry key=#3 value=#4 keytext=@23\"b\" colon=@24\":\" line=@23\"b: 2\\n\" entry=@23\"b: "
     "2\\n\"\n"
     "    trivia comment @12\"# between\\n\"\n"
     "    trivia blank @22\"\\n\"\n"
     "doc root=#5\n"
     "trailing comment @28\"# after\\n\"\n"},
    {"CommentAfterTheLastEntryGoesToTheEnclosingConstruct", "top:\n  x: 1\n  # inner tail\ny: 2\n",
     "#1 scalar plain str value=@0\"top\" span=@0\"top\" st=1\n"
     "#2 scalar plain str value=@7\"x\" span=@7\"x\" st=1\n"
     "#3 scalar plain int value=@10\"1\" span=@5\"  x: 1\\n\" st=1\n"
     "#4 map col=2 span=@5\"  x: 1\\n\" st=1\n"
     "  entry key=#2 value=#3 keytext=@7\"x\" colon=@8\":\" line=@5\"  x: 1\\n\" entry=@5\"  x: "
     "1\\n\"\n"
     "#5 scalar plain str value=@27\"y\" span=@27\"y\" st=1\n"
     "#6 scalar plain int value=@30\"2\" span=@27\"y: 2\\n\" st=1\n"
     "#7 map col=0 span=@0\"top:\\n  x: 1\\n  # inner tail\\ny: 2\\n\" st=1\n"
     "  entry key=#1 value=#4 keytext=@0\"top\" colon=@3\":\" line=@0\"top:\\n\" entry=@0\"top:\\n "
     " x: 1\\n\"\n"
     "  entry key=#5 value=#6 keytext=@27\"y\" colon=@28\":\" line=@27\"y: 2\\n\" entry=@27\"y: "
     "2\\n\"\n"
     "    trivia comment @12\"  # inner tail\\n\"\n"
     "doc root=#7\n"},
    {"EmptyValueAndSequenceAtTheKeyColumn", "a:\nb:\n- x\nc: 1\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 scalar plain null value=@2\"\" span=@0\"a:\\n\" st=1\n"
     "#3 scalar plain str value=@3\"b\" span=@3\"b\" st=1\n"
     "#4 scalar plain str value=@8\"x\" span=@6\"- x\\n\" st=1\n"
     "#5 seq col=0 span=@6\"- x\\n\" st=1\n"
     "  item value=#4 marker=@6\"-\" line=@6\"- x\\n\"\n"
     "#6 scalar plain str value=@10\"c\" span=@10\"c\" st=1\n"
     "#7 scalar plain int value=@13\"1\" span=@10\"c: 1\\n\" st=1\n"
     "#8 map col=0 span=@0\"a:\\nb:\\n- x\\nc: 1\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a\" colon=@1\":\" line=@0\"a:\\n\" entry=@0\"a:\\n\"\n"
     "  entry key=#3 value=#5 keytext=@3\"b\" colon=@4\":\" line=@3\"b:\\n\" entry=@3\"b:\\n- "
     "x\\n\"\n"
     "  entry key=#6 value=#7 keytext=@10\"c\" colon=@11\":\" line=@10\"c: 1\\n\" entry=@10\"c: "
     "1\\n\"\n"
     "doc root=#8\n"},
    {"PropertiesAloneOnKeyLines", "a: !!str\nb: &x\nc: !!map\n  d: e\ne: &y\n  - 1\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 scalar plain str value=@8\"\" tag=@3\"!!str\" span=@0\"a: !!str\\n\" st=1\n"
     "#3 scalar plain str value=@9\"b\" span=@9\"b\" st=1\n"
     "#4 scalar plain null value=@14\"\" anchor=@12\"&x\" span=@9\"b: &x\\n\" st=1\n"
     "#5 scalar plain str value=@15\"c\" span=@15\"c\" st=1\n"
     "#6 scalar plain str value=@26\"d\" span=@26\"d\" st=1\n"
     "#7 scalar plain str value=@29\"e\" span=@24\"  d: e\\n\" st=1\n"
     "#8 map col=2 tag=@18\"!!map\" span=@24\"  d: e\\n\" st=1\n"
     "  entry key=#6 value=#7 keytext=@26\"d\" colon=@27\":\" line=@24\"  d: e\\n\" entry=@24\"  "
     "d: e\\n\"\n"
     "#9 scalar plain str value=@31\"e\" span=@31\"e\" st=1\n"
     "#10 scalar plain int value=@41\"1\" span=@37\"  - 1\\n\" st=1\n"
     "#11 seq col=2 anchor=@34\"&y\" span=@37\"  - 1\\n\" st=1\n"
     "  item value=#10 marker=@39\"-\" line=@37\"  - 1\\n\"\n"
     "#12 map col=0 span=@0\"a: !!str\\nb: &x\\nc: !!map\\n  d: e\\ne: &y\\n  - 1\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a\" colon=@1\":\" line=@0\"a: !!str\\n\" entry=@0\"a: "
     "!!str\\n\"\n"
     "  entry key=#3 value=#4 keytext=@9\"b\" colon=@10\":\" line=@9\"b: &x\\n\" entry=@9\"b: "
     "&x\\n\"\n"
     "  entry key=#5 value=#8 keytext=@15\"c\" colon=@16\":\" line=@15\"c: !!map\\n\" "
     "entry=@15\"c: !!map\\n  d: e\\n\"\n"
     "  entry key=#9 value=#11 keytext=@31\"e\" colon=@32\":\" line=@31\"e: &y\\n\" entry=@31\"e: "
     "&y\\n  - 1\\n\"\n"
     "doc root=#12\n"},
    {"TagAloneOnAKeyLineWithAScalarBelowKeepsTheEntryAsWritten", "k: !t &a\n  x\nj: 1\n",
     "#1 scalar plain str value=@0\"k\" span=@0\"k\" st=1\n"
     "#2 opaque flow span=@9\"  x\\n\" st=1\n"
     "#3 scalar plain str value=@13\"j\" span=@13\"j\" st=1\n"
     "#4 scalar plain int value=@16\"1\" span=@13\"j: 1\\n\" st=1\n"
     "#5 map col=0 span=@0\"k: !t &a\\n  x\\nj: 1\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"k\" colon=@1\":\" line=@0\"k: !t &a\\n\" entry=@0\"k: !t "
     "&a\\n  x\\n\"\n"
     "  entry key=#3 value=#4 keytext=@13\"j\" colon=@14\":\" line=@13\"j: 1\\n\" entry=@13\"j: "
     "1\\n\"\n"
     "doc root=#5\n"},
    {"DirectiveOnAKeyLineWithAnEmptyValueTargetsTheValue", "k: # fmt: skip\n  - a\n",
     "#1 scalar plain str value=@0\"k\" span=@0\"k\" st=1\n"
     "#2 scalar plain str value=@19\"a\" span=@15\"  - a\\n\" st=1\n"
     "#3 seq col=2 span=@15\"  - a\\n\" st=2\n"
     "  item value=#2 marker=@17\"-\" line=@15\"  - a\\n\"\n"
     "#4 map col=0 span=@0\"k: # fmt: skip\\n  - a\\n\" st=1\n"
     "  entry key=#1 value=#3 keytext=@0\"k\" colon=@1\":\" line=@0\"k: # fmt: skip\\n\" "
     "entry=@0\"k: # fmt: skip\\n  - a\\n\" comment=@3\"# fmt: skip\"\n"
     "doc root=#4\n"},
    // A ":" glued to the next character is part of the key; the first ":"
    // followed by a blank is the mapping colon.
    {"ColonInsideAPlainKey", "a:b: c\n",
     "#1 scalar plain str value=@0\"a:b\" span=@0\"a:b\" st=1\n"
     "#2 scalar plain str value=@5\"c\" span=@0\"a:b: c\\n\" st=1\n"
     "#3 map col=0 span=@0\"a:b: c\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a:b\" colon=@3\":\" line=@0\"a:b: c\\n\" "
     "entry=@0\"a:b: c\\n\"\n"
     "doc root=#3\n"},
    {"ExplicitKeyWithPlainKeyAndValue", "? k\n: v\n",
     "#1 scalar plain str value=@2\"k\" span=@2\"k\" st=1\n"
     "#2 scalar plain str value=@6\"v\" span=@4\": v\\n\" st=1\n"
     "#3 map col=0 span=@0\"? k\\n: v\\n\" st=1\n"
     "  entry key=#1 value=#2 explicit keytext=@2\"k\" colon=@4\":\" line=@4\": v\\n\" entry=@0\"? "
     "k\\n: v\\n\"\n"
     "doc root=#3\n"},
    {"ExplicitKeyWithoutColonLine", "? k\n? j\n: v\n",
     "#1 scalar plain str value=@2\"k\" span=@2\"k\" st=1\n"
     "#2 scalar plain null value=@4\"\" span=@4\"\" st=1\n"
     "#3 scalar plain str value=@6\"j\" span=@6\"j\" st=1\n"
     "#4 scalar plain str value=@10\"v\" span=@8\": v\\n\" st=1\n"
     "#5 map col=0 span=@0\"? k\\n? j\\n: v\\n\" st=1\n"
     "  entry key=#1 value=#2 explicit keytext=@2\"k\" colon=@4\"\" line=@0\"? k\\n\" entry=@0\"? "
     "k\\n\"\n"
     "  entry key=#3 value=#4 explicit keytext=@6\"j\" colon=@8\":\" line=@8\": v\\n\" entry=@4\"? "
     "j\\n: v\\n\"\n"
     "doc root=#5\n"},
    {"ExplicitKeyOnFollowingLines", "?\n  deep\n: v\n",
     "#1 scalar plain str value=@4\"deep\" span=@2\"  deep\\n\" st=1\n"
     "#2 scalar plain str value=@11\"v\" span=@9\": v\\n\" st=1\n"
     "#3 map col=0 span=@0\"?\\n  deep\\n: v\\n\" st=1\n"
     "  entry key=#1 value=#2 explicit keytext=@2\"  deep\\n\" colon=@9\":\" line=@9\": v\\n\" "
     "entry=@0\"?\\n  deep\\n: v\\n\"\n"
     "doc root=#3\n"},
    {"ExplicitKeyWithCommentLineBeforeItsColonLine", "? k\n# note\n: v\n",
     "#1 scalar plain str value=@2\"k\" span=@2\"k\" st=1\n"
     "#2 scalar plain str value=@13\"v\" span=@11\": v\\n\" st=1\n"
     "#3 map col=0 span=@0\"? k\\n# note\\n: v\\n\" st=1\n"
     "  entry key=#1 value=#2 explicit keytext=@2\"k\" colon=@11\":\" line=@11\": v\\n\" "
     "entry=@0\"? k\\n# note\\n: v\\n\"\n"
     "doc root=#3\n"},
    {"ExplicitEntryWithSequenceAndMappingOnItsLines", "? - a\n  - b\n: c: 1\n  d: 2\n",
     "#1 scalar plain str value=@4\"a\" span=@0\"? - a\\n\" st=1\n"
     "#2 scalar plain str value=@10\"b\" span=@6\"  - b\\n\" st=1\n"
     "#3 seq col=2 span=@2\"- a\\n  - b\\n\" st=1\n"
     "  item value=#1 marker=@2\"-\" line=@0\"? - a\\n\"\n"
     "  item value=#2 marker=@8\"-\" line=@6\"  - b\\n\"\n"
     "#4 scalar plain str value=@14\"c\" span=@14\"c\" st=1\n"
     "#5 scalar plain int value=@17\"1\" span=@12\": c: 1\\n\" st=1\n"
     "#6 scalar plain str value=@21\"d\" span=@21\"d\" st=1\n"
     "#7 scalar plain int value=@24\"2\" span=@19\"  d: 2\\n\" st=1\n"
     "#8 map col=2 span=@14\"c: 1\\n  d: 2\\n\" st=1\n"
     "  entry key=#4 value=#5 keytext=@14\"c\" colon=@15\":\" line=@12\": c: 1\\n\" entry=@12\": "
     "c: 1\\n\"\n"
     "  entry key=#6 value=#7 keytext=@21\"d\" colon=@22\":\" line=@19\"  d: 2\\n\" entry=@19\"  "
     "d: 2\\n\"\n"
     "#9 map col=0 span=@0\"? - a\\n  - b\\n: c: 1\\n  d: 2\\n\" st=1\n"
     "  entry key=#3 value=#8 explicit keytext=@2\"- a\\n  - b\\n\" colon=@12\":\" line=@12\": c: "
     "1\\n\" entry=@0\"? - a\\n  - b\\n: c: 1\\n  d: 2\\n\"\n"
     "doc root=#9\n"},
};

// Feeds the table to the YamlParseDump suite, which comes from the parse fixture together with the
// name function. The Mappings prefix keeps these tests apart from other instantiations of the same
// suite, and gtest needs every generated name within it to be distinct, so a new case must not
// reuse the name of an existing one.
INSTANTIATE_TEST_SUITE_P(Mappings, YamlParseDump, ::testing::ValuesIn(kCases), yaml_dump_case_name);

TEST(BlockMapping, DirectiveErrorsOfEntries) {
    // The first four cases share one message and cover four places: after a value on its key line,
    // after an explicit key, after a bare "?" and after the value on a colon line. The last case
    // puts its directive right after "k:" with the value below, a place the dump table above
    // accepts for fmt: skip, so there only the unknown formatter name is at fault. Keep such cases
    // apart when adding more: a directive in a refused place would not show whether its name is
    // checked.
    const struct {
        // A complete input, since the expected positions count from its first character; adding a
        // line or a space in front of a directive shifts the line or column in the matching error.
        const char* text;
        // The whole expected result, including the "error line:column: " prefix. It is compared in
        // full and not searched for a fragment, so rewording a message in the parser means
        // changing it here as well, for the unsupported position in four rows.
        const char* error;
    } cases[] = {
        {"k: v # fmt: skip\n", "error 1:6: fmt directive is not supported in this position"},
        {"? a # fmt: skip\n: b\n", "error 1:5: fmt directive is not supported in this position"},
        {"? # fmt: skip\n  a\n: b\n", "error 1:3: fmt directive is not supported in this position"},
        {"? a\n: b # fmt: skip\n", "error 2:5: fmt directive is not supported in this position"},
        {"# fmt: markdown\n? |\n  x\n: v\n", "error 2:1: fmt: markdown targets a scalar value"},
        {"k: # fmt: nosuch\n  v\n", "error 1:4: unknown embedded formatter: nosuch"},
    };
    // The inputs share nothing, since each one is parsed from scratch, so their order does not
    // matter and a new row can go anywhere.
    for (const auto& test_case : cases) {
        // An expectation and not an assertion, so one wrong message does not hide the rows after
        // it. The result is text whether or not the parse fails, so an input that is wrongly
        // accepted shows up as a mismatch, and the streamed input tells which row it was.
        EXPECT_EQ(parse_yaml_dump(test_case.text), test_case.error) << test_case.text;
    }
}

} // namespace
} // namespace core_yaml_read_block_mapping_test
} // namespace tovrin
