// The inline scanning context and the recognisers of the simplest inline
// constructs of Markdown prose: escapes, code spans, inline math, brackets,
// link destinations, reference links and citations.
//
// Every recogniser answers, for one text and one byte position, whether its
// construct starts there and where it ends (the exclusive end), or gives no
// construct. Positions handed in are character boundaries within the text;
// anything else is an internal error.
//
// An InlineScanner borrows one text for one scan (a paragraph, a table row, a
// heading) and keeps lazily built caches so that a text full of unclosed
// openers is still handled in time linear in its length. The answers through
// a scanner always equal the direct answers of the plain functions.
#pragma once

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/source.h"
#include "core/utf8.h"
#include "core/wrap/inline/composite_cache.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovrin {

// A (start, end) pair of byte offsets.
using OffsetPair = std::pair<std::uint64_t, std::uint64_t>;

// A map from positions to positions kept as a vector of (key, value) pairs
// sorted by key, ascending or descending as it was built; the maps are
// filled in key order, so they need no hashing and one allocation.
struct PositionMap {
    bool descending = false;
    std::vector<OffsetPair> entries;
};

std::optional<std::uint64_t> position_map_find(const PositionMap& map, std::uint64_t key);

// A bracket-like map built from the end of the text back to `origin`; the
// stack is the state of that backward scan at `origin`, kept so that the map
// can be extended further back without scanning again.
struct MatchingMap {
    bool built = false;
    std::uint64_t origin = 0;
    PositionMap ends;
    std::vector<std::uint64_t> stack;
};

// The backtick runs of a text, for finding where a code span closes: a
// span opened by v backticks closes at the first later run holding at least
// v. `next_longer[i]` is the first run after run i that holds more
// backticks than it (runs.size() when there is none): a search for v
// backticks can leap from a shorter run to its next longer one, as the runs
// between hold no more. `chain` memoises, for the run `chain_of`, the
// leaps from the run after it: runs of rising length, so that questions
// asked at every backtick of one long run are each a binary search.
struct BacktickRuns {
    std::vector<std::uint64_t> starts;
    std::vector<std::uint64_t> lengths;
    std::vector<std::uint64_t> next_longer;
    std::uint64_t chain_of = 0;
    bool chain_valid = false;
    std::vector<std::uint64_t> chain;
};

// What one forward search for a byte found: from `from`, the first
// occurrence is `found` (none when the text holds none from there on).
struct ByteSearchMemo {
    bool valid = false;
    std::uint64_t from = 0;
    std::optional<std::uint64_t> found;
};

// Tables of template tag bodies on long lines, defined by the template tag
// recogniser.
struct TemplateBodyCache;

struct InlineScanner {
public:
    explicit InlineScanner(std::string_view text);
    // `verbatim_spans` ([start, end) pairs) are sorted by start, do not
    // overlap, and are given in a coordinate system where a text position p
    // is p + base. The list is borrowed and must outlive the scanner.
    InlineScanner(std::string_view text, std::span<const ByteRange> verbatim_spans,
                  std::uint64_t base);

    InlineScanner(const InlineScanner&) = delete;
    InlineScanner& operator=(const InlineScanner&) = delete;

    std::string_view text() const { return text_; }
    std::uint64_t base() const { return base_; }
    std::span<const ByteRange> verbatim_spans() const { return verbatim_spans_; }

    // Caches. Public so that the recognisers of each construct (kept in
    // their own files) can fill them; nothing else should touch them.
    // Every "#}" of the text with the start of its line, in text order.
    std::optional<std::vector<OffsetPair>> template_comment_closers;
    // Position after "[" -> position of its "]"; valid for the "[" from
    // `origin` on.
    MatchingMap bracket_map;
    // The backtick runs of the whole text, built once direct searches for a
    // code span's close have passed more bytes than the text holds.
    std::optional<BacktickRuns> backtick_runs;
    std::uint64_t backtick_search_spent = 0;
    MatchingMap brace_map;  // position of "{" -> position just after its "}"
    ByteSearchMemo next_gt; // the next ">"
    // The backslash run last measured: bytes [start, end) are backslashes and
    // start is the first of its run.
    std::uint64_t backslash_run_start = 0;
    std::uint64_t backslash_run_end = 0;
    // Closing tags "</name" followed by ">" (after White_Space), indexed by
    // the lower-cased name: (position of "<", end after ">") in text order.
    std::optional<std::unordered_map<std::string, std::vector<OffsetPair>>> closing_tags;
    std::shared_ptr<TemplateBodyCache> template_bodies;
    // Owned and filled by the emphasis and link recognisers. Kept in the
    // scanner, as most scanners that make it live for one paragraph and a
    // separate allocation of it cost as much as its use.
    std::optional<CompositeCache> composite_cache;
    // The budget and depth of a walk this scanner joined, until its
    // composite cache is made and takes them over. The walk owns the budget.
    std::uint64_t* joined_budget = nullptr;
    std::optional<std::uint32_t> joined_depth;

private:
    std::string_view text_;
    std::span<const ByteRange> verbatim_spans_;
    std::uint64_t base_ = 0;
};

// Checks the position contract of every recogniser: within the text (the
// end of the text included) and on a character boundary. Asked at the start
// of every recogniser, so inline.
inline void check_inline_position(std::string_view text, std::uint64_t position) {
    internal_check(position <= text.size() && is_char_boundary(text, position),
                   "inline position is not a character boundary of the text");
}

// ---- Character sets ----------------------------------------------------

// "!", ",", ".", ":", ";", "?".
bool is_trailing_punctuation(char c);
// Equal lengths and equal bytes once ASCII letters are lower-cased.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
// The character that starts at `position` has the White_Space property.
bool white_space_at(std::string_view text, std::uint64_t position);
// The character at `position` is alphabetic / alphanumeric (see unicode.h);
// false at the end of the text.
bool alphabetic_at(std::string_view text, std::uint64_t position);
bool alphanumeric_at(std::string_view text, std::uint64_t position);
// Byte length of the character at `position`.
std::uint64_t char_length_at(std::string_view text, std::uint64_t position);

// ---- Escapes, runs and small predicates --------------------------------

// An odd number of backslashes stand directly before position.
bool is_escaped(std::string_view text, std::uint64_t position);
// The same answer, remembering backslash runs so that asking at every
// position of a long run stays linear.
bool is_escaped(InlineScanner& scanner, std::uint64_t position);
std::uint64_t byte_run_length(std::string_view text, std::uint64_t position, char byte);
std::uint64_t trailing_punctuation_end(std::string_view text, std::uint64_t position);
bool contains_line_break(std::string_view text);
bool starts_with_at_or_colon(std::string_view text);

// ---- Code spans and inline math ----------------------------------------

std::optional<std::uint64_t> code_span_at(std::string_view text, std::uint64_t position);
std::optional<std::uint64_t> find_code_span_close(InlineScanner& scanner, std::uint64_t position);
// Offset (within text) of the first "$" at offset 1 or later preceded by an
// even number of backslashes.
std::optional<std::uint64_t> find_math_close(std::string_view text);
std::optional<std::uint64_t> math_span_at(std::string_view text, std::uint64_t position);
std::optional<std::uint64_t> code_or_math_span_at(InlineScanner& scanner, std::uint64_t position);
// Every code span and inline math of the text, in order, wherever it stands
// (link text included): a backtick run that opens no code span is text as a
// whole.
std::vector<ByteRange> code_and_math_spans(InlineScanner& scanner);

// ---- Brackets, links, references and citations --------------------------

// Position of the "]" that closes a bracket opened just before `from`.
std::optional<std::uint64_t> matching_bracket(std::string_view text, std::uint64_t from);
std::optional<std::uint64_t> matching_bracket_cached(InlineScanner& scanner, std::uint64_t from);
// Position of the ")" that closes a link destination starting at `from`.
std::optional<std::uint64_t> link_destination_end(std::string_view text, std::uint64_t from);
std::optional<std::uint64_t> reference_link_span_at(InlineScanner& scanner, std::uint64_t position);
std::uint64_t citation_key_end(std::string_view text, std::uint64_t from);
bool is_citation_list(std::string_view text);

} // namespace tovrin
