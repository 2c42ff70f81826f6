/*
 * Keeps track of which directive state applies at each point of a region. push_directive either
 * changes the tracker or document at once or queues a state for a later element;
 * directive_state_for_target then merges the current state, an open off region and the queued
 * states that fit the element into one state, and returns its index in the document's table. Calls
 * must follow source order, since each answer depends on the directives pushed before it. A
 * tracker must stay with one document while it holds a cached index, because that index refers to
 * the document's own table.
 */
#include "core/directives/tracker.h"

#include "core/document/document.h"

#include <utility>

namespace tovrin {
namespace {

using namespace directive_requirement;

void queue_pending(DirectiveTracker& tracker, DirectiveState state,
                   std::optional<std::string_view> message, std::uint8_t requirement) {
    tracker.pending.push_back(PendingDirective{std::move(state), message, requirement});
}

} // namespace

DirectiveTracker new_directive_tracker(DirectiveState current) {
    DirectiveTracker tracker;
    tracker.current = std::move(current);
    return tracker;
}

// The first test works because most requirements share their number with a target kind: 1 is also
// YamlScalar and 2 BlockSequence. kCollection is 4, which no target kind uses, so the switch
// decides it. A Block, being 0, is accepted only by kAny.
bool directive_applies_to(std::uint8_t requirement, DirectiveTargetKind target) {
    const auto kind = static_cast<std::uint8_t>(target);
    if (requirement == kAny || requirement == kind) {
        return true;
    }
    switch (requirement) {
    case kScalarLike:
        return kind == 1 || kind == 5 || kind == 6 || kind == 7;
    case kTableLike:
        return kind == 2 || kind == 5 || kind == 7;
    case kCollection:
        // The range covers sequences, mappings and stretches kept as written; scalars, blocks and
        // None fall outside it.
        return kind >= 2 && kind <= 7;
    default:
        return kind == 7;
    }
}

// A returned message means the directive was refused and the tracker left as it was. The "has no
// target" messages are not returned here; they travel with the queued entry.
std::optional<std::string_view> push_directive(DirectiveTracker& tracker, Document& document,
                                               Directive directive, bool strict) {
    switch (directive.kind) {
    case DirectiveKind::Skip: {
        DirectiveState state;
        state.skip = TriState::Yes;
        const std::optional<std::string_view> message =
            strict ? std::optional<std::string_view>("fmt: skip has no target") : std::nullopt;
        queue_pending(tracker, std::move(state), message, kAny);
        return std::nullopt;
    }
    case DirectiveKind::SkipFile:
        document.skip = true;
        return std::nullopt;
    case DirectiveKind::Off:
        if (strict && tracker.off) {
            return "nested fmt: off";
        }
        tracker.off = true;
        tracker.cached_index.reset();
        return std::nullopt;
    case DirectiveKind::On:
        if (strict && !tracker.off) {
            return "fmt: on without active fmt: off";
        }
        tracker.off = false;
        tracker.cached_index.reset();
        return std::nullopt;
    case DirectiveKind::Markdown:
        // In lenient mode a next-scoped directive turns Markdown on whatever its own state says;
        // the other scopes keep the state they came with.
        if (!strict && directive.scope == DirectiveScope::Next) {
            directive.state.markdown = TriState::Yes;
        }
        apply_scoped_directive(tracker, document, directive.scope, strict ? kScalarLike : kAny,
                               std::move(directive.state), "fmt: markdown has no target");
        return std::nullopt;
    case DirectiveKind::TemplateDelimiters: {
        DirectiveState state;
        state.delimiters.push_back(std::move(directive.pair));
        apply_scoped_directive(tracker, document, directive.scope, kAny, std::move(state),
                               "fmt: template.delimiters has no target");
        return std::nullopt;
    }
    case DirectiveKind::Formatter: {
        DirectiveState state;
        state.formatter = std::move(directive.name);
        // Queued directly, so directive.scope plays no part; the same holds for skip and table.
        queue_pending(tracker, std::move(state), "fmt embedded formatter has no target",
                      strict ? kScalarLike : kAny);
        return std::nullopt;
    }
    case DirectiveKind::Compact: {
        DirectiveState state;
        state.compact = tri_state_of(directive.value);
        // The requirement stays kCollection in lenient mode too, so a compact directive pushed
        // before a scalar waits for the next collection.
        apply_scoped_directive(tracker, document, directive.scope, kCollection, std::move(state),
                               "fmt: compact has no target");
        return std::nullopt;
    }
    case DirectiveKind::Table: {
        DirectiveState state;
        state.table = tri_state_of(directive.value);
        queue_pending(tracker, std::move(state),
                      directive.value ? "fmt: compact table has no target"
                                      : "fmt: table has no target",
                      strict ? kTableLike : kAny);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

void apply_scoped_directive(DirectiveTracker& tracker, Document& document, DirectiveScope scope,
                            std::uint8_t requirement, DirectiveState state,
                            std::optional<std::string_view> message) {
    switch (scope) {
    case DirectiveScope::Next:
        queue_pending(tracker, std::move(state), message, requirement);
        return;
    case DirectiveScope::FromHere:
        // The requirement and message matter only for queued states; this scope and File change
        // the current state for every later element. The cached index stands for the old state and
        // has to go.
        overlay_directive_state_dedup(tracker.current, state);
        tracker.cached_index.reset();
        return;
    case DirectiveScope::File:
        // The document gets a clone because the same state is still needed for the overlay on the
        // tracker below.
        refresh_directive_states(document, clone_directive_state(state));
        overlay_directive_state_dedup(tracker.current, state);
        tracker.cached_index.reset();
        return;
    }
}

std::uint32_t directive_state_for_target(DirectiveTracker& tracker, Document& document,
                                         DirectiveTargetKind target) {
    // The common case: with nothing to merge, neighbouring elements share one index and the
    // current state is interned only once.
    if (!tracker.off && tracker.pending.empty()) {
        if (!tracker.cached_index) {
            tracker.cached_index =
                intern_document_state(document, clone_directive_state(tracker.current));
        }
        return *tracker.cached_index;
    }
    // Queued states are laid over a copy, so they affect this element alone and the current state,
    // with any cached index, stays valid for the next.
    DirectiveState working = clone_directive_state(tracker.current);
    if (tracker.off) {
        working.skip = TriState::Yes;
    }
    if (target != DirectiveTargetKind::None) {
        // The queue is taken out whole so that refused directives can go back in while looping, in
        // their old order. With compact and skip waiting, a YamlScalar takes the skip and leaves
        // compact for a later BlockMapping. Directives are used up this way inside an off region
        // too.
        std::vector<PendingDirective> waiting = std::move(tracker.pending);
        tracker.pending.clear();
        for (PendingDirective& directive : waiting) {
            if (directive_applies_to(directive.requirement, target)) {
                overlay_directive_state_dedup(working, directive.state);
            } else {
                tracker.pending.push_back(std::move(directive));
            }
        }
    }
    return intern_document_state(document, std::move(working));
}

// Without a cached index, the copy interns its current state again on its first plain request.
DirectiveTracker clone_directive_tracker(const DirectiveTracker& tracker) {
    DirectiveTracker copy;
    copy.current = clone_directive_state(tracker.current);
    copy.pending = tracker.pending;
    copy.off = tracker.off;
    return copy;
}

// Handles the same three kinds that push_directive applies by scope. The directive is only read,
// so it can still be pushed afterwards.
std::optional<DirectiveState> directive_settings_override(const Directive& directive) {
    if (directive.scope != DirectiveScope::File) {
        return std::nullopt;
    }
    DirectiveState state;
    switch (directive.kind) {
    case DirectiveKind::TemplateDelimiters:
        state.delimiters.push_back(directive.pair);
        return state;
    case DirectiveKind::Compact:
        state.compact = tri_state_of(directive.value);
        return state;
    case DirectiveKind::Markdown:
        return clone_directive_state(directive.state);
    default:
        return std::nullopt;
    }
}

} // namespace tovrin
