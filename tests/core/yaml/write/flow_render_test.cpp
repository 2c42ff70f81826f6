// The inline, compact and expanded renderers on parsed texts: the text each
// writes, its refusals (with the output left as it was where the renderer
// promises it), and that an inline rendering is exactly as wide as the width
// the planner measures for it. Also the flow value normaliser and the
// leading-indicator test.
#include "core/yaml/flow_render_fixture.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/write/flow_render.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_write_flow_render_test {
namespace {

// Counts UTF-8 characters, not bytes, by skipping continuation bytes, those whose top two bits are
// 10. The text "[é, ü]" has 8 bytes but gives 6, which is what a width has to be compared with;
// output.size() would fail the non-ASCII case.
std::uint64_t char_count(std::string_view text) {
    std::uint64_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------
// Inline rendering

struct InlineCase {
    // Also becomes the last part of the gtest test name, so it must be unique in its table and
    // made of characters gtest accepts there, such as letters and digits.
    const char* name;
    const char* text;
    // Each step is a zero-based position in a collection: {0} takes the value of a mapping's first
    // entry or a sequence's first item. An empty path is the root itself.
    std::vector<std::size_t> path; // from the root to the node written
    // True asks for the node as it would stand inside another flow collection. The rules are
    // stricter there: the value of "k: a,b" comes out as 'a,b', since a bare comma would split it
    // in two.
    bool inside_flow;
    const char* expected; // nullptr: refused
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// InlineCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const InlineCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

class InlineRendering : public ::testing::TestWithParam<InlineCase> {};

// Renders a node and measures the same node independently, then requires both to agree: either
// both refuse, or the measured width equals the characters written. A change to the renderer's
// rules therefore needs the same change in the measuring code.
TEST_P(InlineRendering, WritesTheNormalFormAtItsMeasuredWidth) {
    const InlineCase& test_case = GetParam();
    FlowRenderText parsed(test_case.text);
    const std::uint32_t node = parsed.at(test_case.path);
    // Node numbers start at one and 0 stands for no node, so a wrong path in the table stops the
    // case here, before the number is used.
    ASSERT_NE(node, 0U);
    std::string output;
    // The text is not compared after a refusal: this form is not held to restoring the output.
    // TryFormCutsBackARefusal tests the form that is.
    const bool written = render_node_inline(output, parsed.context, node, test_case.inside_flow);
    const YamlMeasureContext measure =
        measure_context_for_emit(parsed.source, *parsed.document.yaml);
    const std::optional<std::uint64_t> width =
        yaml_inline_width(measure, node, test_case.inside_flow);
    if (test_case.expected == nullptr) {
        EXPECT_FALSE(written) << output;
        // Reading *width is fine here, because gtest evaluates the streamed message only when the
        // expectation fails, which is exactly when a width is present.
        EXPECT_FALSE(width.has_value()) << "measured " << *width;
        return;
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(output, test_case.expected);
    // Must be an ASSERT, because the next line reads the optional.
    ASSERT_TRUE(width.has_value());
    EXPECT_EQ(*width, char_count(output));
}

// The root is written with {}, the value of the first entry with {0}. Some pairs differ in one
// detail only: in ['a,b', 'c'] the first item keeps its quotes because of the comma and the second
// loses them. A pair without braces is copied rather than normalised, so "a:   1" keeps its three
// spaces.
const InlineCase kInlineCases[] = {
    {"IrregularSpacingInASequence", "[a ,b,   c]\n", {}, false, "[a, b, c]"},
    {"IrregularSpacingInAMapping", "{a:   1 ,  b:  2}\n", {}, false, "{a: 1, b: 2}"},
    {"EmptySequence", "[ ]\n", {}, false, "[]"},
    {"EmptyMapping", "{ }\n", {}, false, "{}"},
    {"NestedCollections", "[a,[b ,c] , {d:   e}]\n", {}, false, "[a, [b, c], {d: e}]"},
    {"OwnSequenceTagDropped", "!!seq [a, b]\n", {}, false, "[a, b]"},
    {"OwnMappingTagDropped", "!!map {a: 1}\n", {}, false, "{a: 1}"},
    {"ForeignTagRefused", "!t [a]\n", {}, false, nullptr},
    {"MappingTagOnASequenceRefused", "!!map [a]\n", {}, false, nullptr},
    {"AnchorAtItsOwnPosition", "&x [a ,b]\n", {}, false, "&x [a, b]"},
    {"AnchoredMappingAtItsOwnPosition", "&m {a: 1}\n", {}, false, "&m {a: 1}"},
    {"AnchorInsideAnotherCollectionRefused", "[&x [a], b]\n", {}, false, nullptr},
    {"AnchoredCollectionAsAFlowItemRefused", "k: &x [a]\n", {0}, true, nullptr},
    {"ExplicitKeyRefused", "{? a : 1}\n", {}, false, nullptr},
    {"CommentInsideRefused", "[a, # c\n  b]\n", {}, false, nullptr},
    {"SinglePairWithoutBracesKeptAsWritten", "[a:   1 , b]\n", {}, false, "[a:   1, b]"},
    {"AliasItem", "[*x ,  b]\n", {}, false, "[*x, b]"},
    {"KeyWithoutValueRefused", "{a, b: 1}\n", {}, false, nullptr},
    {"QuotesDroppedWhereSafe", "['a', \"b\"]\n", {}, false, "[a, b]"},
    {"QuotesKeptWhereNeeded", "['a,b', 'c']\n", {}, false, "['a,b', c]"},
    {"UnsafePlainKeyQuotedInsideFlow", "k: a,b\n", {0}, true, "'a,b'"},
    {"MultiLinePlainItemRefused", "[a\n  b, c]\n", {}, false, nullptr},
    {"BlockScalarRefused", "k: |\n  x\n", {0}, false, nullptr},
    {"EmptyValueRefused", "k:\n", {0}, true, nullptr},
    {"TaggedEmptyValueRefused", "k: !!str\n", {0}, false, nullptr},
    {"ScalarWithCommentRefused", "k: v # c\n", {0}, false, nullptr},
    {"BlockCollectionRefused", "k:\n  a: 1\n", {0}, false, nullptr},
    {"CommentAfterACollectionNotWrittenByTheRenderer", "k: [a ,b]  # note\n", {0}, false, "[a, b]"},
    // Inside another flow form (a compact parent or a table cell) the comment
    // would be lost.
    {"CollectionWithACommentRefusedAsAFlowItem", "k: [a ,b]  # note\n", {0}, true, nullptr},
    {"NonAsciiCountsCharacters", "[é ,ü]\n", {}, false, "[é, ü]"},
};

// TEST_P alone runs nothing; this line supplies the cases. The other suites here reuse the prefix
// FlowRender, which works because the suite name follows it, as in FlowRender/InlineRendering.
INSTANTIATE_TEST_SUITE_P(FlowRender, InlineRendering, ::testing::ValuesIn(kInlineCases),
                         [](const ::testing::TestParamInfo<InlineCase>& info) {
                             return std::string(info.param.name);
                         });

// Each block sets the protection by hand on a freshly parsed model. The irregular spacing in the
// input shows which path was taken: a copy keeps "[a ,b]", the normal form would be "[a, b]".
TEST(FlowRender, ProtectedNodesAreWrittenAsReadTrimmed) {
    {
        FlowRenderText parsed("[a ,b]  \n");
        parsed.node(parsed.root()).protection = YamlProtection::Protected;
        std::string output;
        EXPECT_TRUE(render_node_inline(output, parsed.context, parsed.root(), false));
        EXPECT_EQ(output, "[a ,b]");
    }
    {
        // A protected nested collection keeps its text, even with a tag that
        // would otherwise block the inline form.
        FlowRenderText parsed("[x ,  !t [a ,b]]\n");
        // Only the second item is protected, so the outer sequence is still normalised: "[x ,  "
        // becomes "[x, " while the inner "[a ,b]" keeps its spacing.
        parsed.node(parsed.at({1})).protection = YamlProtection::Protected;
        std::string output;
        EXPECT_TRUE(render_node_inline(output, parsed.context, parsed.root(), false));
        EXPECT_EQ(output, "[x, !t [a ,b]]");
    }
    {
        // While writing, a node whose protection was never decided counts
        // as protected.
        FlowRenderText parsed("[a ,b]\n");
        parsed.node(parsed.root()).protection = YamlProtection::Undecided;
        std::string output;
        EXPECT_TRUE(render_node_inline(output, parsed.context, parsed.root(), false));
        EXPECT_EQ(output, "[a ,b]");
    }
}

// The first item can be written and only the second, with its foreign tag, is refused, so the
// refusal can come after part of the text has been appended. The caller's own "before " must
// survive the cut.
TEST(FlowRender, TryFormCutsBackARefusal) {
    FlowRenderText parsed("[a, !t [b]]\n");
    std::string output = "before ";
    EXPECT_FALSE(try_render_node_inline(output, parsed.context, parsed.root()));
    EXPECT_EQ(output, "before ");
}

// ---------------------------------------------------------------------------
// Compact rendering of block collections

struct CompactCase {
    const char* name;
    const char* text;
    // Read as in InlineCase: positions from the root, with an empty path for the root.
    std::vector<std::size_t> path;
    const char* expected; // nullptr: refused
};

void PrintTo(const CompactCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

class CompactRendering : public ::testing::TestWithParam<CompactCase> {};

// Block collections are joined into one flow line here. Unlike the inline test, this one also
// checks the output after a refusal, so a caller may try the compact form first and go on with the
// same string.
TEST_P(CompactRendering, WritesOneLineOrLeavesTheOutputAlone) {
    const CompactCase& test_case = GetParam();
    FlowRenderText parsed(test_case.text);
    const std::uint32_t node = parsed.at(test_case.path);
    ASSERT_NE(node, 0U);
    // Text already in the output shows both that the renderer appends and that a refusal removes
    // no more than its own part.
    std::string output = "> ";
    const bool written = render_compact_collection(output, parsed.context, node);
    const YamlMeasureContext measure =
        measure_context_for_emit(parsed.source, *parsed.document.yaml);
    const std::optional<std::uint64_t> width = collection_inline_width(measure, node);
    if (test_case.expected == nullptr) {
        EXPECT_FALSE(written);
        EXPECT_EQ(output, "> ");
        EXPECT_FALSE(width.has_value()) << "measured " << *width;
        return;
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(output, std::string("> ") + test_case.expected);
    ASSERT_TRUE(width.has_value());
    // Counts the expected text instead of the output, which also holds the two characters of "> ".
    EXPECT_EQ(*width, char_count(test_case.expected));
}

// Comments and blank lines between entries have no place on a single line, so they refuse the
// whole collection, at whatever depth they stand. Scalars moving from block into flow context may
// gain quotes: "a: x,y" becomes {a: 'x,y'}. A root that is a scalar or already a flow collection
// is refused as well.
const CompactCase kCompactCases[] = {
    {"Mapping", "a: 1\nb:   x y\n", {}, "{a: 1, b: x y}"},
    {"Sequence", "- a\n-   b\n", {}, "[a, b]"},
    {"NestedBlockAndFlowValues",
     "a:\n  - 1\n  - 2\nb: {c:  d}\nc:\n  d: e\n",
     {},
     "{a: [1, 2], b: {c: d}, c: {d: e}}"},
    {"OwnTagDropped", "k: !!map\n  a: 1\n", {0}, "{a: 1}"},
    {"KeyUnsafeInFlowQuoted", "a,b: 1\nc: 2\n", {}, "{'a,b': 1, c: 2}"},
    {"ValueUnsafeInFlowQuoted", "a: x,y\n", {}, "{a: 'x,y'}"},
    {"ForeignTagRefused", "k: !t\n  a: 1\n", {0}, nullptr},
    {"AnchorRefused", "k: &x\n  a: 1\n", {0}, nullptr},
    {"EntryWithLeadingCommentRefused", "a: 1\n# c\nb: 2\n", {}, nullptr},
    {"EntryWithBlankLineRefused", "a: 1\n\nb: 2\n", {}, nullptr},
    {"ItemWithLeadingCommentRefused", "- a\n# c\n- b\n", {}, nullptr},
    {"ValueWithCommentRefused", "a: 1  # c\nb: 2\n", {}, nullptr},
    {"KeyLineCommentRefused", "a: # c\n  - 1\nb: 2\n", {}, nullptr},
    {"FlowValueWithCommentRefused", "a: [1]  # c\nb: 2\n", {}, nullptr},
    {"EmptyValueRefused", "a:\nb: 1\n", {}, nullptr},
    {"BlockScalarValueRefused", "a: |\n  x\nb: 1\n", {}, nullptr},
    {"NestedCollectionWithTrivia", "a:\n  # c\n  b: 1\n", {}, nullptr},
    {"ScalarRefused", "a\n", {}, nullptr},
    {"FlowCollectionRefused", "[a]\n", {}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(FlowRender, CompactRendering, ::testing::ValuesIn(kCompactCases),
                         [](const ::testing::TestParamInfo<CompactCase>& info) {
                             return std::string(info.param.name);
                         });

// The opposite of the inline renderer, which copies a protected node as read: a protected block
// collection spans lines and cannot be copied into one. In the second block only the value of b is
// protected, yet nothing of "a: 1" may remain in the output.
TEST(FlowRender, CompactRefusesProtectedNodesAndValues) {
    {
        FlowRenderText parsed("a: 1\nb: 2\n");
        parsed.node(parsed.root()).protection = YamlProtection::Protected;
        std::string output;
        EXPECT_FALSE(render_compact_collection(output, parsed.context, parsed.root()));
        EXPECT_EQ(output, "");
    }
    {
        FlowRenderText parsed("a: 1\nb: 2\n");
        parsed.node(parsed.at({1})).protection = YamlProtection::Protected;
        std::string output;
        EXPECT_FALSE(render_compact_collection(output, parsed.context, parsed.root()));
        EXPECT_EQ(output, "");
    }
}

TEST(FlowRender, CompactItemTakesBlockCollectionsCompactAndOthersInline) {
    FlowRenderText parsed("a:\n  - 1\n  - 2\nb: [x ,y]\nc: |\n  z\n");
    std::string output;
    EXPECT_TRUE(try_render_compact_item(output, parsed.context, parsed.at({0})));
    output.append(" ");
    EXPECT_TRUE(try_render_compact_item(output, parsed.context, parsed.at({1})));
    // The literal scalar has no one-line form. The comparison below also proves that this refusal
    // added nothing behind the two items already written.
    EXPECT_FALSE(try_render_compact_item(output, parsed.context, parsed.at({2})));
    EXPECT_EQ(output, "[1, 2] [x, y]");
}

// Writes each key twice, once from its source range alone and once through its node. The key a,b
// gets quotes both ways because of the comma. For 'c d' the results differ: the node's value is c
// d and needs no quotes, while the range still contains the quote characters and is wrapped in
// double quotes.
TEST(FlowRender, InlineEntryWritesTheKeyNodeOrTheRangePlainOrQuoted) {
    FlowRenderText keys("ab: 1\na,b: 2\n'c d': 3\n");
    const auto& entries = yaml_block_mapping(keys.node(keys.root())).entries;
    std::string from_ranges;
    std::string from_nodes;
    for (const YamlMappingEntry& entry : entries) {
        // The 0 means that there is no key node, so the range is all the renderer has to go by.
        EXPECT_TRUE(render_inline_entry(from_ranges, keys.context, entry.key_span, 0));
        from_ranges.push_back('|');
        EXPECT_TRUE(render_inline_entry(from_nodes, keys.context, entry.key_span, entry.key));
        from_nodes.push_back('|');
    }
    // Without a key node the range is text: quotes in it are characters.
    EXPECT_EQ(from_ranges, "ab|'a,b'|\"'c d'\"|");
    EXPECT_EQ(from_nodes, "ab|'a,b'|c d|");
}

// ---------------------------------------------------------------------------
// Expanded rendering of flow collections

struct ExpandCase {
    const char* name;
    const char* text;
    // The column of the collection's own entries. It counts towards the width: at indentation 2,
    // "- {aaa: 1, bb: 2}" takes 2 + 17 = 19 columns and is broken up at a width of 18.
    std::uint64_t indentation;
    std::uint64_t line_width;
    // When true, the first line starts with a single space in place of the indentation, as it does
    // behind a "-" already written. Later lines keep the full indentation, so at 2 the result is "
    // a: 1" and then "  b: 2".
    bool first_line_prefix;
    const char* expected; // nullptr: refused
};

void PrintTo(const ExpandCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

class ExpandedRendering : public ::testing::TestWithParam<ExpandCase> {};

// Turns a flow collection into block lines. The width decides separately for each nested
// collection whether it stays in flow form on its line or is broken up too.
TEST_P(ExpandedRendering, WritesBlockForm) {
    const ExpandCase& test_case = GetParam();
    FormatOptions options;
    options.line_width = test_case.line_width;
    // The options go in before parsing as well as into the expansion below, so both work with the
    // same line width.
    FlowRenderText parsed(test_case.text, options);
    std::string output = "> ";
    const FirstLinePrefix prefix =
        test_case.first_line_prefix ? FirstLinePrefix{" "} : FirstLinePrefix{};
    const bool written = try_expand_flow_collection(output, parsed.context, parsed.root(),
                                                    test_case.indentation, "\n", options, prefix);
    if (test_case.expected == nullptr) {
        EXPECT_FALSE(written) << output;
        // Lines already written for earlier items must be gone too: "[a, &x [b]]" fails only at
        // its second item.
        EXPECT_EQ(output, "> ");
        return;
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(output, std::string("> ") + test_case.expected);
}

// A mapping item that is too wide continues on its dash line, as "- aaa: 1", while a sequence item
// goes below a lone "-". Quotes depend on where a scalar ends up. At width 12, "b: ['c,d']" takes
// 10 columns and stays in flow form with its quotes; "c: ['e,f', x]" takes 13, is broken up, and
// e,f loses them.
const ExpandCase kExpandCases[] = {
    {"Sequence", "[a ,b]\n", 0, 80, false, "- a\n- b\n"},
    {"SequenceIndented", "[a, b]\n", 4, 80, false, "    - a\n    - b\n"},
    {"Mapping", "{a:  1, b: [x ,y]}\n", 0, 80, false, "a: 1\nb: [x, y]\n"},
    {"FirstLinePrefixContinuesTheLine", "{a: 1, b: 2}\n", 2, 80, true, " a: 1\n  b: 2\n"},
    // After "- " the mapping reads back as one on an item line, whose block
    // sequence values stand at the key's column; other values go deeper.
    {"ItemLineMappingKeepsSequencesAtTheKeyColumn", "{a: [x, y], b: {c: [z, w]}}\n", 2, 8, true,
     " a:\n  - x\n  - y\n  b:\n    c:\n      - z\n      - w\n"},
    {"SequenceValueOfAnExpandedItemMapping", "[{b: 1, cc: [x, y]}]\n", 0, 11, false,
     "- b: 1\n  cc:\n  - x\n  - y\n"},
    // "- " + 15 characters: 17 fits a width of 17, not of 16.
    {"MappingItemAtTheWidth", "[{aaa: 1, bb: 2}]\n", 0, 17, false, "- {aaa: 1, bb: 2}\n"},
    {"MappingItemOverTheWidth", "[{aaa: 1, bb: 2}]\n", 0, 16, false, "- aaa: 1\n  bb: 2\n"},
    {"MappingItemOverTheWidthIndented", "[{aaa: 1, bb: 2}, c]\n", 2, 18, false,
     "  - aaa: 1\n    bb: 2\n  - c\n"},
    {"SequenceItemAtTheWidth", "[[a, b], c]\n", 0, 8, false, "- [a, b]\n- c\n"},
    {"SequenceItemOverTheWidth", "[[a, b], c]\n", 0, 7, false, "-\n  - a\n  - b\n- c\n"},
    // "k" + ": " + "[a, b]": 9 fits a width of 9, not of 8.
    {"MappingValueAtTheWidth", "{k: [a, b]}\n", 0, 9, false, "k: [a, b]\n"},
    {"MappingValueOverTheWidth", "{k: [a, b]}\n", 0, 8, false, "k:\n  - a\n  - b\n"},
    {"DeeplyNested", "{k: {l: [a, b]}}\n", 0, 8, false, "k:\n  l:\n    - a\n    - b\n"},
    {"LongScalarStaysOnItsLine", "[aaaaaaaaaaaa]\n", 0, 5, false, "- aaaaaaaaaaaa\n"},
    {"OwnTagsDropped", "!!seq [a, !!map {b: 1}]\n", 0, 6, false, "- a\n- b: 1\n"},
    {"QuotedKeyAndAlias", "{'a b': *x}\n", 0, 80, false, "a b: *x\n"},
    // Scalars on their own lines are in block context: quotes needed only
    // inside a flow collection go, as formatting the output again would
    // drop them. Keys and nested collections keep the flow rules.
    {"ScalarsWrittenForBlockContext", "{'k,l': 's,t', b: ['c,d'], c: ['e,f', x]}\n", 0, 12, false,
     "'k,l': s,t\nb: ['c,d']\nc:\n  - e,f\n  - x\n"},
    {"ForeignTagRefused", "!t [a]\n", 0, 80, false, nullptr},
    {"NestedForeignTagNotExpanded", "[!t [a, b]]\n", 0, 4, false, nullptr},
    {"AnchorRefused", "&x [a]\n", 0, 80, false, nullptr},
    {"TrailingCommentRefused", "[a]  # c\n", 0, 80, false, nullptr},
    {"CommentInsideRefused", "[a, # c\n b]\n", 0, 80, false, nullptr},
    {"TabRefused", "[a,\tb]\n", 0, 80, false, nullptr},
    {"ExplicitKeyRefused", "{? a : 1}\n", 0, 80, false, nullptr},
    {"EntryWithoutValueRefused", "{a, b: 1}\n", 0, 80, false, nullptr},
    {"ItemWithoutWidthRefused", "[a, &x [b]]\n", 0, 80, false, nullptr},
    {"EmptySequenceWritesNothing", "[]\n", 0, 80, false, nullptr},
    // A nested empty collection too wide for the line would leave a lone
    // "-" behind.
    {"NestedEmptyCollectionRefused", "[[]]\n", 0, 3, false, nullptr},
};

INSTANTIATE_TEST_SUITE_P(FlowRender, ExpandedRendering, ::testing::ValuesIn(kExpandCases),
                         [](const ::testing::TestParamInfo<ExpandCase>& info) {
                             return std::string(info.param.name);
                         });

// At width 6 the value "a: [x, y]" takes 9 columns and is broken up. The result then has every
// kind of line to check: a key alone, nested items and a plain entry.
TEST(FlowRender, ExpansionUsesTheGivenLineBreakOnEveryLine) {
    FlowRenderText parsed("{a: [x, y], b: 1}\r\n");
    FormatOptions options;
    options.line_width = 6;
    std::string output;
    EXPECT_TRUE(expand_flow_collection(output, parsed.context, parsed.root(), 0, "\r\n", options,
                                       std::nullopt));
    EXPECT_EQ(output, "a:\r\n  - x\r\n  - y\r\nb: 1\r\n");
}

// "- [a, b]" takes 8 columns, over the width of 4, so the inner items go below the dash, one
// indent_width deeper.
TEST(FlowRender, ExpansionFollowsTheGivenIndentationWidth) {
    FlowRenderText parsed("[[a, b]]\n");
    FormatOptions options;
    options.line_width = 4;
    options.indent_width = 4;
    std::string output;
    EXPECT_TRUE(expand_flow_collection(output, parsed.context, parsed.root(), 0, "\n", options,
                                       std::nullopt));
    EXPECT_EQ(output, "-\n    - a\n    - b\n");
}

// Success here does not mean that text was written. try_expand_flow_collection, by contrast,
// reports an empty collection as refused, as the case EmptySequenceWritesNothing shows, so the two
// forms are not interchangeable for callers.
TEST(FlowRender, ExpansionOfAnEmptyCollectionSucceedsWithoutOutput) {
    FlowRenderText parsed("{}\n");
    std::string output;
    EXPECT_TRUE(expand_flow_collection(output, parsed.context, parsed.root(), 0, "\n",
                                       FormatOptions{}, std::nullopt));
    EXPECT_EQ(output, "");
}

// Checks one direction only: where block_expansion_fits says yes, the expansion must succeed. An
// expansion that succeeds where the planner said no is not an error here.
TEST(FlowRender, ExpansionAgreesWithTheBlockFormTest) {
    // Whatever the planner finds to fit in block form must expand.
    const char* texts[] = {"[{aaa: 1, bb: 2}, [c, d], e]\n", "{k: {l: [a, b]}, m: n}\n",
                           "[[a, [b, c]], {d: [e]}]\n"};
    for (const char* text : texts) {
        // The longest text is 28 characters, so the range runs from too narrow for any nested
        // collection to wide enough for the whole text, passing each width at which one of them
        // changes form.
        for (std::uint64_t width = 1; width <= 30; ++width) {
            FormatOptions options;
            options.line_width = width;
            FlowRenderText parsed(text, options);
            const YamlMeasureContext measure =
                measure_context_for_emit(parsed.source, *parsed.document.yaml);
            if (!block_expansion_fits(measure, parsed.root(), 0, width, options.indent_width)) {
                continue;
            }
            std::string output;
            EXPECT_TRUE(try_expand_flow_collection(output, parsed.context, parsed.root(), 0, "\n",
                                                   options, std::nullopt))
                << text << " at width " << width;
        }
    }
}

// ---------------------------------------------------------------------------
// Text helpers

TEST(FlowRender, NormalizeFlowValueText) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The normaliser works on bare text: it cuts at commas, trims the pieces and joins them with
    // ", ". So "{a:1 ,b :  2}" gives the pieces a:1 and b :  2, then "{a: 1, b: 2}". A trailing
    // comma leaves an empty piece, hence "[a, ]". Text whose first and last characters are not a
    // matching pair of brackets is only trimmed.
    const Case cases[] = {
        {"  {a:1 ,b :  2}  ", "{a: 1, b: 2}"},
        {"{a}", "{a}"},
        {"{a:}", "{a: }"},
        {"{a: 1,}", "{a: 1, }"},
        {"{}", "{}"},
        {"{ }", "{}"},
        {"[a ,b,c ]", "[a, b, c]"},
        {"[a,]", "[a, ]"},
        {"[]", "[]"},
        // Quotes and nesting are not looked at.
        {"{'a,b': 1}", "{'a, b': 1}"},
        {"{a: b: c}", "{a: b: c}"},
        {"[[a,b]]", "[[a, b]]"},
        {"  plain text  ", "plain text"},
        {"{a", "{a"},
        {"[a}", "[a}"},
        {"\t\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The quotes in the message make an empty or blank text visible when a case fails.
        EXPECT_EQ(normalize_flow_value_text(c.text), c.expected) << '"' << c.text << '"';
    }
}

// Characters such as "!", "#" or "," count whatever follows them. The characters "-", ":" and "?"
// count only when they stand alone or before a blank or line break, so "- a" is an indicator and
// "-a" is ordinary text.
TEST(FlowRender, StartsWithIndicator) {
    const char* indicators[] = {"!a", "\"a", "#", "%YAML", "&a", "'a",  "*a", ",",
                                ">",  "@",   "[", "]",     "`",  "{",   "|",  "}",
                                "-",  "- a", ":", ":\t",   "?",  "? x", "-\n"};
    for (const char* text : indicators) {
        EXPECT_TRUE(starts_with_indicator(text)) << '"' << text << '"';
    }
    // The near misses: the empty text has no first character, " -" shows that leading spaces are
    // not skipped, and "-\v" that a vertical tab is not a blank in this sense.
    const char* others[] = {"",  "a",  "-a",       ":a", "?a", "--",
                            "1", " -", "\xC3\xA9", "~",  "$",  "-\v"};
    for (const char* text : others) {
        EXPECT_FALSE(starts_with_indicator(text)) << '"' << text << '"';
    }
}

} // namespace
} // namespace core_yaml_write_flow_render_test
} // namespace tovrin
