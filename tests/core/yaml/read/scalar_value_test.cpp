// Scalars in block context on model dumps: where a scalar ends (continuation
// lines by mode, comments, quotes), its value span, tag, anchor, style and
// core type, aliases, brackets that are no flow collection, and the errors of
// directives aimed at scalars.
#include "core/yaml/model_dump.h"
#include "core/yaml/parse_fixture.h"
#include "core/yaml/read/scalar_value.h"
#include "core/yaml/read/trivia.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_scalar_value_test {
namespace {

// Each row holds a case name, the YAML text and the expected dump, where @n is a byte offset and
// nodes are numbered from 1, with children before their map or sequence. A block value's span
// covers its entry's whole lines, while a key's span is the key alone: in "key: value" at @10, the
// value text is @15 but its span starts at @10. A "#" on the first line ends the scalar, so "more"
// becomes a second document, yet "# kept" on a continuation line stays in the value. The blank
// line at @29 is inside the value; the one at @37 becomes trivia of "j".
const YamlDumpCase kScalarCases[] = {
    {"LineAtTheColumnWithAKeyEndsARootScalar", "root text\nkey: value\n",
     "#1 scalar plain str value=@0\"root text\" span=@0\"root text\\n\" st=1\n"
     "#2 scalar plain str value=@10\"key\" span=@10\"key\" st=1\n"
     "#3 scalar plain str value=@15\"value\" span=@10\"key: value\\n\" st=1\n"
     "#4 map col=0 span=@10\"key: value\\n\" st=1\n"
     "  entry key=#2 value=#3 keytext=@10\"key\" colon=@13\":\" line=@10\"key: value\\n\" "
     "entry=@10\"key: value\\n\"\n"
     "doc root=#1\n"
     "doc root=#4\n"},
    {"DeeperLineContinuesARootScalar", "root text\n  key: value\n",
     "#1 scalar plain str value=@0\"root text\\n  key: value\" span=@0\"root text\\n  key: "
     "value\\n\" st=1\n"
     "doc root=#1\n"},
    {"ValueContinuesOnDeeperLinesWithCommentsAndBlankLinesInside",
     "k: one\n  two # kept\n   three\n\n  four\n\nj: x\n",
     "#1 scalar plain str value=@0\"k\" span=@0\"k\" st=1\n"
     "#2 scalar plain str value=@3\"one\\n  two # kept\\n   three\\n\\n  four\" span=@0\"k: one\\n "
     " two # kept\\n   three\\n\\n  four\\n\" st=1\n"
     "#3 scalar plain str value=@38\"j\" span=@38\"j\" st=1\n"
     "#4 scalar plain str value=@41\"x\" span=@38\"j: x\\n\" st=1\n"
     "#5 map col=0 span=@0\"k: one\\n  two # kept\\n   three\\n\\n  four\\n\\nj: x\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"k\" colon=@1\":\" line=@0\"k: one\\n\" entry=@0\"k: "
     "one\\n  two # kept\\n   three\\n\\n  four\\n\"\n"
     "  entry key=#3 value=#4 keytext=@38\"j\" colon=@39\":\" line=@38\"j: x\\n\" entry=@38\"j: "
     "x\\n\"\n"
     "    trivia blank @37\"\\n\"\n"
     "doc root=#5\n"},
    {"ValueWithATrailingCommentNeverContinues", "k: value # c\n  more\n",
     "#1 scalar plain str value=@0\"k\" span=@0\"k\" st=1\n"
     "#2 scalar plain str value=@3\"value\" comment=@9\"# c\" span=@0\"k: value # c\\n\" st=1\n"
     "#3 map col=0 span=@0\"k: value # c\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"k\" colon=@1\":\" line=@0\"k: value # c\\n\" "
     "entry=@0\"k: value # c\\n\"\n"
     "#4 scalar plain str value=@15\"more\" span=@13\"  more\\n\" st=1\n"
     "doc root=#3\n"
     "doc root=#4\n"},
    {"QuotedValueOnOneLineNeverContinues", "- 'it''s'  \n  more\n",
     "#1 scalar single str value=@2\"'it''s'\" span=@0\"- 'it''s'  \\n\" st=1\n"
     "#2 seq col=0 span=@0\"- 'it''s'  \\n\" st=1\n"
     "  item value=#1 marker=@0\"-\" line=@0\"- 'it''s'  \\n\"\n"
     "#3 scalar plain str value=@14\"more\" span=@12\"  more\\n\" st=1\n"
     "doc root=#2\n"
     "doc root=#3\n"},
    {"QuotedValueClosingTwoLinesBelow", "k: \"a\n  b\n  c\" # c\n",
     "#1 scalar plain str value=@0\"k\" span=@0\"k\" st=1\n"
     "#2 scalar double str value=@3\"\\\"a\\n  b\\n  c\\\"\" comment=@15\"# c\" span=@0\"k: "
     "\\\"a\\n  b\\n  c\\\" # c\\n\" st=1\n"
     "#3 map col=0 span=@0\"k: \\\"a\\n  b\\n  c\\\" # c\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"k\" colon=@1\":\" line=@0\"k: \\\"a\\n\" entry=@0\"k: "
     "\\\"a\\n  b\\n  c\\\" # c\\n\"\n"
     "doc root=#3\n"},
    {"CoreTypesAndStyles", "- !!int 12\n- !!str\n- '1'\n- ~\n- 1.5\n- !!bool \"true\"\n- true\n",
     "#1 scalar plain int value=@2\"!!int 12\" tag=@2\"!!int\" span=@0\"- !!int 12\\n\" st=1\n"
     "#2 scalar plain str value=@18\"\" tag=@13\"!!str\" span=@11\"- !!str\\n\" st=1\n"
     "#3 scalar single str value=@21\"'1'\" span=@19\"- '1'\\n\" st=1\n"
     "#4 scalar plain null value=@27\"~\" span=@25\"- ~\\n\" st=1\n"
     "#5 scalar plain float value=@31\"1.5\" span=@29\"- 1.5\\n\" st=1\n"
     "#6 scalar double bool value=@37\"!!bool \\\"true\\\"\" tag=@37\"!!bool\" span=@35\"- !!bool "
     "\\\"true\\\"\\n\" st=1\n"
     "#7 scalar plain bool value=@53\"true\" span=@51\"- true\\n\" st=1\n"
     "#8 seq col=0 span=@0\"- !!int 12\\n- !!str\\n- '1'\\n- ~\\n- 1.5\\n- !!bool \\\"true\\\"\\n- "
     "true\\n\" st=1\n"
     "  item value=#1 marker=@0\"-\" line=@0\"- !!int 12\\n\"\n"
     "  item value=#2 marker=@11\"-\" line=@11\"- !!str\\n\"\n"
     "  item value=#3 marker=@19\"-\" line=@19\"- '1'\\n\"\n"
     "  item value=#4 marker=@25\"-\" line=@25\"- ~\\n\"\n"
     "  item value=#5 marker=@29\"-\" line=@29\"- 1.5\\n\"\n"
     "  item value=#6 marker=@35\"-\" line=@35\"- !!bool \\\"true\\\"\\n\"\n"
     "  item value=#7 marker=@51\"-\" line=@51\"- true\\n\"\n"
     "doc root=#8\n"},
    {"AliasesAndPropertiesOnKeysAndValues", "&a [x, y]: *c\n*d : e\n",
     "#1 scalar plain str value=@4\"x\" span=@4\"x\" st=1\n"
     "#2 scalar plain str value=@7\"y\" span=@7\"y\" st=1\n"
     "#3 flowseq text=@0\"&a [x, y]\" items=#1,#2 anchor=@0\"&a\" span=@0\"&a [x, y]\" st=1\n"
     "#4 alias @11\"*c\" span=@0\"&a [x, y]: *c\\n\" st=1\n"
     "#5 alias @14\"*d\" span=@14\"*d\" st=1\n"
     "#6 scalar plain str value=@19\"e\" span=@14\"*d : e\\n\" st=1\n"
     "#7 map col=0 span=@0\"&a [x, y]: *c\\n*d : e\\n\" st=1\n"
     "  entry key=#3 value=#4 keytext=@0\"&a [x, y]\" colon=@9\":\" line=@0\"&a [x, y]: *c\\n\" "
     "entry=@0\"&a [x, y]: *c\\n\"\n"
     "  entry key=#5 value=#6 keytext=@14\"*d\" colon=@17\":\" line=@14\"*d : e\\n\" entry=@14\"*d "
     ": e\\n\"\n"
     "doc root=#7\n"},
    {"UnclosedBracketInAValueIsKeptAsWritten", "k: [a\nj: 1\n",
     "#1 opaque flow span=@0\"k: [a\\nj: 1\\n\" st=1\n"
     "doc root=#1\n"},
    {"LaterItemWithAnUnclosedBracketGoesToTheFlowBuilder", "- x\n- [a\n",
     "#1 scalar plain str value=@2\"x\" span=@0\"- x\\n\" st=1\n"
     "#2 opaque flow span=@4\"- [a\\n\" st=1\n"
     "#3 seq col=0 span=@0\"- x\\n- [a\\n\" st=1\n"
     "  item value=#1 marker=@0\"-\" line=@0\"- x\\n\"\n"
     "  item value=#2 marker=@4\"-\" line=@4\"- [a\\n\"\n"
     "doc root=#3\n"},
};

// Runs the shared YamlParseDump suite once for each row above, with yaml_dump_case_name supplying
// the test names. GoogleTest needs those names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scalars, YamlParseDump, ::testing::ValuesIn(kScalarCases),
                         yaml_dump_case_name);

// A directive above a scalar that cannot take it is reported at the value, not at the directive:
// in "# fmt: ruff" over "k: plain", 2:4 is the "p". A directive trailing a scalar is reported at
// its own "#", even when a quoted value closes on a later line: the second line of the skip case
// is two spaces, b, quote, blank, "#", which gives 2:6.
TEST(ScalarValue, DirectivesAimedAtScalars) {
    const struct {
        const char* text;
        // Line and column both count from 1, unlike the byte offsets in the dumps, which count
        // from 0.
        const char* error;
    } cases[] = {
        {"# fmt: ruff\nk: plain\n", "error 2:4: fmt: ruff targets a literal block scalar"},
        {"# fmt: ruff\nk: \"a\n  b\"\n", "error 2:4: fmt: ruff targets a literal block scalar"},
        {"# fmt: markdown\n- *x\n", "error 2:3: fmt: markdown targets a scalar value"},
        {"k: \"a\n  b\" # fmt: skip\n",
         "error 2:6: fmt directive is not supported in this position"},
        {"k: plain # fmt: skip\n", "error 1:10: fmt directive is not supported in this position"},
    };
    // A failed parse comes back from parse_yaml_dump as its error text, so failures and models are
    // compared in the same way, and the input is printed to tell the rows apart.
    for (const auto& test_case : cases) {
        EXPECT_EQ(parse_yaml_dump(test_case.text), test_case.error) << test_case.text;
    }
}

// The directive line becomes trivia of the scalar and stays out of its span, which starts at 12,
// just after the 11 characters and the line break of "# fmt: skip".
TEST(ScalarValue, DirectiveAboveAScalarGovernsIt) {
    const std::string text = "# fmt: skip\nroot\n";
    Expected<Document, Diagnostic> parsed = parse_yaml_text(text);
    // Stops the test on a failed parse, because the lines below read the document through parsed.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(dump_yaml_model(text, *parsed->yaml),
              "#1 scalar plain str value=@12\"root\" span=@12\"root\\n\" st=1\n"
              "  trivia directive @0\"# fmt: skip\\n\"\n"
              "doc root=#1\n");
    // The node's st=1 does not prove the skip by itself, since scalars without any directive print
    // st=1 in the table above. The dumped state list shows that state 1 carries skip=yes while
    // state 0 stays without it.
    EXPECT_EQ(dump_directive_states(parsed->states), "state 0: skip=no markdown=no pairs=0\n"
                                                     "state 1: skip=yes markdown=no pairs=4\n");
}

// parse_inline_value returns a node number that counts from 1, so 0 is free to mean that the range
// held no value. The text is three spaces, a TAB, a space and "x" at offset 5.
TEST(ScalarValue, InlineValueOfBlanksIsNoNode) {
    YamlTestRegion region("   \t x");
    EXPECT_EQ(parse_inline_value(region.context, 0, 5), 0U);
    // Getting number 1 here also shows that the blank range before it added no node to the model.
    EXPECT_EQ(parse_inline_value(region.context, 2, 6), 1U);
    // The blanks at 2 to 4 are trimmed off, so the span is the "x" alone. An inline value has no
    // entry line to cover, unlike the block values in the dumps.
    EXPECT_EQ(region.context.model.nodes[0].span, new_span(5, 6));
}

// Parsing a key as an inline value must not use up a directive that stands above the whole entry.
// Otherwise "# fmt: skip" would be spent on "k" and be gone for whatever is built after it.
TEST(ScalarValue, InlineValueLeavesWaitingDirectivesWaiting) {
    YamlTestRegion region("# fmt: skip\nk: v\n");
    YamlPlanContext& context = region.context;
    Expected<std::vector<YamlTriviaSpan>, Diagnostic> trivia = read_yaml_trivia(context);
    ASSERT_TRUE(trivia);
    // Makes sure that a directive is really waiting; without this the same check after the key is
    // parsed would prove nothing.
    ASSERT_EQ(context.tracker.pending.size(), 1U);
    // The first line takes 12 bytes, so 12 to 13 is just the "k".
    const std::uint32_t key = parse_inline_value(context, 12, 13);
    // Node numbers count from 1 and the vector from 0, hence key - 1.
    EXPECT_EQ(context.model.nodes[key - 1].state, 1U);
    EXPECT_EQ(context.tracker.pending.size(), 1U);
    // With the directive still pending, the key's protection is not settled here either.
    EXPECT_EQ(context.model.nodes[key - 1].protection, YamlProtection::Undecided);
}

} // namespace
} // namespace core_yaml_read_scalar_value_test
} // namespace tovrin
