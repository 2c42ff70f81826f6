// Block scalars on model dumps: headers, bodies and their ends, the style
// from the indicator, and the Markdown documents nested in block scalars
// tagged "!md" or "!markdown" or under `fmt: markdown`; and the errors of
// directives aimed at them.
#include "core/yaml/model_dump.h"
#include "core/yaml/parse_fixture.h"
#include "core/yaml/read/block_parser.h"
#include "core/yaml/read/block_scalar.h"
#include "core/yaml/read/trivia.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_block_scalar_test {
namespace {

// Checks the block scalar reader mostly by comparing strings. Each row pairs a YAML text with its
// expected dump: nodes are numbered from #1 as they are finished, so keys and values come before
// their map, and @n is the byte offset of the quoted piece. The tests after the table look at what
// a dump leaves out: nested documents, the state a directive sets, error positions and the cursor.
// Two of them drive the reader by hand over a YamlTestRegion, whose context carries the results
// between calls.
const YamlDumpCase kBlockScalarCases[] = {
    {"LiteralAndFoldedWithHeaders", "a: |2-  # c\n    body\n\nb: >+\n  x\nc: !!str &n |\n  y\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 scalar literal str value=@3\"|2-\" comment=@8\"# c\" header=0,1,2 header_line=@0\"a: |2-  "
     "# c\\n\" body=@12\"    body\\n\\n\" span=@0\"a: |2-  # c\\n    body\\n\\n\" st=1\n"
     "#3 scalar plain str value=@22\"b\" span=@22\"b\" st=1\n"
     "#4 scalar folded str value=@25\">+\" header=0,2 header_line=@22\"b: >+\\n\" body=@28\"  "
     "x\\n\" span=@22\"b: >+\\n  x\\n\" st=1\n"
     "#5 scalar plain str value=@32\"c\" span=@32\"c\" st=1\n"
     "#6 scalar literal str value=@35\"!!str &n |\" tag=@35\"!!str\" anchor=@41\"&n\" header=0,0 "
     "header_line=@32\"c: !!str &n |\\n\" body=@46\"  y\\n\" span=@32\"c: !!str &n |\\n  y\\n\" "
     "st=1\n"
     "#7 map col=0 span=@0\"a: |2-  # c\\n    body\\n\\nb: >+\\n  x\\nc: !!str &n |\\n  y\\n\" "
     "st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a\" colon=@1\":\" line=@0\"a: |2-  # c\\n\" entry=@0\"a: "
     "|2-  # c\\n    body\\n\\n\"\n"
     "  entry key=#3 value=#4 keytext=@22\"b\" colon=@23\":\" line=@22\"b: >+\\n\" entry=@22\"b: "
     ">+\\n  x\\n\"\n"
     "  entry key=#5 value=#6 keytext=@32\"c\" colon=@33\":\" line=@32\"c: !!str &n |\\n\" "
     "entry=@32\"c: !!str &n |\\n  y\\n\"\n"
     "doc root=#7\n"},
    {"FoldedHeaderOnALineWhoseKeyHoldsABar", "a|b: > # x|y\n  text\n",
     "#1 scalar plain str value=@0\"a|b\" span=@0\"a|b\" st=1\n"
     "#2 scalar folded str value=@5\">\" comment=@7\"# x|y\" header=0,0 header_line=@0\"a|b: > # "
     "x|y\\n\" body=@13\"  text\\n\" span=@0\"a|b: > # x|y\\n  text\\n\" st=1\n"
     "#3 map col=0 span=@0\"a|b: > # x|y\\n  text\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a|b\" colon=@3\":\" line=@0\"a|b: > # x|y\\n\" "
     "entry=@0\"a|b: > # x|y\\n  text\\n\"\n"
     "doc root=#3\n"},
    {"NoBodyLines", "a: |\nb: 1\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 scalar literal str value=@3\"|\" header=0,0 header_line=@0\"a: |\\n\" body=@5\"\" "
     "span=@0\"a: |\\n\" st=1\n"
     "#3 scalar plain str value=@5\"b\" span=@5\"b\" st=1\n"
     "#4 scalar plain int value=@8\"1\" span=@5\"b: 1\\n\" st=1\n"
     "#5 map col=0 span=@0\"a: |\\nb: 1\\n\" st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a\" colon=@1\":\" line=@0\"a: |\\n\" entry=@0\"a: "
     "|\\n\"\n"
     "  entry key=#3 value=#4 keytext=@5\"b\" colon=@6\":\" line=@5\"b: 1\\n\" entry=@5\"b: "
     "1\\n\"\n"
     "doc root=#5\n"},
    {"BodyEndsAtTheRegionEnd", "- |\n  x\n",
     "#1 scalar literal str value=@2\"|\" header=0,0 header_line=@0\"- |\\n\" body=@4\"  x\\n\" "
     "span=@0\"- |\\n  x\\n\" st=1\n"
     "#2 seq col=0 span=@0\"- |\\n  x\\n\" st=1\n"
     "  item value=#1 marker=@0\"-\" line=@0\"- |\\n\"\n"
     "doc root=#2\n"},
    {"MarkdownTagsMakeChildDocuments",
     "a: !md |\n  # Title\nb: !markdown >\n  text\nc: !Md |\n  x\n",
     "#1 scalar plain str value=@0\"a\" span=@0\"a\" st=1\n"
     "#2 scalar literal str value=@3\"!md |\" tag=@3\"!md\" header=0,0 header_line=@0\"a: !md "
     "|\\n\" body=@9\"  # Title\\n\" markdown=0 span=@0\"a: !md |\\n  # Title\\n\" st=1\n"
     "#3 scalar plain str value=@19\"b\" span=@19\"b\" st=1\n"
     "#4 scalar folded str value=@22\"!markdown >\" tag=@22\"!markdown\" header=0,0 "
     "header_line=@19\"b: !markdown >\\n\" body=@34\"  text\\n\" markdown=1 span=@19\"b: !markdown "
     ">\\n  text\\n\" st=1\n"
     "#5 scalar plain str value=@41\"c\" span=@41\"c\" st=1\n"
     "#6 scalar literal str value=@44\"!Md |\" tag=@44\"!Md\" header=0,0 header_line=@41\"c: !Md "
     "|\\n\" body=@50\"  x\\n\" span=@41\"c: !Md |\\n  x\\n\" st=1\n"
     "#7 map col=0 span=@0\"a: !md |\\n  # Title\\nb: !markdown >\\n  text\\nc: !Md |\\n  x\\n\" "
     "st=1\n"
     "  entry key=#1 value=#2 keytext=@0\"a\" colon=@1\":\" line=@0\"a: !md |\\n\" entry=@0\"a: "
     "!md |\\n  # Title\\n\"\n"
     "  entry key=#3 value=#4 keytext=@19\"b\" colon=@20\":\" line=@19\"b: !markdown >\\n\" "
     "entry=@19\"b: !markdown >\\n  text\\n\"\n"
     "  entry key=#5 value=#6 keytext=@41\"c\" colon=@42\":\" line=@41\"c: !Md |\\n\" "
     "entry=@41\"c: !Md |\\n  x\\n\"\n"
     "doc root=#7\n"},
};

// In the first row the line of key a takes 12 bytes, so the body starts at @12 and, blank line
// included, ends at 22, where b begins. Its header ends in 1,2 for the minus sign and the digit 2;
// a plus sign gives 2 and no sign 0. A bar inside a key or comment must not pass for the
// indicator. Without body lines the body is an empty span at the next line, @5. Tags match by
// case, so !Md gets no markdown number.
INSTANTIATE_TEST_SUITE_P(BlockScalars, YamlParseDump, ::testing::ValuesIn(kBlockScalarCases),
                         yaml_dump_case_name);

TEST(BlockScalar, ChildDocumentCoversTheBody) {
    const std::string text = "a: !md |\n  # Title\n\n  text\nb: 1\n";
    Expected<Document, Diagnostic> parsed = parse_yaml_text(text);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->children.size(), 1U);
    EXPECT_EQ(parsed->children[0].kind, DocumentKind::Markdown);
    // The Markdown is the body without its indentation, in a text of its own.
    const Document& child = parsed->children[0];
    ASSERT_TRUE(child.source.has_value());
    EXPECT_EQ(child.source->text, "# Title\n\ntext\n");
    // The range counts in the child's own text, not in the file: it runs from 0 to 14, while the
    // indented body takes bytes 9 to 27 of the YAML.
    EXPECT_EQ(child.start, 0U);
    EXPECT_EQ(child.end, child.source->text.size());
}

// Read in place, lines at column 4 would be indented code; an indentation
// digit fixes the column, and deeper lines keep what lies beyond it.
TEST(BlockScalar, NestedMarkdownLosesTheBodyColumn) {
    // In the first row the body's first line sets column 4, so the line with 8 blanks keeps 4 and
    // is still indented code. In the second, a line of 3 blanks is shorter than the column and
    // comes out empty, and the lines are not joined although the style is folded. In the third,
    // the digit sets column 2, so the line with 3 blanks keeps one.
    const struct {
        const char* text;
        const char* markdown;
    } cases[] = {
        {"a:\n  b: !md |\n    text\n\n        code\n", "text\n\n    code\n"},
        {"- !md >\n    x\n   \n    y\n", "x\n\ny\n"},
        {"a: !md |2\n   deep\n  x\n", " deep\nx\n"},
    };
    for (const auto& c : cases) {
        Expected<Document, Diagnostic> parsed = parse_yaml_text(c.text);
        ASSERT_TRUE(parsed) << c.text;
        ASSERT_EQ(parsed->children.size(), 1U) << c.text;
        ASSERT_TRUE(parsed->children[0].source.has_value());
        EXPECT_EQ(parsed->children[0].source->text, c.markdown) << c.text;
    }
}

// An error in the nested Markdown is reported where it stands in the file.
TEST(BlockScalar, NestedMarkdownErrorsStandAtTheirPlaceInTheRegion) {
    EXPECT_EQ(parse_yaml_dump("x: 1\nk:\n  j: !md |\n    text\n\n    <!-- fmt: markdown -->\n"
                              "    <div>\n    </div>\n"),
              "error 7:5: fmt: markdown targets an unsupported Markdown block");
}

// The column shows what is refused. In the first row it is 6, the comment itself, because a skip
// directive may not stand on the header line. In the other two it is 4, where the value begins,
// tag included: the directive's place is accepted, but not a folded scalar as its target.
TEST(BlockScalar, DirectivesAimedAtBlockScalars) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"a: | # fmt: skip\n  x\n", "error 1:6: fmt directive is not supported in this position"},
        {"# fmt: ruff\na: >\n  x\n", "error 2:4: fmt: ruff targets a literal block scalar"},
        {"# fmt: ruff\na: !t >\n  x\n", "error 2:4: fmt: ruff targets a literal block scalar"},
    };
    for (const auto& test_case : cases) {
        EXPECT_EQ(parse_yaml_dump(test_case.text), test_case.result) << test_case.text;
    }
}

TEST(BlockScalar, LiteralScalarMayCarryAnEmbeddedFormatter) {
    const std::string text = "# fmt: ruff\na: |\n  x = 1\n";
    Expected<Document, Diagnostic> parsed = parse_yaml_text(text);
    ASSERT_TRUE(parsed);
    // Nodes are stored from 0 but numbered from 1, so index 1 is #2, the value after its key.
    const YamlNode& value = parsed->yaml->nodes[1];
    ASSERT_EQ(yaml_node_kind(value), YamlNodeKind::Scalar);
    EXPECT_EQ(parsed->states[value.state].formatter, "ruff");
    // The formatter is only recorded by name in the state the node points to; the body does not
    // become a child document, as Markdown would.
    EXPECT_TRUE(parsed->children.empty());
}

// With footnotes preserved by the options, the nested document formats none,
// whatever the directive asks; its other settings reach the nested options.
TEST(BlockScalar, MarkdownDirectiveNestsTheBodyWithItsSettings) {
    FormatOptions options;
    options.preserve_footnotes = true;
    // The bar stands on its own line and has no tag, so the directive in the key's comment is all
    // that makes the body Markdown.
    YamlTestRegion region("k: # fmt: markdown footnotes=yes wrap=none\n  |\n    text\n", options);
    YamlPlanContext& context = region.context;
    Expected<std::vector<YamlTriviaSpan>, Diagnostic> trivia = read_yaml_trivia(context);
    ASSERT_TRUE(trivia);
    YamlNodeResult root = parse_yaml_node(context, 0, std::move(*trivia), false);
    ASSERT_TRUE(root) << root.error().message;
    ASSERT_EQ(context.document.children.size(), 1U);
    const Document& child = context.document.children[0];
    EXPECT_FALSE(child.options.format_footnotes);
    EXPECT_EQ(child.options.wrap.kind, WrapKind::None);
    ASSERT_TRUE(child.source.has_value());
    EXPECT_EQ(child.source->text, "text\n");
    // The key's line takes 43 bytes, so the header line and the span both start at @43 and the bar
    // at @45. With the header beside its key, as in the table, both would start at the key's line
    // instead.
    EXPECT_EQ(dump_yaml_node(region.source.text, context.model, 2),
              "#2 scalar literal str value=@45\"|\" header=2,0 header_line=@43\"  |\\n\" "
              "body=@47\"    text\\n\" markdown=0 span=@43\"  |\\n    text\\n\" st=2");
}

TEST(BlockScalar, CursorMovesPastTheBody) {
    YamlTestRegion region("|\n  a\n\n  b\nnext\n");
    YamlPlanContext& context = region.context;
    const std::optional<BlockScalarHeader> header =
        classify_block_scalar_line(region.source, 0, context.limit, GivenValuePosition{0, 0});
    ASSERT_TRUE(header);
    YamlNodeResult node = parse_block_scalar(context, *header);
    ASSERT_TRUE(node);
    EXPECT_EQ(context.cursor, 4U);
}

} // namespace
} // namespace core_yaml_read_block_scalar_test
} // namespace tovrin
