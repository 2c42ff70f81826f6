// Where a fenced div and a fenced code block close. Both take the Source,
// the opening line index a and the exclusive end line of the region, read no
// line at or after that end, and give the closing line's index, or nothing
// when the construct is unclosed. Each is one forward pass.
#pragma once

#include "core/source.h"
#include "core/wrap/block_start.h"

#include <cstddef>
#include <optional>

namespace tovrin {

// The line that closes the fenced div opened at line a by a fence of
// colon_count colons. Opening fences of at least colon_count colons nest;
// a line of at least colon_count colons and nothing else (whitespace
// trimmed) closes one level.
// Pandoc's reading is this one with a count of three, at_margin set: every
// opener nests and every line of three or more colons closes one level, and
// only fences at the margin count (an indented one is text there).
std::optional<std::size_t> fenced_div_closing_line(const Source& source, std::size_t a,
                                                   std::size_t limit, std::size_t colon_count,
                                                   bool at_margin);

// The fewest colons of a div fence.
inline constexpr std::size_t kFewestDivFenceColons = 3;

// The line that closes the code fence opened at line a: at most three
// spaces, a run of at least opener.run_length of opener.fence_char, then
// only whitespace.
std::optional<std::size_t> code_fence_closing_line(const Source& source, std::size_t a,
                                                   std::size_t limit, const FenceOpener& opener);

} // namespace tovrin
