// Markdown in YAML scalars: the Markdown plan of a flow scalar (made once per
// option set, with the template pairs it is given, none for a quoted text
// that does not decode) and the writing of block scalars holding a nested
// Markdown document.
#include "core/emit_document.h"
#include "core/formatter_registry.h"
#include "core/internal_error.h"
#include "core/markdown/embedded_markdown.h"
#include "core/markdown/planning.h"
#include "core/yaml/plan/markdown_scalar.h"
#include "core/yaml/plan_fixture.h"
#include "core/yaml/region.h"
#include "core/yaml/write/emit_region.h"
#include "support/yaml_markdown_mode.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_plan_markdown_scalar_test {
namespace {

const std::vector<DelimiterPair> kDefaultPairs = default_config().template_delimiters;

YamlNode& scalar_node(PlannedYaml& planned, std::string_view start) {
    const std::uint32_t index = planned.find(YamlNodeKind::Scalar, start);
    EXPECT_NE(index, 0u) << start;
    return planned.model().nodes[index - 1];
}

// The scalar's stored Markdown plan, writable so that a test can mark it.
EmbeddedMarkdownPlan* stored_plan(YamlNode& node) {
    return edit_scalar_extras(std::get<YamlScalar>(node.payload)).markdown_plan.get();
}

TEST(PlanMarkdownScalar, IsFormattedOncePerOptionSet) {
    PlannedYaml planned = plan_yaml_text("k: !md 'one  *two*   three'\n");
    YamlNode& node = scalar_node(planned, "!md");
    ASSERT_TRUE(stored_plan(node));
    EmbeddedMarkdownPlan& plan = *stored_plan(node);
    EXPECT_EQ(plan.source->text, "one  *two*   three");
    ASSERT_EQ(plan.kind, EmbeddedMarkdownKind::Pieces);
    ASSERT_FALSE(plan.pieces.pieces.empty());
    const Source* shared = plan.source.get();

    // Mark the stored result: planning again with equal options must keep
    // it, so the Markdown was not formatted a second time.
    plan.pieces.pieces.clear();
    plan_markdown_scalar(planned.source, node, FormatOptions{}, kDefaultPairs,
                         &format_embedded_markdown);
    EXPECT_TRUE(stored_plan(node)->pieces.pieces.empty());

    // Another wrap setting formats the same shared text again.
    FormatOptions sentence;
    sentence.wrap = WrapMode{WrapKind::Sentence, 0};
    plan_markdown_scalar(planned.source, node, sentence, kDefaultPairs, &format_embedded_markdown);
    EXPECT_FALSE(stored_plan(node)->pieces.pieces.empty());
    EXPECT_EQ(stored_plan(node)->source.get(), shared);
    EXPECT_TRUE(stored_plan(node)->options == sentence);
}

// The region's pairs, as the block it is written as is read with them on
// the next run.
TEST(PlanMarkdownScalar, UsesTheRegionsTemplatePairs) {
    Source source = source_from_text("k: !md 'a  b'\n");
    Config config = default_config();
    config.template_delimiters.push_back(DelimiterPair{"[[", "]]"});
    FormatOptions options;
    auto document =
        format_yaml_region(source, 0, source.text.size(), options, config,
                           testing::with_markdown(YamlFormatMode{0, false, false, true}));
    ASSERT_TRUE(document);
    std::size_t planned = 0;
    for (const YamlNode& node : document->yaml->nodes) {
        if (yaml_markdown_plan(node) != nullptr) {
            ++planned;
            EXPECT_EQ(yaml_markdown_plan(node)->delimiters, config.template_delimiters);
        }
    }
    EXPECT_EQ(planned, 1u);
}

TEST(PlanMarkdownScalar, AQuotedTextThatDoesNotDecodeHasNoMarkdownText) {
    PlannedYaml planned = plan_yaml_text("k: !md \"a\\qb\"\n");
    YamlNode& node = scalar_node(planned, "!md");
    // The planner writes such a scalar as an ordinary one...
    EXPECT_EQ(render_plan_name(node.plan), "RenderedScalar");
    // ...and its Markdown plan, asked for anyway, records that there is no
    // text and stays so under other options.
    plan_markdown_scalar(planned.source, node, FormatOptions{}, kDefaultPairs,
                         &format_embedded_markdown);
    ASSERT_TRUE(stored_plan(node));
    EXPECT_TRUE(is_no_markdown_text(*stored_plan(node)));
    FormatOptions none;
    none.wrap = WrapMode{WrapKind::None, 0};
    plan_markdown_scalar(planned.source, node, none, kDefaultPairs, &format_embedded_markdown);
    EXPECT_TRUE(is_no_markdown_text(*stored_plan(node)));
}

TEST(PlanMarkdownScalar, ANodeThatIsNoScalarIsAnInternalError) {
    PlannedYaml planned = plan_yaml_text("k: [a]\n");
    YamlNode& node = planned.model().nodes[planned.find(YamlNodeKind::FlowSequence, "[") - 1];
    try {
        plan_markdown_scalar(planned.source, node, FormatOptions{}, kDefaultPairs,
                             &format_embedded_markdown);
        ADD_FAILURE() << "no internal error";
    } catch (const InternalError& error) {
        EXPECT_STREQ(error.what(),
                     "internal error: entered unreachable code: inline Markdown scalar plan");
    }
}

// The whole region written, through the block scalar writer for nested
// Markdown documents.
std::string emitted(std::string text, FormatOptions options = FormatOptions{}) {
    PlannedYaml planned = plan_yaml_text(std::move(text), options);
    // As the pipeline does: the nested Markdown documents are planned after
    // the region.
    FormatOptions planning = options;
    plan_markdown_document(planned.source, planned.document, planning, false);
    reset_document_plans(planned.document);
    const FormatterRegistry registry;
    auto output =
        emit_yaml_document(planned.source, planned.document, options, &registry, &emit_document);
    EXPECT_TRUE(output);
    return output ? output->text : std::string();
}

// The body stands at the writer's column, so the collections around it are
// re-indented as around any other scalar.
TEST(EmitMarkdownBlockScalar, WritesTheNestedDocumentAtTheWritersColumn) {
    struct Case {
        const char* name;
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        {"folded becomes literal", "k: !md >\n  one   *two*\n  three\n",
         "k: !md |\n  one *two* three\n"},
        {"chomping and comment kept", "k: !markdown |- # note\n  a   b\n",
         "k: !markdown |- # note\n  a b\n"},
        {"directive on a sequence item", "# fmt: markdown\n- |\n   x    y\n\n   - a\n",
         "# fmt: markdown\n- |\n  x y\n\n  - a\n"},
        {"file indented by four",
         "a:\n    b: !md |\n        text   x\n\n            code  y\n    c:   1\n",
         "a:\n  b: !md |\n    text x\n\n        code  y\n  c: 1\n"},
        {"item of a sequence begun on an item line", "-   - !md |\n      body   x\n",
         "-\n  - !md |\n    body x\n"},
        {"digit counted from the key's new column", "a:\n    b: !md |6\n          x   y\n",
         "a:\n  b: !md |6\n        x y\n"},
        {"a comment line after the body keeps the layout as read",
         "a:\n    b: !md |\n          x   y\n    # c\nd: 1\n",
         "a:\n    b: !md |\n          x   y\n    # c\nd: 1\n"},
        {"a comment line that moves with the entry below it does not",
         "a:\n    b: !md |\n          x   y\n    # c\n    d: 1\n",
         "a:\n  b: !md |\n    x y\n  # c\n  d: 1\n"},
        {"a comment line at column 0 does not", "a: !md |\n    x   y\n# c\nb:   1\n",
         "a: !md |\n  x y\n# c\nb: 1\n"},
        {"CRLF kept", "k: !md |\r\n  a   b\r\n", "k: !md |\r\n  a b\r\n"},
        {"root scalar", "!md |\n  a   b\n", "!md |\n  a b\n"},
        {"deeper body with code", "a:\n  b: !md |\n    a   b\n\n        code  x\n",
         "a:\n  b: !md |\n    a b\n\n        code  x\n"},
        {"indentation digit", "a:\n  b: !md |4\n       x    y\n", "a:\n  b: !md |4\n      x y\n"},
        {"body of blank lines", "k: !md |\n\n  \nj: 1\n", "k: !md |\n\n\nj: 1\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(emitted(c.input), c.output) << c.name;
    }
}

TEST(EmitMarkdownFlowScalar, BecomesALiteralBlockUnderItsKey) {
    struct Case {
        const char* name;
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        {"plain", "k: !md a   *b*\n", "k: !md |\n  a *b*\n"},
        {"tag, anchor and comment kept", "k: &x !md 'a  b' # c\n", "k: &x !md | # c\n  a b\n"},
        {"blank lines carry no spaces", "k: !md \"p  one\\n\\np  two\"\n",
         "k: !md |\n  p one\n\n  p two\n"},
        {"under a nested key", "a:\n  k: !md \"x   y\"\n", "a:\n  k: !md |\n    x y\n"},
        {"sequence item", "- !md x   y\n", "- !md |\n  x y\n"},
        {"item of a sequence begun on an item line", "-   - !md x   y\n",
         "-\n  - !md |\n    x y\n"},
        {"empty quoted text", "k: !md '' # c\n", "k: !md \"\" # c\n"},
        {"empty value", "k: !md # c\nj: 1\n", "k: !md \"\" # c\nj: 1\n"},
        {"no final line break", "k: !md a   b", "k: !md |\n  a b\n"},
        {"a thematic break makes a document", "k: !md \"a\\n\\n***\\n\\nb\"\n",
         "k: !md |\n  a\n\n  ---\n\n  b\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(emitted(c.input), c.output) << c.name;
    }
}

// Where a "|" block of formatted Markdown would not read back as the same
// YAML (a comment taken into the text, raw control characters), the scalar
// keeps its source.
TEST(EmitMarkdownScalar, KeptWhereABlockWouldChangeTheYaml) {
    struct Case {
        const char* name;
        const char* input;
    };
    const Case cases[] = {
        {"comment line left of a block body",
         "g:\n  - !md |\n      text   here\n    # a comment between\n  - x\n"},
        {"comment line after a flow scalar", "a: !md \"foo  *x*\"\n  # c\nb: 1\n"},
        {"comment inside a multi-line plain scalar", "a: !md foo\n  bar   #   c   *y*\nb: 1\n"},
        {"decoded control characters", "a: !md \"nul\\0x \\a \\e\"\n"},
        {"decoded byte-order mark", "a: !md \"x\\uFEFFy\"\n"},
        {"decoded noncharacter", "a: !md \"x  \\uFFFE y\"\n"},
        // Line breaks to YAML 1.1 readers.
        {"decoded line separator", "a: !md \"x  \\u2028 y\"\n"},
        {"decoded paragraph separator", "a: !md \"x  \\u2029 y\"\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(emitted(c.input), c.input) << c.name;
    }
    // A comment line left of the body column ends the block: the body is
    // formatted.
    EXPECT_EQ(emitted("a: !md \"foo  *x*\"\n# c\nb: 1\n"), "a: !md |\n  foo *x*\n# c\nb: 1\n");
}

TEST(EmitMarkdownBlockScalar, AnEmptyBodyIsAnEmptyString) {
    EXPECT_EQ(emitted("k: !md |\nj: 1\n"), "k: !md \"\"\nj: 1\n");
}

} // namespace
} // namespace core_yaml_plan_markdown_scalar_test
} // namespace tovrin
