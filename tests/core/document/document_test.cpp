/*
 * Checks what new_document returns: empty collections, default options and a list of directive
 * states holding only the initial one. That state is at index 0, so a tracker that has seen no
 * directive resolves to it. Documents nest by value in children, and moving a parent takes its
 * whole subtree along.
 */
#include "core/directives/tracker.h"
#include "core/document/document.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace core_document_test {
namespace {

TEST(NewDocument, StartsEmptyWithDefaultOptionsAndTheInitialState) {
    const Document document = new_document(DocumentKind::R, 5, 5);
    EXPECT_EQ(document.kind, DocumentKind::R);
    EXPECT_EQ(document.start, 5u);
    EXPECT_EQ(document.end, 5u);
    ASSERT_EQ(document.states.size(), 1u);
    EXPECT_TRUE(directive_state_equal(document.states[0], initial_directive_state()));
    EXPECT_TRUE(document.options == FormatOptions{});
    EXPECT_FALSE(document.source.has_value());
    EXPECT_FALSE(document.yaml.has_value());
    EXPECT_TRUE(document.blocks.empty() && document.children.empty() && document.plans.empty());
    EXPECT_FALSE(document.skip || document.has_markdown_plans);
    EXPECT_EQ(document.yaml_trace, YamlTraceCounters{});
}

TEST(NewDocument, AnUnchangedTrackerTargetsTheInitialState) {
    Document document = new_document(DocumentKind::Markdown, 0, 10);
    DirectiveTracker tracker = new_directive_tracker(initial_directive_state());
    // The size check after this call would catch a second copy of the initial state being added
    // instead of index 0 being reused.
    EXPECT_EQ(directive_state_for_target(tracker, document, DirectiveTargetKind::Block), 0u);
    EXPECT_EQ(document.states.size(), 1u);
}

TEST(NewDocument, NestsChildrenByValueAndMovesFreely) {
    Document parent = new_document(DocumentKind::Markdown, 0, 20);
    parent.children.push_back(new_document(DocumentKind::Yaml, 4, 10));
    parent.children[0].children.push_back(new_document(DocumentKind::Markdown, 6, 8));
    const Document moved = std::move(parent);
    ASSERT_EQ(moved.children.size(), 1u);
    // Reaching start 6 through the moved parent shows that both levels of children came along.
    EXPECT_EQ(moved.children[0].children[0].start, 6u);
}

} // namespace
} // namespace core_document_test
} // namespace tovrin
