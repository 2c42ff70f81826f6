/*
 * Lays the settings present in a directive state over a copy of the format options, so that an
 * unset one keeps the document's value and the caller's options stay unchanged.
 */
#include "core/directives/scope_options.h"

namespace tovrin {

FormatOptions markdown_options_for_state(const FormatOptions& options,
                                         const DirectiveState& state) {
    FormatOptions scoped = options;
    if (state.wrap) {
        scoped.wrap = *state.wrap;
    }
    if (state.table_widths != TriState::Unset) {
        scoped.table_widths =
            state.table_widths == TriState::Yes ? TableWidths::Preserve : TableWidths::Fit;
    }
    if (state.canonical != TriState::Unset) {
        scoped.canonical = state.canonical == TriState::Yes;
    }
    // Preserving footnotes is a run-wide choice no directive can undo.
    if (options.preserve_footnotes) {
        // Decided before the state is looked at, so a directive with footnotes=yes still ends as
        // false here.
        scoped.format_footnotes = false;
    } else if (state.footnotes != TriState::Unset) {
        scoped.format_footnotes = state.footnotes == TriState::Yes;
    }
    return scoped;
}

} // namespace tovrin
