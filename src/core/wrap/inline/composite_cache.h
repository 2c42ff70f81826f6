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

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrin {

struct InlineScanner;

using OptionalEnd = std::optional<std::uint64_t>;

// Answers by position for every memo of one cache, each memo a numbered
// table, in one open-addressed table of slots. A paragraph's memos take many
// small entries and drop them together: a node per entry made each costly
// to add and to free, and this costs one array that grows by doubling.
class PositionMemo {
public:
    // The answer kept for position in table (tables are numbered from 1),
    // or nothing; the pointer holds until the next remember.
    const OptionalEnd* find(std::uint64_t table, std::uint64_t position) const;
    // Keeps the answer for position in table, replacing one kept before.
    void remember(std::uint64_t table, std::uint64_t position, OptionalEnd answer);

private:
    struct Slot {
        std::uint64_t table = 0; // 0: the slot is free
        std::uint64_t position = 0;
        OptionalEnd answer;
    };

    // Most paragraphs keep a handful of answers: they stay in a table held
    // inline, and a grown one is allocated only for more.
    static constexpr std::size_t kInlineSlots = 8;

    std::span<Slot> slots() { return slots_.empty() ? std::span<Slot>(inline_) : slots_; }
    std::span<const Slot> slots() const {
        return slots_.empty() ? std::span<const Slot>(inline_) : slots_;
    }
    // The slot that holds the key, or the free slot where it would go.
    std::size_t slot_for(std::uint64_t table, std::uint64_t position) const;
    void grow();

    std::array<Slot, kInlineSlots> inline_{};
    std::vector<Slot> slots_; // empty while the inline table is in use
    std::size_t used_ = 0;
};

// The tables of CompositeCache::memo.
constexpr std::uint64_t kValidatedLinkMemo = 1;   // link_span_at with text validation
constexpr std::uint64_t kUnvalidatedLinkMemo = 2; // link_span_at without it
constexpr std::uint64_t kAtomMemo = 3;            // emphasis_atom_at

// A run of "*" or "_" that can close emphasis of its own length, by its
// closer_key and start.
struct EmphasisCloserRun {
    std::uint64_t key = 0;
    std::uint64_t position = 0;

    friend auto operator<=>(const EmphasisCloserRun&, const EmphasisCloserRun&) = default;
};

struct CompositeCache {
    CompositeCache() = default;
    // Gives the closer run list back to the thread (see spare_closer_runs).
    ~CompositeCache();
    // budget may point into the cache itself: it stays where it was made.
    CompositeCache(const CompositeCache&) = delete;
    CompositeCache& operator=(const CompositeCache&) = delete;

    // The nesting depth this scanner is asked at. Answers found at one depth
    // are only reused at that depth.
    std::uint32_t depth = 0;
    // Bytes of link text that normalisations started from here may still
    // walk; shared with the scanners of nested link texts, and owned by the
    // outermost walk. A budget made for this scanner is own_budget (see
    // work_budget_of). Null until made or joined.
    std::uint64_t* budget = nullptr;
    std::uint64_t own_budget = 0;

    // The link and emphasis atom answers by position (see the tables
    // above) and, in table closer_memo_table(key), from a scan position where
    // no construct is being stepped over, the first closer of that key that
    // the scan meets (or none).
    PositionMemo memo;

    // Every run that can close emphasis of its own length, sorted by key
    // and then start; its room is one a cache dropped before, if any.
    bool closer_runs_built = false;
    std::vector<EmphasisCloserRun> closer_runs;
    // Found on first need: the same runs, less those inside the code spans
    // and math met by a scan from the text's start; and those stretches
    // (with escaped backtick runs) as start and end pairs in text order.
    bool code_stretches_built = false;
    std::vector<EmphasisCloserRun> free_closer_runs;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> code_stretches;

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

// An empty closer run list with the room of one that a dropped cache gave
// back on this thread, or a fresh one reserved for a few runs. Most
// paragraphs with emphasis list a few runs, and each has a cache of its own.
std::vector<EmphasisCloserRun> spare_closer_runs();

inline std::uint64_t closer_key(char character, std::uint64_t length) {
    return (length << 1) | (character == '_' ? 1U : 0U);
}

// The memo table of the closers met from scan positions for one closer key.
inline std::uint64_t closer_memo_table(std::uint64_t key) {
    return kAtomMemo + 1 + key;
}

// The scanner's memo, made on first use. Nothing when the scanner's memo was
// made for another depth (the caller then computes without it).
CompositeCache* composite_cache_for(InlineScanner& scanner, std::uint32_t depth);

// The work budget of the scanner (made for its text on first use; depth is
// the one the scanner is asked at, as for composite_cache_for).
std::uint64_t& work_budget_of(InlineScanner& scanner, std::uint32_t depth);
// A new budget for normalisations that start from a text of this length; the
// caller keeps it while the walks that draw on it run.
std::uint64_t new_work_budget(std::uint64_t text_length);
// Takes amount from the budget; false (and nothing taken) when it is short.
bool spend_work_budget(std::uint64_t& budget, std::uint64_t amount);
// Gives a scanner made for nested link text its depth and the budget.
// The scanner keeps a pointer to the budget, which must outlive its use.
void join_work_budget(InlineScanner& scanner, std::uint32_t depth, std::uint64_t& budget);

// normalize_link_text and collapse_inline_whitespace drawing on a budget.
std::optional<std::string> normalize_link_text_within(std::string_view text, bool is_link,
                                                      std::uint32_t depth, std::uint64_t& budget);
std::string collapse_inline_whitespace_within(std::string_view text, std::uint32_t depth,
                                              std::uint64_t& budget);
// Whether normalize_link_text_within would give a text, spending the same
// budget; plain text is answered without being written out.
bool link_text_normalises(std::string_view text, bool is_link, std::uint32_t depth,
                          std::uint64_t& budget);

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
