// The block parser's dispatch and line cursor, on model dumps: values on a
// "---" line, tab-indented lines, roots behind a byte-order mark, the flow
// look-ahead and its cache, the bracket scan that keeps brackets over several
// lines as written, the sequence loop, the hand-back of trivia, and the
// nesting bound.
#include "core/yaml/model_dump.h"
#include "core/yaml/parse_fixture.h"
#include "core/yaml/read/block_parser.h"
#include "core/yaml/read/flow_value.h"
#include "core/yaml/read/trivia.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_block_parser_test {
namespace {

// Each row holds a name, a YAML text and the dump its parse must give. In a dump, # gives a node's
// number, @ a byte offset followed by the source text found there, and st the node's state. A
// child is numbered before the collection that holds it, and #0 means no node, as for the missing
// key of ": b". Offsets count bytes: in "\n# only\n\n" the comment starts at 1 and is 7 bytes long
// with its newline, so the last blank line is at 8.
const YamlDumpCase kDispatchCases[] = {
    {"OnlyCommentsAndBlankLinesGiveNoNode", "\n# only\n\n",
     "trailing blank @0\"\\n\"\n"
     "trailing comment @1\"# only\\n\"\n"
     "trailing blank @8\"\\n\"\n"},
    {"PlainValueOnAMarkerLineWithItsComment", "--- foo # c\nbar: 1\n",
     "#1 scalar plain str value=@4\"foo\" comment=@8\"# c\" span=@4\"foo # c\\n\" st=1\n"
     "  trivia marker @0\"--- \"\n"
     "#2 scalar plain str value=@12\"bar\" span=@12\"bar\" st=1\n"
     "#3 scalar plain int value=@17\"1\" span=@12\"bar: 1\\n\" st=1\n"
     "#4 map col=0 span=@12\"bar: 1\\n\" st=1\n"
     "  entry key=#2 value=#3 keytext=@12\"bar\" colon=@15\":\" line=@12\"bar: 1\\n\" "
     "entry=@12\"bar: 1\\n\"\n"
     "doc root=#1 start=@0\"--- \"\n"
     "doc root=#4\n"},
    {"FlowSequenceOnAMarkerLine", "--- [a,\n b]\n",
     "#1 scalar plain str value=@5\"a\" span=@5\"a\" st=1\n"
     "#2 scalar plain str value=@9\"b\" span=@9\"b\" st=1\n"
     "#3 flowseq text=@4\"[a,\\n b]\" items=#1,#2 span=@4\"[a,\\n b]\\n\" st=1\n"
     "  trivia marker @0\"--- \"\n"
     "doc root=#3 start=@0\"--- \"\n"},
    {"UnclosedBracketOnAMarkerLineKeepsOnlyThatLine", "--- [a,\nb: 1\n",
     "#1 opaque flow span=@4\"[a,\\n\" st=1\n"
     "  trivia marker @0\"--- \"\n"
     "#2 scalar plain str value=@8\"b\" span=@8\"b\" st=1\n"
     "#3 scalar plain int value=@11\"1\" span=@8\"b: 1\\n\" st=1\n"
     "#4 map col=0 span=@8\"b: 1\\n\" st=1\n"
     "  entry key=#2 value=#3 keytext=@8\"b\" colon=@9\":\" line=@8\"b: 1\\n\" "
     "entry=@8\"b: 1\\n\"\n"
     "doc root=#1 start=@0\"--- \"\n"
     "doc root=#4\n"},
    {"TabLineIsTakenBeforeTheColumnTest", "a:\n\tb\nc: 1\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 opaque tab span=@3\"\\tb\\n\" st=1\n"
     "#3 scalar plain str value=@6\"c\" span=@6\"c\" st=1\n"
     "#4 scalar plain int value=@9\"1\" span=@6\"c: 1\\n\" st=1\n"
     "#5 map col=0 span=@0\"a:\\n\\tb\\nc: 1\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a\" colon=@1\":\" line=@0\"a:\\n\" "
     "entry=@0\"a:\\n\\tb\\n\"\n"
     "  entry key=#3 value=#4 keytext=@6\"c\" colon=@7\":\" line=@6\"c: 1\\n\" "
     "entry=@6\"c: 1\\n\"\n"
     "doc root=#5\n"},
    {"ShallowerLineGivesItsCommentsBack", "a:\n  b: 1\n  # c\nd: 2\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 scalar plain str value=@5\"b\" span=@5\"b\" st=1\n"
     "#3 scalar plain int value=@8\"1\" span=@3\"  b: 1\\n\" st=1\n"
     "#4 map col=2 span=@3\"  b: 1\\n\" st=1\n"
     "  entry key=#2 value=#3 keytext=@5\"b\" colon=@6\":\" line=@3\"  b: 1\\n\" "
     "entry=@3\"  b: 1\\n\"\n"
     "#5 scalar plain str value=@16\"d\" span=@16\"d\" st=1\n"
     "#6 scalar plain int value=@19\"2\" span=@16\"d: 2\\n\" st=1\n"
     "#7 map col=0 span=@0\"a:\\n  b: 1\\n  # c\\nd: 2\\n\" st=1\n"
     "  entry key=#1 value=#4 keytext=@0\"a\" colon=@1\":\" line=@0\"a:\\n\" "
     "entry=@0\"a:\\n  b: 1\\n\"\n"
     "  entry key=#5 value=#6 keytext=@16\"d\" colon=@17\":\" line=@16\"d: 2\\n\" "
     "entry=@16\"d: 2\\n\"\n"
     "    trivia comment @10\"  # c\\n\"\n"
     "doc root=#7\n"},
    {"CommentAboveABlockScalarHeaderLeadsTheScalar", "a:\n  # c\n  |\n    x\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 scalar literal str value=@11\"|\" header=2,0 header_line=@9\"  |\\n\" "
     "body=@13\"    x\\n\" span=@9\"  |\\n    x\\n\" st=1\n"
     "  trivia comment @3\"  # c\\n\"\n"
     "#3 map col=0 span=@0\"a:\\n  # c\\n  |\\n    x\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a\" colon=@1\":\" line=@0\"a:\\n\" "
     "entry=@0\"a:\\n  # c\\n  |\\n    x\\n\"\n"
     "doc root=#3\n"},
    {"RootBehindAByteOrderMarkRunsToTheNextMarkerAtColumnZero",
     "\xEF\xBB\xBF"
     "a: 1\n ---\nb: 2\n...\nc\n",
     "#1 opaque tab span=@0\"\xEF\xBB\xBF"
     "a: 1\\n ---\\nb: 2\\n\" st=1\n"
     "#2 scalar plain str value=@22\"c\" span=@22\"c\\n\" st=1\n"
     "  trivia marker @18\"...\\n\"\n"
     "doc root=#1 end=@18\"...\\n\"\n"
     "doc root=#2\n"},
    // A bracket inside a plain word opens no flow collection: the value is a
    // plain scalar over two lines.
    {"KeyLineWhosePlainValueHoldsABracket", "a: x [y\n  z] q\nb: 1\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 scalar plain str value=@3\"x [y\\n  z] q\" span=@0\"a: x [y\\n  z] q\\n\" st=1\n"
     "#3 scalar plain str value=@15\"b\" span=@15\"b\" st=1\n"
     "#4 scalar plain int value=@18\"1\" span=@15\"b: 1\\n\" st=1\n"
     "#5 map col=0 span=@0\"a: x [y\\n  z] q\\nb: 1\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a\" colon=@1\":\" line=@0\"a: x [y\\n\" "
     "entry=@0\"a: x [y\\n  z] q\\n\"\n"
     "  entry key=#3 value=#4 keytext=@15\"b\" colon=@16\":\" line=@15\"b: 1\\n\" "
     "entry=@15\"b: 1\\n\"\n"
     "doc root=#5\n"},
    {"KeyLineWhoseFlowValueClosesBelowWithTextAfterIt", "a: [y\n  z] q\nb: 1\n",
     "#1 opaque flow span=@0\"a: [y\\n  z] q\\n\" st=1\n"
     "#2 scalar plain str value=@13\"b\" span=@13\"b\" st=1\n"
     "#3 scalar plain int value=@16\"1\" span=@13\"b: 1\\n\" st=1\n"
     "#4 map col=0 span=@13\"b: 1\\n\" st=1\n"
     "  entry key=#2 value=#3 keytext=@13\"b\" colon=@14\":\" line=@13\"b: 1\\n\" "
     "entry=@13\"b: 1\\n\"\n"
     "doc root=#1\n"
     "doc root=#4\n"},
    {"ItemWithAFlowSequenceOverTwoLinesAndTextAfterIt", "- [a,\n  b] c\n- d\n",
     "#1 opaque flow span=@0\"- [a,\\n  b] c\\n\" st=1\n"
     "#2 scalar plain str value=@15\"d\" span=@13\"- d\\n\" st=1\n"
     "#3 seq col=0 span=@13\"- d\\n\" st=1\n"
     "  item value=#2 marker=@13\"-\" line=@13\"- d\\n\"\n"
     "doc root=#1\n"
     "doc root=#3\n"},
    // Brackets in a comment are no brackets.
    {"BracketInACommentIsNoBracket", "a: 1 # [\nb: 2\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 scalar plain int value=@3\"1\" comment=@5\"# [\" span=@0\"a: 1 # [\\n\" st=1\n"
     "#3 scalar plain str value=@9\"b\" span=@9\"b\" st=1\n"
     "#4 scalar plain int value=@12\"2\" span=@9\"b: 2\\n\" st=1\n"
     "#5 map col=0 span=@0\"a: 1 # [\\nb: 2\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a\" colon=@1\":\" line=@0\"a: 1 # [\\n\" "
     "entry=@0\"a: 1 # [\\n\"\n"
     "  entry key=#3 value=#4 keytext=@9\"b\" colon=@10\":\" line=@9\"b: 2\\n\" "
     "entry=@9\"b: 2\\n\"\n"
     "doc root=#5\n"},
    {"UnclosedBracketOfAValueTakesTheRest", "a: [1 # ]\nb: 2\n",
     "#1 opaque flow span=@0\"a: [1 # ]\\nb: 2\\n\" st=1\n"
     "doc root=#1\n"},
    {"DocumentMarkerEndsASequence", "- a\n---\n- b\n",
     "#1 scalar plain str value=@2\"a\" span=@0\"- a\\n\" st=1\n"
     "#2 seq col=0 span=@0\"- a\\n\" st=1\n"
     "  item value=#1 marker=@0\"-\" line=@0\"- a\\n\"\n"
     "#3 scalar plain str value=@10\"b\" span=@8\"- b\\n\" st=1\n"
     "#4 seq col=0 span=@8\"- b\\n\" st=1\n"
     "  trivia marker @4\"---\\n\"\n"
     "  item value=#3 marker=@8\"-\" line=@8\"- b\\n\"\n"
     "    trivia marker @4\"---\\n\"\n"
     "doc root=#2\n"
     "doc root=#4 start=@4\"---\\n\"\n"},
    // A value below an empty item or key never reaches past a document
    // marker: the indented line after it is the next document's root.
    {"DocumentMarkerEndsAnEmptyItem", "-\n---\n b\n",
     "#1 scalar plain null value=@1\"\" span=@0\"-\\n\" st=1\n"
     "#2 seq col=0 span=@0\"-\\n\" st=1\n"
     "  item value=#1 marker=@0\"-\" line=@0\"-\\n\"\n"
     "#3 scalar plain str value=@7\"b\" span=@6\" b\\n\" st=1\n"
     "  trivia marker @2\"---\\n\"\n"
     "doc root=#2\n"
     "doc root=#3 start=@2\"---\\n\"\n"},
    {"DocumentEndMarkerEndsAnEmptyValue", "a:\n...\n- b\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 scalar plain null value=@2\"\" span=@0\"a:\\n\" st=1\n"
     "#3 map col=0 span=@0\"a:\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a\" colon=@1\":\" line=@0\"a:\\n\" "
     "entry=@0\"a:\\n\"\n"
     "#4 scalar plain str value=@9\"b\" span=@7\"- b\\n\" st=1\n"
     "#5 seq col=0 span=@7\"- b\\n\" st=1\n"
     "  trivia marker @3\"...\\n\"\n"
     "  item value=#4 marker=@7\"-\" line=@7\"- b\\n\"\n"
     "    trivia marker @3\"...\\n\"\n"
     "doc root=#3 end=@3\"...\\n\"\n"
     "doc root=#5\n"},
    {"DocumentMarkerEndsAnExplicitKey", "? a\n---\n: b\n",
     "#1 scalar plain str value=@2\"a\" span=@2\"a\" st=1\n"
     "#2 scalar plain null value=@4\"\" span=@4\"\" st=1\n"
     "#3 map col=0 span=@0\"? a\\n\" st=1\n"
     "  entry key=#1 value=#2 explicit keytext=@2\"a\" colon=@4\"\" line=@0\"? a\\n\" "
     "entry=@0\"? a\\n\"\n"
     "#4 scalar plain str value=@10\"b\" span=@8\": b\\n\" st=1\n"
     "#5 map col=0 span=@8\": b\\n\" st=1\n"
     "  trivia marker @4\"---\\n\"\n"
     "  entry key=#0 value=#4 keytext=@8\"\" colon=@8\":\" line=@8\": b\\n\" "
     "entry=@8\": b\\n\"\n"
     "    trivia marker @4\"---\\n\"\n"
     "doc root=#3\n"
     "doc root=#5 start=@4\"---\\n\"\n"},
    // The directive ends the first sequence, and the items after it form a
    // new one that it governs (state 2 sets skip).
    {"DirectiveBetweenItemsStartsANewSequence", "- a\n# fmt: skip\n- b\n",
     "#1 scalar plain str value=@2\"a\" span=@0\"- a\\n\" st=1\n"
     "#2 seq col=0 span=@0\"- a\\n\" st=1\n"
     "  item value=#1 marker=@0\"-\" line=@0\"- a\\n\"\n"
     "#3 scalar plain str value=@18\"b\" span=@16\"- b\\n\" st=1\n"
     "#4 seq col=0 span=@16\"- b\\n\" st=2\n"
     "  trivia directive @4\"# fmt: skip\\n\"\n"
     "  item value=#3 marker=@16\"-\" line=@16\"- b\\n\"\n"
     "    trivia directive @4\"# fmt: skip\\n\"\n"
     "doc root=#2\n"
     "doc root=#4\n"},
    // In a nested sequence the directive line ends the sequence and the
    // mapping that holds it; the later items become a root of their own.
    // Written back as read, the text keeps its value.
    {"DirectiveBetweenItemsOfANestedSequence", "a:\n  - x\n  # fmt: skip\n  - y\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 scalar plain str value=@7\"x\" span=@3\"  - x\\n\" st=1\n"
     "#3 seq col=2 span=@3\"  - x\\n\" st=1\n"
     "  item value=#2 marker=@5\"-\" line=@3\"  - x\\n\"\n"
     "#4 map col=0 span=@0\"a:\\n  - x\\n\" st=1\n"
     "  entry key=#1 value=#3 keytext=@0\"a\" colon=@1\":\" line=@0\"a:\\n\" "
     "entry=@0\"a:\\n  - x\\n\"\n"
     "#5 scalar plain str value=@27\"y\" span=@23\"  - y\\n\" st=1\n"
     "#6 seq col=2 span=@23\"  - y\\n\" st=2\n"
     "  trivia directive @9\"  # fmt: skip\\n\"\n"
     "  item value=#5 marker=@25\"-\" line=@23\"  - y\\n\"\n"
     "    trivia directive @9\"  # fmt: skip\\n\"\n"
     "doc root=#4\n"
     "doc root=#6\n"},
};

// ValuesIn turns each row into a test of its own. The name function supplies the last part of the
// test's name, and gtest needs those names to be unique within the suite, so a new row needs a new
// name.
INSTANTIATE_TEST_SUITE_P(Dispatch, YamlParseDump, ::testing::ValuesIn(kDispatchCases),
                         yaml_dump_case_name);

// A root behind a byte-order mark is kept as one opaque stretch, so a directive that would apply
// to it or inside it is refused. The error names the place where that root starts, not the line of
// the directive.
TEST(BlockParser, ByteOrderMarkRootWithADirectiveIsAnError) {
    EXPECT_EQ(parse_yaml_dump("\xEF\xBB\xBF"
                              "a: 1\n# fmt: skip\nb: 2\n"),
              "error 1:1: formatting this BOM-prefixed YAML root is unsupported");
    // Here the directive comes first and the mark opens the second line, so the root, and with it
    // the error, is at 2:1.
    EXPECT_EQ(parse_yaml_dump("# fmt: markdown\n\xEF\xBB\xBF"
                              "a: 1\n"),
              "error 2:1: formatting this BOM-prefixed YAML root is unsupported");
}

// The "---" line ends the marked root, so the directive below it belongs to the next document and
// the parse succeeds.
TEST(BlockParser, FmtCommentAfterTheByteOrderMarkDocumentIsAllowed) {
    const std::string text = "\xEF\xBB\xBF"
                             "a: 1\n---\n# fmt: skip\nb: 2\n";
    Expected<Document, Diagnostic> parsed = parse_yaml_text(text);
    ASSERT_TRUE(parsed);
    // Node 1 is the marked root. Its span stops before the marker, at 3 bytes of mark plus 5 of
    // "a: 1\n", and it keeps state 1, which shows that the directive of the second document did
    // not reach back to it.
    EXPECT_EQ(dump_yaml_node(text, *parsed->yaml, 1), "#1 opaque tab span=@0\"\xEF\xBB\xBF"
                                                      "a: 1\\n\" st=1");
}

// Takes the two steps of reading a flow value one at a time: look_ahead_flow_value fills
// context.flow_cache, then parse_flow_collection consumes it for the same extent. The model is
// still empty at that point, so the cached numbers hold without a shift.
TEST(BlockParser, FlowValueIsParsedAheadOnceAndTakenFromTheCache) {
    YamlTestRegion region("a: [b,\n  c]\n");
    YamlPlanContext& context = region.context;
    // The look-ahead keeps a trial parse; marking its root shows whether the
    // builder took the cached records or parsed the text again.
    const FlowCollectionExtent extent =
        find_flow_collection_end(region.source, 0, context.limit, 3, 0);
    look_ahead_flow_value(context, extent);
    ASSERT_TRUE(context.flow_cache);
    // The trial holds b, c and the sequence, in that order. Numbers inside a trial start at 1
    // again, so the sequence is number 3.
    EXPECT_EQ(context.flow_cache->nodes.size(), 3U);
    EXPECT_EQ(context.flow_cache->root, 3U);
    // Numbers count from 1 and the vector from 0, so index 2 is the root, number 3.
    context.flow_cache->nodes[2].source_indent = 7;

    YamlNodeResult node = parse_flow_collection(context, extent, {});
    ASSERT_TRUE(node);
    EXPECT_EQ(*node, 3U);
    // Taking the records also empties the cache. A trial left behind could otherwise be mistaken
    // for that of a later value.
    EXPECT_FALSE(context.flow_cache);
    EXPECT_EQ(context.model.nodes[2].source_indent, 7U);
    // The text of the sequence starts at its bracket, byte 3, while the span starts at 0: a value
    // that ends its line owns the whole lines it stands on, key included.
    EXPECT_EQ(dump_yaml_node(region.source.text, context.model, 3),
              "#3 flowseq text=@3\"[b,\\n  c]\" items=#1,#2 span=@0\"a: [b,\\n  c]\\n\" st=1");
    EXPECT_EQ(context.cursor, 2U);
}

// Within the trial b, c, "[c]" and the outer sequence are numbers 1 to 4. The key node takes
// number 1 in the model, so the cached nodes become 2 to 5, and the references inside them have to
// move by the same amount: the outer items go from #1,#3 to #2,#4.
TEST(BlockParser, CachedFlowNodesAreShiftedBehindTheNodesBeforeThem) {
    YamlTestRegion region("a: [b, [c]]\n");
    YamlPlanContext& context = region.context;
    YamlNodeResult node = parse_yaml_node(context, 0, {}, false);
    ASSERT_TRUE(node);
    EXPECT_FALSE(context.flow_cache);
    // Only nodes are dumped, with no "doc root" line at the end, because parse_yaml_node builds a
    // single node and its children and does not record a document.
    EXPECT_EQ(dump_yaml_model(region.source.text, context.model),
              "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
              "#2 scalar plain str value=@4\"b\" span=@4\"b\" st=1\n"
              "#3 scalar plain str value=@8\"c\" span=@8\"c\" st=1\n"
              "#4 flowseq text=@7\"[c]\" items=#3 span=@7\"[c]\" st=1\n"
              "#5 flowseq text=@3\"[b, [c]]\" items=#2,#4 span=@0\"a: [b, [c]]\\n\" st=1\n"
              "#6 map col=0 span=@0\"a: [b, [c]]\\n\" st=1\n"
              "  entry key=#1 value=#5 keytext=@0\"a\" colon=@1\":\" line=@0\"a: [b, [c]]\\n\" "
              "entry=@0\"a: [b, [c]]\\n\"\n");
}

TEST(BlockParser, LaterLookAheadsStartFromAnEmptyTrial) {
    // Every trial after the first reuses the storage of the one before; a
    // trial taken or dropped unused must leave no record behind for the next.
    YamlTestRegion region("a: [b, [c]]\nd: {e: f}\ng: [h]\n");
    YamlPlanContext& context = region.context;
    YamlNodeResult node = parse_yaml_node(context, 0, {}, false);
    ASSERT_TRUE(node);
    // The root is numbered last: 5 nodes for the entry of a (the key, b, c and two sequences), 4
    // for d, 3 for g, and then the mapping itself as 13.
    EXPECT_EQ(*node, 13U);
    EXPECT_FALSE(context.flow_cache);
    // The spare vectors may keep their storage between trials but must hold no elements, since the
    // next trial numbers its nodes from the start of that storage.
    EXPECT_EQ(context.spare_flow_nodes.size(), 0U);
    EXPECT_TRUE(context.spare_flow_indices.empty());
    // Six nodes come before this trial, so its pair #1:#2 has become #7:#8. The sequence of g,
    // checked next, has ten before it, which turns its item #1 into #11.
    EXPECT_EQ(dump_yaml_node(region.source.text, context.model, 9),
              "#9 flowmap text=@15\"{e: f}\" entries=#7:#8 span=@12\"d: {e: f}\\n\" st=1");
    EXPECT_EQ(dump_yaml_node(region.source.text, context.model, 12),
              "#12 flowseq text=@25\"[h]\" items=#11 span=@22\"g: [h]\\n\" st=1");

    // Makes a trial of four nodes for "[b, [c]]" that nothing will consume, so that the drop below
    // has records to discard.
    look_ahead_flow_value(context, find_flow_collection_end(region.source, 0, context.limit, 3, 0));
    ASSERT_TRUE(context.flow_cache);
    drop_flow_cache(context);
    EXPECT_FALSE(context.flow_cache);
    look_ahead_flow_value(context,
                          find_flow_collection_end(region.source, 1, context.limit, 3, 12));
    ASSERT_TRUE(context.flow_cache);
    // The nodes are e, f and the mapping. Had the four records of the dropped trial survived,
    // there would be 7 nodes and the root would not be number 3.
    EXPECT_EQ(context.flow_cache->nodes.size(), 3U);
    EXPECT_EQ(context.flow_cache->root, 3U);
    // The list names flow collections by their number within the trial. Only the mapping is one; e
    // and f are scalars and do not appear.
    EXPECT_EQ(context.flow_cache->flow_nodes, std::vector<std::uint32_t>{3});
}

// The text mixes a mapping inside a sequence inside a mapping, so that an inner collection opens
// and closes while the outer ones are still collecting. A flow value and a sequence at the column
// of its key complete the mix.
TEST(BlockParser, BlockCollectionsHoldExactlyTheirEntriesAndItems) {
    // Nested collections collect their records on one shared stack; each
    // must take its own and no more, with no room to spare.
    YamlTestRegion region("a:\n  b: 1\n  c:\n    - x\n    - k: 1\n      l: 2\n    - y\n"
                          "  d: 3\ne: [f]\ng:\n- 1\n- 2\n");
    YamlPlanContext& context = region.context;
    YamlNodeResult node = parse_yaml_node(context, 0, {}, false);
    ASSERT_TRUE(node);
    // Both stacks must be drained once the root is done. A leftover record would mean that some
    // collection took too few of its own.
    EXPECT_TRUE(context.open_entries.empty());
    EXPECT_TRUE(context.open_items.empty());
    std::vector<std::size_t> mapping_sizes;
    std::vector<std::size_t> sequence_sizes;
    for (const YamlNode& record : context.model.nodes) {
        if (const YamlBlockMapping* mapping = yaml_block_mapping_if(record)) {
            // Equal capacity and size means the vector was built at its final length; growing it
            // entry by entry could leave spare room.
            EXPECT_EQ(mapping->entries.capacity(), mapping->entries.size());
            mapping_sizes.push_back(mapping->entries.size());
        } else if (const YamlBlockSequence* sequence = yaml_block_sequence_if(record)) {
            EXPECT_EQ(sequence->items.capacity(), sequence->items.size());
            sequence_sizes.push_back(sequence->items.size());
        }
    }
    // Nodes are visited in the order they were finished, inner before outer: k and l give 2, b, c
    // and d give 3, and the root with a, e and g gives 3. The sequence below c has 3 items and the
    // one below g has 2; "[f]" is a flow sequence and is not counted.
    EXPECT_EQ(mapping_sizes, (std::vector<std::size_t>{2, 3, 3}));
    EXPECT_EQ(sequence_sizes, (std::vector<std::size_t>{3, 2}));
}

// Trivia that a parse step collected but could not attach go back to the pending list. They were
// read first, so they must stand before what is already pending, or trivia would later be attached
// out of source order. The region can be empty because only the spans are compared.
TEST(BlockParser, GivenBackTriviaGoInFrontOfThePendingOnes) {
    YamlTestRegion region("");
    YamlPlanContext& context = region.context;
    context.pending_trivia = {{new_span(5, 6), YamlTriviaKind::Blank}};
    // Giving back an empty list must leave the pending trivia as they are.
    give_back_trivia(context, {});
    ASSERT_EQ(context.pending_trivia.size(), 1U);
    // The two returned spans cover bytes 0 to 3 and the pending one starts at 5, so the result has
    // to be 0, 2, 5: the returned ones in front, in their own order.
    give_back_trivia(context, {{new_span(0, 2), YamlTriviaKind::Comment},
                               {new_span(2, 3), YamlTriviaKind::Blank}});
    ASSERT_EQ(context.pending_trivia.size(), 3U);
    EXPECT_EQ(context.pending_trivia[0].span, new_span(0, 2));
    EXPECT_EQ(context.pending_trivia[1].span, new_span(2, 3));
    EXPECT_EQ(context.pending_trivia[2].span, new_span(5, 6));
}

// Number 0 in a successful result means that there is no node here, which is different from an
// error. In both cases the trivia passed in must not be lost but go back to the pending list.
TEST(BlockParser, EndOfRegionAndShallowerLinesGiveNoNode) {
    YamlTestRegion region("a: 1\n");
    YamlPlanContext& context = region.context;
    // The key stands at column 0 and the caller asks for column 1 or deeper, so the line belongs
    // to an outer collection. The cursor must stay on it for that collection to read.
    YamlNodeResult shallow =
        parse_yaml_node(context, 1, {{new_span(0, 1), YamlTriviaKind::Blank}}, false);
    ASSERT_TRUE(shallow);
    EXPECT_EQ(*shallow, 0U);
    EXPECT_EQ(context.cursor, 0U);
    EXPECT_EQ(context.pending_trivia.size(), 1U);
    // With the cursor at the limit there is no line left to look at, whatever column is asked for.
    context.cursor = context.limit;
    YamlNodeResult end =
        parse_yaml_node(context, 0, {{new_span(1, 2), YamlTriviaKind::Blank}}, false);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, 0U);
    // One blank from the first call and one from this one: the second hand-back adds to the list
    // and does not replace it.
    EXPECT_EQ(context.pending_trivia.size(), 2U);
    EXPECT_TRUE(context.model.nodes.empty());
}

TEST(BlockParser, EmptyScalarAndEmptyNodeRecords) {
    YamlTestRegion region("k:\n");
    YamlPlanContext& context = region.context;
    // The span runs from byte 0 to 3, the whole line, while the null value sits at byte 2, just
    // behind the colon. An empty value thus still owns its line and has an exact place of its own.
    YamlNodeResult scalar = push_empty_scalar(context, 0, 3, 2);
    ASSERT_TRUE(scalar);
    EXPECT_EQ(dump_yaml_node(region.source.text, context.model, *scalar),
              "#1 scalar plain null value=@2\"\" span=@0\"k:\\n\" st=1");
    // An empty node covers no bytes, here at the end of the 3-byte text, and carries state 0,
    // where the empty scalar above got state 1. It returns a plain number, not a result that could
    // hold an error.
    const std::uint32_t empty = push_empty_node(context, 3, 3);
    EXPECT_EQ(dump_yaml_node(region.source.text, context.model, empty),
              "#2 empty span=@3\"\" st=0");
}

TEST(BlockParser, EmptyScalarUnderAnEmbeddedFormatterIsAnError) {
    EXPECT_EQ(parse_yaml_dump("a:\n  # fmt: ruff\nb: 1\n"),
              "error 1:3: fmt: ruff targets a literal block scalar");
}

// The depth of the deepest chain of collections below a node.
std::size_t collection_depth(const YamlModel& model, std::uint32_t index) {
    // Pairs of node number and level, with the start node at level 1. Walking with a list instead
    // of recursion keeps the call depth of the test constant, however deep the tree is.
    std::vector<std::pair<std::uint32_t, std::size_t>> stack{{index, 1}};
    std::size_t deepest = 0;
    while (!stack.empty()) {
        // The pair is copied, not bound by reference, because pop_back destroys the element right
        // after.
        const auto [current, depth] = stack.back();
        stack.pop_back();
        // Number 0 is an absent key or value. Without this test the index below would wrap around.
        if (current == 0) {
            continue;
        }
        // This runs before the kind is looked at, so a scalar or opaque node at the bottom counts
        // as a level too: "- v" gives 2.
        deepest = std::max(deepest, depth);
        const YamlNode& node = model.nodes[current - 1];
        // Only block collections are followed. A flow collection counts as one level, like a
        // scalar.
        if (const auto* sequence = yaml_block_sequence_if(node)) {
            for (const YamlSequenceItem& item : sequence->items) {
                stack.emplace_back(item.value, depth + 1);
            }
        } else if (const auto* mapping = yaml_block_mapping_if(node)) {
            // Keys are followed as well as values, since an explicit key can itself be a
            // collection, as in "? - x".
            for (const YamlMappingEntry& entry : mapping->entries) {
                stack.emplace_back(entry.key, depth + 1);
                stack.emplace_back(entry.value, depth + 1);
            }
        }
    }
    return deepest;
}

// The texts are built at run time, hence a string; the name is a literal that becomes part of the
// test's name.
struct DeepCase {
    const char* name;
    std::string text;
};

// gtest finds this function through the namespace of its argument and uses it to show the
// parameter. Without it the raw bytes of the struct would be printed.
void PrintTo(const DeepCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

class BlockParserDeep : public ::testing::TestWithParam<DeepCase> {};

// Hostile nesting neither exhausts the stack nor builds a deeper tree than the
// bound: what lies deeper is one opaque node, and every byte stays covered.
TEST_P(BlockParserDeep, KeepsWhatLiesBeyondTheBoundAsOneOpaqueNode) {
    const std::string& text = GetParam().text;
    Expected<Document, Diagnostic> parsed = parse_yaml_text(text);
    ASSERT_TRUE(parsed);
    const YamlModel& model = *parsed->yaml;
    ASSERT_EQ(model.documents.size(), 1U);
    // Numbers start at 1, so this also has to be non-zero for the lookup of the root's span below.
    const std::uint32_t root = model.documents[0].root;
    // The extra level is the leaf under the deepest collection, which collection_depth counts as
    // well.
    EXPECT_LE(collection_depth(model, root), kMaxYamlNestingDepth + 1);
    EXPECT_EQ(model.nodes[root - 1].span, new_span(0, text.size()));
    std::size_t opaque = 0;
    for (const YamlNode& node : model.nodes) {
        if (yaml_node_kind(node) == YamlNodeKind::Opaque) {
            ++opaque;
            // In these texts the deepest part comes last, so what is cut off must run to the very
            // end.
            EXPECT_EQ(node.span.end_offset(), text.size());
        }
    }
    // More than one would mean that the rest was split up, and none that no part of the text was
    // set aside as opaque.
    EXPECT_EQ(opaque, 1U);
}

std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// Each key is one column deeper than the one before, the least that nests: a count of 2 gives
// "k:\n k:\n  v\n". The indents add up, so the size grows with the square of the count, and 1000
// keys already take about half a million bytes.
std::string indented_keys(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += std::string(i, ' ') + "k:\n";
    }
    return text + std::string(count, ' ') + "v\n";
}

// The closing "- v" is an item too, so the text nests one sequence more than count: 2 gives "-\n
// -\n    - v\n", three sequences.
std::string indented_items(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += std::string(i * 2, ' ') + "-\n";
    }
    return text + std::string(count * 2, ' ') + "- v\n";
}

// The block texts must nest deeper than kMaxYamlNestingDepth, or no opaque node appears and the
// test fails. The shallowest has 601 levels, so a bound raised near that needs larger counts. "- ?
// " opens two collections per piece, 40,000 in all. The braces are left unclosed.
INSTANTIATE_TEST_SUITE_P(
    Nesting, BlockParserDeep,
    ::testing::Values(DeepCase{"DashesOnOneLine", repeated("- ", 100000) + "x\n"},
                      DeepCase{"ExplicitKeysAndDashes", repeated("- ? ", 20000) + "x\n"},
                      DeepCase{"KeysInBraces", "a: " + repeated("{a: ", 20000) + "x\n"},
                      DeepCase{"IndentedKeys", indented_keys(1000)},
                      DeepCase{"IndentedItems", indented_items(600)}),
    [](const auto& info) { return std::string(info.param.name); });

// A directive written just above the stretch that lies beyond the bound is
// taken by that stretch, not left waiting for a later node.
TEST(BlockParserDeepDirective, StretchBeyondTheBoundTakesTheWaitingDirective) {
    std::string text;
    // Forty levels past the bound, so that the stretch beyond it covers many lines and not just
    // one.
    const std::size_t depth = kMaxYamlNestingDepth + 40;
    for (std::size_t i = 0; i < depth; ++i) {
        // Keys 0 up to kMaxYamlNestingDepth - 1 use up the allowed levels, so the directive stands
        // directly above the first key beyond them, at that key's own indent.
        if (i == kMaxYamlNestingDepth) {
            text += std::string(i, ' ') + "# fmt: skip\n";
        }
        text += std::string(i, ' ') + "k:\n";
    }
    text += std::string(depth, ' ') + "v\n";
    Expected<Document, Diagnostic> parsed = parse_yaml_text(text);
    // The streamed message is evaluated only when the assertion fails, so error() is read only if
    // there is an error.
    ASSERT_TRUE(parsed) << parsed.error().message;
    std::size_t opaque = 0;
    for (const YamlNode& node : parsed->yaml->nodes) {
        if (yaml_node_kind(node) == YamlNodeKind::Opaque) {
            ++opaque;
            // A state number indexes the states directly, without the minus one that node numbers
            // need.
            EXPECT_EQ(parsed->states[node.state].skip, TriState::Yes);
        }
    }
    // Without this count the check in the loop would pass unnoticed if no opaque node existed at
    // all.
    EXPECT_EQ(opaque, 1U);
}

} // namespace
} // namespace core_yaml_read_block_parser_test
} // namespace tovrin
