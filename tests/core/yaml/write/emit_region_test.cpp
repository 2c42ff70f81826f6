// Tests of the shared emission helpers, the property writers and the parts of
// document emission the golden cases do not reach: the emitted-node count, a
// region written as read, and a region that does not start the file.
#include "core/emit_document.h"
#include "core/yaml/region.h"
#include "core/yaml/write/emit_entries.h"
#include "core/yaml/write/emit_properties.h"
#include "core/yaml/write/emit_region.h"
#include "support/yaml_markdown_mode.h"

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_write_emit_region_test {
namespace {

TEST(FirstContentLineIndent, CountsTheSpacesOfTheFirstLineWithContent) {
    struct Case {
        std::string_view text;
        std::optional<std::uint64_t> indent;
    };
    const Case cases[] = {
        {"", std::nullopt},     {"  \n \t \r\n", std::nullopt}, {"x", 0}, {"  \n   x\n", 3},
        {"\r\n  y", 2},         // CR LF leaves an empty line between, which is blank
        {"\r\r\n  \n    z", 4}, // every CR and LF ends a line
        {" \t x", 1},           // a TAB ends the leading spaces
    };
    for (const Case& row : cases) {
        EXPECT_EQ(first_content_line_indent(row.text), row.indent) << row.text;
    }
}

TEST(SpanHelpers, LineEndingTrimmedSpanAndTriviaEquality) {
    const std::string text = "a\r\nb\nc\rd  # note \t\n";
    // One-based spans: "a\r\n" is 1..3, "b\n" 4..5, "c\r" 6..7, "d" 8..8.
    EXPECT_EQ(span_line_ending(text, Span{1, 3}), "\r\n");
    EXPECT_EQ(span_line_ending(text, Span{4, 5}), "\n");
    EXPECT_EQ(span_line_ending(text, Span{6, 7}), "\r");
    EXPECT_EQ(span_line_ending(text, Span{8, 8}), "");
    EXPECT_EQ(span_line_ending(text, Span{3, 3}), "\n"); // one byte: only its LF
    EXPECT_EQ(span_line_ending(text, Span{}), "");
    EXPECT_EQ(span_line_ending_or(text, Span{8, 8}, "\r\n"), "\r\n");

    std::string out = "x";
    push_trimmed_span(out, text, Span{});
    EXPECT_EQ(out, "x");
    push_trimmed_span(out, text, Span{11, 19});
    EXPECT_EQ(out, "x # note");
    push_trimmed_span(out, text, Span{9, 10}); // nothing left after trimming
    EXPECT_EQ(out, "x # note ");

    const std::vector<YamlTriviaSpan> comment{{Span{1, 3}, YamlTriviaKind::Comment}};
    const std::vector<YamlTriviaSpan> blank{{Span{1, 3}, YamlTriviaKind::Blank}};
    EXPECT_TRUE(span_records_equal(comment, comment));
    EXPECT_FALSE(span_records_equal(comment, blank));
    EXPECT_FALSE(span_records_equal(comment, {}));

    std::string spaces;
    push_spaces(spaces, 70);
    EXPECT_EQ(spaces, std::string(70, ' '));
    EXPECT_EQ(split_line_ending("ab\r\n").content, "ab");
    EXPECT_EQ(split_line_ending("ab\r\n").ending, "\r\n");
    EXPECT_EQ(split_line_ending("ab").ending, "");
}

// The Document of a whole text, parsed and planned as a YAML file is.
struct Planned {
    explicit Planned(std::string text) : source(source_from_text(std::move(text))) {
        auto parsed = format_yaml_region(source, 0, source.text.size(), options, default_config(),
                                         testing::with_markdown(kYamlModeStandard));
        EXPECT_TRUE(parsed.has_value());
        document.emplace(std::move(*parsed));
    }

    // The value node of the root mapping's entry at `entry`.
    const YamlNode& value_of(std::size_t entry) const {
        const YamlModel& model = *document->yaml;
        const YamlNode& root = model.nodes[model.documents.front().root - 1];
        return model.nodes[yaml_block_mapping(root).entries[entry].value - 1];
    }

    FormatOptions options;
    Source source;
    std::optional<Document> document;
};

TEST(NodeProperties, CollectionsKeepSourceOrderAndDropTheirOwnKindTag) {
    Planned planned("a: &x !t\n  - 1\n"
                    "b: !t &y\n  c: 1\n"
                    "d: !!seq &z\n  - 1\n"
                    "e: !!map\n  f: 1\n"
                    "g: !!map\n  - 1\n"
                    "h: &s !!str v\n");
    const char* expected[] = {" &x !t", " !t &y", " &z", "", " !!map", ""};
    for (std::size_t i = 0; i < 6; ++i) {
        std::string out;
        write_node_properties(out, planned.source, planned.value_of(i));
        EXPECT_EQ(out, expected[i]) << "entry " << i;
    }
}

TEST(NodeProperties, InlinePropertiesRefuseForeignTags) {
    const Source source = source_from_text("!!map !!seq !t &a");
    const Span map_tag{1, 5};
    const Span seq_tag{7, 11};
    const Span local_tag{13, 14};
    const Span anchor{16, 17};
    std::string out;
    EXPECT_TRUE(write_inline_properties(out, source, true, map_tag, Span{}));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(write_inline_properties(out, source, true, seq_tag, anchor));
    EXPECT_FALSE(write_inline_properties(out, source, false, local_tag, Span{}));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(write_inline_properties(out, source, false, seq_tag, anchor));
    EXPECT_EQ(out, "&a ");
}

TEST(ScalarProperties, RewrittenTextGoesBehindTheTagAndAnchor) {
    Planned planned("a: &x   !!str   old\nb: plain\nc: !t 'q'\n");
    // Properties inside the value span are copied as written, trimmed.
    EXPECT_EQ(render_scalar_text(planned.source, planned.value_of(0), "new"), "&x   !!str new");
    EXPECT_EQ(render_scalar_text(planned.source, planned.value_of(1), "new"), "new");
    EXPECT_EQ(render_scalar_text(planned.source, planned.value_of(2), "'r'"), "!t 'r'");
}

TEST(LineSliceAt, FindsTheExplicitKeyIndicatorBeforeTheKey) {
    const Source source = source_from_text("  ?   key # c\nk: ?x\n  ?\u00a0k\n");
    // The key "key" starts at zero-based offset 6 on line 0.
    EXPECT_EQ(line_slice_at(source, 7, 0), std::optional<std::string_view>("?   key # c"));
    // "?x": no blank after the "?".
    EXPECT_EQ(line_slice_at(source, 19, 1), std::nullopt);
    // A no-break space between "?" and the key is Unicode white space, but the
    // character after the "?" must be an ASCII blank.
    EXPECT_EQ(line_slice_at(source, 25, 2), std::nullopt);
}

std::uint64_t emitted_nodes_of(std::string text) {
    Planned planned(std::move(text));
    auto emitted = emit_yaml_document(planned.source, *planned.document, planned.options, nullptr,
                                      &emit_document);
    EXPECT_TRUE(emitted.has_value());
    return emitted ? emitted->emitted_nodes : 0;
}

TEST(EmittedNodes, CountsNodesEnteredAndScalarsWrittenByEntries) {
    // Root mapping, the scalar 1, the flow sequence (not its items).
    EXPECT_EQ(emitted_nodes_of("a: 1\nb: [1, 2]\n"), 3u);
    // Root sequence, the nested mapping, its scalar value.
    EXPECT_EQ(emitted_nodes_of("-\n  c: x\n"), 3u);
    // Root mapping, the anchored scalar and the alias.
    EXPECT_EQ(emitted_nodes_of("a: &x 1\nb: *x\n"), 3u);
    // A compact root counts only itself.
    FormatOptions compact;
    compact.compact = true;
    Source source = source_from_text("- 1\n- 2\n");
    auto parsed = format_yaml_region(source, 0, source.text.size(), compact, default_config(),
                                     testing::with_markdown(kYamlModeStandard));
    ASSERT_TRUE(parsed.has_value());
    auto emitted = emit_yaml_document(source, *parsed, compact, nullptr, &emit_document);
    ASSERT_TRUE(emitted.has_value());
    EXPECT_EQ(emitted->text, "[1, 2]\n");
    EXPECT_EQ(emitted->emitted_nodes, 1u);
}

TEST(EmitYamlDocument, RegionWrittenAsReadAndRegionAfterTheStart) {
    // A Document without a model yields its byte range with no nodes.
    const Source source = source_from_text("\xEF\xBB\xBFtop\na:    1\n");
    Document passed = new_document(DocumentKind::Yaml, 7, source.text.size());
    FormatOptions options;
    auto copied = emit_yaml_document(source, passed, options, nullptr, &emit_document);
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(copied->text, "a:    1\n");
    EXPECT_EQ(copied->emitted_nodes, 0u);

    // A region that does not start the file never gets the byte-order mark.
    auto parsed = format_yaml_region(source, 7, source.text.size(), options, default_config(),
                                     testing::with_markdown(kYamlModeStandard));
    ASSERT_TRUE(parsed.has_value());
    auto emitted = emit_yaml_document(source, *parsed, options, nullptr, &emit_document);
    ASSERT_TRUE(emitted.has_value());
    EXPECT_EQ(emitted->text, "a: 1\n");
}

} // namespace
} // namespace core_yaml_write_emit_region_test
} // namespace tovrin
