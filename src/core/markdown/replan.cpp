#include "core/markdown/replan.h"

namespace tovrin {

// The child's blocks are written as read until the Markdown planner exists,
// so there is nothing to plan again: only the block states change.
std::optional<Diagnostic> replan_markdown_document(const Source& /*host_source*/, Document& child,
                                                   const DirectiveState& override_state,
                                                   const FormatOptions& /*options*/,
                                                   const Config& /*config*/,
                                                   MarkdownHostByte /*host_byte*/) {
    refresh_directive_states(child, clone_directive_state(override_state));
    return std::nullopt;
}

} // namespace tovrin
