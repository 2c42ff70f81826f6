/*
 * Drives a directive tracker together with a document and checks which state each target receives.
 * Pushing a directive either changes the tracker or the document at once, or queues an entry that
 * waits for a suitable target. Asking for a target's state overlays the entries that fit, removes
 * them from the queue, stores the result in the document's state table and returns its index.
 * Because every such request can use up entries and add states, the order of calls within a test
 * is part of what it checks. Strict and lenient pushes differ in errors, messages and
 * requirements.
 */
#include "core/directives/tracker.h"
#include "core/document/document.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace core_directives_tracker_test {
namespace {

using Target = DirectiveTargetKind;

// The scope defaults to Next, which is what makes a directive wait for a target. Fields not set
// here keep the defaults of Directive, so tests fill in the state, name or pair they need
// afterwards.
Directive make(DirectiveKind kind, DirectiveScope scope = DirectiveScope::Next) {
    Directive directive;
    directive.kind = kind;
    directive.scope = scope;
    return directive;
}

// Takes the scope without a default, since the tests use compact with all three scopes and the
// scope decides whether it waits, changes the current state or reaches back to earlier blocks.
Directive compact(bool value, DirectiveScope scope) {
    Directive directive = make(DirectiveKind::Compact, scope);
    directive.value = value;
    return directive;
}

// The flag separates "compact table" (true) from plain "table" (false). Both are the same kind,
// and the value is what ends up as Yes or No in the target's table setting.
Directive table(bool compact_table) {
    Directive directive = make(DirectiveKind::Table);
    directive.value = compact_table;
    return directive;
}

Directive formatter(std::string name) {
    Directive directive = make(DirectiveKind::Formatter);
    directive.name = std::move(name);
    return directive;
}

// Gives each test a fresh YAML document and tracker. GoogleTest builds a new fixture object per
// test, so state indexes start again from 0.
struct TrackerFixture : ::testing::Test {
    Document document = new_document(DocumentKind::Yaml, 0, 0);
    DirectiveTracker tracker = new_directive_tracker(initial_directive_state());

    // Asking for a state is not a mere read: it can consume pending directives and append to the
    // table. The returned reference points into that table, so do not keep it across another call,
    // which may make the vector grow and move its elements.
    const DirectiveState& state_for(Target target) {
        return document.states[directive_state_for_target(tracker, document, target)];
    }
};

// Index 0 is the initial state that a new document's table already holds. With nothing pending, a
// request for another kind of target gives the same index and the table stays at one entry.
TEST_F(TrackerFixture, UsesTheCachedIndexWhileNothingIsPending) {
    EXPECT_EQ(directive_state_for_target(tracker, document, Target::YamlScalar), 0u);
    EXPECT_EQ(tracker.cached_index, 0u);
    EXPECT_EQ(directive_state_for_target(tracker, document, Target::BlockMapping), 0u);
    EXPECT_EQ(document.states.size(), 1u);
}

// A push returns nothing on success and the error message otherwise. On is refused first because
// no region is open; after a refused nested Off the region is still open, so the On that follows
// succeeds.
TEST_F(TrackerFixture, StrictModeRefusesNestedOffAndStrayOn) {
    EXPECT_EQ(push_directive(tracker, document, make(DirectiveKind::On), true),
              "fmt: on without active fmt: off");
    EXPECT_EQ(push_directive(tracker, document, make(DirectiveKind::Off), true), std::nullopt);
    EXPECT_EQ(push_directive(tracker, document, make(DirectiveKind::Off), true), "nested fmt: off");
    EXPECT_EQ(push_directive(tracker, document, make(DirectiveKind::On), true), std::nullopt);

    // Lenient mode accepts the same stray On and repeated Off without an error.
    DirectiveTracker lenient = new_directive_tracker(initial_directive_state());
    EXPECT_EQ(push_directive(lenient, document, make(DirectiveKind::On), false), std::nullopt);
    EXPECT_EQ(push_directive(lenient, document, make(DirectiveKind::Off), false), std::nullopt);
    EXPECT_EQ(push_directive(lenient, document, make(DirectiveKind::Off), false), std::nullopt);
}

TEST_F(TrackerFixture, SkipsEverythingInsideAnOffRegion) {
    EXPECT_EQ(state_for(Target::YamlScalar).skip, TriState::No);
    push_directive(tracker, document, make(DirectiveKind::Off), true);
    // The cached index was filled by the request above and stands for a state without skip. If the
    // push did not drop it, the next target would be formatted inside the off region.
    EXPECT_FALSE(tracker.cached_index.has_value());
    EXPECT_EQ(state_for(Target::YamlScalar).skip, TriState::Yes);
    EXPECT_EQ(state_for(Target::None).skip, TriState::Yes);
    push_directive(tracker, document, make(DirectiveKind::On), true);
    // Closing the region brings back a state equal to the initial one, and since equal states are
    // stored once, its index is 0 again.
    EXPECT_EQ(directive_state_for_target(tracker, document, Target::YamlScalar), 0u);
}

// The mapping and the scalar get no table setting and leave the directive queued. The block
// sequence takes it, reads No because the table is not compact, and empties the queue.
TEST_F(TrackerFixture, StrictTableWaitsForASequence) {
    push_directive(tracker, document, table(false), true);
    EXPECT_EQ(state_for(Target::BlockMapping).table, TriState::Unset);
    EXPECT_EQ(state_for(Target::YamlScalar).table, TriState::Unset);
    EXPECT_EQ(state_for(Target::BlockSequence).table, TriState::No);
    EXPECT_TRUE(tracker.pending.empty());
}

TEST_F(TrackerFixture, StrictMarkdownPassesOverBlockCollections) {
    Directive markdown = make(DirectiveKind::Markdown);
    // The strict push is given the markdown flag ready made. The initial state has it at No, so
    // the No seen for both block collections shows that they passed the directive over.
    markdown.state.markdown = TriState::Yes;
    push_directive(tracker, document, markdown, true);
    EXPECT_EQ(state_for(Target::BlockMapping).markdown, TriState::No);
    EXPECT_EQ(state_for(Target::BlockSequence).markdown, TriState::No);
    EXPECT_EQ(state_for(Target::FlowMapping).markdown, TriState::Yes);
}

// A scalar is no collection and leaves the directive waiting, the flow sequence uses it up, and
// the mapping after it is back to Unset. Swapping the requests would change which target gets the
// setting.
TEST_F(TrackerFixture, CompactAppliesToTheNextCollectionOfAnyKind) {
    push_directive(tracker, document, compact(true, DirectiveScope::Next), true);
    EXPECT_EQ(state_for(Target::YamlScalar).compact, TriState::Unset);
    EXPECT_EQ(state_for(Target::FlowSequence).compact, TriState::Yes);
    EXPECT_EQ(state_for(Target::BlockMapping).compact, TriState::Unset);
}

TEST_F(TrackerFixture, NoTargetLeavesEveryDirectivePending) {
    push_directive(tracker, document, make(DirectiveKind::Skip), true);
    push_directive(tracker, document, formatter("ruff"), true);
    // Target::None matches no pending entry, yet it still yields a state, so asking for it must
    // not use anything up.
    EXPECT_EQ(state_for(Target::None).skip, TriState::No);
    EXPECT_EQ(tracker.pending.size(), 2u);
    // The skip applies to a mapping; the formatter keeps waiting for a scalar.
    EXPECT_EQ(state_for(Target::BlockMapping).skip, TriState::Yes);
    ASSERT_EQ(tracker.pending.size(), 1u);
    EXPECT_EQ(tracker.pending[0].message, "fmt embedded formatter has no target");
    EXPECT_EQ(state_for(Target::YamlScalar).formatter, "ruff");
}

// Both directives fit the scalar and are overlaid in the order they were pushed. The width goes
// from 40 to 50, while canonical survives because the second directive leaves it unset.
TEST_F(TrackerFixture, LaterPendingDirectivesWinWhereTheyOverlap) {
    Directive first = make(DirectiveKind::Markdown);
    first.state.wrap = WrapMode{WrapKind::Column, 40};
    first.state.canonical = TriState::Yes;
    Directive second = make(DirectiveKind::Markdown);
    second.state.wrap = WrapMode{WrapKind::Column, 50};
    push_directive(tracker, document, first, true);
    push_directive(tracker, document, second, true);
    const DirectiveState& state = state_for(Target::YamlScalar);
    EXPECT_EQ(state.wrap, (WrapMode{WrapKind::Column, 50}));
    EXPECT_EQ(state.canonical, TriState::Yes);
}

// File scope has to work in both directions: the indexes held by existing blocks are moved to
// updated states, and the tracker's own state changes too, so that later targets agree.
TEST_F(TrackerFixture, FileScopeReachesBlocksBuiltBeforeAndTargetsAfter) {
    Document markdown = new_document(DocumentKind::Markdown, 0, 0);
    DirectiveTracker lenient = new_directive_tracker(initial_directive_state());
    for (int i = 0; i < 2; ++i) {
        MarkdownBlock block;
        block.state = directive_state_for_target(lenient, markdown, Target::Block);
        markdown.blocks.push_back(block);
    }
    push_directive(lenient, markdown, compact(false, DirectiveScope::File), false);
    for (const MarkdownBlock& block : markdown.blocks) {
        EXPECT_EQ(markdown.states[block.state].compact, TriState::No);
    }
    const std::uint32_t later = directive_state_for_target(lenient, markdown, Target::Block);
    EXPECT_EQ(markdown.states[later].compact, TriState::No);
    // Equal states share one table entry, so the later target must get the very index the
    // refreshed blocks now hold, not a second copy.
    EXPECT_EQ(later, markdown.blocks[0].state);
}

TEST_F(TrackerFixture, KeepsTheMessagesAndRequirementsOfEachDirective) {
    struct Case {
        Directive directive;
        bool strict;
        // No value means that the entry carries no message, as for a lenient skip; the strict skip
        // does have one.
        std::optional<std::string_view> message;
        std::uint8_t requirement;
    };
    Directive delimiters = make(DirectiveKind::TemplateDelimiters);
    delimiters.pair = DelimiterPair{"<%", "%>"};
    const Case cases[] = {
        {make(DirectiveKind::Skip), true, "fmt: skip has no target", 0},
        {make(DirectiveKind::Skip), false, std::nullopt, 0},
        {make(DirectiveKind::Markdown), true, "fmt: markdown has no target", 1},
        {make(DirectiveKind::Markdown), false, "fmt: markdown has no target", 0},
        {delimiters, true, "fmt: template.delimiters has no target", 0},
        {formatter("air"), true, "fmt embedded formatter has no target", 1},
        {formatter("air"), false, "fmt embedded formatter has no target", 0},
        {compact(true, DirectiveScope::Next), true, "fmt: compact has no target", 4},
        {compact(true, DirectiveScope::Next), false, "fmt: compact has no target", 4},
        {table(false), true, "fmt: table has no target", 2},
        {table(true), true, "fmt: compact table has no target", 2},
        {table(true), false, "fmt: compact table has no target", 0},
    };
    for (const Case& c : cases) {
        // A new tracker for each row keeps the row's directive at position 0 of the queue.
        DirectiveTracker fresh = new_directive_tracker(initial_directive_state());
        push_directive(fresh, document, c.directive, c.strict);
        ASSERT_EQ(fresh.pending.size(), 1u);
        EXPECT_EQ(fresh.pending[0].message, c.message);
        EXPECT_EQ(fresh.pending[0].requirement, c.requirement);
    }
}

// The directive only sets a wrap width. The lenient push itself turns the markdown flag on in the
// queued entry, before a target is asked for.
TEST_F(TrackerFixture, LenientMarkdownWithScopeNextMarksItsTarget) {
    Directive options_only = make(DirectiveKind::Markdown);
    options_only.state.wrap = WrapMode{WrapKind::Column, 60};
    DirectiveTracker lenient = new_directive_tracker(initial_directive_state());
    push_directive(lenient, document, options_only, false);
    EXPECT_EQ(lenient.pending[0].state.markdown, TriState::Yes);
}

TEST_F(TrackerFixture, SkipFileMarksTheDocument) {
    // The scope here is Next, the default of make, and the document is marked all the same.
    push_directive(tracker, document, make(DirectiveKind::SkipFile), true);
    EXPECT_TRUE(document.skip);
}

// The first request caches index 0. The from-here push drops that cache, so the next request
// stores the changed state as entry 1 and caches the new index.
TEST_F(TrackerFixture, FromHereChangesTheCurrentState) {
    EXPECT_EQ(directive_state_for_target(tracker, document, Target::YamlScalar), 0u);
    push_directive(tracker, document, compact(true, DirectiveScope::FromHere), true);
    EXPECT_FALSE(tracker.cached_index.has_value());
    EXPECT_EQ(state_for(Target::YamlScalar).compact, TriState::Yes);
    EXPECT_EQ(tracker.cached_index, 1u);
}

TEST_F(TrackerFixture, CloneKeepsEverythingButTheCachedIndex) {
    directive_state_for_target(tracker, document, Target::YamlScalar);
    push_directive(tracker, document, make(DirectiveKind::Off), true);
    push_directive(tracker, document, make(DirectiveKind::Skip), true);
    push_directive(tracker, document, table(true), true);
    // Set by hand, since the pushes may have dropped the cached index, so that the clone surely
    // has one to leave behind.
    tracker.cached_index = 0;
    const DirectiveTracker copy = clone_directive_tracker(tracker);
    EXPECT_TRUE(copy.off);
    EXPECT_FALSE(copy.cached_index.has_value());
    // Three directives were pushed but two are queued: Off is kept as a flag of the tracker, while
    // skip and table wait in the order they came.
    ASSERT_EQ(copy.pending.size(), 2u);
    EXPECT_EQ(copy.pending[1].message, "fmt: compact table has no target");
    EXPECT_TRUE(directive_state_equal(copy.current, tracker.current));
}

} // namespace
} // namespace core_directives_tracker_test
} // namespace tovrin
