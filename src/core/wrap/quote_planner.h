// The planner of block quotes. A one-level quote holding a single paragraph
// is re-filled behind a uniform "> " prefix; a quote whose lines are all
// equally deep (two levels or more) is one paragraph behind the spaced
// markers of that depth, its line breaks kept under the wrap mode none; a
// quote of mixed depths is normalised line by line, but only under the wrap
// mode none; a quote holding block structure of its own (blank quote lines
// between paragraphs, headings, lists, fences, tables) becomes a nested Markdown
// document with the marker put back in front of every line. Anything else is
// written as read.
#pragma once

#include "core/document/wrap_plan.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrin {

// Quotes deeper than this are written as read: behind a prefix of a marker
// per level every filled line would repeat the whole prefix, so re-filling a
// very deep quote could write far more than it read, and laid out as a nested
// document every level would be parsed and written once more.
inline constexpr std::uint64_t kMaxPlannedQuoteDepth = 100;

// A line that is at least two quote levels deep.
struct QuoteDepth {
    std::string_view line;    // the line's content
    std::uint64_t indent = 0; // leading spaces
    std::uint64_t depth = 0;  // number of ">" markers, at least 2
    std::string_view rest;    // after the last marker and its optional space
};

// The depth of a line of two or more levels, or nothing for a line of zero
// or one level, a line indented by more than 3 spaces or a line of spaces.
std::optional<QuoteDepth> quote_depth(std::string_view line);

// Whether some quote line holds block structure: a blank quote line (at any
// depth), a rest that opens a nested block (list, fence, table and the
// like), or a line whose text behind its innermost marker opens any block
// (a heading, a rule, an HTML block, a setext underline): such a line is no
// paragraph text, so the quote is laid out as a nested document.
bool quote_has_nested_block(std::string_view text);

// The plan of one block quote: always a Fallback whose first alternative is
// the re-filled quote and whose second is the quote as a nested document.
// An alert or callout (a first line opening with "[!TYPE]" behind its
// markers) keeps its marker lines as read, and the rest of the quote is
// planned so in the first alternative. Every fragment refers to text.
WrapPlan plan_block_quote(std::string_view text);

// The line-by-line plan of a quote whose lines are two or more levels deep
// but differ from each other: a Choice that normalises the markers under the
// wrap mode none and gives no plan under every other mode.
WrapPlan plan_nested_quote(std::string_view text);

} // namespace tovrin
