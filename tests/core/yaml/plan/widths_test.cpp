/*
 * Pins the widths, in characters, that YAML nodes take when written on one line, and the cases
 * that have no one-line form. A test usually plans a small text, looks a node up by kind and
 * leading text, and passes its 1-based index with a measure context to the measuring functions.
 * The tables hold plain integers, so one reserved value marks a node that cannot be inline. The
 * later tests also look into the model's nodes, where measuring keeps its answers, and check what
 * is stored there and when it is read back.
 */
#include "core/yaml/plan/widths.h"
#include "core/yaml/plan_fixture.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_plan_widths_test {
namespace {

// All bits set, so a table can tell "cannot be inline" from a width while its column stays a plain
// integer.
constexpr std::uint64_t kNone = ~std::uint64_t{0};

std::uint64_t or_none(std::optional<std::uint64_t> width) {
    return width.value_or(kNone);
}

// The width of the value of "k: <value>" in both contexts. `text` is the
// whole file; the measured node is the first of `kind` whose text starts
// with `start`.
struct WidthCase {
    // Becomes part of the gtest test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* text;
    YamlNodeKind kind;
    const char* start;
    // Expected with the last argument false. An anchored flow collection still has a width here:
    // "&x [a]" is 6.
    std::uint64_t block_value;
    // Expected with the last argument true, where flow punctuation matters: a,b is 3 wide as a
    // block value but 5 here, because it needs two quotes.
    std::uint64_t flow_item;
};

void PrintTo(const WidthCase& c, std::ostream* out) {
    *out << c.name;
}

class InlineWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(InlineWidth, MeasuresTheWrittenForm) {
    const WidthCase& c = GetParam();
    PlannedYaml planned = plan_yaml_text(c.text);
    const std::uint32_t index = planned.find(c.kind, c.start);
    // Has to stay ahead of measure(): find also gives 0 when the region has no model, and
    // measure() dereferences that model.
    ASSERT_NE(index, 0U) << c.text;
    const YamlMeasureContext measure = planned.measure();
    EXPECT_EQ(or_none(yaml_inline_width(measure, index, false)), c.block_value) << c.text;
    EXPECT_EQ(or_none(yaml_inline_width(measure, index, true)), c.flow_item) << c.text;
}

constexpr YamlNodeKind kScalar = YamlNodeKind::Scalar;
constexpr YamlNodeKind kSeq = YamlNodeKind::FlowSequence;
constexpr YamlNodeKind kMap = YamlNodeKind::FlowMapping;

// Widths are those of the normalised output, not of the source: "[ a ,b   ]" counts as "[a, b]",
// 6, and !!int '42' as "!!int 42", 8. A protected template is the exception: "[ {{ x }} ]" keeps
// its inner spaces and counts 11. A comment after a flow collection is left out of the width, so
// "[a] # c" gives 3.
const WidthCase kWidthCases[] = {
    {"FlowSequence", "k: [a, b]\n", kSeq, "[", 6, 6},
    {"FlowSequenceIrregularSpacing", "k: [ a ,b   ]\n", kSeq, "[", 6, 6},
    {"FlowMapping", "k: {a: 1, b: 2}\n", kMap, "{", 12, 12},
    {"EmptyFlowCollections", "k: [{}, []]\n", kSeq, "[{", 8, 8},
    {"NestedFlow", "k: {a: [1, 2], b: {c: d}}\n", kMap, "{a", 22, 22},
    {"FlowOverTwoLines", "k: {a: 1,\n   b: 2}\n", kMap, "{", 12, 12},
    {"AnchoredFlowOnlyAsValue", "k: &x [a]\n", kSeq, "&x", 6, kNone},
    {"ImplicitSeqTagDropped", "k: !!seq [a]\n", kSeq, "!!seq", 3, 3},
    {"OtherTagNeverInline", "k: !t [a]\n", kSeq, "!t", kNone, kNone},
    {"ExplicitKeyNeverInline", "k: {? a : b}\n", kMap, "{", kNone, kNone},
    {"CommentInsideNeverInline", "k: [a, # c\n  b]\n", kSeq, "[", kNone, kNone},
    {"CommentAfterFlowOnlyAsValue", "k: [a] # c\n", kSeq, "[", 3, kNone},
    {"PlainHashInside", "k: a#b\n", kScalar, "a#b", 3, 3},
    {"PlainCommaQuotedInFlow", "k: a,b\n", kScalar, "a,b", 3, 5},
    {"PlainTabEscapedInFlow", "k: [a\tb]\n", kScalar, "a\tb", 3, 6},
    {"BoolNormalised", "k: FALSE\n", kScalar, "FALSE", 5, 5},
    {"NullNormalised", "k: NULL\n", kScalar, "NULL", 4, 4},
    {"TildeKept", "k: ~\n", kScalar, "~", 1, 1},
    {"QuotedWrittenPlain", "k: 'abc'\n", kScalar, "'abc'", 3, 3},
    {"QuotedIntStaysQuoted", "k: '42'\n", kScalar, "'42'", 4, 4},
    {"QuotedKeepsOwnStyleOnTie", "k: \"a: b\"\n", kScalar, "\"a: b\"", 6, 6},
    {"QuotedFlowUnsafeInFlowOnly", "k: [\"a,b\"]\n", kScalar, "\"a,b\"", 3, 5},
    {"QuotedEscapeDecoded", "k: \"caf\\u00e9\"\n", kScalar, "\"caf", 4, 4},
    {"TagBoolNormalised", "k: !!bool True\n", kScalar, "!!bool", 11, 11},
    {"TagIntDropsQuotes", "k: !!int '42'\n", kScalar, "!!int", 8, 8},
    {"TagStrQuotesNumber", "k: !!str 42\n", kScalar, "!!str", 10, 10},
    {"TagNullRefusesText", "k: !!null x\n", kScalar, "!!null", kNone, kNone},
    {"AnchoredScalarNeverInline", "k: &a x\n", kScalar, "&a", kNone, kNone},
    {"BlockScalarNeverInline", "k: |\n  text\n", kScalar, "|", kNone, kNone},
    {"TrailingCommentNeverInline", "k: x # c\n", kScalar, "x", kNone, kNone},
    {"MultiLinePlainOnlyAsValue", "k: a\n  b\n", kScalar, "a", 5, kNone},
    {"Alias", "k: [*a]\n", YamlNodeKind::Alias, "*a", 2, 2},
    {"CharactersNotBytes", "k: [é, ü]\n", kSeq, "[", 6, 6},
    {"ProtectedTemplateAsWritten", "k: [ {{ x }} ]\n", kSeq, "[", 11, 11},
};

INSTANTIATE_TEST_SUITE_P(Widths, InlineWidth, ::testing::ValuesIn(kWidthCases),
                         [](const ::testing::TestParamInfo<WidthCase>& info) {
                             return std::string(info.param.name);
                         });

// Despite its name, single_quoted_width gives the width of whichever quoting wins, so two of these
// results belong to a double-quoted form that is shorter.
TEST(QuotedWidth, ChoosesTheQuotingTheWriterChooses) {
    // "it's": double-quoted 6 bytes beats single-quoted 7 (the quote doubled).
    EXPECT_EQ(single_quoted_width("it's", true), 6U);
    // "a,b": both forms 5 bytes; the preference decides, same width.
    EXPECT_EQ(single_quoted_width("a,b", true), 5U);
    // A TAB forces double quotes and counts 2 for its escape.
    EXPECT_EQ(single_quoted_width("a\tb", true), 6U);
    // Characters, not bytes: "é'" single-quoted is 5 characters (7 bytes);
    // double-quoted is 4 characters (5 bytes) and wins.
    EXPECT_EQ(single_quoted_width("\xC3\xA9'", true), 4U);
    // Two enclosing quotes, 4 for the control character's escape, 6 for the byte order mark's and
    // 2 for the escaped quote make 14.
    const DoubleQuotedWidth escapes = double_quoted_width("\x01\xEF\xBB\xBF\"");
    EXPECT_EQ(escapes.chars, 2U + 4U + 6U + 2U);
    // Escapes are plain ASCII, so both counts agree; the mark written raw would be one character
    // but three bytes.
    EXPECT_EQ(escapes.bytes, escapes.chars);
}

// Block collections are measured as the flow text they would become: the sequence holding a
// two-entry mapping and c turns into "[{a: 1, b: 2}, c]", which is 1 + 12 + 2 + 1 + 1 = 17.
TEST(CollectionInlineWidth, BlockCollectionsWrittenInBraces) {
    struct Case {
        const char* text;
        YamlNodeKind kind;
        const char* start;
        std::uint64_t width;
    };
    // One obstacle at any depth denies the whole collection a width: the comment after "c: 1" sits
    // in a nested mapping, yet the outer one gets none. A !!map tag costs nothing, while an anchor
    // rules the inline form out.
    const Case cases[] = {
        {"k:\n  a: 1\n", YamlNodeKind::BlockMapping, "a:", 6},
        {"k:\n  a: 1\n  bb: [x, y]\n", YamlNodeKind::BlockMapping, "a:", 18},
        {"k:\n  - a\n  - b\n", YamlNodeKind::BlockSequence, "- a", 6},
        {"k:\n  - a: 1\n    b: 2\n  - c\n", YamlNodeKind::BlockSequence, "- a", 17},
        {"k: !!map\n  a: 1\n", YamlNodeKind::BlockMapping, "a:", 6},
        {"k: &m\n  a: 1\n", YamlNodeKind::BlockMapping, "a:", kNone},
        {"k:\n  a: 1\n  # c\n  b: 2\n", YamlNodeKind::BlockMapping, "a:", kNone},
        {"k:\n  a: 1\n  b:\n    c: 1 # d\n", YamlNodeKind::BlockMapping, "a:", kNone},
        {"k:\n  a:\n", YamlNodeKind::BlockMapping, "a:", kNone},
        {"k:\n  - |\n    x\n", YamlNodeKind::BlockSequence, "-", kNone},
    };
    for (const Case& c : cases) {
        PlannedYaml planned = plan_yaml_text(c.text);
        // A block mapping's text starts at its first entry, so the anchored case is found by "a:"
        // and not by "&m"; a flow collection's text includes its anchor.
        const std::uint32_t index = planned.find(c.kind, c.start);
        ASSERT_NE(index, 0U) << c.text;
        EXPECT_EQ(or_none(collection_inline_width(planned.measure(), index)), c.width) << c.text;
    }
}

TEST(InlineWidthOfValue, TaggedOrAnchoredEmptyValueCannotBeInline) {
    for (const char* text : {"k: !!str\n", "k: &a\n"}) {
        PlannedYaml planned = plan_yaml_text(text);
        // Children are stored before their parents, so the root mapping is the last node.
        const auto& root = yaml_block_mapping(planned.model().nodes.back());
        ASSERT_EQ(root.entries.size(), 1U);
        const YamlMeasureContext measure = planned.measure();
        EXPECT_EQ(yaml_inline_width(measure, root.entries[0].value, false), std::nullopt) << text;
        EXPECT_EQ(yaml_inline_width(measure, root.entries[0].value, true), std::nullopt) << text;
    }
}

TEST(SourceIndent, CountsAByteOrderMarkAndSpaces) {
    // Kept as read behind the mark, but measured all the same.
    PlannedYaml planned = plan_yaml_text("\xEF\xBB\xBF  [a]\n");
    // Trimming removes ASCII whitespace only, so the mark is still at the start of the node's
    // text. The indent of 5 counts its three bytes and the two spaces.
    const std::uint32_t index = planned.find(YamlNodeKind::Opaque, "\xEF\xBB\xBF");
    ASSERT_NE(index, 0U);
    EXPECT_EQ(source_indent_of(planned.measure(), index), 5U);
    EXPECT_EQ(planned.model().nodes[index - 1].source_indent, 5U);
}

TEST(SourceIndent, AnIndentTooWideForTheCacheIsMeasuredEachTime) {
    PlannedYaml planned = plan_yaml_text("k:\n" + std::string(70000, ' ') + "[a]\n");
    const std::uint32_t index = planned.find(YamlNodeKind::FlowSequence, "[");
    ASSERT_NE(index, 0U);
    EXPECT_EQ(source_indent_of(planned.measure(), index), 70000U);
    // The slot stays empty after the first call, so the second call has to measure the 70000
    // spaces again and must agree.
    EXPECT_EQ(planned.model().nodes[index - 1].source_indent, YAML_SOURCE_INDENT_CACHE_EMPTY);
    EXPECT_EQ(source_indent_of(planned.measure(), index), 70000U);
}

TEST(WidthCache, StoresWidthsAndTheCannotBeInlineAnswer) {
    PlannedYaml planned = plan_yaml_text("k: [a, &x [b]]\n");
    const YamlMeasureContext measure = planned.measure();
    const std::uint32_t outer = planned.find(YamlNodeKind::FlowSequence, "[a");
    const std::uint32_t inner = planned.find(YamlNodeKind::FlowSequence, "&x");
    ASSERT_NE(outer, 0U);
    ASSERT_NE(inner, 0U);
    // The anchored inner sequence has no width as a flow item, which leaves the outer one without
    // a width too.
    EXPECT_EQ(inline_width_cached(measure, outer), std::nullopt);
    EXPECT_EQ(planned.model().nodes[inner - 1].flow_item_width, YAML_WIDTH_CACHE_NONE);
    // The answer is read back from the cache, not measured again.
    planned.model().nodes[inner - 1].flow_item_width = 7;
    // The outer slot is emptied so that its width is worked out again; the planted 7 can then only
    // come from the inner slot.
    planned.model().nodes[outer - 1].flow_item_width = YAML_WIDTH_CACHE_EMPTY;
    // Brackets 2, a 1, comma and space 2, planted width 7: 12 in all.
    EXPECT_EQ(inline_width_cached(measure, outer), 2U + 1U + 2U + 7U);
}

TEST(BlockExpansion, FitsWhenEveryItemHasAWidthAndWideChildrenExpand) {
    PlannedYaml planned = plan_yaml_text("k: [aaaa, [bbbb, cccc], {d: eeee}]\nt: [a\tb]\n");
    const YamlMeasureContext measure = planned.measure();
    const std::uint32_t outer = planned.find(YamlNodeKind::FlowSequence, "[aaaa");
    ASSERT_NE(outer, 0U);
    EXPECT_TRUE(block_expansion_fits(measure, outer, 2, 80, 2));
    // At width 10 the nested sequence (12 wide) expands again, and so can it.
    EXPECT_TRUE(block_expansion_fits(measure, outer, 2, 10, 2));
    const std::uint32_t tab = planned.find(YamlNodeKind::FlowSequence, "[a\t");
    ASSERT_NE(tab, 0U);
    // Refused at width 80 although the tab item has a flow width of 6 in the table above, so
    // having a width is not enough.
    EXPECT_FALSE(block_expansion_fits(measure, tab, 2, 80, 2));
    PlannedYaml anchored = plan_yaml_text("k: [a, &x [b]]\n");
    // Here the anchored item is what has no flow-item width, and one such item is enough to refuse
    // the expansion.
    EXPECT_FALSE(block_expansion_fits(anchored.measure(),
                                      anchored.find(YamlNodeKind::FlowSequence, "[a"), 2, 80, 2));
}

} // namespace
} // namespace core_yaml_plan_widths_test
} // namespace tovrin
