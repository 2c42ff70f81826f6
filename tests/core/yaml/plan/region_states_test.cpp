// Document records from marker lines, and the directive states of nodes and
// nested Markdown, at the end of a region and when a host re-plans it.
#include "core/yaml/model_dump.h"
#include "core/yaml/parse_fixture.h"
#include "core/yaml/plan/region_states.h"
#include "core/yaml/region.h"
#include "support/yaml_markdown_mode.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_plan_region_states_test {
namespace {

// Each record with the first line of its root's dump.
std::string records_of(std::string_view text) {
    auto parsed = parse_yaml_text(text);
    if (!parsed) {
        return "error " + parsed.error().message;
    }
    std::string out;
    for (const YamlDocumentRecord& record : parsed->yaml->documents) {
        const std::string root = dump_yaml_node(text, *parsed->yaml, record.root);
        out += "doc start=" + dump_yaml_span(text, record.start_marker) +
               " end=" + dump_yaml_span(text, record.end_marker) + "\n  " +
               root.substr(0, root.find('\n')) + "\n";
    }
    return out;
}

TEST(YamlDocumentRecords, MarkersBecomeRecords) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a: 1\nb: 2\n", "doc start=- end=-\n  #5 map col=0 span=@0\"a: 1\\nb: 2\\n\" st=1\n"},
        {"---\n", "doc start=@0\"---\\n\" end=-\n  #1 empty span=@4\"\" st=0\n"},
        {"---\na: 1\n...\n---\nb: 2\n",
         "doc start=@0\"---\\n\" end=@9\"...\\n\"\n  #3 map col=0 span=@4\"a: 1\\n\" st=1\n"
         "doc start=@13\"---\\n\" end=-\n  #6 map col=0 span=@17\"b: 2\\n\" st=1\n"},
        {"---\n---\na: 1\n",
         "doc start=@0\"---\\n\" end=-\n  #4 empty span=@4\"\" st=0\n"
         "doc start=@4\"---\\n\" end=-\n  #3 map col=0 span=@8\"a: 1\\n\" st=1\n"},
        {"...\n", "doc start=- end=@0\"...\\n\"\n  #1 empty span=@0\"\" st=0\n"},
        {"--- x\n...\n", "doc start=@0\"--- \" end=@6\"...\\n\"\n"
                         "  #1 scalar plain str value=@4\"x\" span=@4\"x\\n\" st=1\n"},
        // Between two markers with nothing in between: an empty document.
        {"--- \n...\n", "doc start=@0\"--- \\n\" end=@5\"...\\n\"\n  #1 empty span=@5\"\" st=0\n"},
        // An end marker after a closed document starts no new one.
        {"a\n...\n...\n", "doc start=- end=@2\"...\\n\"\n"
                          "  #1 scalar plain str value=@0\"a\" span=@0\"a\\n\" st=1\n"
                          "doc start=- end=@6\"...\\n\"\n  #2 empty span=@6\"\" st=0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(records_of(c.text), c.expected);
    }
}

// A parsed YAML child as a Markdown host would hold it.
Document parsed_child(const Source& source) {
    FormatOptions options;
    auto parsed = format_yaml_region(source, 0, source.text.size(), options, default_config(),
                                     testing::with_markdown(kYamlModeStandard));
    EXPECT_TRUE(parsed.has_value());
    return std::move(*parsed);
}

TEST(YamlRegionStates, ReplanLaysTheHostStateOverNodesAndBlocks) {
    const Source source = source_from_text("a: !md |\n  text\nb: 1\n");
    Document document = parsed_child(source);
    const YamlTraceCounters counters = document.yaml_trace;
    ASSERT_EQ(document.children.size(), 1U);

    // Compact alone reaches every node and the block, not the nested Markdown.
    DirectiveState compact;
    compact.compact = TriState::Yes;
    ASSERT_FALSE(replan_yaml_document(source, document, compact, FormatOptions{}, default_config(),
                                      true, markdown_for_yaml())
                     .has_value());
    for (const YamlNode& node : document.yaml->nodes) {
        EXPECT_EQ(document.states[node.state].compact, TriState::Yes);
    }
    EXPECT_EQ(document.states[document.blocks[0].state].compact, TriState::Yes);
    const Document& child = document.children[0];
    EXPECT_EQ(child.states[child.blocks[0].state].compact, TriState::Unset);

    // A wrap setting is carried into the nested Markdown as well.
    DirectiveState wrap;
    wrap.wrap = WrapMode{WrapKind::None, 0};
    ASSERT_FALSE(replan_yaml_document(source, document, wrap, FormatOptions{}, default_config(),
                                      true, markdown_for_yaml())
                     .has_value());
    const Document& rewrapped = document.children[0];
    ASSERT_TRUE(rewrapped.states[rewrapped.blocks[0].state].wrap.has_value());
    EXPECT_EQ(rewrapped.states[rewrapped.blocks[0].state].wrap->kind, WrapKind::None);
    // Earlier settings stay: each re-plan starts from the states left before.
    for (const YamlNode& node : document.yaml->nodes) {
        EXPECT_EQ(document.states[node.state].compact, TriState::Yes);
    }
    EXPECT_EQ(document.yaml_trace, counters);
}

TEST(YamlRegionStates, ReplanOfAPassThroughChildOnlyTouchesItsBlocks) {
    const Source source = source_from_text("a:\n  &x\n  b: 1\n");
    Document document = parsed_child(source);
    ASSERT_TRUE(document.skip);
    // A host gives a pass-through child a block of its own; re-planning lays
    // the state over it and leaves everything else alone.
    MarkdownBlock block;
    block.start = 0;
    block.end = source.text.size();
    document.blocks.push_back(block);
    DirectiveState canonical;
    canonical.canonical = TriState::Yes;
    ASSERT_FALSE(replan_yaml_document(source, document, canonical, FormatOptions{},
                                      default_config(), true, markdown_for_yaml())
                     .has_value());
    EXPECT_TRUE(document.skip);
    EXPECT_FALSE(document.yaml.has_value());
    EXPECT_EQ(document.states[document.blocks[0].state].canonical, TriState::Yes);
}

TEST(YamlRegionStates, RefreshKeepsOldStatesAndAppendsPairsOnce) {
    const Source source = source_from_text("a: 1\n");
    const Config config = default_config();
    YamlPlanContext context =
        new_yaml_plan_context(source, config, 0, source.text.size(), FormatOptions{}, {});
    auto parsed = parse_yaml_text("a: 1\n");
    ASSERT_TRUE(parsed.has_value());
    context.document.states = parsed->states;
    context.model = std::move(*parsed->yaml);
    const std::size_t states_before = context.document.states.size();
    const std::uint32_t old_state = context.model.nodes[0].state;
    DirectiveState overrides;
    overrides.delimiters.push_back(config.template_delimiters[0]); // already held
    overrides.delimiters.push_back({"<<", ">>"});
    refresh_yaml_directive_states(context, overrides);
    const DirectiveState& refreshed = context.document.states[context.model.nodes[0].state];
    EXPECT_EQ(refreshed.delimiters.size(), config.template_delimiters.size() + 1);
    EXPECT_GT(context.document.states.size(), states_before);
    EXPECT_EQ(context.document.states[old_state].delimiters.size(),
              config.template_delimiters.size());
}

} // namespace
} // namespace core_yaml_plan_region_states_test
} // namespace tovrin
