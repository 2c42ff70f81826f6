// Preparation of one paragraph segment of a wrap plan before it is laid out:
// how its own line breaks are treated, its protected spans (computed once and
// kept in the segment), its cutting into chunks at hard line breaks (and, when
// line breaks are kept, at every line break), the preparation of each chunk
// and the joining of the chunks into one prepared paragraph whose break list
// says where each chunk ends and which hard break it carries. Also whether the
// written text can point into the plan's text or needs a copy of its own.
#pragma once

#include "core/document/wrap_plan.h"
#include "core/options.h"
#include "core/source.h"
#include "core/wrap/paragraph_prep.h"
#include "core/wrap_mode.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tovrin {

// One piece of a segment's text ending at a hard line break or a kept line
// break. Offsets are into the segment text; `end` excludes the hard-break
// marker and the trailing blanks.
struct ParagraphChunk {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    HardBreakKind hard_break = HardBreakKind::None;
    std::string_view line_ending; // "\r\n", "\n", "\r" or empty

    friend bool operator==(const ParagraphChunk&, const ParagraphChunk&) = default;
};

// A prepared segment and the fragment by which a written piece refers to its
// text: the segment's own fragment when nothing changed, else a span of the
// block text or an owned copy.
struct PreparedSegment {
    PreparedParagraph paragraph;
    TextFragment text;
};

// How a segment's line breaks are treated under a wrap mode: only the mode
// none looks at the segment's flags.
WrapBehaviour segment_wrap_behaviour(const PlanSegment& segment, const WrapMode& mode);

// The chunks of a segment text under a behaviour, given its protected spans
// (a line end inside a code span breaks nothing). With `abbreviations`, a
// line that ends in one of pandoc's abbreviations ends a chunk as well, so
// that its line break is kept. Empty when the text is not cut: then it is
// prepared whole.
std::vector<ParagraphChunk> cut_paragraph_chunks(std::string_view text,
                                                 std::span<const ProtectedSpan> spans,
                                                 WrapBehaviour behaviour,
                                                 bool abbreviations = false);

// Prepares a Paragraph segment whose text, resolved against block_text, is
// segment_text. Fills the segment's protected-span cache on first use and
// only changes that. Nothing when the paragraph cannot be wrapped: the block
// is then written as it was read.
std::optional<PreparedSegment> prepare_paragraph_segment(PlanSegment& segment,
                                                         std::string_view segment_text,
                                                         std::string_view block_text,
                                                         const FormatOptions& options,
                                                         std::span<const DelimiterPair> pairs);

} // namespace tovrin
