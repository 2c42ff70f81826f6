// Line filling: the words of one prepared paragraph become output lines, as a
// list of WrappedLines over a list of TextFragments. Filling is greedy against
// a first-line and a continuation limit; an over-long link may be split into
// pieces. A line other than the first must never start like a Markdown block:
// the filler keeps the last finished line pending so that words can still move
// from its end to the next line, and when nothing helps it reports failure so
// that the caller leaves the paragraph as it was read.
#pragma once

#include "core/document/wrap_plan.h"
#include "core/source.h"
#include "core/wrap/paragraph_prep.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// A word on a line under construction: a slice of the prepared text, or of a
// piece of a split link kept by the filler. Plain data, so that lines of
// words are copied and cleared without touching the heap.
struct FillWord {
    std::string_view borrowed;
    std::uint64_t width = 0; // Unicode scalar values

    std::string_view text() const { return borrowed; }
};

// The output side of filling for one paragraph segment, used for every run of
// it (hard-break chunks and sentences), so that the line count and the guard
// carry over between runs.
struct LineFiller {
    LineFiller(std::vector<WrappedLine>& lines, std::vector<TextFragment>& fragments,
               std::string_view text, std::span<const ByteRange> no_split,
               std::string_view first_prefix, std::string_view continuation_prefix, bool guard);

    std::vector<WrappedLine>* lines;      // borrowed
    std::vector<TextFragment>* fragments; // borrowed
    std::string_view text;                // the prepared text
    std::span<const ByteRange> no_split;  // sorted by start
    std::string_view first_prefix;
    std::string_view continuation_prefix;
    bool text_has_line_break = false; // found once, for the sub-line test of every line
    std::uint64_t line_count = 0;     // lines pushed over all runs
    // Refuse lines after the first that would start like a Markdown block.
    bool guard = true;
    // Whether an over-long link may be split over lines: only when the
    // paragraph's links are normalised, so that the pieces read back as the
    // same link (see PreparedParagraph::links_normalisable).
    bool split_long_links = true;
    // Whether the words that would start a continuation line like a block
    // may go up to the end of the line before (which then stands over its
    // limit) when no word can come down from it, instead of failing the
    // fill: a failed fill leaves the whole paragraph as read (inside a
    // list, quote, note or definition the whole container), every line of
    // it, where one line over its limit is all the piece needs.
    bool lift_block_starts = false;
    // The pieces of split links, which words point into; each on its own, so
    // that adding a piece moves none of the others.
    std::vector<std::unique_ptr<std::string>> link_pieces;
};

// A line under construction; width is the words' widths plus one per gap.
struct FillLine {
    std::vector<FillWord> words;
    std::uint64_t width = 0;
};

struct FillState {
    FillLine current;
    std::optional<FillLine> pending; // the last finished line, not yet pushed
    std::uint64_t current_limit = 0;
    std::uint64_t continuation_limit = 0;
    // The first two words of the last current line found not to start a
    // block, when those two alone decided it: a line that still starts with
    // them needs no new test as words are added at its end.
    std::string_view clear_first;
    std::string_view clear_second;
};

// A run of words of the prepared text: the words of one hard-break chunk or
// one sentence.
struct FillRun {
    std::string_view text;
    std::span<const WrapWord> words;
};

// Fills the run greedily: the first line within first_limit, the others within
// continuation_limit; the run's last line ends with `suffix` ("", "\\" or
// " \\"). False when a line after the first would start like a block and no
// word can move to prevent it; lines pushed before stay, and the caller drops
// the whole result.
bool fill_lines(LineFiller& filler, const FillRun& run, std::uint64_t first_limit,
                std::uint64_t continuation_limit, std::string_view suffix);

// All words of the run on one line, without limit; false, and nothing
// pushed, when the guard refuses the line (see push_line_guarded).
bool push_line(LineFiller& filler, const FillRun& run, std::string_view suffix);

// Pushes one line of words ended by `suffix`. With the guard on it refuses
// (false, nothing pushed) a line that, read with its suffix, starts like a
// block when it is not the segment's first line, and any line in which text
// after a line break inside a word (a code span over two lines) would.
bool push_line_guarded(LineFiller& filler, std::span<const FillWord> words,
                       std::string_view suffix);

// Pushes the pending line (no suffix) and makes `line` the new pending line.
// False when the guard refuses the pending line.
bool flush_pending_line(FillState& state, LineFiller& filler, FillLine line);

// Makes sure the current line does not start like a block, moving words from
// the end of the pending line to its front, or, when none can move and the
// filler allows it (LineFiller::lift_block_starts), the current line's
// leading words to the end of the pending line. False when that is
// impossible. The block-start test reads words that stand one space apart in
// the filler's text, which the run's words are slices of, without copying.
bool avoid_marker_line_start(FillState& state, const LineFiller& filler);

// Appends copies of words to the line, keeping its width.
void push_words(FillLine& line, std::span<const FillWord> words);

} // namespace tovrin
