// The YAML region entry: pass-through, counters, newline, region errors,
// skip file and file-scope settings.
#include "core/yaml/model_dump.h"
#include "core/yaml/region.h"
#include "support/yaml_markdown_mode.h"

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_region_test {
namespace {

// Pairs the returned document or error with the options object, because format_yaml_region takes
// the options by reference and can write the newline into them. Tests need both outcomes of a
// single call.
struct Formatted {
    Expected<Document, Diagnostic> result;
    FormatOptions options; // as the entry left them
};

// Formats the whole source as one region, from byte 0 to its end. The mode passes through
// with_markdown once more inside, so a caller may hand in a mode with or without it.
Formatted format_text(const Source& source,
                      YamlFormatMode mode = testing::with_markdown(kYamlModeStandard),
                      const Config& config = default_config()) {
    FormatOptions options;
    // No line ending can equal this marker, so a test can tell a newline taken from the source
    // from one that was never set.
    options.newline = "<unchanged>";
    auto result = format_yaml_region(source, 0, source.text.size(), options, config,
                                     testing::with_markdown(mode));
    // The options are copied after the call, so they hold what the entry wrote.
    return Formatted{std::move(result), options};
}

// Success becomes the text "no error", which lets one string column of a case table expect either
// a success or a "line:column: message" error.
std::string error_text(const Expected<Document, Diagnostic>& result) {
    if (result) {
        return "no error";
    }
    return std::to_string(result.error().line) + ":" + std::to_string(result.error().column) +
           ": " + result.error().message;
}

TEST(YamlRegion, EmptyTextGivesOneBlockAndNoNode) {
    const Source source = source_from_text("");
    Formatted formatted = format_text(source, testing::with_markdown(kYamlModeTraced));
    ASSERT_TRUE(formatted.result.has_value());
    const Document& document = *formatted.result;
    EXPECT_EQ(document.kind, DocumentKind::Yaml);
    EXPECT_FALSE(document.skip);
    ASSERT_TRUE(document.yaml.has_value());
    EXPECT_TRUE(document.yaml->nodes.empty());
    EXPECT_TRUE(document.yaml->documents.empty());
    // All seven counters are compared at once, so a counter that rises unexpectedly on empty input
    // fails here too.
    EXPECT_EQ(document.yaml_trace, (YamlTraceCounters{1, 1, 0, 0, 0, 0, 0}));
    ASSERT_EQ(document.blocks.size(), 1U);
    EXPECT_EQ(document.blocks[0].kind.variant, BlockVariant::YamlDocument);
    EXPECT_EQ(document.blocks[0].category.family, BlockFamily::Yaml);
    // The plan index holds the position of the single block, 0, although the model has no nodes
    // for that block to show.
    EXPECT_EQ(document.plan_index, std::vector<std::uint32_t>{0});
    EXPECT_EQ(formatted.options.newline, "<unchanged>"); // no line ending to take
}

TEST(YamlRegion, ParsedRegionCountsItsLinesAndNodes) {
    const Source source = source_from_text("a: 1\n# c\nb:\n  - x\n");
    Formatted formatted = format_text(source);
    ASSERT_TRUE(formatted.result.has_value());
    const Document& document = *formatted.result;
    ASSERT_TRUE(document.yaml.has_value());
    // The comment line counts as well: "a: 1", "# c", "b:" and "  - x" make four.
    EXPECT_EQ(document.yaml_trace.yaml_scanned_lines, 4U);
    EXPECT_EQ(document.yaml_trace.source_scans, 1U);
    EXPECT_EQ(document.yaml_trace.yaml_semantic_nodes, document.yaml->nodes.size());
    // Only a lower bound: the exact number of nodes for two entries and a nested sequence is left
    // open, while the check above ties the counter to the model.
    EXPECT_GT(document.yaml_trace.yaml_semantic_nodes, 4U);
    EXPECT_EQ(document.blocks[0].start, 0U);
    EXPECT_EQ(document.blocks[0].end, source.text.size());
    EXPECT_EQ(formatted.options.newline, "\n");
}

// An anchor alone on its line above a nested mapping makes the region pass through. That is a
// success, not an error: skip is set, and there is neither a model nor a block.
TEST(YamlRegion, PassThroughDocument) {
    const Source source = source_from_text("a:\r\n  &anchor\r\n  b: 1\r\n");
    Formatted formatted = format_text(source);
    ASSERT_TRUE(formatted.result.has_value());
    const Document& document = *formatted.result;
    EXPECT_TRUE(document.skip);
    EXPECT_FALSE(document.yaml.has_value());
    EXPECT_TRUE(document.blocks.empty());
    EXPECT_EQ(document.yaml_trace, (YamlTraceCounters{2, 1, 3, 0, 0, 0, 0}));
    // The newline is taken from the source also for a region written as read.
    EXPECT_EQ(formatted.options.newline, "\r\n");
    // The document carries its own options, so the newline must reach both that copy and the
    // caller's object.
    EXPECT_EQ(document.options.newline, "\r\n");
}

// The pre-scan and the tab test decide pass-through only without fmt:
// comment lines, and only with the pre-scan switched on.
TEST(YamlRegion, PassThroughNeedsPrescanAndNoFmtComment) {
    struct Case {
        std::string text;
        bool passes;
    };
    // The first two rows share the same anchor text and differ in the fmt: comment, which alone
    // turns pass-through into parsing. In the last row the lone "&x" triggers the pre-scan.
    const std::vector<Case> cases = {
        {"a:\n  &anchor\n  b: 1\n", true},
        {"# fmt: compact scope=file\na:\n  &anchor\n  b: 1\n", false},
        {"a:\n  b: 1\n  \tc: 2\n", true},
        {"# fmt: compact scope=file\nb:\n\t- x\n", false},
        {"a: |\n  body\n  \tx\n", true},    // the tab test reads block scalar bodies too
        {"a: x\tb\n", false},               // a tab after other text is no indentation
        {"a: |\n  # fmt: off\n&x\n", true}, // a fmt: comment inside a body does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Source source = source_from_text(c.text);
        Formatted scanned = format_text(source);
        ASSERT_TRUE(scanned.result.has_value()) << error_text(scanned.result);
        EXPECT_EQ(scanned.result->skip, c.passes);
        // A region either passes through without a model or is parsed with one. The two flags must
        // be opposite in each row.
        EXPECT_EQ(scanned.result->yaml.has_value(), !c.passes);
        // With the pre-scan off, the same texts must parse without error, including those that
        // passed through above. For the last row this also shows that "# fmt: off" in a block
        // scalar body opens nothing, since an open one would end in an unterminated error.
        Formatted unscanned = format_text(source, testing::with_markdown(kYamlModeUnscanned));
        ASSERT_TRUE(unscanned.result.has_value()) << error_text(unscanned.result);
        EXPECT_FALSE(unscanned.result->skip);
    }
}

TEST(YamlRegion, TabLinesOfAParsedRegionBecomeAnOpaqueNode) {
    // The fmt: comment keeps the region from passing through, so the tab-indented line reaches the
    // parser.
    const Source source = source_from_text("# fmt: compact scope=file\na:\n\t- x\n");
    Formatted formatted = format_text(source);
    ASSERT_TRUE(formatted.result.has_value()) << error_text(formatted.result);
    bool opaque = false;
    for (const YamlNode& node : formatted.result->yaml->nodes) {
        // Each opaque node overwrites the flag, so the last one decides. It stays false when the
        // model has no opaque node.
        if (const auto* kept = std::get_if<YamlOpaque>(&node.payload)) {
            opaque = kept->tab_or_bom;
        }
    }
    EXPECT_TRUE(opaque);
}

TEST(YamlRegion, SizeLimitComesFirst) {
    const Source source = source_from_text("a: 1\n");
    FormatOptions options;
    // The end is one above the limit and far beyond the five bytes of text. Getting the size error
    // shows that the limit is checked before the range is used to read the source.
    const auto result = format_yaml_region(source, 0, 4294967295ULL, options, default_config(),
                                           testing::with_markdown(kYamlModeStandard));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), diagnostic_from_message(
                                  "source input exceeds supported maximum of 4294967294 bytes"));
}

// Errors of directives left open sit on the region's last character.
TEST(YamlRegion, OpenDirectiveErrors) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Columns count characters from 1. In the first row "# fmt: off" fills columns 1 to 10, so the
    // final line break is column 11. Without a final line break the last character itself is
    // meant: the two-byte and the four-byte character both start at column 6. With a skip and an
    // off both open, the unterminated off is the one reported.
    const std::vector<Case> cases = {
        {"a: 1\n# fmt: off\n", "2:11: unterminated fmt: off"},
        {"# fmt: off\nkey: \xC3\xA9", "2:6: unterminated fmt: off"},
        {"# fmt: off\nkey: \xF0\x9F\x98\x80", "2:6: unterminated fmt: off"},
        {"a: 1\n# fmt: skip\n", "2:12: fmt: skip has no target"},
        {"# fmt: skip\n# fmt: off\n", "2:11: unterminated fmt: off"},
        {"- a\n# fmt: table\n", "2:13: fmt: table has no target"},
        {"# fmt: template.delimiters \"<<\" \">>\" scope=next\n# c\n",
         "2:4: fmt: template.delimiters has no target"},
        {"# fmt: off\n# fmt: on\na: 1\n", "no error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Source source = source_from_text(c.text);
        EXPECT_EQ(error_text(format_text(source).result), c.expected);
    }
}

TEST(YamlRegion, SkipFileKeepsWhatWasParsed) {
    // The unclosed "[" after the directive would not parse, so a success shows that reading
    // stopped at the directive, while the nodes of "a: 1" remain.
    const Source source = source_from_text("a: 1\n# fmt: skip file\nb: [\n");
    Formatted formatted = format_text(source);
    ASSERT_TRUE(formatted.result.has_value()) << error_text(formatted.result);
    const Document& document = *formatted.result;
    EXPECT_TRUE(document.skip);
    ASSERT_TRUE(document.yaml.has_value());
    EXPECT_FALSE(document.yaml->nodes.empty());
    EXPECT_EQ(document.blocks.size(), 1U);

    // Read first, the directive leaves the region unparsed, whatever follows.
    const Source first = source_from_text("# fmt: skip file\n? [\n  - {\n");
    Formatted skipped = format_text(first);
    ASSERT_TRUE(skipped.result.has_value()) << error_text(skipped.result);
    EXPECT_TRUE(skipped.result->skip);
    // The model exists but is empty, unlike a passed-through region, which has none. Code that
    // sees skip must therefore still test whether yaml is set.
    EXPECT_TRUE(skipped.result->yaml->nodes.empty());
}

TEST(YamlRegion, FileScopeSettingsReachEveryNode) {
    // The directive stands below both entries, so its setting must also reach nodes that were
    // parsed before it was read.
    const Source source = source_from_text("a: 1\nb: [x]\n# fmt: compact scope=file\n");
    Formatted formatted = format_text(source);
    ASSERT_TRUE(formatted.result.has_value()) << error_text(formatted.result);
    const Document& document = *formatted.result;
    // Without this check an empty model would let the loop below pass without testing anything.
    ASSERT_FALSE(document.yaml->nodes.empty());
    for (const YamlNode& node : document.yaml->nodes) {
        // A node stores an index into the document's table of states, not the state itself.
        EXPECT_EQ(document.states[node.state].compact, TriState::Yes);
    }
}

// Markdown nested in a block scalar gets the region's file-scope settings,
// with the node state's delimiter pairs.
TEST(YamlRegion, FileScopeSettingsReachNestedMarkdown) {
    const Source source =
        source_from_text("a: !md |\n  text\n# fmt: template.delimiters \"<<\" \">>\" scope=file\n");
    Formatted formatted = format_text(source);
    ASSERT_TRUE(formatted.result.has_value()) << error_text(formatted.result);
    const Document& document = *formatted.result;
    ASSERT_EQ(document.children.size(), 1U);
    const Document& child = document.children[0];
    EXPECT_EQ(child.kind, DocumentKind::Markdown);
    ASSERT_EQ(child.blocks.size(), 1U);
    // The child document has its own table of states. The block's index must be looked up there,
    // not in the parent's table.
    const DirectiveState& state = child.states[child.blocks[0].state];
    ASSERT_FALSE(state.delimiters.empty());
    // Only the last pair is fixed, so pairs placed before it do not matter here.
    EXPECT_EQ(state.delimiters.back(), (DelimiterPair{"<<", ">>"}));
}

TEST(YamlRegion, RenderPlanCounts) {
    const Source source = source_from_text("a: 1\nb: [x]\nc: {d: e}\n");
    Formatted formatted = format_text(source, testing::with_markdown(kYamlModeTraced));
    ASSERT_TRUE(formatted.result.has_value());
    // Counting runs in a fresh context, so the counters do not include what the formatting call
    // above already counted.
    YamlPlanContext context =
        new_yaml_plan_context(source, default_config(), 0, source.text.size(), FormatOptions{},
                              testing::with_markdown(kYamlModeTraced));
    // The model is moved out of the formatted result, which must not be read for its nodes
    // afterwards.
    context.model = std::move(*formatted.result->yaml);
    // The order matters: the remainders 0 to 4 used for the expected sums below are positions in
    // this array.
    const RenderStyle styles[] = {RenderStyle::Compact, RenderStyle::InlineFlow,
                                  RenderStyle::ExpandedFlow, RenderStyle::RenderedScalar,
                                  RenderStyle::Table};
    for (std::size_t i = 0; i < context.model.nodes.size(); ++i) {
        context.model.nodes[i].plan.kind = RenderPlanKind::Rendered;
        context.model.nodes[i].plan.style = styles[i % 5];
    }
    context.model.nodes[0].plan.kind = RenderPlanKind::Verbatim; // a Compact style, not counted
    count_render_plans(context);
    std::uint64_t expected_flow = 0;
    std::uint64_t expected_block_flow = 0;
    std::uint64_t expected_scalars = 0;
    // Starts at 1 because node 0 is verbatim. With eight nodes, for example, indices 1, 5 and 6
    // count as flow, 2 and 7 as block flow, and 3 as a scalar. Index 4, a table, enters none of
    // the three sums.
    for (std::size_t i = 1; i < context.model.nodes.size(); ++i) {
        expected_flow += i % 5 <= 1;
        expected_block_flow += i % 5 == 2;
        expected_scalars += i % 5 == 3;
    }
    EXPECT_EQ(context.document.yaml_trace.planned_rendered_flow_collections, expected_flow);
    EXPECT_EQ(context.document.yaml_trace.planned_rendered_block_flow_collections,
              expected_block_flow);
    EXPECT_EQ(context.document.yaml_trace.planned_rendered_scalars, expected_scalars);
}

TEST(YamlRegion, DelimiterFilters) {
    const std::vector<DelimiterPair> pairs = {{"{{", "}}"}, {"", "x"}, {"{%", "%}"}, {"<%", "%>"}};
    // One "{" is enough although no pair opens with it alone. The filter may answer true too
    // often, so true means only that a full search is needed.
    EXPECT_TRUE(contains_template_delimiter("a {b", pairs));
    // The "<" is at offset 39 of 40 bytes, in the remainder after two full blocks of sixteen, so
    // the end of a long text must be examined too.
    EXPECT_TRUE(contains_template_delimiter("a long text of more than sixteen bytes <", pairs));
    // The pair with an empty opening text must match nothing. Otherwise this text, and every other
    // one, would count as containing a delimiter.
    EXPECT_FALSE(contains_template_delimiter("a long text of more than sixteen bytes", pairs));
    EXPECT_FALSE(contains_template_delimiter("x%}", pairs)); // closing texts are not searched
    EXPECT_FALSE(contains_template_delimiter("{", {}));

    // Without a configured opening delimiter in the source, a state needs the
    // search only when its pairs differ from the configuration's.
    const Source plain = source_from_text("a: 1\n");
    const Config config = default_config();
    YamlPlanContext context =
        new_yaml_plan_context(plain, config, 0, plain.text.size(), FormatOptions{}, {});
    EXPECT_FALSE(context.source_has_delimiters);
    DirectiveState same = initial_directive_state();
    same.delimiters = config.template_delimiters;
    DirectiveState other = same;
    other.delimiters.push_back({"<<", ">>"});
    // The cache is indexed by the number returned here, so the two different states must get
    // separate entries.
    const std::uint32_t same_index = intern_directive_state(context.document.states, same);
    const std::uint32_t other_index = intern_directive_state(context.document.states, other);
    EXPECT_FALSE(state_has_own_delimiters(context, same_index));
    EXPECT_TRUE(state_has_own_delimiters(context, other_index));
    EXPECT_FALSE(state_has_own_delimiters(context, same_index)); // answered from the cache
    EXPECT_EQ(context.delimiter_cache[same_index], 0);
    EXPECT_EQ(context.delimiter_cache[other_index], 1);

    const Source templated = source_from_text("a: {{ x }}\n");
    YamlPlanContext in_template =
        new_yaml_plan_context(templated, config, 0, templated.text.size(), FormatOptions{}, {});
    EXPECT_TRUE(in_template.source_has_delimiters);
    // Once the source contains a configured opening delimiter, even state 0 needs the search,
    // whatever its own pairs are.
    EXPECT_TRUE(state_has_own_delimiters(in_template, 0));
}

TEST(YamlRegion, LinesOfARange) {
    // The lines start at bytes 0, 3 and 6. The result is half open: first is included, limit is
    // not.
    const Source source = source_from_text("ab\ncd\nef");
    EXPECT_EQ(yaml_region_lines(source, 0, 8).first, 0U);
    EXPECT_EQ(yaml_region_lines(source, 0, 8).limit, 3U);
    EXPECT_EQ(yaml_region_lines(source, 3, 6).first, 1U);
    EXPECT_EQ(yaml_region_lines(source, 3, 6).limit, 2U);
    EXPECT_EQ(yaml_region_lines(source, 2, 4).first, 0U); // the line ending after the start
    EXPECT_EQ(yaml_region_lines(source, 2, 4).limit, 2U);
    // An empty range gives no lines, even when it sits exactly at the start of one.
    EXPECT_EQ(yaml_region_lines(source, 3, 3).limit, yaml_region_lines(source, 3, 3).first);
}

} // namespace
} // namespace core_yaml_region_test
} // namespace tovrin
