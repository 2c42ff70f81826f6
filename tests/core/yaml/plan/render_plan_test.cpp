#include "core/yaml/plan/entry_plan.h"
#include "core/yaml/plan/region_states.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/plan_fixture.h"
#include "core/yaml/region.h"
#include "support/yaml_markdown_mode.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_plan_render_plan_test {
namespace {

// One planning case: the text, the options that differ from the defaults,
// the node looked up (kind and start of its text) and its expected plan.
struct PlanCase {
    const char* name;
    const char* text;
    YamlNodeKind kind;
    const char* start;
    const char* plan;
    std::uint64_t line_width = 80;
    bool compact = false;
    std::uint64_t indent_width = 2;
};

void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.name;
}

class RenderPlanChoice : public ::testing::TestWithParam<PlanCase> {};

TEST_P(RenderPlanChoice, PlansTheNode) {
    const PlanCase& c = GetParam();
    FormatOptions options;
    options.line_width = c.line_width;
    options.compact = c.compact;
    options.indent_width = c.indent_width;
    const PlannedYaml planned = plan_yaml_text(c.text, options);
    EXPECT_EQ(planned.plan_of(c.kind, c.start), c.plan) << c.text;
}

constexpr YamlNodeKind kScalar = YamlNodeKind::Scalar;
constexpr YamlNodeKind kSeq = YamlNodeKind::FlowSequence;
constexpr YamlNodeKind kMap = YamlNodeKind::FlowMapping;
constexpr YamlNodeKind kBlockSeq = YamlNodeKind::BlockSequence;
constexpr YamlNodeKind kBlockMap = YamlNodeKind::BlockMapping;

const PlanCase kPlanCases[] = {
    // Scalars.
    {"PlainScalarRendered", "k: True\n", kScalar, "True", "RenderedScalar"},
    {"TemplateProtected", "k: {{ x }}\n", kMap, "{{", "Verbatim"},
    {"MarkdownTagOnQuotedText", "k: !md 'a *b*'\n", kScalar, "!md", "MarkdownScalar"},
    {"MarkdownTagOnUndecodableText", "k: !md \"a\\qb\"\n", kScalar, "!md", "RenderedScalar"},
    {"MultiLinePlainRendered", "k: a\n  b\n", kScalar, "a", "RenderedScalar"},
    // Read as one plain scalar here, but "x:" or "a: b" on a line of its
    // own would read back as a mapping once the lines move.
    {"MultiLinePlainWithKeyLikeLineCopied", "k: a\n  x::\n", kScalar, "a", "Verbatim"},
    {"MultiLinePlainWithColonSpaceCopied", "k: a:b\n  c: d\n", kScalar, "a:b", "Verbatim"},
    {"SkippedScalar", "# fmt: skip\nk: True\n", kScalar, "True", "Verbatim"},
    // Flow collections in their own context.
    {"FitsInline", "k: [a, b]\n", kSeq, "[", "InlineFlow"},
    {"ExactWidthFits", "[aaa, bbb]\n", kSeq, "[", "InlineFlow", 10},
    {"OneOverExpands", "[aaa, bbb]\n", kSeq, "[", "ExpandedFlow", 9},
    {"TooLongWithCommentStaysOnItsLine", "[aaa, bbb] # c\n", kSeq, "[", "InlineFlow", 9},
    {"TwoLinesWithCommentCopied", "[aaa,\n bbb] # c\n", kSeq, "[", "Verbatim", 9},
    {"TwoLinesFitting", "[a,\n b]\n", kSeq, "[", "ExpandedFlow"},
    {"TwoLinesUnderCompactOneLine", "[a,\n b]\n", kSeq, "[", "InlineFlow", 80, true},
    {"NoWidthOneLineDefault", "[a, &x [b]]\n", kSeq, "[a", "Default"},
    {"NoWidthTwoLinesVerbatim", "[a, &x\n [b]]\n", kSeq, "[a", "Verbatim"},
    {"FlowUnderTableCopied", "# fmt: table\nk: [a, b]\n", kSeq, "[", "Verbatim"},
    // Flow collections in their parent's context: the room after "k: ".
    {"ValueFitsAfterKey", "kk: [aaa, b]\n", kSeq, "[", "InlineFlow", 12},
    {"ValueOverflowsAfterKey", "kk: [aaa, b]\n", kSeq, "[", "ExpandedFlow", 11},
    // The comment on the key line would be lost if the value moved up
    // after "kk: ": the value is kept as read, and never expanded.
    {"KeyLineCommentKeepsTheValueAsRead", "kk: # c\n  [aaa, b]\n", kSeq, "[", "Verbatim", 11},
    {"ItemFits", "- [aaa, b]\n", kSeq, "[", "InlineFlow", 10},
    // Expanded in its own context (at column 2), but at its entry's column
    // the inner "{}" would have to expand and cannot: it stays on one line.
    {"ExpansionRecheckedAtTheEntry", "k:\n  - a: !!map {bb:  !!seq [1, {}]}\n    b: {}\n", kMap,
     "!!map", "InlineFlow", 10},
    // Expanded at its source column, but it fits after its key once moved.
    {"MovedValueFitsInline", "k:\n  - a: 1\n    b:\n            {c: dddd}\n", kMap, "{c",
     "InlineFlow", 16},
    {"ItemOverflows", "- [aaa, b]\n", kSeq, "[", "ExpandedFlow", 9},
    // Block collections.
    {"BlockMappingDefault", "k:\n  a: 1\n", kBlockMap, "a:", "Default"},
    {"CompactWhenItFits", "k:\n  a: 1\n  b: 2\n", kBlockMap, "a:", "Compact", 80, true},
    {"CompactTooWideAfterKey", "k:\n  a: 1\n  b: 2\n", kBlockMap, "a:", "Default", 14, true},
    {"CompactExactlyFits", "k:\n  a: 1\n  b: 2\n", kBlockMap, "a:", "Compact", 15, true},
    {"KeyLineCommentKeepsBlock", "k: # c\n  a: 1\n  b: 2\n", kBlockMap, "a:", "Default", 80, true},
    {"AnchoredValueKeepsBlock", "k: &x\n  a: 1\n  b: 2\n", kBlockMap, "a:", "Default", 80, true},
    // Too wide at its source column, but it fits where its key puts it.
    {"CompactOnceMoved", "m:\n    s2:\n      - a: [a]\n        b: 42\n", kBlockSeq, "- a",
     "Compact", 24, true},
    {"OneEntryItemMappingStaysBlock", "- a: b\n", kBlockMap, "a:", "Default", 80, true},
    {"TwoEntryItemMappingCompact", "- a: 1\n  b: 2\n", kBlockMap, "a:", "Compact", 80, true},
    // Tables.
    {"FlowRowsTable", "# fmt: table\n- {a: 1, b: 2}\n- {a: 3, b: 4}\n", kBlockSeq, "-", "Table"},
    {"CommentInRowCopied", "# fmt: table\n- {a: 1, # c\n   b: 2}\n- {a: 3}\n", kBlockSeq, "-",
     "Verbatim"},
    {"AnchoredRowCopied", "# fmt: table\n- &r {a: 1}\n- {a: 3}\n", kBlockSeq, "-", "Verbatim"},
    {"BlockRowNeedsCompactTable", "# fmt: table\n- a: 1\n  b: 2\n", kBlockSeq, "-", "Verbatim"},
    {"MovedTableRowsWrittenAnew", "a:\n    # fmt: table\n    - {x: 1}\n    - {x: 22}\n", kBlockSeq,
     "-", "Table"},
    {"BlockRowCompactTable", "# fmt: compact table\n- a: 1\n  b: 2\n", kBlockSeq, "-", "Table"},
    // Block scalars moved to their parent's indentation.
    {"BlockScalarAtTarget", "k: |\n  a\n", kScalar, "|", "RenderedScalar"},
    {"BlockScalarMovable", "k: |\n    a\n\n    b\n", kScalar, "|", "RenderedScalar"},
    {"DeepBlankFirstLineCopied", "k: |\n      \n    text\n", kScalar, "|", "Verbatim"},
    {"IndicatorMakesItMovable", "k: |4\n      \n    text\n", kScalar, "|4", "RenderedScalar"},
};

INSTANTIATE_TEST_SUITE_P(Plans, RenderPlanChoice, ::testing::ValuesIn(kPlanCases),
                         [](const ::testing::TestParamInfo<PlanCase>& info) {
                             return std::string(info.param.name);
                         });

// The plan of the value of the root mapping's only entry.
std::string value_plan(std::string text, FormatOptions options = FormatOptions{}) {
    const PlannedYaml planned = plan_yaml_text(std::move(text), options);
    const auto& root = yaml_block_mapping(planned.document.yaml->nodes.back());
    return render_plan_name(planned.document.yaml->nodes[root.entries.at(0).value - 1].plan);
}

TEST(ScalarPlan, EmptyValues) {
    EXPECT_EQ(value_plan("k:\n"), "Default");
    EXPECT_EQ(value_plan("k: &a\n"), "Verbatim");
    EXPECT_EQ(value_plan("k: !t\n"), "Verbatim");
    EXPECT_EQ(value_plan("k: !md\n"), "EmptyMarkdownScalar");
}

TEST(Protection, DecidedOnceFromTheDirectiveState) {
    const std::string text = "a: 1\n# fmt: skip\nb: [x, y]\nc: 'q'\n";
    const PlannedYaml planned = plan_yaml_text(text);
    for (const YamlNode& node : planned.document.yaml->nodes) {
        EXPECT_NE(node.protection, YamlProtection::Undecided);
    }
    EXPECT_EQ(planned.plan_of(kSeq, "[x"), "Verbatim");
    EXPECT_EQ(planned.plan_of(kScalar, "'q'"), "RenderedScalar");
}

TEST(ReindentCheck, ComparesTheBodyWithTheTarget) {
    const PlannedYaml planned = plan_yaml_text("k: |\n      \n    text\nj: |\n   a\n  b\n");
    const std::uint32_t deep = planned.find(kScalar, "|");
    ASSERT_NE(deep, 0U);
    const YamlNode& node = planned.document.yaml->nodes[deep - 1];
    const std::string_view text = planned.source.text;
    // Already at its column: nothing moves.
    EXPECT_TRUE(block_scalar_reindent_safe(text, node, 2, 4));
    // Moved, the deeper blank first line would set the body's indentation.
    EXPECT_FALSE(block_scalar_reindent_safe(text, node, 2, 2));
    EXPECT_FALSE(block_scalar_reindent_safe(text, node, 2, 6));
}

TEST(PlanningPass, CountsRenderedPlansByStyle) {
    FormatOptions options;
    options.line_width = 20;
    const PlannedYaml planned =
        plan_yaml_text("a: x\nb: [1, 2]\nc: [aaaaaaaaaa, bbbbbbbbbb]\n", options);
    const YamlTraceCounters& counters = planned.document.yaml_trace;
    EXPECT_EQ(counters.planned_rendered_flow_collections, 1U);
    EXPECT_EQ(counters.planned_rendered_block_flow_collections, 1U);
    // x, 1, 2, aaaaaaaaaa, bbbbbbbbbb and the three keys.
    EXPECT_EQ(counters.planned_rendered_scalars, 8U);
}

TEST(PlanningPass, FileScopeSettingReplansEveryNode) {
    // The compact setting arrives after the mapping was planned while parsing.
    const PlannedYaml planned = plan_yaml_text("k:\n  a: 1\n  b: 2\n# fmt: compact scope=file\n");
    EXPECT_EQ(planned.plan_of(kBlockMap, "a:"), "Compact");
}

TEST(Replan, HostSettingsReplanTheYamlChild) {
    Source source = source_from_text("k:\n  a: 1\n  b: 2\n");
    FormatOptions options;
    const Config config = default_config();
    Expected<Document, Diagnostic> document =
        format_yaml_region(source, 0, source.text.size(), options, config,
                           testing::with_markdown(YamlFormatMode{0, false, false, true}));
    ASSERT_TRUE(document);
    const auto plan_of_inner = [&] {
        for (const YamlNode& node : document->yaml->nodes) {
            if (yaml_node_kind(node) == YamlNodeKind::BlockMapping &&
                yaml_block_mapping(node).column == 2) {
                return render_plan_name(node.plan);
            }
        }
        return std::string("no node");
    };
    EXPECT_EQ(plan_of_inner(), "Default");
    DirectiveState compact;
    compact.compact = TriState::Yes;
    EXPECT_FALSE(replan_yaml_document(source, *document, compact, options, config, true,
                                      markdown_for_yaml()));
    EXPECT_EQ(plan_of_inner(), "Compact");
}

} // namespace
} // namespace core_yaml_plan_render_plan_test
} // namespace tovrin
