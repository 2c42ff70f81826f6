// The per-region bookkeeping that carries fmt: directives to the elements they
// target. Parsers push directives in source order and ask, for every element
// they build, which directive state applies to it.
#pragma once

#include "core/directives/directive.h"
#include "core/document/directive_state.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrin {

struct Document;

// The element a parser is building. These numbers are their own space: they
// are not YAML node kinds (which number flow collections differently).
enum class DirectiveTargetKind : std::uint8_t {
    Block = 0, // a Markdown block or a host-language item
    YamlScalar = 1,
    BlockSequence = 2,
    BlockMapping = 3,
    FlowSequence = 5,
    FlowMapping = 6,
    KeptAsWritten = 7, // a YAML stretch left as written
    None = 255,        // takes the current state; pending directives keep waiting
};

// Which target kinds a pending directive accepts.
namespace directive_requirement {
inline constexpr std::uint8_t kAny = 0;
inline constexpr std::uint8_t kScalarLike = 1; // markdown and formatter, strict
inline constexpr std::uint8_t kTableLike = 2;  // table, strict
inline constexpr std::uint8_t kCollection = 4; // compact
} // namespace directive_requirement

struct PendingDirective {
    DirectiveState state;
    // Reported when the directive never finds a target; absent for a skip read
    // by the lenient parsers.
    std::optional<std::string_view> message;
    std::uint8_t requirement = directive_requirement::kAny;
};

struct DirectiveTracker {
    DirectiveState current;
    std::vector<PendingDirective> pending;
    // The interned index of `current`, valid while no fmt: off region is open
    // and nothing is pending.
    std::optional<std::uint32_t> cached_index;
    bool off = false;
};

DirectiveTracker new_directive_tracker(DirectiveState current);

// Whether a pending directive with this requirement applies to the target.
bool directive_applies_to(std::uint8_t requirement, DirectiveTargetKind target);

// Applies a directive. Strict trackers refuse nested fmt: off and a stray
// fmt: on with the returned message; lenient ones accept both silently.
std::optional<std::string_view> push_directive(DirectiveTracker& tracker, Document& document,
                                               Directive directive, bool strict);

// Applies a state by its scope: queued for the next target, laid over the
// current state, or also laid over every block already built.
void apply_scoped_directive(DirectiveTracker& tracker, Document& document, DirectiveScope scope,
                            std::uint8_t requirement, DirectiveState state,
                            std::optional<std::string_view> message);

// The index in the document's state table of the state for an element of the
// given kind; consumes the pending directives that apply to it.
std::uint32_t directive_state_for_target(DirectiveTracker& tracker, Document& document,
                                         DirectiveTargetKind target);

// A copy with the same current state, pending directives and off flag, and
// no cached index.
DirectiveTracker clone_directive_tracker(const DirectiveTracker& tracker);

// The state a file-scope directive imposes on the whole document, if any.
std::optional<DirectiveState> directive_settings_override(const Directive& directive);

} // namespace tovrin
