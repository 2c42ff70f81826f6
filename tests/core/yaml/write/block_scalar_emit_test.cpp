// Tests of block scalar headers, the recomputed chomping indicator, the
// normalised header line and new bodies at the body column.
#include "core/internal_error.h"
#include "core/yaml/flow_render_fixture.h"
#include "core/yaml/write/block_scalar_emit.h"
#include "core/yaml/write/emit_context.h"

#include <string>
#include <variant>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_write_block_scalar_emit_test {
namespace {

struct HeaderCase {
    const char* name;
    const char* line;
    const char* body;
    const char* expected;
};

TEST(RewriteBlockScalarHeader, ChompingFollowsTheNewBody) {
    const HeaderCase cases[] = {
        {"no final break strips", "k: |\n", "a", "k: |-\n"},
        {"one break clips a strip", "k: |-\n", "a\n", "k: |\n"},
        {"one break clips a keep", "k: |+\n", "a\n", "k: |\n"},
        {"CR LF is one break", "k: |+\r\n", "a\r\n", "k: |\r\n"},
        {"blank last line keeps", "k: |\n", "a\n\n", "k: |+\n"},
        {"blank CR LF line keeps", "k: >\n", "a\r\n\r\n", "k: >+\n"},
        {"empty body strips", "k: |\n", "", "k: |-\n"},
        // Clip would read a body of one empty line back as "".
        {"a lone break keeps", "k: |\n", "\n", "k: |+\n"},
        {"a lone CR LF keeps", "k: |-\r\n", "\r\n", "k: |+\r\n"},
        {"digit before sign stays", "k: |2-\n", "a\n", "k: |2\n"},
        {"digit after sign stays", "k: |-2\n", "a\n", "k: |2\n"},
        {"comment kept with its spacing", "k: |   # note\n", "a", "k: |-   # note\n"},
        {"spaces after colon squeezed", "k:    |\n", "a\n", "k: |\n"},
        {"item marker squeezed", "  -    >+\r\n", "a\r\n", "  - >\r\n"},
        {"byte-order mark and indentation kept", "\xEF\xBB\xBF  k:   |\n", "a\n\n",
         "\xEF\xBB\xBF  k: |+\n"},
        {"tag kept", "k: !!str   |-\n", "a\n", "k: !!str   |\n"},
        // A colon in the comment is no separator: the comment keeps its bytes.
        {"colon in the comment", "| # note:   x\n", "a\n", "| # note:   x\n"},
        {"no indicator", "k: v\n", "a", "k: v\n"},
        {"no line ending", "k: |", "a\n", "k: |"},
    };
    for (const HeaderCase& c : cases) {
        EXPECT_EQ(rewrite_block_scalar_header(c.line, c.body), c.expected) << c.name;
    }
}

TEST(RewriteBlockScalarHeader, GivenDigitGoesWhereTheHeaderHasNone) {
    EXPECT_EQ(rewrite_block_scalar_header("k: |  # c\n", "  a\n", 2), "k: |2  # c\n");
    EXPECT_EQ(rewrite_block_scalar_header("- >\n", "   \n\n", 3), "- >3+\n");
    // The header's own digit already places the body.
    EXPECT_EQ(rewrite_block_scalar_header("k: |4-\n", "  a\n", 2), "k: |4\n");
}

TEST(RebuildHeaderPrefix, NormalisesKeyItemAndFlowValue) {
    const HeaderCase cases[] = {
        {"flow sequence value", "k:   [a,b]  \n", "", "k: [a, b]\n"},
        {"flow mapping item", "-   {a:1}\n", "", "- {a: 1}\n"},
        {"lone dash", "  -  \n", "", "  -\n"},
        {"key without value", "k:   \r\n", "", "k:\r\n"},
        {"key with blanks before colon", "k  : v\n", "", "k: v\n"},
        {"plain line", "  plain text  \n", "", "  plain text\n"},
        {"dash glued to text is no item", "-x: v\n", "", "-x: v\n"},
    };
    for (const HeaderCase& c : cases) {
        EXPECT_EQ(rebuild_header_prefix(c.line), c.expected) << c.name;
    }
}

TEST(BlockScalarHeader, IndicatorsCommentAndEnding) {
    FlowRenderText parsed("k: !!str  |2-   # c  \r\n    x\nj: >+ \n  y\n");
    const auto& first = std::get<YamlScalar>(parsed.node(parsed.at({0})).payload);
    EXPECT_EQ(block_scalar_header(parsed.source.text, first), "!!str  |2- # c\r\n");

    // Markdown nested in a folded scalar is written literal.
    const auto& second = std::get<YamlScalar>(parsed.node(parsed.at({1})).payload);
    EXPECT_EQ(block_scalar_header(parsed.source.text, second), ">+\n");
    YamlScalar nested;
    nested.value = second.value;
    nested.style = second.style;
    const YamlScalarExtras& read = scalar_extras(second);
    YamlScalarExtras& extras = edit_scalar_extras(nested);
    extras.header = read.header;
    extras.header_line = read.header_line;
    extras.body = read.body;
    extras.tag = read.tag;
    extras.anchor = read.anchor;
    extras.trailing_comment = read.trailing_comment;
    extras.nested_document = 0;
    EXPECT_EQ(block_scalar_header(parsed.source.text, nested), "|+\n");

    YamlScalar flow;
    EXPECT_THROW(block_scalar_header(parsed.source.text, flow), InternalError);
}

TEST(EmitBlockScalar, NewBodyAtTheBodyColumn) {
    FlowRenderText parsed("k: |+ # c\n    old\n\nj: |\n\nl: |2\n   x\n");
    std::string output = "k: ";
    emit_block_scalar(output, parsed.context, parsed.at({0}), "x\n\n  y\n", 2);
    EXPECT_EQ(output, "k: | # c\n    x\n\n      y\n");

    // Code nested in code keeps its depth beyond the column, also where it
    // is as deep as the column.
    output.clear();
    emit_block_scalar(output, parsed.context, parsed.at({0}), "if x:\n    y", 2);
    EXPECT_EQ(output, "|- # c\n    if x:\n        y");

    // A source body of blank lines: one indentation below the key's line.
    output.clear();
    emit_block_scalar(output, parsed.context, parsed.at({1}), "z\n", 2);
    EXPECT_EQ(output, "|\n  z\n");

    // An explicit digit counts from the header line's indentation.
    output.clear();
    emit_block_scalar(output, parsed.context, parsed.at({2}), "z\n", 4);
    EXPECT_EQ(output, "|2\n  z\n");
}

TEST(EmitFormattedBlockScalar, TheWholeHeaderLineRebuilt) {
    FlowRenderText parsed("  k:   |+   # c\n    old\n");
    std::string output;
    emit_formatted_block_scalar(output, parsed.context, parsed.at({0}), "new\n", 2);
    EXPECT_EQ(output, "  k: |   # c\n    new\n");
}

} // namespace
} // namespace core_yaml_write_block_scalar_emit_test
} // namespace tovrin
