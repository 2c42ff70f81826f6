// The definition-list planner: turns the text of one definition list (terms
// followed by definitions opened by ":" or "~") into a wrap plan. Terms and
// every other line outside a definition are copied without trailing
// whitespace; each definition becomes a paragraph re-filled behind its marker,
// continuation lines indented to the marker's width; a definition whose text
// opens a block (a heading, a list, a fence) is copied line by line. A list
// holding an empty definition (a marker followed by whitespace only) has no
// plan and is kept as read: the whitespace that makes its marker a
// definition would be trimmed from the line's end.
#pragma once

#include "core/document/wrap_plan.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovrin {

// A SegmentSequence whose fragments refer to text, or no plan.
// `follower_indent` is the bytes of leading white space of the first line
// with text after the blank lines that follow the list, if any: a reader
// counts that line into the last definition when it reaches the column of
// the definition's text. Writing a definition narrower than it was read
// would move that column left of the line, so such a list has no plan.
WrapPlan plan_definition_list(std::string_view text,
                              std::optional<std::size_t> follower_indent = std::nullopt);

} // namespace tovrin
