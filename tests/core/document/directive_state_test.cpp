/*
 * Covers the life of a directive state: laying one state over another, comparing two, storing them
 * once in a table, and moving a document's blocks to new states when a file-scoped setting
 * arrives. Blocks hold indexes into the table, so entries must keep their positions and equal
 * states must resolve to one index. Equality is therefore the base of the rest: a difference that
 * it ignores, such as the width of a sentence wrap, must not create a new entry either.
 */
#include "core/directives/directive.h"
#include "core/directives/tracker.h"
#include "core/document/directive_state.h"
#include "core/document/document.h"
#include "support/internal_error_matchers.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace core_directives_state_test {
namespace {

// Leaves every setting but the delimiter list at its default, so comparisons against it also check
// that nothing else was set.
DirectiveState with_pair(std::string open, std::string close) {
    DirectiveState state;
    state.delimiters.push_back(DelimiterPair{std::move(open), std::move(close)});
    return state;
}

// The two overlay functions treat single settings alike; the first half uses one and the second
// half the other. Unset in the source means "no opinion", so canonical stays Yes until a source
// says No.
TEST(DirectiveStateOverlay, SetValuesReplaceAndUnsetValuesKeep) {
    DirectiveState target;
    target.wrap = WrapMode{WrapKind::Column, 60};
    target.canonical = TriState::Yes;
    target.formatter = "ruff";
    DirectiveState source;
    source.compact = TriState::No;
    source.canonical = TriState::Unset;
    overlay_directive_state_dedup(target, source);
    EXPECT_EQ(target.wrap, (WrapMode{WrapKind::Column, 60}));
    EXPECT_EQ(target.canonical, TriState::Yes);
    EXPECT_EQ(target.compact, TriState::No);
    EXPECT_EQ(target.formatter, "ruff");

    DirectiveState later;
    later.wrap = WrapMode{WrapKind::Sentence, 0};
    later.canonical = TriState::No;
    later.formatter = "air";
    overlay_directive_state(target, later);
    EXPECT_EQ(target.wrap, (WrapMode{WrapKind::Sentence, 0}));
    EXPECT_EQ(target.canonical, TriState::No);
    EXPECT_EQ(target.formatter, "air");
}

// The plain overlay appends without looking, which gives 1 + 1 = 2 equal pairs. The other one
// skips a pair that is already in the target, including one it has just added from the same
// source, and keeps the order of first appearance.
TEST(DirectiveStateOverlay, DeduplicatingOverlayKeepsOneCopyOfAPair) {
    DirectiveState appended = with_pair("[[", "]]");
    overlay_directive_state(appended, with_pair("[[", "]]"));
    EXPECT_EQ(appended.delimiters.size(), 2u);

    DirectiveState deduplicated = with_pair("[[", "]]");
    DirectiveState source = with_pair("[[", "]]");
    source.delimiters.push_back(DelimiterPair{"<<", ">>"});
    source.delimiters.push_back(DelimiterPair{"<<", ">>"});
    overlay_directive_state_dedup(deduplicated, source);
    const std::vector<DelimiterPair> expected = {{"[[", "]]"}, {"<<", ">>"}};
    EXPECT_EQ(deduplicated.delimiters, expected);
}

TEST(DirectiveStateEquality, ComparesEveryFieldAndWrapWidthsOnlyForColumns) {
    DirectiveState a;
    DirectiveState b;
    EXPECT_TRUE(directive_state_equal(a, b));
    a.wrap = WrapMode{WrapKind::Column, 60};
    b.wrap = WrapMode{WrapKind::Column, 61};
    EXPECT_FALSE(directive_state_equal(a, b));
    // Widths 1 and 2 differ but mean nothing for a sentence wrap, so the states are equal here.
    // With columns, 60 and 61 were different.
    a.wrap = WrapMode{WrapKind::Sentence, 1};
    b.wrap = WrapMode{WrapKind::Sentence, 2};
    EXPECT_TRUE(directive_state_equal(a, b));
    b.footnotes = TriState::No;
    EXPECT_FALSE(directive_state_equal(a, b)); // no is not unset
    // Makes the footnotes agree again, so that the formatter is the only difference left for the
    // next check.
    a.footnotes = TriState::No;
    a.formatter = "x";
    EXPECT_FALSE(directive_state_equal(a, b));
    EXPECT_FALSE(directive_state_equal(with_pair("a", "b"), with_pair("a", "c")));
}

// The result is the position of an equal entry, or of a new one at the end. Four calls find the
// initial state, add width 40, find it again and add width 41, which leaves three entries.
TEST(DirectiveStateInterning, StoresEqualStatesOnce) {
    std::vector<DirectiveState> states = {initial_directive_state()};
    EXPECT_EQ(intern_directive_state(states, initial_directive_state()), 0u);
    DirectiveState wrapped;
    wrapped.wrap = WrapMode{WrapKind::Column, 40};
    EXPECT_EQ(intern_directive_state(states, wrapped), 1u);
    EXPECT_EQ(intern_directive_state(states, wrapped), 1u);
    wrapped.wrap = WrapMode{WrapKind::Column, 41};
    EXPECT_EQ(intern_directive_state(states, wrapped), 2u);
    EXPECT_EQ(states.size(), 3u);
}

// An override exists only for a setting that holds for the whole file; with scope Next the
// function returns no value. The results dereferenced below all come from directives with scope
// File.
TEST(DirectiveSettingsOverride, OnlyFileScopedSettingsOverride) {
    Directive compact_next;
    compact_next.kind = DirectiveKind::Compact;
    compact_next.value = true;
    EXPECT_FALSE(directive_settings_override(compact_next).has_value());

    Directive compact_file = compact_next;
    compact_file.scope = DirectiveScope::File;
    DirectiveState expected_compact;
    expected_compact.compact = TriState::Yes;
    EXPECT_TRUE(
        directive_state_equal(*directive_settings_override(compact_file), expected_compact));

    // A Markdown directive already carries its settings as a state, so its override equals that
    // state. Compact and delimiters keep theirs in value and pair, which have to be translated.
    Directive markdown;
    markdown.kind = DirectiveKind::Markdown;
    markdown.scope = DirectiveScope::File;
    markdown.state.wrap = WrapMode{WrapKind::Column, 50};
    EXPECT_TRUE(directive_state_equal(*directive_settings_override(markdown), markdown.state));

    Directive delimiters;
    delimiters.kind = DirectiveKind::TemplateDelimiters;
    delimiters.scope = DirectiveScope::File;
    delimiters.pair = DelimiterPair{"<%", "%>"};
    EXPECT_TRUE(
        directive_state_equal(*directive_settings_override(delimiters), with_pair("<%", "%>")));

    // File scope alone is not enough: skipping a file is no setting of a state, so there is
    // nothing to override.
    Directive skip_file;
    skip_file.kind = DirectiveKind::SkipFile;
    skip_file.scope = DirectiveScope::File;
    EXPECT_FALSE(directive_settings_override(skip_file).has_value());
}

// Blocks 0 and 2 share a state before the refresh and must share one after it, while block 1 keeps
// its own wrap. The override adds new entries and leaves the old ones untouched, so indexes held
// elsewhere keep their meaning.
TEST(RefreshDirectiveStates, LaysTheOverrideOverEveryBlockAndKeepsSharing) {
    Document document = new_document(DocumentKind::Markdown, 0, 0);
    DirectiveState wrapped;
    wrapped.wrap = WrapMode{WrapKind::Column, 30};
    const std::uint32_t wrapped_index = intern_directive_state(document.states, wrapped);
    for (std::uint32_t state : {0u, wrapped_index, 0u}) {
        MarkdownBlock block;
        block.state = state;
        document.blocks.push_back(block);
    }
    DirectiveState override_state;
    override_state.footnotes = TriState::No;
    refresh_directive_states(document, override_state);

    EXPECT_EQ(document.blocks[0].state, document.blocks[2].state);
    EXPECT_NE(document.blocks[0].state, document.blocks[1].state);
    for (const MarkdownBlock& block : document.blocks) {
        EXPECT_EQ(document.states[block.state].footnotes, TriState::No);
    }
    EXPECT_EQ(document.states[document.blocks[1].state].wrap, (WrapMode{WrapKind::Column, 30}));
    // Old states stay where they were.
    EXPECT_TRUE(directive_state_equal(document.states[0], initial_directive_state()));
    EXPECT_TRUE(directive_state_equal(document.states[wrapped_index], wrapped));

    // Index 99 lies beyond the few states in the table. The refresh has to report this as an
    // internal error instead of reading past the end.
    document.blocks[0].state = 99;
    EXPECT_INTERNAL_ERROR_ANY(refresh_directive_states(document, override_state));
}

// The document's hashed interning must give the indexes a scan of the table
// gives, also after the table was cut back to an earlier length and regrown,
// and for states equal under the wrap mode's own equality.
TEST(DirectiveStateInterning, HashedIndexAgreesWithTheTableScan) {
    // The remainders mix the settings so that most states differ, with a few equal ones among
    // them. For i = 5 and i = 19 the pair is "<5", compact is unset and no formatter is set; the
    // wrap kind is None in both, so the widths 40 and 44 do not count and the two share an entry.
    std::vector<DirectiveState> states;
    for (int i = 0; i < 40; ++i) {
        DirectiveState state = with_pair("<" + std::to_string(i % 7), ">");
        state.compact = i % 3 == 0 ? TriState::Yes : TriState::Unset;
        state.wrap = WrapMode{i % 2 == 0 ? WrapKind::Column : WrapKind::None,
                              static_cast<std::uint64_t>(40 + i % 5)};
        if (i % 11 == 0) {
            state.formatter = "f" + std::to_string(i % 2);
        }
        states.push_back(state);
    }
    Document document = new_document(DocumentKind::Markdown, 0, 0);
    // Starts as a copy of the document's own table, so both sides begin with the same entry and
    // their indexes can be compared directly.
    std::vector<DirectiveState> table = document.states;
    // The second round runs on tables cut to three entries: the initial state and the first two
    // from the list. A remembered index of 3 or more may then point past the end or at another
    // state, so the hashed lookup must not return it unchecked.
    for (int round = 0; round < 2; ++round) {
        for (const DirectiveState& state : states) {
            EXPECT_EQ(intern_document_state(document, state), intern_directive_state(table, state));
        }
        // Equal indexes could still hide extra entries at the end, so the lengths are compared
        // before both tables are cut.
        ASSERT_EQ(document.states.size(), table.size());
        // Cut both back, as a rejected parse restores an earlier table.
        document.states.resize(3);
        table.resize(3);
    }
    // The width of a wrap kind that has none does not make a new state.
    DirectiveState none_a;
    none_a.wrap = WrapMode{WrapKind::None, 1};
    DirectiveState none_b;
    none_b.wrap = WrapMode{WrapKind::None, 2};
    EXPECT_EQ(intern_document_state(document, none_a), intern_document_state(document, none_b));
}

} // namespace
} // namespace core_directives_state_test
} // namespace tovrin
