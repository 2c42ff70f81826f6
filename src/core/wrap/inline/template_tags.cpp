// Template tags: an opener of one of the configured delimiter pairs, a body
// on the same line in which quotes hide the closer and braces must balance,
// and the closer.
//
// A body is first scanned directly. A scan that runs long (a long line full
// of openers, such as "{{{{{{...") switches to tables of the line built once:
// the quote state of a scan depends on where it started, but a scan started
// outside quotes is in one of five quote states at every later position, so
// for every position and quote state the tables give the next position
// outside quotes, and for every position outside quotes the first "event" at
// the same brace depth (a closer or a "}" that would close a brace the body
// never opened). Every question on that line is then answered in constant
// time.
#include "core/wrap/inline/template_tags.h"

#include "core/utf8.h"
#include "core/wrap/inline/braces.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace tovrin {

namespace {

constexpr std::uint64_t kDirectScanBudget = 1024;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

bool is_pair(const DelimiterPair& pair, std::string_view open, std::string_view close) {
    return pair.open == open && pair.close == close;
}

bool contains_line_break_char(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

// The tables of one closer over one line, from `start` to the line's end.
// Positions are stored as offsets from `start`; kNone for "none on the line".
struct TemplateBodyIndex {
    std::string closer;
    std::uint64_t start = 0;
    std::uint64_t line_end = 0;
    // For a scan outside quotes at a position: the first closer or "}" at
    // the same brace depth (event), and the first "}" at that depth (close).
    std::vector<std::uint32_t> event;
    std::vector<std::uint32_t> close;
    // For a scan inside a double or single quote (with or without an escape
    // pending) at a position: the position where the quote has closed.
    std::vector<std::uint32_t> double_exit;
    std::vector<std::uint32_t> double_escaped_exit;
    std::vector<std::uint32_t> single_exit;
    std::vector<std::uint32_t> single_escaped_exit;
};

struct TemplateBodyCache {
    std::vector<TemplateBodyIndex> indexes; // at most one per closer
};

namespace {

std::uint64_t line_end_from(std::string_view text, std::uint64_t start) {
    const std::uint64_t end = text.find_first_of("\r\n", start);
    return end == std::string_view::npos ? text.size() : end;
}

// Built only for lines shorter than kNone bytes from `start`.
TemplateBodyIndex build_body_index(std::string_view text, std::uint64_t start,
                                   std::string_view closer) {
    TemplateBodyIndex index;
    index.closer = std::string(closer);
    index.start = start;
    const std::uint64_t line_end = line_end_from(text, start);
    index.line_end = line_end;
    const std::size_t size = line_end - start + 1; // the line end itself: nothing
    index.event.assign(size, kNone);
    index.close.assign(size, kNone);
    index.double_exit.assign(size, kNone);
    index.double_escaped_exit.assign(size, kNone);
    index.single_exit.assign(size, kNone);
    index.single_escaped_exit.assign(size, kNone);
    const auto at = [&](const std::vector<std::uint32_t>& table, std::uint32_t offset) {
        return offset == kNone ? kNone : table[offset];
    };
    for (std::uint64_t i = line_end; i > start;) {
        --i;
        if (is_utf8_continuation(static_cast<unsigned char>(text[i]))) {
            continue;
        }
        const auto u = static_cast<std::uint32_t>(i - start);
        const auto next = static_cast<std::uint32_t>(i + char_length_at(text, i) - start);
        const char c = text[i];

        // Inside quotes nothing but the quote, and the escapes, count.
        index.double_escaped_exit[u] = index.double_exit[next];
        index.single_escaped_exit[u] = index.single_exit[next];
        index.double_exit[u] = c == '\\'  ? index.double_escaped_exit[next]
                               : c == '"' ? next
                                          : index.double_exit[next];
        index.single_exit[u] = c == '\\'   ? index.single_escaped_exit[next]
                               : c == '\'' ? next
                                           : index.single_exit[next];

        // Outside quotes.
        const bool closer_here = text.substr(i).starts_with(closer);
        if (c == '}') {
            index.event[u] = u;
            index.close[u] = u;
            continue;
        }
        std::uint32_t after = next; // where the scan goes on at the same depth
        if (c == '"') {
            after = index.double_exit[next];
        } else if (c == '\'') {
            after = index.single_exit[next];
        } else if (c == '{') {
            const std::uint32_t matching = index.close[next];
            after =
                matching == kNone
                    ? kNone
                    : static_cast<std::uint32_t>(matching + char_length_at(text, start + matching));
        }
        index.close[u] = at(index.close, after);
        index.event[u] = closer_here ? u : at(index.event, after);
    }
    return index;
}

// The tables of the scanner for `closer` that cover position `s`, if any.
TemplateBodyIndex* covering_index(InlineScanner& scanner, std::string_view closer,
                                  std::uint64_t s) {
    if (!scanner.template_bodies) {
        return nullptr;
    }
    for (TemplateBodyIndex& index : scanner.template_bodies->indexes) {
        if (index.closer == closer && s >= index.start && s <= index.line_end) {
            return &index;
        }
    }
    return nullptr;
}

// The end of the tag a candidate (not in comment mode) finds through the
// tables, built for its line when none cover its scan start yet, or none.
std::optional<std::uint64_t> indexed_candidate_end(InlineScanner& scanner,
                                                   const TemplateTagCandidate& candidate) {
    const std::string_view text = scanner.text();
    const std::string_view closer = candidate.pair->close;
    const std::uint64_t s = candidate.scan_start;
    TemplateBodyIndex* index = covering_index(scanner, closer, s);
    if (index == nullptr) {
        if (line_end_from(text, s) - s >= kNone) {
            // Beyond what the tables address: scan this one body directly.
            TemplateTagCandidate alone = candidate;
            return scan_template_tag(text, std::span<TemplateTagCandidate>(&alone, 1));
        }
        if (!scanner.template_bodies) {
            scanner.template_bodies = std::make_shared<TemplateBodyCache>();
        }
        std::vector<TemplateBodyIndex>& indexes = scanner.template_bodies->indexes;
        auto it = std::find_if(indexes.begin(), indexes.end(), [&](const TemplateBodyIndex& other) {
            return other.closer == closer;
        });
        if (it == indexes.end()) {
            indexes.push_back(build_body_index(text, s, closer));
            index = &indexes.back();
        } else {
            *it = build_body_index(text, s, closer); // one line per closer is kept
            index = &*it;
        }
    }
    const std::uint32_t event = index->event[s - index->start];
    if (event == kNone) {
        return std::nullopt;
    }
    const std::uint64_t e = index->start + event;
    if (text.substr(e).starts_with(closer)) {
        return e + closer.size();
    }
    return std::nullopt; // a "}" that closes no brace of the body
}

enum class ScanOutcome { Found, None, OverBudget };

struct ScanResult {
    ScanOutcome outcome = ScanOutcome::None;
    std::uint64_t end = 0;
};

ScanResult scan_candidates(std::string_view text, std::span<TemplateTagCandidate> candidates,
                           std::uint64_t budget) {
    if (candidates.empty()) {
        return {};
    }
    std::uint64_t e = candidates[0].scan_start;
    for (const TemplateTagCandidate& candidate : candidates) {
        e = std::min(e, candidate.scan_start);
    }
    const std::uint64_t first = e;
    while (e < text.size()) {
        if (e - first >= budget) {
            return {ScanOutcome::OverBudget, 0};
        }
        const char c = text[e];
        if (c == '\n' || c == '\r') {
            return {};
        }
        bool any_active = false;
        for (TemplateTagCandidate& candidate : candidates) {
            if (!candidate.active || candidate.scan_start > e) {
                any_active = any_active || candidate.active;
                continue;
            }
            if (candidate.comment_mode || (candidate.quote < 0 && candidate.brace_depth == 0)) {
                if (text.substr(e).starts_with(candidate.pair->close)) {
                    return {ScanOutcome::Found, e + candidate.pair->close.size()};
                }
                if (candidate.comment_mode) {
                    any_active = true;
                    continue;
                }
            }
            if (candidate.quote < 0) {
                if (c == '"' || c == '\'') {
                    candidate.quote = c;
                } else if (c == '{') {
                    ++candidate.brace_depth;
                } else if (c == '}') {
                    if (candidate.brace_depth == 0) {
                        candidate.active = false;
                    } else {
                        --candidate.brace_depth;
                    }
                }
            } else if (candidate.escape_pending) {
                candidate.escape_pending = false;
            } else if (c == '\\') {
                candidate.escape_pending = true;
            } else if (c == candidate.quote) {
                candidate.quote = -1;
            }
            any_active = any_active || candidate.active;
        }
        if (!any_active) {
            return {};
        }
        e += char_length_at(text, e);
    }
    return {};
}

// The end of the tag the candidates (all for one position) find, if any.
std::optional<std::uint64_t> tag_end(InlineScanner& scanner,
                                     std::span<TemplateTagCandidate> candidates) {
    // Once a line has tables for every candidate's closer they answer at
    // once; otherwise a direct scan, which gives up when it runs long.
    const bool indexed =
        std::all_of(candidates.begin(), candidates.end(), [&](const TemplateTagCandidate& c) {
            return c.comment_mode ||
                   covering_index(scanner, c.pair->close, c.scan_start) != nullptr;
        });
    if (!indexed) {
        // The scan changes only the scanning state of the candidates, not
        // the pair, scan start and mode that the tables need.
        const ScanResult direct = scan_candidates(scanner.text(), candidates, kDirectScanBudget);
        if (direct.outcome == ScanOutcome::Found) {
            return direct.end;
        }
        if (direct.outcome == ScanOutcome::None) {
            return std::nullopt;
        }
    }
    // Every candidate on its own; the closer that starts first wins, and at
    // one position the earlier pair.
    std::optional<std::uint64_t> best_start;
    std::optional<std::uint64_t> end;
    for (const TemplateTagCandidate& candidate : candidates) {
        std::optional<std::uint64_t> candidate_end;
        if (candidate.comment_mode) {
            // Its closer is known to be on this line.
            const std::vector<OffsetPair>& closers = *scanner.template_comment_closers;
            const auto it = std::lower_bound(closers.begin(), closers.end(), candidate.scan_start,
                                             [](const OffsetPair& closer, std::uint64_t value) {
                                                 return closer.second < value;
                                             });
            candidate_end = it->second + candidate.pair->close.size();
        } else {
            candidate_end = indexed_candidate_end(scanner, candidate);
        }
        if (candidate_end) {
            const std::uint64_t start = *candidate_end - candidate.pair->close.size();
            if (!best_start || start < *best_start) {
                best_start = start;
                end = candidate_end;
            }
        }
    }
    return end;
}

void build_comment_closers(InlineScanner& scanner) {
    const std::string_view text = scanner.text();
    std::vector<OffsetPair> closers;
    std::uint64_t line_start = 0;
    for (std::uint64_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            line_start = i + 1;
        } else if (text[i] == '#' && i + 1 < text.size() && text[i + 1] == '}') {
            closers.emplace_back(line_start, i);
        }
    }
    scanner.template_comment_closers = std::move(closers);
}

} // namespace

bool template_open_at(std::string_view text, std::uint64_t position, const DelimiterPair& pair) {
    check_inline_position(text, position);
    if (pair.open.empty() || !text.substr(position).starts_with(pair.open)) {
        return false;
    }
    if (is_pair(pair, "{{", "}}")) {
        const std::uint64_t after = position + 2;
        if (after < text.size() && (text[after] == '<' || text[after] == '%')) {
            return false;
        }
    }
    return true;
}

std::optional<TemplateTagCandidate> find_template_comment_ends(InlineScanner& scanner,
                                                               std::uint64_t position,
                                                               const DelimiterPair& pair) {
    check_inline_position(scanner.text(), position);
    if (contains_line_break_char(pair.open) || contains_line_break_char(pair.close)) {
        return std::nullopt;
    }
    TemplateTagCandidate candidate;
    candidate.pair = &pair;
    candidate.scan_start = position + pair.open.size();
    if (is_pair(pair, "{#", "#}")) {
        if (!scanner.template_comment_closers) {
            build_comment_closers(scanner);
        }
        const std::vector<OffsetPair>& closers = *scanner.template_comment_closers;
        const auto it = std::lower_bound(
            closers.begin(), closers.end(), candidate.scan_start,
            [](const OffsetPair& closer, std::uint64_t value) { return closer.second < value; });
        if (it == closers.end() || it->first > candidate.scan_start) {
            return std::nullopt;
        }
        candidate.comment_mode = true;
    }
    return candidate;
}

std::optional<TemplateTagCandidate> template_closer_search_next(InlineScanner& scanner,
                                                                TemplateCloserSearch& search) {
    while (search.next_pair < search.pairs.size()) {
        const DelimiterPair& pair = search.pairs[search.next_pair];
        ++search.next_pair;
        if (template_open_at(scanner.text(), search.position, pair)) {
            if (auto candidate = find_template_comment_ends(scanner, search.position, pair)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> scan_template_tag(std::string_view text,
                                               std::span<TemplateTagCandidate> candidates) {
    const ScanResult result =
        scan_candidates(text, candidates, std::numeric_limits<std::uint64_t>::max());
    if (result.outcome == ScanOutcome::Found) {
        return result.end;
    }
    return std::nullopt;
}

TemplateTagMatch template_tag_at(InlineScanner& scanner, std::uint64_t position,
                                 std::span<const DelimiterPair> pairs) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    std::uint64_t first = 0;
    while (first < pairs.size() && !template_open_at(text, position, pairs[first])) {
        ++first;
    }
    if (first == pairs.size() || is_escaped(scanner, position)) {
        return {};
    }
    std::vector<TemplateTagCandidate> candidates;
    TemplateCloserSearch search{pairs, position, first};
    while (auto candidate = template_closer_search_next(scanner, search)) {
        candidates.push_back(*candidate);
    }
    if (!candidates.empty()) {
        if (const auto end = tag_end(scanner, candidates)) {
            return {TemplateTagKind::Complete, *end};
        }
    }
    if (text.substr(position).starts_with("{#") &&
        std::any_of(pairs.begin(), pairs.end(),
                    [](const DelimiterPair& pair) { return is_pair(pair, "{#", "#}"); }) &&
        attribute_span_at(scanner, position)) {
        return {};
    }
    return {TemplateTagKind::Unclosed, 0};
}

} // namespace tovrin
