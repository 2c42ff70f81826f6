// The options a block, or the child document it holds, is formatted with:
// the document's options with the settings of the block's directive state
// laid over them. Planning, re-planning, the parser's child settings, the
// output assembly and the Markdown nested in YAML scalars all use this one
// function so that a setting reaches every place the same way.
#pragma once

#include "core/document/directive_state.h"
#include "core/options.h"

namespace tovrin {

// The options with the state's wrap mode, table widths, canonical and
// footnotes settings where set; footnote formatting is off whenever the
// options preserve footnotes. Compact and everything else stay as given.
FormatOptions markdown_options_for_state(const FormatOptions& options, const DirectiveState& state);

} // namespace tovrin
