// Two rewrites that give inline markup one canonical form: the text of a
// heading (whitespace collapsed, a trailing attribute block written with single
// spaces, a closing run of "#" before it dropped), and emphasis written with
// "_" rewritten with "*". Where the markup makes no sense to them they leave
// the text as it came.
#pragma once

#include "core/source.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tovrin {

// The canonical text of a heading's text.
std::string normalize_heading_text(std::string_view text);

// How many emphasis spans inside one another canonicalize_emphasis rewrites;
// an emphasis nested deeper is copied as written.
inline constexpr std::uint32_t kMaxEmphasisNesting = 16;

// The text with every "_" emphasis run rewritten as "*". `verbatim_ranges` are
// sorted, non-overlapping ranges copied unchanged, in the coordinates of an
// outer text in which `text` starts at `offset` (an empty list and 0 when there
// are none). The result always has the length of `text`.
std::string canonicalize_emphasis(std::string_view text, std::span<const ByteRange> verbatim_ranges,
                                  std::uint64_t offset);

} // namespace tovrin
