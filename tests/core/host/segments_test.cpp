// The settings a host segment's child is formatted with, and the parse of a
// Markdown segment's text.
#include "core/document/directive_state.h"
#include "core/host/segments.h"
#include "core/options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_host_segments_test {
namespace {

// The child is formatted without its marker or indentation, which is put back afterwards. The
// width must shrink by that much for the finished lines to fit the column.
TEST(HostMarkdownSegmentOptions, NarrowColumnKindsByTheCutCharacters) {
    struct Case {
        const char* name;
        WrapMode document;
        // The wrap mode set by directives, if there is one; without it the document's mode
        // applies.
        std::optional<WrapMode> state;
        // How many characters were cut from the front of each line.
        std::uint64_t cut;
        WrapMode expected;
    };
    // The result has a floor of 1: 40 less 50 would wrap around in unsigned arithmetic, and 4 less
    // 4 would leave no column at all. A mode from the state is narrowed in the same way, so 60
    // less 4 gives 56. Paragraph and None keep their stored 72, since the cut applies to modes
    // that wrap at a column.
    const std::vector<Case> cases = {
        {"two-character marker", {WrapKind::Column, 40}, std::nullopt, 2, {WrapKind::Column, 38}},
        {"eight-space indentation",
         {WrapKind::Column, 40},
         std::nullopt,
         8,
         {WrapKind::Column, 32}},
        {"marker wider than the column",
         {WrapKind::Column, 40},
         std::nullopt,
         50,
         {WrapKind::Column, 1}},
        {"marker as wide as the column",
         {WrapKind::Column, 4},
         std::nullopt,
         4,
         {WrapKind::Column, 1}},
        {"sentences at a column",
         {WrapKind::SentenceColumn, 40},
         std::nullopt,
         2,
         {WrapKind::SentenceColumn, 38}},
        {"no width to narrow",
         {WrapKind::Paragraph, 72},
         std::nullopt,
         2,
         {WrapKind::Paragraph, 72}},
        {"the state's mode wins and is narrowed",
         {WrapKind::Column, 40},
         WrapMode{WrapKind::Column, 60},
         4,
         {WrapKind::Column, 56}},
        {"the state's mode without width",
         {WrapKind::Column, 40},
         WrapMode{WrapKind::None, 72},
         4,
         {WrapKind::None, 72}},
        // Narrowed to the default width: the child's options then equal the
        // defaults, and planning takes the caller's options instead.
        {"narrowed to the default",
         {WrapKind::Column, 74},
         std::nullopt,
         2,
         {WrapKind::Column, 72}},
    };
    for (const Case& c : cases) {
        FormatOptions options;
        options.wrap = c.document;
        DirectiveState state;
        state.wrap = c.state;
        const FormatOptions result = host_markdown_segment_options(options, state, c.cut);
        EXPECT_TRUE(wrap_modes_equal(result.wrap, c.expected)) << c.name;
        // Only the wrap mode is narrowed; line_width passes through as the caller set it.
        EXPECT_EQ(result.line_width, options.line_width) << c.name;
    }
}

// Sets the state against the options to show which side wins for each setting.
TEST(HostMarkdownSegmentOptions, TakeTheStateSettingsAndKeepPreservedFootnotes) {
    FormatOptions options;
    options.preserve_footnotes = true;
    options.format_footnotes = false;
    DirectiveState state;
    state.footnotes = TriState::Yes;
    state.canonical = TriState::Yes;
    state.table_widths = TriState::Yes;
    state.compact = TriState::Yes;
    const FormatOptions result = host_markdown_segment_options(options, state, 0);
    // preserve_footnotes outranks the state: a Yes from a directive does not turn footnote
    // formatting on.
    EXPECT_FALSE(result.format_footnotes);
    EXPECT_TRUE(result.canonical);
    // A Yes in the state maps to the Preserve value of the option.
    EXPECT_EQ(result.table_widths, TableWidths::Preserve);
    EXPECT_FALSE(result.compact); // compact is YAML's, not the Markdown child's

    // With preservation off, the state decides again, and its No overrides an option that was on.
    options.preserve_footnotes = false;
    options.format_footnotes = true;
    state.footnotes = TriState::No;
    EXPECT_FALSE(host_markdown_segment_options(options, state, 0).format_footnotes);
}

// For YAML the cut comes off line_width, not off the wrap mode as in the Markdown case.
TEST(HostYamlSegmentOptions, NarrowTheLineWidthAndTakeOnlyCompact) {
    struct Case {
        std::uint64_t line_width;
        std::uint64_t cut;
        TriState compact;
        std::uint64_t expected_width;
        bool expected_compact;
    };
    // With "#| " cut, 80 becomes 77. Where the cut equals or exceeds the width, as in 3 less 3 and
    // 2 less 5, the result is held at 1.
    const std::vector<Case> cases = {
        {80, 3, TriState::Unset, 77, false}, // "#| "
        {80, 2, TriState::Yes, 78, true},    // "#|"
        {3, 3, TriState::Unset, 1, false},
        {2, 5, TriState::No, 1, false},
    };
    for (const Case& c : cases) {
        FormatOptions options;
        options.line_width = c.line_width;
        options.wrap = {WrapKind::Column, 40};
        DirectiveState state;
        state.compact = c.compact;
        // Set to differ from the options' own mode, so that the last check would catch the state's
        // wrap leaking into the YAML child.
        state.wrap = WrapMode{WrapKind::Paragraph, 72};
        const FormatOptions result = host_yaml_segment_options(options, state, c.cut);
        EXPECT_EQ(result.line_width, c.expected_width);
        EXPECT_EQ(result.compact, c.expected_compact);
        EXPECT_TRUE(wrap_modes_equal(result.wrap, options.wrap));
    }
}

// The child does not lie in the host file as one stretch of text, so it has to carry its own
// source for its offsets to refer to.
TEST(FormatHostMarkdown, TheChildOwnsItsText) {
    const Config config = default_config();
    auto child =
        format_host_markdown("Some *text*.\n", FormatOptions{}, config, kHostFormatPass, false);
    ASSERT_TRUE(child.has_value());
    // The source is optional, so its presence is asserted before the text is read.
    ASSERT_TRUE(child->source.has_value());
    EXPECT_EQ(child->source->text, "Some *text*.\n");
    EXPECT_EQ(child->kind, DocumentKind::Markdown);
}

} // namespace
} // namespace core_host_segments_test
} // namespace tovrin
