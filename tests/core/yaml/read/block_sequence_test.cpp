// Block sequences on model dumps: the item rules (values on the item line and below it, inline
// flags, comments), sequences nested on an item line, and mappings begun on item lines.
#include "core/yaml/parse_fixture.h"
#include "core/yaml/read/block_sequence.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_block_sequence_test {
namespace {

// Feeds short sequences through the parser and compares the dump of the resulting nodes. A value
// is finished, and so numbered, before the sequence that holds it: in the first row the inner
// sequence is #3, the later item c is #4 and the outer sequence comes last as #5. Each item line
// then points back to its value by that number and gives the offsets of its dash and its line. The
// tests at the end cover the opposite outcome, where a misplaced directive makes the whole parse
// an error instead of a dump.
const YamlDumpCase kCases[] = {
    {"NestedSequenceOnTheItemLine", "- - a\n  - b\n- c\n",
     "#1 scalar plain str value=@4\"a\" span=@0\"- - a\\n\" st=1\n"
     "#2 scalar plain str value=@10\"b\" span=@6\"  - b\\n\" st=1\n"
     "#3 seq col=2 span=@2\"- a\\n  - b\\n\" st=1\n"
     "  item value=#1 marker=@2\"-\" line=@0\"- - a\\n\"\n"
     "  item value=#2 marker=@8\"-\" line=@6\"  - b\\n\"\n"
     "#4 scalar plain str value=@14\"c\" span=@12\"- c\\n\" st=1\n"
     "#5 seq col=0 span=@0\"- - a\\n  - b\\n- c\\n\" st=1\n"
     "  item value=#3 inline marker=@0\"-\" line=@0\"- - a\\n\"\n"
     "  item value=#4 marker=@12\"-\" line=@12\"- c\\n\"\n"
     "doc root=#5\n"},
    {"MappingBegunOnTheItemLine", "- a: 1\n  b: 2\n- c\n",
     "#1 scalar plain str value=@2\"a\" span=@2\"a\" st=1\n"
     "#2 scalar plain int value=@5\"1\" span=@0\"- a: 1\\n\" st=1\n"
     "#3 scalar plain str value=@9\"b\" span=@9\"b\" st=1\n"
     "#4 scalar plain int value=@12\"2\" span=@7\"  b: 2\\n\" st=1\n"
     "#5 map col=2 span=@2\"a: 1\\n  b: 2\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@2\"a\" colon=@3\":\" line=@0\"- a: 1\\n\" entry=@0\"- a: "
     "1\\n\"\n"
     "  entry key=#3 value=#4 keytext=@9\"b\" colon=@10\":\" line=@7\"  b: 2\\n\" entry=@7\"  b: "
     "2\\n\"\n"
     "#6 scalar plain str value=@16\"c\" span=@14\"- c\\n\" st=1\n"
     "#7 seq col=0 span=@0\"- a: 1\\n  b: 2\\n- c\\n\" st=1\n"
     "  item value=#5 inline marker=@0\"-\" line=@0\"- a: 1\\n\"\n"
     "  item value=#6 marker=@14\"-\" line=@14\"- c\\n\"\n"
     "doc root=#7\n"},
    {"LaterKeysTakeTheColumnOfTheFirstContinuationLine", "-    a: 1\n   b: 2\n  c: 3\n",
     "#1 scalar plain str value=@5\"a\" span=@5\"a\" st=1\n"
     "#2 scalar plain int value=@8\"1\" span=@0\"-    a: 1\\n\" st=1\n"
     "#3 scalar plain str value=@13\"b\" span=@13\"b\" st=1\n"
     "#4 scalar plain int value=@16\"2\" span=@10\"   b: 2\\n\" st=1\n"
     "#5 map col=5 span=@5\"a: 1\\n   b: 2\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@5\"a\" colon=@6\":\" line=@0\"-    a: 1\\n\" entry=@0\"-    "
     "a: 1\\n\"\n"
     "  entry key=#3 value=#4 keytext=@13\"b\" colon=@14\":\" line=@10\"   b: 2\\n\" entry=@10\"   "
     "b: 2\\n\"\n"
     "#6 seq col=0 span=@0\"-    a: 1\\n   b: 2\\n\" st=1\n"
     "  item value=#5 inline marker=@0\"-\" line=@0\"-    a: 1\\n\"\n"
     "#7 scalar plain str value=@20\"c\" span=@20\"c\" st=1\n"
     "#8 scalar plain int value=@23\"3\" span=@18\"  c: 3\\n\" st=1\n"
     "#9 map col=2 span=@18\"  c: 3\\n\" st=1\n"
     "  entry key=#7 value=#8 keytext=@20\"c\" colon=@21\":\" line=@18\"  c: 3\\n\" entry=@18\"  "
     "c: 3\\n\"\n"
     "doc root=#6\n"
     "doc root=#9\n"},
    {"InlineFlagsOfItemValues", "- plain\n- [flow]\n- \"a\n  b\"\n- |\n  x\n",
     "#1 scalar plain str value=@2\"plain\" span=@0\"- plain\\n\" st=1\n"
     "#2 scalar plain str value=@11\"flow\" span=@11\"flow\" st=1\n"
     "#3 flowseq text=@10\"[flow]\" items=#2 span=@8\"- [flow]\\n\" st=1\n"
     "#4 scalar double str value=@19\"\\\"a\\n  b\\\"\" span=@17\"- \\\"a\\n  b\\\"\\n\" st=1\n"
     "#5 scalar literal str value=@29\"|\" header=0,0 header_line=@27\"- |\\n\" body=@31\"  x\\n\" "
     "span=@27\"- |\\n  x\\n\" st=1\n"
     "#6 seq col=0 span=@0\"- plain\\n- [flow]\\n- \\\"a\\n  b\\\"\\n- |\\n  x\\n\" st=1\n"
     "  item value=#1 marker=@0\"-\" line=@0\"- plain\\n\"\n"
     "  item value=#3 inline marker=@8\"-\" line=@8\"- [flow]\\n\"\n"
     "  item value=#4 inline marker=@17\"-\" line=@17\"- \\\"a\\n\"\n"
     "  item value=#5 marker=@27\"-\" line=@27\"- |\\n\"\n"
     "doc root=#6\n"},
    {"EmptyItemAndItemWithADeeperMapping", "-\n- # note\n  k: v\n",
     "#1 scalar plain null value=@1\"\" span=@0\"-\\n\" st=1\n"
     "#2 scalar plain str value=@13\"k\" span=@13\"k\" st=1\n"
     "#3 scalar plain str value=@16\"v\" span=@11\"  k: v\\n\" st=1\n"
     "#4 map col=2 span=@11\"  k: v\\n\" st=1\n"
     "  entry key=#2 value=#3 keytext=@13\"k\" colon=@14\":\" line=@11\"  k: v\\n\" entry=@11\"  "
     "k: v\\n\"\n"
     "#5 seq col=0 span=@0\"-\\n- # note\\n  k: v\\n\" st=1\n"
     "  item value=#1 marker=@0\"-\" line=@0\"-\\n\"\n"
     "  item value=#4 marker=@2\"-\" line=@2\"- # note\\n\" comment=@4\"# note\"\n"
     "doc root=#5\n"},
    {"ExplicitKeyOnTheItemLine", "- ? a\n  : b\n- c\n",
     "#1 scalar plain str value=@4\"a\" span=@4\"a\" st=1\n"
     "#2 scalar plain str value=@10\"b\" span=@6\"  : b\\n\" st=1\n"
     "#3 map col=2 span=@0\"- ? a\\n  : b\\n\" st=1\n"
     "  entry key=#1 value=#2 explicit keytext=@4\"a\" colon=@8\":\" line=@6\"  : b\\n\" "
     "entry=@0\"- ? a\\n  : b\\n\"\n"
     "#4 scalar plain str value=@14\"c\" span=@12\"- c\\n\" st=1\n"
     "#5 seq col=0 span=@0\"- ? a\\n  : b\\n- c\\n\" st=1\n"
     "  item value=#3 inline marker=@0\"-\" line=@0\"- ? a\\n\"\n"
     "  item value=#4 marker=@12\"-\" line=@12\"- c\\n\"\n"
     "doc root=#5\n"},
    {"TabLineBelowAnEmptyItem", "-\n\tx\n",
     "#1 opaque tab span=@2\"\\tx\\n\" st=1\n"
     "#2 seq col=0 span=@0\"-\\n\\tx\\n\" st=1\n"
     "  item value=#1 marker=@0\"-\" line=@0\"-\\n\"\n"
     "doc root=#2\n"},
    {"CommentDirectiveOnTheItemLineTargetsTheValueBelow", "- # fmt: skip\n  a: 1\n",
     "#1 scalar plain str value=@16\"a\" span=@16\"a\" st=1\n"
     "#2 scalar plain int value=@19\"1\" span=@14\"  a: 1\\n\" st=1\n"
     "#3 map col=2 span=@14\"  a: 1\\n\" st=2\n"
     "  entry key=#1 value=#2 keytext=@16\"a\" colon=@17\":\" line=@14\"  a: 1\\n\" entry=@14\"  "
     "a: 1\\n\"\n"
     "#4 seq col=0 span=@0\"- # fmt: skip\\n  a: 1\\n\" st=1\n"
     "  item value=#3 marker=@0\"-\" line=@0\"- # fmt: skip\\n\" comment=@2\"# fmt: skip\"\n"
     "doc root=#4\n"},
};

// The inline mark appears where a nested sequence, a mapping, a flow sequence or the quoted scalar
// begins on the item line; plain and block scalars and values on later lines go without it. In the
// row with three keys, a stands at column 5, but the next line sets column 3 for the keys that
// follow, so b joins the map that still reports col=5. The key c at column 2 fits neither, so it
// ends the sequence and becomes a second root, #9. An empty item gets a null scalar of no length
// right after its dash, while a tab line below one becomes its opaque value.
INSTANTIATE_TEST_SUITE_P(Sequences, YamlParseDump, ::testing::ValuesIn(kCases),
                         yaml_dump_case_name);

// Whether a directive is accepted depends on what shares its line. Alone after the dash, as in the
// last table row, it applies to the value below: only the map there gets state 2, while its
// scalars and the sequence around it keep state 1. After a value on the same line there is nothing
// left for it to target, so it is refused rather than dropped as an ordinary comment.
TEST(BlockSequence, DirectiveInTheCommentOfAnItemWithAValueIsAnError) {
    // Lines and columns count from 1: in the second line the dash is column 1, b is column 3 and
    // the comment starts at column 5. The valid first item does not survive as a partial result,
    // since the error text is all that comes back.
    EXPECT_EQ(parse_yaml_dump("- a\n- b # fmt: skip\n"),
              "error 2:5: fmt directive is not supported in this position");
}

} // namespace
} // namespace core_yaml_read_block_sequence_test
} // namespace tovrin
