// The options of a block's scope: the document's options with the settings
// its directive state sets.
#include "core/directives/scope_options.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_scope_options_test {
namespace {

TEST(ScopeOptions, FollowTheState) {
    FormatOptions options;
    DirectiveState state = initial_directive_state();
    EXPECT_TRUE(markdown_options_for_state(options, state) == options);

    state.wrap = WrapMode{WrapKind::Sentence, 0};
    state.table_widths = TriState::Yes;
    state.canonical = TriState::Yes;
    state.footnotes = TriState::No;
    state.compact = TriState::Yes; // not a Markdown setting: compact stays
    const FormatOptions scoped = markdown_options_for_state(options, state);
    EXPECT_EQ(scoped.wrap.kind, WrapKind::Sentence);
    EXPECT_EQ(scoped.table_widths, TableWidths::Preserve);
    EXPECT_TRUE(scoped.canonical);
    EXPECT_FALSE(scoped.format_footnotes);
    EXPECT_FALSE(scoped.compact);

    // Preserved footnotes stay unformatted whatever the state asks.
    options.preserve_footnotes = true;
    state.footnotes = TriState::Yes;
    EXPECT_FALSE(markdown_options_for_state(options, state).format_footnotes);
}

} // namespace
} // namespace core_markdown_scope_options_test
} // namespace tovrin
