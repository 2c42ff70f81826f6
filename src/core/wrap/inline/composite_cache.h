// The memo that an InlineScanner carries for the link and emphasis
// recognisers. Emphasis searches for a closer from every opener to the end of
// the text and link recognition may normalise a whole link text; remembering
// what each search found keeps a text full of unclosed openers linear.
//
// Link text is normalised on a scanner of its own, which may again normalise
// the text of links nested inside emphasis inside it. Memos cannot be shared
// between such scanners (their texts differ), so every normalisation started
// from one outermost scanner draws on one work budget proportional to that
// scanner's text: once it is spent, nested link text is no longer accepted
// and the construct around it is left as written.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovrin {

struct InlineScanner;

using OptionalEnd = std::optional<std::uint64_t>;

// Answers by text position.
using PositionMemo = std::pmr::unordered_map<std::uint64_t, OptionalEnd>;

struct CompositeCache {
    // Every map of the cache takes its nodes from here and gives them back
    // all at once with the cache: a scanner makes many small entries and
    // drops them together, so one block from the heap serves a whole
    // paragraph. Declared first, so that it outlives the maps.
    std::pmr::monotonic_buffer_resource arena;

    // The nesting depth this scanner is asked at. Answers found at one depth
    // are only reused at that depth.
    std::uint32_t depth = 0;
    // Bytes of link text that normalisations started from here may still
    // walk; shared with the scanners of nested link texts.
    std::shared_ptr<std::uint64_t> budget;

    // link_span_at answers by position, with and without text validation.
    PositionMemo links_validated{&arena};
    PositionMemo links_unvalidated{&arena};
    // emphasis_atom_at answers by position.
    PositionMemo atoms{&arena};

    // Every run of "*" or "_" that can close emphasis of its own length,
    // keyed by closer_key(character, length): the run starts in text order.
    bool closer_runs_built = false;
    std::pmr::unordered_map<std::uint64_t, std::vector<std::uint64_t>> closer_runs{&arena};
    // The same runs, less those inside the code spans and math met by a
    // scan from the text's start, and those stretches (with escaped backtick
    // runs) as start and end pairs in text order.
    std::pmr::unordered_map<std::uint64_t, std::vector<std::uint64_t>> free_closer_runs{&arena};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> code_stretches;
    // For each closer key: from a scan position where no construct is being
    // stepped over, the first closer the scan meets (or none).
    std::pmr::unordered_map<std::uint64_t, PositionMemo> closer_from{&arena};

    // Bytes read so far by direct searches for a link destination's ")",
    // and, once that grows past the text's length, the answers for every
    // start: destination_ends[3 * p + quotes] is the ")" found from p with
    // no quote, a double quote or a single quote open (kNoDestinationEnd: none).
    std::uint64_t destination_scan_work = 0;
    std::vector<std::uint32_t> destination_ends;

    // Positions of line breaks (LF or CR), of ">" and of "}}", in text order.
    std::optional<std::vector<std::uint64_t>> line_breaks;
    std::optional<std::vector<std::uint64_t>> greater_thans;
    std::optional<std::vector<std::uint64_t>> double_closing_braces;
};

inline std::uint64_t closer_key(char character, std::uint64_t length) {
    return (length << 1) | (character == '_' ? 1U : 0U);
}

// The scanner's memo, made on first use. Nothing when the scanner's memo was
// made for another depth (the caller then computes without it).
CompositeCache* composite_cache_for(InlineScanner& scanner, std::uint32_t depth);

// The work budget of the scanner (made for its text on first use; depth is
// the one the scanner is asked at, as for composite_cache_for).
std::shared_ptr<std::uint64_t> work_budget_of(InlineScanner& scanner, std::uint32_t depth);
// A new budget for normalisations that start from a text of this length.
std::shared_ptr<std::uint64_t> new_work_budget(std::uint64_t text_length);
// Takes amount from the budget; false (and nothing taken) when it is short.
bool spend_work_budget(std::uint64_t& budget, std::uint64_t amount);
// Gives a scanner made for nested link text its depth and the budget.
void join_work_budget(InlineScanner& scanner, std::uint32_t depth,
                      std::shared_ptr<std::uint64_t> budget);

// normalize_link_text and collapse_inline_whitespace drawing on a budget.
std::optional<std::string> normalize_link_text_within(std::string_view text, bool is_link,
                                                      std::uint32_t depth,
                                                      const std::shared_ptr<std::uint64_t>& budget);
std::string collapse_inline_whitespace_within(std::string_view text, std::uint32_t depth,
                                              const std::shared_ptr<std::uint64_t>& budget);
// Whether normalize_link_text_within would give a text, spending the same
// budget; plain text is answered without being written out.
bool link_text_normalises(std::string_view text, bool is_link, std::uint32_t depth,
                          const std::shared_ptr<std::uint64_t>& budget);

// link_destination_end on the scanner's text, the same answer through a table
// of every start once direct searches have read more than the text's length.
OptionalEnd link_destination_end_cached(InlineScanner& scanner, std::uint32_t depth,
                                        std::uint64_t from);

// The first position in sorted that is at least from, if any.
OptionalEnd first_at_or_after(const std::vector<std::uint64_t>& sorted, std::uint64_t from);

// Whether the scanner's text holds a line break in [start, end).
bool has_line_break_between(InlineScanner& scanner, std::uint32_t depth, std::uint64_t start,
                            std::uint64_t end);

// Just after the first ">" after position, or nothing.
OptionalEnd after_next_greater_than(InlineScanner& scanner, std::uint32_t depth,
                                    std::uint64_t position);

// Just after the first "}}" at or after position, or nothing.
OptionalEnd after_next_double_closing_brace(InlineScanner& scanner, std::uint32_t depth,
                                            std::uint64_t position);

} // namespace tovrin
