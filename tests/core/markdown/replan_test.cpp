// Re-planning of child documents when a file-scope setting arrives after
// they were built, and the YAML children of a Markdown host: small hosts
// holding real YAML children parsed as the Markdown parser parses them.
#include "core/markdown/replan.h"
#include "core/markdown/yaml_child.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_replan_test {
namespace {

// A block of the host over [start, end) carrying child `child`.
MarkdownBlock child_block(BlockVariant variant, std::uint64_t start, std::uint64_t end,
                          std::uint64_t child, std::uint32_t state = 0) {
    MarkdownBlock block;
    block.kind.variant = variant;
    block.kind.edit().child = child;
    block.kind.edit().has_child = variant == BlockVariant::FencedCode;
    block.start = start;
    block.end = end;
    block.state = state;
    block.category = BlockCategory{BlockFamily::Markdown,
                                   static_cast<std::uint8_t>(MarkdownBlockCategory::Verbatim)};
    return block;
}

// The YAML child of source.text[start, end) as a parse with the host byte
// builds it.
Document yaml_child(const Source& source, std::uint64_t start, std::uint64_t end,
                    MarkdownHostByte host_byte) {
    FormatOptions options;
    auto parsed = format_yaml_child(source, start, end, options, default_config(), host_byte);
    EXPECT_TRUE(parsed.has_value());
    return parsed ? std::move(*parsed) : new_document(DocumentKind::Yaml, start, end);
}

// Front matter holding a nested mapping, as a Markdown host holds it.
constexpr std::string_view kHostText = "---\nouter:\n  a: 1\n  b: 2\n---\n\nText.\n";
constexpr std::uint64_t kYamlStart = 4;
constexpr std::uint64_t kYamlEnd = 25;

Document host_with_front_matter(const Source& source, MarkdownHostByte host_byte) {
    Document host = new_document(DocumentKind::Markdown, 0, source.text.size());
    host.children.push_back(yaml_child(source, kYamlStart, kYamlEnd, host_byte));
    host.blocks.push_back(child_block(BlockVariant::FrontMatter, 0, 29, 0));
    return host;
}

// The plan of the value of "outer".
RenderPlan inner_plan(const Document& yaml) {
    const YamlModel& model = *yaml.yaml;
    const YamlNode& root = model.nodes.at(model.documents.at(0).root - 1);
    const auto& entries = yaml_block_mapping(root).entries;
    return model.nodes.at(entries.at(0).value - 1).plan;
}

DirectiveState compact_override() {
    DirectiveState state;
    state.compact = TriState::Yes;
    return state;
}

TEST(ReplanMarkdownBlocks, YamlChildIsPlannedWithTheOverride) {
    const Source source = source_from_text(std::string(kHostText));
    ASSERT_EQ(source.text.substr(kYamlStart, kYamlEnd - kYamlStart), "outer:\n  a: 1\n  b: 2\n");
    Document host = host_with_front_matter(source, 1);
    ASSERT_TRUE(host.children[0].yaml.has_value());
    EXPECT_NE(inner_plan(host.children[0]).kind, RenderPlanKind::Rendered);

    EXPECT_FALSE(replan_markdown_blocks(source, host, compact_override(), FormatOptions{},
                                        default_config(), 1));
    const Document& yaml = host.children[0];
    for (const YamlNode& node : yaml.yaml->nodes) {
        EXPECT_EQ(yaml.states[node.state].compact, TriState::Yes);
    }
    const RenderPlan plan = inner_plan(yaml);
    EXPECT_EQ(plan.kind, RenderPlanKind::Rendered);
    EXPECT_EQ(plan.style, RenderStyle::Compact);
}

// The verification re-parse neither plans its YAML children nor plans them
// again: their states are brought up to date all the same.
TEST(ReplanMarkdownBlocks, VerificationChildIsRefreshedButNotPlanned) {
    const Source source = source_from_text(std::string(kHostText));
    Document host = host_with_front_matter(source, 3);
    EXPECT_FALSE(replan_markdown_blocks(source, host, compact_override(), FormatOptions{},
                                        default_config(), 3));
    const Document& yaml = host.children[0];
    ASSERT_TRUE(yaml.yaml.has_value());
    for (const YamlNode& node : yaml.yaml->nodes) {
        EXPECT_EQ(yaml.states[node.state].compact, TriState::Yes);
        EXPECT_EQ(node.plan.kind, RenderPlanKind::Default);
    }
}

// The fenced div's child is Markdown whose own child is a YAML code block:
// the override reaches every level, read from the div's own source, and a
// Python child beside it is left alone.
TEST(ReplanMarkdownBlocks, RecursesIntoMarkdownChildrenAndPassesOverHostChildren) {
    const std::string inner_text = "Para.\n\n```yaml\nouter:\n  a: 1\n  b: 2\n```\n";
    Source inner_source = source_from_text(inner_text);
    const std::uint64_t yaml_start = inner_text.find("outer");
    const std::uint64_t yaml_end = inner_text.find("```\n", yaml_start);

    Document div = new_document(DocumentKind::Markdown, 0, inner_text.size());
    div.children.push_back(yaml_child(inner_source, yaml_start, yaml_end, 1));
    MarkdownBlock paragraph = child_block(BlockVariant::Paragraph, 0, 6, 0);
    div.blocks.push_back(paragraph);
    div.blocks.push_back(child_block(BlockVariant::FencedCode, 7, inner_text.size(), 0));
    div.source = std::move(inner_source);

    // The host's text is shorter than the div's: reading the YAML through it
    // would not work.
    const Source host_source = source_from_text("::: x\n:::\n");
    Document host = new_document(DocumentKind::Markdown, 0, host_source.text.size());
    host.children.push_back(std::move(div));
    Document python = new_document(DocumentKind::Python, 0, 0);
    python.blocks.push_back(child_block(BlockVariant::Verbatim, 0, 0, 0));
    host.children.push_back(std::move(python));
    host.blocks.push_back(child_block(BlockVariant::FencedDiv, 0, 10, 0));
    host.blocks.push_back(child_block(BlockVariant::FencedCode, 0, 10, 1));

    DirectiveState override_state = compact_override();
    override_state.wrap = WrapMode{WrapKind::None, 0};
    EXPECT_FALSE(replan_markdown_blocks(host_source, host, override_state, FormatOptions{},
                                        default_config(), 1));

    const Document& replanned = host.children[0];
    ASSERT_TRUE(replanned.source.has_value()); // put back after the call
    EXPECT_EQ(replanned.source->text, inner_text);
    for (const MarkdownBlock& block : replanned.blocks) {
        const DirectiveState& state = replanned.states[block.state];
        ASSERT_TRUE(state.wrap.has_value());
        EXPECT_EQ(state.wrap->kind, WrapKind::None);
    }
    EXPECT_EQ(inner_plan(replanned.children[0]).style, RenderStyle::Compact);

    const Document& untouched = host.children[1];
    EXPECT_EQ(untouched.states.size(), 1U);
    EXPECT_EQ(untouched.blocks[0].state, 0U);
}

TEST(ChildFormatOptions, ReplacesOnlyTheDocumentPairs) {
    Config config = default_config();
    config.embedded_markdown_delimiters = {DelimiterPair{"<<", ">>"}};
    config.template_line_delimiters = {DelimiterPair{"{%", "%}"}};
    const std::vector<DelimiterPair> pairs = {DelimiterPair{"<%", "%>"}, DelimiterPair{"[[", "]]"}};
    const Config child = child_format_options(config, pairs);
    EXPECT_EQ(child.template_delimiters, pairs);
    EXPECT_EQ(child.embedded_markdown_delimiters, config.embedded_markdown_delimiters);
    EXPECT_EQ(child.template_line_delimiters, config.template_line_delimiters);
    EXPECT_NE(config.template_delimiters, pairs); // the original is untouched
    EXPECT_TRUE(child_format_options(config, {}).template_delimiters.empty());
}

TEST(YamlModeForHostByte, FollowsTheHostTable) {
    struct Row {
        MarkdownHostByte byte;
        bool stats;
        bool prescan;
        bool plan;
    };
    const std::vector<Row> rows = {
        {0, true, false, true},
        {1, false, true, true},
        {2, false, false, false},
        {3, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.byte));
        const YamlFormatMode mode = yaml_mode_for_host_byte(row.byte);
        EXPECT_EQ(mode.capacity_hint, 0U);
        EXPECT_EQ(mode.stats, row.stats);
        EXPECT_EQ(mode.prescan, row.prescan);
        EXPECT_EQ(mode.plan, row.plan);
    }
}

// YAML that YAML readers refuse, or read otherwise than the formatter's
// reader, is written as read; everything else is formatted.
TEST(YamlReadersRefuse, TheTextsTheFormatterWouldMisread) {
    struct Case {
        std::string_view yaml;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"a: 1\nb: 2\n", false},
        {"a: 1\n---\nb: 2\n", false},
        {"a: 1\n...\nb: 2\n", false}, // a bare document may follow an end marker
        {"a: 1\nb\n", true},          // two nodes in one document
        {"- a\nb: 1\n", true},
        {"a:\n    b: x\n    ...\n", true}, // an indented "..." is no end marker
        {"- a:\n    - b\n  ---\n", true},
        {"d: |\n  ---\n  ...\ne: 1\n", false}, // block scalar text
        {"name: a.b:\n", true},                // a mapping inside a value
        {"name: a: b\n", true},
        {"out:\n  pkg::html:\n      toc: true\n", false}, // its lines stay as written
        {"url: http://x\ntime: 12:30\n", false},
        {"k: 'a: b'\nq: \"c:\"\n", false},
    };
    for (const Case& c : cases) {
        const std::string text = "```yaml\n" + std::string(c.yaml) + "```\n";
        const Source source = source_from_text(text);
        FormatOptions options;
        const std::uint64_t start = text.find('\n') + 1;
        Expected<Document, Diagnostic> child =
            format_yaml_child(source, start, start + c.yaml.size(), options, default_config(), 1);
        ASSERT_TRUE(child.has_value()) << c.yaml << ": " << child.error().message;
        EXPECT_EQ(yaml_readers_refuse(source, *child), c.refused) << c.yaml;
    }
}

} // namespace
} // namespace core_markdown_replan_test
} // namespace tovrin
