// A long list block planned, run and written a stretch of items at a time:
// each stretch's plan and pieces are let go once its text is written, so
// that a list of many thousand items never holds the plan and the pieces of
// all of them together. The text is that of planning, running and writing
// the whole block at once.
#pragma once

#include "core/document/blocks.h"
#include "core/emit.h"
#include "core/options.h"
#include "core/wrap/list_planner.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace tovrin {

// The bytes of a stretch, at least: a stretch ends at the first line after
// them where one may end (see list_stretch_end).
inline constexpr std::size_t kListStretchBytes = 64 * 1024;

// Whether the list block is long enough to be written in stretches: more
// than two of them.
inline bool long_enough_for_stretches(std::string_view text,
                                      std::size_t stretch_bytes = kListStretchBytes) {
    return text.size() / 2 > stretch_bytes;
}

// The list block `text` written out: the written text, or null when the
// block is written as read. Nothing when it is not written in stretches: a
// block of at most two stretches, one that does not split, or one holding a
// nested document that only the output assembly writes; the caller then
// plans it whole.
std::optional<std::unique_ptr<RenderedText>>
write_list_in_stretches(std::string_view text, const ListFollower& follower,
                        const FormatOptions& options, std::span<const DelimiterPair> pairs,
                        ChildMarkdownFormatter format_child, bool gate_by_paragraph = false,
                        std::size_t stretch_bytes = kListStretchBytes);

} // namespace tovrin
