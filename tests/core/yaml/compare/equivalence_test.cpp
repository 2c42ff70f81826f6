// The equivalence check: an input parsed and planned as the formatter does,
// its snapshot, and an output of the test's choosing parsed again and
// compared. Pairs that hold the same YAML value (layout, quoting, flow and
// block forms, folding) and pairs that do not (a value, tag, anchor, alias,
// item or document changed), each with the message the pipeline reports.
#include "core/document/document_walk.h"
#include "core/options.h"
#include "core/verification.h"
#include "core/yaml/compare/equivalence.h"
#include "core/yaml/region.h"
#include "support/yaml_markdown_mode.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_compare_equivalence_test {
namespace {

constexpr const char* kEqual = "equal";
constexpr const char* kChanged = "formatter changed the YAML value";
constexpr const char* kInvalid = "formatter produced invalid YAML";

Document parse_input(const Source& source, FormatOptions& options) {
    auto document = format_yaml_region(source, 0, source.text.size(), options, default_config(),
                                       testing::with_markdown(kYamlModeStandard));
    if (!document) {
        ADD_FAILURE() << "input does not parse: " << document.error().message;
        return new_document(DocumentKind::Yaml, 0, 0);
    }
    return std::move(*document);
}

// "equal" or the message of the verification of output against input.
std::string verify_texts(std::string input, std::string_view output) {
    const Source source = source_from_text(std::move(input));
    FormatOptions options;
    Document document = parse_input(source, options);
    const auto result = verify_formatted_output(std::move(document), source.text, output,
                                                DocumentKind::Yaml, options, default_config());
    if (!result) {
        EXPECT_EQ(result.error().line, 1U);
        EXPECT_EQ(result.error().column, 1U);
        return result.error().message;
    }
    EXPECT_EQ(*result, 1U); // one parse pass of the output
    return kEqual;
}

struct PairCase {
    const char* name;
    const char* input;
    const char* output;
    const char* expected;
};

void PrintTo(const PairCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

const PairCase kPairs[] = {
    // Same value.
    {"Layout", "a:   1\nb:\n    - x\n    -   y\n", "a: 1\nb:\n  - x\n  - y\n", kEqual},
    {"CommentsDropped", "a: 1 # one\n# alone\nb: 2\n", "a: 1\nb: 2\n", kEqual},
    {"QuotesRemoved", "a: 'x'\nb: \"y\"\n", "a: x\nb: y\n", kEqual},
    {"QuotesChanged", "a: \"it's\"\n", "a: 'it''s'\n", kEqual},
    {"EscapesWrittenOut", "a: \"tab\\there\"\n", "a: \"tab\\u0009here\"\n", kEqual},
    {"FlowSequenceToBlock", "a: [1, two]\n", "a:\n  - 1\n  - two\n", kEqual},
    {"BlockMappingToFlow", "a:\n  b: 1\n  c: x\n", "a: {b: 1, c: x}\n", kEqual},
    {"PlainFoldedOverLines", "a: one two three\n", "a: one two\n  three\n", kEqual},
    {"FoldedToLiteral", "a: >\n  x\n  y\n", "a: |\n  x y\n", kEqual},
    {"BlockScalarUnderAnotherColumn", "a:\n    b: |\n        x\n          y\n",
     "a:\n  b: |\n    x\n      y\n", kEqual},
    {"NullSpellings", "a: ~\nb:\nc: Null\n", "a: null\nb: null\nc:\n", kEqual},
    {"TaggedNullAndEmpty", "a: !!null ~\n", "a:\n", kEqual},
    {"AnchoredNullsReadAsScalars", "a: &n ~\n", "a: &n null\n", kEqual},
    {"AnchoredNullAndString", "a: &n ~\n", "a: &n ''\n", kChanged},
    {"BoolSpellings", "a: True\nb: FALSE\n", "a: true\nb: false\n", kEqual},
    {"ImplicitMapTagDropped", "x: !!map {a: 1}\n", "x: {a: 1}\n", kEqual},
    {"AnchorAndAliasKept", "a: &x 1\nb: *x\n", "a: &x 1\nb: *x\n", kEqual},
    {"DocumentMarkersAdded", "a: 1\n", "---\na: 1\n...\n", kEqual},
    // An indented "..." is a line of the block scalar on the marker line.
    {"PlainOnMarkerLineFoldedOverAnIndentedEnd", "x\n--- a ...\n", "x\n--- >-\n  a\n  ...\n",
     kEqual},
    {"BlockScalarOnMarkerLineEndsAtColumnZero", "x\n--- a\n", "x\n--- >-\n  a\n...\n", kEqual},
    // Changed value.
    {"ValueChanged", "a: 1\n", "a: 2\n", kChanged},
    {"StringBecameInt", "a: '1'\n", "a: 1\n", kChanged},
    {"ScalarTagDropped", "a: !!str x\n", "a: x\n", kChanged},
    {"CollectionTagChanged", "x: !!map {a: 1}\n", "x: !!set {a: 1}\n", kChanged},
    {"AnchorRenamed", "a: &x 1\n", "a: &y 1\n", kChanged},
    {"AliasLost", "a: &x 1\nb: *x\n", "a: &x 1\nb: 1\n", kChanged},
    {"ItemLost", "a: [1, 2]\n", "a: [1]\n", kChanged},
    {"EntryAdded", "a: 1\n", "a: 1\nb: 2\n", kChanged},
    {"EntriesReordered", "a: 1\nb: 2\n", "b: 2\na: 1\n", kChanged},
    {"SequenceBecameString", "a: [1]\n", "a: '[1]'\n", kChanged},
    {"ChompingChanged", "a: |\n  x\n", "a: |-\n  x\n", kChanged},
    {"FoldedLineBreakLost", "a: >\n  x\n\n  y\n", "a: >\n  x\n  y\n", kChanged},
    {"DocumentAdded", "a: 1\n", "a: 1\n---\nb: 2\n", kChanged},
    {"DocumentLost", "a: 1\n---\nb: 2\n", "a: 1\n", kChanged},
    // A quote inside a plain word, and a ":" inside a plain key, are plain
    // characters: what a reader takes for a comment, a flow indicator or a
    // key stays one, and text that swallows it is another value.
    {"ApostropheBeforeAComment", "k: it's # c\n", "k: \"it's # c\"\n", kChanged},
    {"ApostropheUnquotedBeforeAComment", "d: \"Don't use\" # old\n", "d: Don't use # old\n",
     kEqual},
    {"ApostropheWithTheCommentQuoted", "d: \"Don't use\" # old\n", "d: \"Don't use # old\"\n",
     kChanged},
    {"ApostropheInAFlowMapping", "a: {b: it's x, c: d}\n", "a: {b: \"it's x, c: d}\"}\n", kChanged},
    {"ApostropheBeforeAClosingBrace", "x: {d: it's}\n", "x: {d: \"it's}\"}\n", kChanged},
    {"ApostropheInAKey", "it's: {}\n", "\"it's: {}\"\n", kChanged},
    {"KeyStartingWithADash", "-x: {}\n", "'-x: {}'\n", kChanged},
    {"ColonsInAKeyWithAFlowValue", "http://x: []\n", "'http://x: []'\n", kChanged},
    {"KeyEndingInTwoColons", "k:\n  - t::\n", "k:\n  - 't::'\n", kChanged},
    {"ColonInANestedKey", "n:\n  a:b: [1]\n", "n: 'a:b: [1]'\n", kChanged},
    {"ColonInKeysOfBothForms", "a:\n  k:v: {k:v: false}\n", "a: 'k:v: {k:v: false}'\n", kChanged},
    {"ColonInAnEmptyValuedKey", "k: v\nurn:a:\n", "k: v\nurn:a: null\n", kEqual},
    {"IdeographicSpaceBeforeAComment", "k: a\xE3\x80\x80 # c\n", "k: a # c\n", kChanged},
    {"RootPlainOverADashLine", "a\n-  r\n", "a\n- r\n", kChanged},
    {"NestedPlainOverADashLine", "k:\n  a\n  -  r\n", "k: a\n  - r\n", kChanged},
    // Text that is not YAML passes through and must come back as read.
    {"ValueHoldingAMappingIndicator", "key: value: other\n", "key: 'value: other'\n", kChanged},
    {"SequenceThenMapping", "- a\nb: c\n", "- a\n- b: c\n", kChanged},
    // An input the value model cannot read: a change to it cannot be proven.
    {"InputEscapeNotRead", "a: \"x\\_y\"\n", "a: 'x y'\n", kChanged},
    // Output that cannot be read.
    {"OutputEscapeNotRead", "a: x\n", "a: \"x\\q\"\n", kInvalid},
    {"OutputControlCharacter", "a: x\n", "a: x\x01\n", kInvalid},
};

class YamlEquivalence : public ::testing::TestWithParam<PairCase> {};

TEST_P(YamlEquivalence, ComparesByValue) {
    const PairCase& c = GetParam();
    EXPECT_EQ(verify_texts(c.input, c.output), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pairs, YamlEquivalence, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(YamlEquivalence, PassedThroughRegionMustComeBackByteForByte) {
    // A tab in the indentation: the region is written as read.
    const std::string input = "a:\n\t- x\n";
    EXPECT_EQ(verify_texts(input, "a:\n\t- y\n"), kChanged);
    EXPECT_EQ(verify_texts(input, "a:\n  - x\n"), kChanged); // now parsed, not passed through
    EXPECT_EQ(verify_texts(input, input), kEqual);
}

TEST(YamlEquivalence, MarkdownBlockScalarMayChangeItsText) {
    EXPECT_EQ(verify_texts("a: !md |\n  some *text*\n", "a: !md |\n  other text\n"), kEqual);
    EXPECT_EQ(verify_texts("a: !md |\n  text\n", "a: |\n  other\n"), kChanged); // tag lost
    // Indentation 4 given, the line has 2 spaces: the output cannot be read.
    EXPECT_EQ(verify_texts("a: !md |\n  text\n", "a: !md |4\n  text\n"), kInvalid);
}

TEST(YamlEquivalence, EmptyMarkdownScalarMustStayAnEmptyString) {
    const std::string input = "a: !md |\nb: 1\n";
    const Source source = source_from_text(input);
    FormatOptions options;
    YamlSnapshot snapshot;
    build_yaml_snapshot(snapshot, parse_input(source, options), 0);
    std::vector<EquivalenceMode> modes;
    for (const YamlSnapshotNode& node : snapshot.nodes) {
        if (node.kind == YamlSnapshotKind::Scalar) {
            modes.push_back(node.mode);
        }
    }
    EXPECT_EQ(modes,
              (std::vector<EquivalenceMode>{EquivalenceMode::Exact, EquivalenceMode::EmptyMarkdown,
                                            EquivalenceMode::Exact, EquivalenceMode::Exact}));

    EXPECT_EQ(verify_texts(input, "a: !md ''\nb: 1\n"), kEqual);
    EXPECT_EQ(verify_texts(input, "a: !md |-\nb: 1\n"), kEqual);
    EXPECT_EQ(verify_texts(input, "a: !md x\nb: 1\n"), kChanged);
    EXPECT_EQ(verify_texts(input, "a: ''\nb: 1\n"), kChanged);
    EXPECT_EQ(verify_texts(input, "a: !md [x]\nb: 1\n"), kChanged);
}

// Direct comparisons of single roots, for the rules the pipeline's pairs do
// not reach: null nodes on one side only and the parent column of a block
// scalar's explicit indentation.
struct Parsed {
    Source source;
    Document document;
};

Parsed parse_output(std::string text) {
    Parsed parsed{source_from_text(std::move(text)), new_document(DocumentKind::Yaml, 0, 0)};
    FormatOptions options;
    auto document =
        format_yaml_region(parsed.source, 0, parsed.source.text.size(), options, default_config(),
                           testing::with_markdown(YamlFormatMode{0, false, true, false}));
    EXPECT_TRUE(document.has_value());
    if (document) {
        parsed.document = std::move(*document);
    }
    return parsed;
}

TEST(CompareYamlTrees, MissingNodeEqualsOnlyANull) {
    const Source input = source_from_text("~\n");
    FormatOptions options;
    YamlSnapshot snapshot;
    build_yaml_snapshot(snapshot, parse_input(input, options), 0);
    ASSERT_EQ(snapshot.roots.size(), 1U);
    const std::uint32_t null_root = snapshot.roots[0];

    const Parsed null_output = parse_output("null\n");
    const Parsed text_output = parse_output("x\n");
    const YamlModel& null_model = *null_output.document.yaml;
    const YamlModel& text_model = *text_output.document.yaml;
    const auto compare = [&](std::uint32_t s, const Parsed& out, std::uint32_t o) {
        auto result =
            compare_yaml_trees(input.text, snapshot, s, 0, out.source, *out.document.yaml, o, 0);
        EXPECT_TRUE(result.has_value());
        return result && *result;
    };
    EXPECT_TRUE(compare(0, null_output, 0));
    EXPECT_TRUE(compare(0, null_output, null_model.documents[0].root));
    EXPECT_FALSE(compare(0, text_output, text_model.documents[0].root));
    EXPECT_TRUE(compare(null_root, null_output, 0));
    EXPECT_FALSE(compare(null_root, text_output, text_model.documents[0].root));
}

TEST(CompareYamlTrees, ExplicitIndentationReadsFromEachSidesParentColumn) {
    // The same value: "x" indented by 1 under a mapping at column 2, and by
    // 1 under a mapping at column 0.
    const Source input = source_from_text("a:\n  b: |1\n    x\n");
    FormatOptions options;
    YamlSnapshot snapshot;
    build_yaml_snapshot(snapshot, parse_input(input, options), 0);
    const Parsed same = parse_output("b: |1\n  x\n");
    const Parsed shifted = parse_output("b: |1\n   x\n");
    // The inner mapping of the input against the root of each output.
    std::uint32_t inner = 0;
    for (std::uint32_t i = 1; i <= snapshot.nodes.size(); ++i) {
        if (snapshot.nodes[i - 1].kind == YamlSnapshotKind::Mapping &&
            snapshot.nodes[i - 1].column == 2) {
            inner = i;
        }
    }
    ASSERT_NE(inner, 0U);
    const auto compare = [&](const Parsed& out) {
        auto result =
            compare_yaml_trees(input.text, snapshot, inner, 0, out.source, *out.document.yaml,
                               out.document.yaml->documents[0].root, 0);
        EXPECT_TRUE(result.has_value());
        return result && *result;
    };
    EXPECT_TRUE(compare(same));
    EXPECT_FALSE(compare(shifted)); // " x": one space more in the value
}

TEST(CollectionTagsEqual, ImplicitTagCountsAsNone) {
    const std::string a = "!!map";
    const std::string b = "!!seq !x";
    EXPECT_TRUE(collection_tags_equal(a, b, new_span(0, 5), Span{}, "!!map"));
    EXPECT_FALSE(collection_tags_equal(a, b, new_span(0, 5), Span{}, "!!seq"));
    EXPECT_TRUE(collection_tags_equal(a, b, Span{}, new_span(0, 5), "!!seq"));
    EXPECT_FALSE(collection_tags_equal(a, b, Span{}, new_span(6, 8), "!!seq"));
}

TEST(SpanTextsEqual, AbsentOnlyEqualsAbsent) {
    const std::string text = "xx";
    EXPECT_TRUE(span_texts_equal(text, text, Span{}, Span{}));
    EXPECT_FALSE(span_texts_equal(text, text, new_span(0, 0), Span{}));
    EXPECT_TRUE(span_texts_equal(text, text, new_span(0, 1), new_span(1, 2)));
}

TEST(YamlDocumentWalks, FindYamlDocumentsInPreOrderWithTheirSources) {
    Document root = new_document(DocumentKind::Markdown, 0, 10);
    root.children.push_back(new_document(DocumentKind::Yaml, 0, 3));
    Document nested = new_document(DocumentKind::Markdown, 4, 8);
    nested.source = source_from_text("own");
    nested.children.push_back(new_document(DocumentKind::Yaml, 0, 3));
    root.children.push_back(std::move(nested));

    EXPECT_TRUE(contains_yaml_document(root));
    EXPECT_FALSE(contains_yaml_document(new_document(DocumentKind::Markdown, 0, 0)));

    const Source source = source_from_text("root text");
    std::vector<YamlDocumentRef> list;
    collect_yaml_documents(root, source, list);
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].document, &root.children[0]);
    EXPECT_EQ(list[0].source, &source);
    EXPECT_EQ(list[1].document, &root.children[1].children[0]);
    EXPECT_EQ(list[1].source, &*root.children[1].source);

    // The snapshot follows the same order and keeps the nested text.
    YamlSnapshot snapshot;
    build_yaml_snapshot(snapshot, std::move(root), 0);
    ASSERT_EQ(snapshot.documents.size(), 2U);
    EXPECT_EQ(snapshot_document_text(snapshot, snapshot.documents[0], "root text"), "root text");
    EXPECT_EQ(snapshot_document_text(snapshot, snapshot.documents[1], "root text"), "own");
    EXPECT_FALSE(snapshot.documents[1].has_model);
}

} // namespace
} // namespace core_yaml_compare_equivalence_test
} // namespace tovrin
