// Lazily built position lists behind the link and emphasis recognisers.
#include "core/wrap/inline/composite_cache.h"

#include "core/lines.h"
#include "core/wrap/inline/scanner.h"

#include <algorithm>
#include <memory>

namespace tovrin {

namespace {

// The scanner's cache, made on first need. A scanner that joined a walk's
// budget takes that walk's depth and budget; any other is made at the depth
// asked, its budget left for work_budget_of to make.
CompositeCache& cache_of(InlineScanner& scanner, std::uint32_t depth) {
    if (!scanner.composite_cache) {
        scanner.composite_cache.emplace();
        if (scanner.joined_depth) {
            scanner.composite_cache->depth = *scanner.joined_depth;
            scanner.composite_cache->budget = scanner.joined_budget;
        } else {
            scanner.composite_cache->depth = depth;
        }
    }
    return *scanner.composite_cache;
}

// Closer run lists given back by dropped caches, kept for the next ones. A
// few suffice (caches nest only as deep as link text inside link text), and a
// list that grew large is let go rather than held by an idle thread.
constexpr std::size_t kMaxSpareCloserRuns = 8;
constexpr std::size_t kMaxSpareCloserRunRoom = 1024;
constexpr std::size_t kFirstCloserRunRoom = 16;

std::vector<std::vector<EmphasisCloserRun>>& spare_closer_run_lists() {
    thread_local std::vector<std::vector<EmphasisCloserRun>> spares;
    return spares;
}

} // namespace

CompositeCache::~CompositeCache() {
    std::vector<std::vector<EmphasisCloserRun>>& spares = spare_closer_run_lists();
    if (closer_runs.capacity() != 0 && closer_runs.capacity() <= kMaxSpareCloserRunRoom &&
        spares.size() < kMaxSpareCloserRuns) {
        closer_runs.clear();
        spares.push_back(std::move(closer_runs));
    }
}

std::vector<EmphasisCloserRun> spare_closer_runs() {
    std::vector<std::vector<EmphasisCloserRun>>& spares = spare_closer_run_lists();
    if (spares.empty()) {
        std::vector<EmphasisCloserRun> fresh;
        fresh.reserve(kFirstCloserRunRoom);
        return fresh;
    }
    std::vector<EmphasisCloserRun> reused = std::move(spares.back());
    spares.pop_back();
    return reused;
}

CompositeCache* composite_cache_for(InlineScanner& scanner, std::uint32_t depth) {
    CompositeCache& cache = cache_of(scanner, depth);
    if (cache.depth != depth) {
        return nullptr;
    }
    return &cache;
}

namespace {

// Room for every link text of an ordinary paragraph to be walked several
// times over (memos are per scanner), far below quadratic work.
constexpr std::uint64_t kBudgetPerByte = 16;
constexpr std::uint64_t kBudgetBase = 4096;

} // namespace

std::uint64_t new_work_budget(std::uint64_t text_length) {
    return kBudgetBase + kBudgetPerByte * text_length;
}

std::uint64_t& work_budget_of(InlineScanner& scanner, std::uint32_t depth) {
    if (!scanner.composite_cache && scanner.joined_budget != nullptr) {
        return *scanner.joined_budget; // what the cache would be made with
    }
    CompositeCache& cache = cache_of(scanner, depth);
    if (cache.budget == nullptr) {
        // Kept in the cache: the scanners of nested link texts that share it
        // are made and dropped while this scanner is in use.
        cache.own_budget = new_work_budget(scanner.text().size());
        cache.budget = &cache.own_budget;
    }
    return *cache.budget;
}

bool spend_work_budget(std::uint64_t& budget, std::uint64_t amount) {
    if (budget < amount) {
        return false;
    }
    budget -= amount;
    return true;
}

void join_work_budget(InlineScanner& scanner, std::uint32_t depth, std::uint64_t& budget) {
    // Most walks ask nothing of the cache: it is made when first needed.
    scanner.composite_cache.reset();
    scanner.joined_budget = &budget;
    scanner.joined_depth = depth;
}

namespace {

std::uint64_t memo_hash(std::uint64_t table, std::uint64_t position) {
    // Positions of one table are consecutive small numbers: the
    // multiplication spreads them over the high bits, which pick the slot.
    return (position ^ (table << 40) ^ (table >> 24)) * 0x9E3779B97F4A7C15ULL;
}

} // namespace

std::size_t PositionMemo::slot_for(std::uint64_t table, std::uint64_t position) const {
    const std::span<const Slot> all = slots();
    const std::size_t mask = all.size() - 1;
    std::size_t index = static_cast<std::size_t>(memo_hash(table, position) >> 32) & mask;
    while (all[index].table != 0 &&
           (all[index].table != table || all[index].position != position)) {
        index = (index + 1) & mask;
    }
    return index;
}

const OptionalEnd* PositionMemo::find(std::uint64_t table, std::uint64_t position) const {
    if (used_ == 0) {
        return nullptr;
    }
    const Slot& slot = slots()[slot_for(table, position)];
    return slot.table == 0 ? nullptr : &slot.answer;
}

void PositionMemo::remember(std::uint64_t table, std::uint64_t position, OptionalEnd answer) {
    // At most half full, so that a probe stays short.
    if (2 * (used_ + 1) > slots().size()) {
        grow();
    }
    Slot& slot = slots()[slot_for(table, position)];
    if (slot.table == 0) {
        slot.table = table;
        slot.position = position;
        ++used_;
    }
    slot.answer = answer;
}

void PositionMemo::grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::span<const Slot> kept = old.empty() ? std::span<const Slot>(inline_) : old;
    slots_.assign(2 * kept.size(), Slot{});
    for (const Slot& slot : kept) {
        if (slot.table != 0) {
            slots_[slot_for(slot.table, slot.position)] = slot;
        }
    }
}

OptionalEnd first_at_or_after(const std::vector<std::uint64_t>& sorted, std::uint64_t from) {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), from);
    if (it == sorted.end()) {
        return std::nullopt;
    }
    return *it;
}

namespace {

std::vector<std::uint64_t> positions_of(std::string_view text, std::string_view needle) {
    std::vector<std::uint64_t> positions;
    std::size_t at = text.find(needle);
    while (at != std::string_view::npos) {
        positions.push_back(at);
        at = text.find(needle, at + needle.size());
    }
    return positions;
}

std::vector<std::uint64_t> line_break_positions(std::string_view text) {
    std::vector<std::uint64_t> positions;
    for (std::size_t at = find_line_break(text, 0); at != std::string_view::npos;
         at = find_line_break(text, at + 1)) {
        positions.push_back(at);
    }
    return positions;
}

} // namespace

namespace {

constexpr std::uint32_t kNoCachedDestinationEnd = UINT32_MAX;

// Builds, from the end of the text back, the ")" that a destination scan
// starting at each position with each quote state finds. Outside quotes a
// "(" is answered by skipping its whole group (the ")" that the scan from
// just after it finds) and going on from there with no quote open.
std::vector<std::uint32_t> build_destination_ends(std::string_view text) {
    const std::size_t n = text.size();
    std::vector<bool> escaped(n + 1, false);
    std::uint64_t backslashes = 0;
    for (std::size_t i = 0; i < n; ++i) {
        escaped[i] = backslashes % 2 == 1;
        backslashes = text[i] == '\\' ? backslashes + 1 : 0;
    }
    enum : std::size_t { kNone = 0, kDouble = 1, kSingle = 2 };
    std::vector<std::uint32_t> ends(3 * (n + 1), kNoCachedDestinationEnd);
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t quotes = kNone; quotes <= kSingle; ++quotes) {
            std::size_t next_quotes = quotes;
            std::uint32_t answer = kNoCachedDestinationEnd;
            bool answered = false;
            const char c = text[i];
            if (!escaped[i]) {
                if (c == '"' && quotes != kSingle) {
                    next_quotes = quotes == kDouble ? kNone : kDouble;
                } else if (c == '\'' && quotes != kDouble) {
                    next_quotes = quotes == kSingle ? kNone : kSingle;
                } else if (c == ')' && quotes == kNone) {
                    answer = static_cast<std::uint32_t>(i);
                    answered = true;
                } else if (c == '(' && quotes == kNone) {
                    const std::uint32_t group_end = ends[3 * (i + 1) + kNone];
                    answer = group_end == kNoCachedDestinationEnd
                                 ? kNoCachedDestinationEnd
                                 : ends[3 * (group_end + 1) + kNone];
                    answered = true;
                }
            }
            ends[3 * i + quotes] = answered ? answer : ends[3 * (i + 1) + next_quotes];
        }
    }
    return ends;
}

} // namespace

OptionalEnd link_destination_end_cached(InlineScanner& scanner, std::uint32_t depth,
                                        std::uint64_t from) {
    const std::string_view text = scanner.text();
    CompositeCache* cache = composite_cache_for(scanner, depth);
    if (cache == nullptr || text.size() >= kNoCachedDestinationEnd) {
        return link_destination_end(text, from);
    }
    if (cache->destination_ends.empty()) {
        const OptionalEnd direct = link_destination_end(text, from);
        cache->destination_scan_work += (direct ? *direct : text.size()) - from;
        if (cache->destination_scan_work > text.size() + 1024) {
            cache->destination_ends = build_destination_ends(text);
        }
        return direct;
    }
    check_inline_position(text, from);
    const std::uint32_t end = cache->destination_ends[3 * from];
    return end == kNoCachedDestinationEnd ? std::nullopt : OptionalEnd(end);
}

bool has_line_break_between(InlineScanner& scanner, std::uint32_t depth, std::uint64_t start,
                            std::uint64_t end) {
    CompositeCache* cache = composite_cache_for(scanner, depth);
    if (cache == nullptr) {
        return contains_line_break(scanner.text().substr(start, end - start));
    }
    if (!cache->line_breaks) {
        cache->line_breaks = line_break_positions(scanner.text());
    }
    const OptionalEnd found = first_at_or_after(*cache->line_breaks, start);
    return found && *found < end;
}

OptionalEnd after_next_greater_than(InlineScanner& scanner, std::uint32_t depth,
                                    std::uint64_t position) {
    const std::string_view text = scanner.text();
    CompositeCache* cache = composite_cache_for(scanner, depth);
    OptionalEnd found;
    if (cache == nullptr) {
        const std::size_t at = text.find('>', position + 1);
        if (at != std::string_view::npos) {
            found = at;
        }
    } else {
        if (!cache->greater_thans) {
            cache->greater_thans = positions_of(text, ">");
        }
        found = first_at_or_after(*cache->greater_thans, position + 1);
    }
    if (!found) {
        return std::nullopt;
    }
    return *found + 1;
}

OptionalEnd after_next_double_closing_brace(InlineScanner& scanner, std::uint32_t depth,
                                            std::uint64_t position) {
    const std::string_view text = scanner.text();
    CompositeCache* cache = composite_cache_for(scanner, depth);
    OptionalEnd found;
    if (cache == nullptr) {
        const std::size_t at = text.find("}}", position);
        if (at != std::string_view::npos) {
            found = at;
        }
    } else {
        if (!cache->double_closing_braces) {
            // Overlapping occurrences count: "}}}" holds "}}" at both offsets.
            std::vector<std::uint64_t> positions;
            for (std::size_t i = 0; i + 1 < text.size(); ++i) {
                if (text[i] == '}' && text[i + 1] == '}') {
                    positions.push_back(i);
                }
            }
            cache->double_closing_braces = std::move(positions);
        }
        found = first_at_or_after(*cache->double_closing_braces, position);
    }
    if (!found) {
        return std::nullopt;
    }
    return *found + 2;
}

} // namespace tovrin
