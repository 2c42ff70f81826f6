#include "workspace/diff.h"

#include "core/internal_error.h"
#include "core/lines.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

namespace tovrin {
namespace {

constexpr std::size_t kContextLines = 3;
// Two changes share a hunk when at most this many equal lines lie between
// them.
constexpr std::size_t kMaxJoiningEqualLines = 5;
// Largest M x N of the two middles for which the exact script is computed.
constexpr std::size_t kExactScriptLimit = 4'000'000;
// How far ahead on each side the window search of the scan looks.
constexpr std::size_t kWindowReach = 64;

using Lines = std::span<const DiffLine>;

void emit(std::vector<DiffOp>& script, DiffOpKind kind, const DiffLine& line) {
    script.push_back(DiffOp{kind, line});
}

void emit_all(std::vector<DiffOp>& script, DiffOpKind kind, Lines lines, std::size_t from,
              std::size_t to) {
    for (std::size_t index = from; index < to; ++index) {
        emit(script, kind, lines[index]);
    }
}

std::size_t common_prefix(Lines old_lines, Lines new_lines) {
    const std::size_t limit = std::min(old_lines.size(), new_lines.size());
    std::size_t prefix = 0;
    while (prefix < limit && old_lines[prefix] == new_lines[prefix]) {
        ++prefix;
    }
    return prefix;
}

// The suffix never takes in a line of the prefix, so a line is never counted
// on both ends.
std::size_t common_suffix(Lines old_lines, Lines new_lines, std::size_t prefix) {
    const std::size_t limit = std::min(old_lines.size(), new_lines.size()) - prefix;
    std::size_t suffix = 0;
    while (suffix < limit &&
           old_lines[old_lines.size() - 1 - suffix] == new_lines[new_lines.size() - 1 - suffix]) {
        ++suffix;
    }
    return suffix;
}

bool within_exact_limit(std::size_t old_count, std::size_t new_count) {
    // Written as a division so that a product beyond 64 bits counts as above.
    return old_count == 0 || new_count <= kExactScriptLimit / old_count;
}

// Longest-common-subsequence script; on a tie the delete comes first, so a
// replaced line shows its delete before its insert.
void exact_middle_script(Lines old_middle, Lines new_middle, std::vector<DiffOp>& script) {
    const std::size_t m = old_middle.size();
    const std::size_t n = new_middle.size();
    const std::size_t width = n + 1;
    // A count never exceeds the shorter middle, which is at most 2,000 lines
    // while M x N stays within the limit, so 16 bits hold every count.
    std::vector<std::uint16_t> lcs((m + 1) * width, 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& {
        return lcs[i * width + j];
    };
    for (std::size_t i = m; i-- > 0;) {
        for (std::size_t j = n; j-- > 0;) {
            if (old_middle[i] == new_middle[j]) {
                at(i, j) = static_cast<std::uint16_t>(at(i + 1, j + 1) + 1);
            } else {
                at(i, j) = std::max(at(i + 1, j), at(i, j + 1));
            }
        }
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < m || j < n) {
        if (i < m && j < n && old_middle[i] == new_middle[j]) {
            emit(script, DiffOpKind::Equal, old_middle[i]);
            ++i;
            ++j;
        } else if (i < m && (j == n || at(i + 1, j) >= at(i, j + 1))) {
            emit(script, DiffOpKind::Delete, old_middle[i]);
            ++i;
        } else {
            emit(script, DiffOpKind::Insert, new_middle[j]);
            ++j;
        }
    }
}

// Where the scan picks up again: so many old and new lines ahead.
struct ResyncPoint {
    std::size_t old_ahead = 0;
    std::size_t new_ahead = 0;
};

struct DiffLineHash {
    std::size_t operator()(const DiffLine& line) const {
        return std::hash<std::string_view>{}(line.content) ^
               static_cast<std::size_t>(line.terminated);
    }
};

// Each distinct new line to its positions in increasing order.
using LineIndex = std::unordered_map<DiffLine, std::vector<std::size_t>, DiffLineHash>;

LineIndex build_line_index(Lines new_middle, std::size_t from) {
    LineIndex index;
    for (std::size_t position = from; position < new_middle.size(); ++position) {
        index[new_middle[position]].push_back(position);
    }
    return index;
}

// The nearest equal pair within a window of lines ahead: smallest total
// distance first, then fewest old lines.
std::optional<ResyncPoint> window_search(Lines old_middle, Lines new_middle, std::size_t i,
                                         std::size_t j) {
    const std::size_t a = std::min(old_middle.size() - i - 1, kWindowReach);
    const std::size_t b = std::min(new_middle.size() - j - 1, kWindowReach);
    for (std::size_t d = 1; d <= a + b; ++d) {
        const std::size_t k_end = std::min(d, a);
        for (std::size_t k = d > b ? d - b : 0; k <= k_end; ++k) {
            if (old_middle[i + k] == new_middle[j + d - k]) {
                return ResyncPoint{k, d - k};
            }
        }
    }
    return std::nullopt;
}

// The cheapest pair by old lines plus new lines skipped, over the whole rest
// of both middles. The scan of old lines stops once skipping them alone costs
// more than the best pair held.
std::optional<ResyncPoint> index_search(Lines old_middle, const LineIndex& index, std::size_t i,
                                        std::size_t j) {
    std::optional<ResyncPoint> best;
    std::size_t best_cost = 0;
    for (std::size_t k = 0; i + k < old_middle.size(); ++k) {
        if (best && k > best_cost) {
            break;
        }
        const auto found = index.find(old_middle[i + k]);
        if (found == index.end()) {
            continue;
        }
        const std::vector<std::size_t>& positions = found->second;
        const auto position = std::lower_bound(positions.begin(), positions.end(), j);
        if (position == positions.end()) {
            continue;
        }
        const std::size_t new_ahead = *position - j;
        if (!best || k + new_ahead < best_cost) {
            best = ResyncPoint{k, new_ahead};
            best_cost = k + new_ahead;
        }
    }
    return best;
}

// A close-to-linear script for middles too large for the exact table.
void resynchronising_middle_script(Lines old_middle, Lines new_middle,
                                   std::vector<DiffOp>& script) {
    const std::size_t m = old_middle.size();
    const std::size_t n = new_middle.size();
    std::size_t i = 0;
    std::size_t j = 0;
    // Built at the first index search and reused: positions below a later j
    // are skipped by the search, so the index never needs rebuilding.
    std::optional<LineIndex> index;
    while (true) {
        while (i < m && j < n && old_middle[i] == new_middle[j]) {
            emit(script, DiffOpKind::Equal, old_middle[i]);
            ++i;
            ++j;
        }
        if (i == m || j == n) {
            emit_all(script, DiffOpKind::Delete, old_middle, i, m);
            emit_all(script, DiffOpKind::Insert, new_middle, j, n);
            return;
        }
        std::optional<ResyncPoint> point = window_search(old_middle, new_middle, i, j);
        if (!point) {
            if (!index) {
                index = build_line_index(new_middle, j);
            }
            point = index_search(old_middle, *index, i, j);
        }
        if (!point) {
            emit_all(script, DiffOpKind::Delete, old_middle, i, m);
            emit_all(script, DiffOpKind::Insert, new_middle, j, n);
            return;
        }
        emit_all(script, DiffOpKind::Delete, old_middle, i, i + point->old_ahead);
        emit_all(script, DiffOpKind::Insert, new_middle, j, j + point->new_ahead);
        i += point->old_ahead;
        j += point->new_ahead;
    }
}

// Equal entries for the common prefix and suffix around the middle script.
std::vector<DiffOp> edit_script(Lines old_lines, Lines new_lines) {
    const std::size_t prefix = common_prefix(old_lines, new_lines);
    const std::size_t suffix = common_suffix(old_lines, new_lines, prefix);
    const Lines old_middle = old_lines.subspan(prefix, old_lines.size() - prefix - suffix);
    const Lines new_middle = new_lines.subspan(prefix, new_lines.size() - prefix - suffix);

    std::vector<DiffOp> script;
    script.reserve(old_lines.size() + new_middle.size());
    emit_all(script, DiffOpKind::Equal, old_lines, 0, prefix);
    if (within_exact_limit(old_middle.size(), new_middle.size())) {
        exact_middle_script(old_middle, new_middle, script);
    } else {
        resynchronising_middle_script(old_middle, new_middle, script);
    }
    emit_all(script, DiffOpKind::Equal, old_lines, old_lines.size() - suffix, old_lines.size());
    return script;
}

bool is_change(const DiffOp& op) {
    return op.kind != DiffOpKind::Equal;
}

// Index of the first change at or after from, or the script's size.
std::size_t next_change(const std::vector<DiffOp>& script, std::size_t from) {
    while (from < script.size() && !is_change(script[from])) {
        ++from;
    }
    return from;
}

std::vector<DiffHunk> diff_hunks(const std::vector<DiffOp>& script) {
    std::vector<DiffHunk> hunks;
    std::size_t from = 0;
    while (true) {
        const std::size_t first_change = next_change(script, from);
        if (first_change == script.size()) {
            return hunks;
        }
        // Everything between from and the change is equal; the previous
        // hunk's entries are never taken again.
        const std::size_t first = first_change - std::min(kContextLines, first_change - from);
        std::size_t last_change = first_change;
        while (true) {
            const std::size_t change = next_change(script, last_change + 1);
            if (change == script.size() || change - last_change - 1 > kMaxJoiningEqualLines) {
                break;
            }
            last_change = change;
        }
        const std::size_t end = std::min(script.size(), last_change + 1 + kContextLines);
        hunks.push_back(DiffHunk{first, end});
        from = end;
    }
}

struct SideCounts {
    std::size_t old_lines = 0;
    std::size_t new_lines = 0;
};

void count_sides(const std::vector<DiffOp>& script, std::size_t from, std::size_t to,
                 SideCounts& counts) {
    for (std::size_t index = from; index < to; ++index) {
        if (script[index].kind != DiffOpKind::Insert) {
            ++counts.old_lines;
        }
        if (script[index].kind != DiffOpKind::Delete) {
            ++counts.new_lines;
        }
    }
}

char marker(DiffOpKind kind) {
    switch (kind) {
    case DiffOpKind::Equal:
        return ' ';
    case DiffOpKind::Delete:
        return '-';
    case DiffOpKind::Insert:
        return '+';
    }
    internal_error("unknown diff entry kind");
}

// before counts the old and new lines above the hunk.
void write_hunk(const std::vector<DiffOp>& script, const DiffHunk& hunk, const SideCounts& before,
                std::string& out) {
    SideCounts inside;
    count_sides(script, hunk.first, hunk.end, inside);
    out += "@@ -";
    out += diff_range_text(before.old_lines + 1, inside.old_lines);
    out += " +";
    out += diff_range_text(before.new_lines + 1, inside.new_lines);
    out += " @@\n";
    for (std::size_t index = hunk.first; index < hunk.end; ++index) {
        const DiffOp& op = script[index];
        out += marker(op.kind);
        out += op.line.content;
        out += '\n';
        if (!op.line.terminated) {
            out += "\\ No newline at end of file\n";
        }
    }
}

} // namespace

std::vector<DiffLine> split_diff_lines(std::string_view text) {
    std::vector<DiffLine> lines;
    LineIterator iterator{text, 0};
    while (const auto line = next_source_line(iterator)) {
        lines.push_back(DiffLine{line->content, !line->terminator.empty()});
    }
    return lines;
}

std::string diff_range_text(std::size_t start, std::size_t count) {
    internal_check(start >= 1, "diff line numbers start at 1");
    if (count == 0) {
        return std::to_string(start - 1) + ",0";
    }
    if (count == 1) {
        return std::to_string(start);
    }
    return std::to_string(start) + "," + std::to_string(count);
}

std::string unified_diff(std::string_view path, std::string_view old_text,
                         std::string_view new_text) {
    std::string out;
    out += "--- ";
    out += path;
    out += "\n+++ ";
    out += path;
    out += '\n';
    const std::vector<DiffLine> old_lines = split_diff_lines(old_text);
    const std::vector<DiffLine> new_lines = split_diff_lines(new_text);
    const std::vector<DiffOp> script = edit_script(old_lines, new_lines);
    SideCounts before;
    std::size_t counted = 0;
    for (const DiffHunk& hunk : diff_hunks(script)) {
        count_sides(script, counted, hunk.first, before);
        counted = hunk.first;
        write_hunk(script, hunk, before, out);
    }
    return out;
}

} // namespace tovrin
