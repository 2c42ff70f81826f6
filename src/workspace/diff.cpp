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
// The line printed after a hunk line whose text line had no terminator.
constexpr std::string_view kNoNewlineLine = "\\ No newline at end of file\n";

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

// A line's number among the distinct lines of the two middles: equal lines
// (content and terminator flag) have equal numbers.
using LineId = std::size_t;

struct InternedMiddles {
    std::vector<LineId> old_ids;
    std::vector<LineId> new_ids;
    std::size_t distinct = 0;
};

struct DiffLineHash {
    std::size_t operator()(const DiffLine& line) const {
        return std::hash<std::string_view>{}(line.content) ^
               static_cast<std::size_t>(line.terminated);
    }
};

// Numbers every middle line in order of first appearance, hashing each line
// once, so that the table and the scan compare numbers instead of bytes.
InternedMiddles intern_middles(Lines old_middle, Lines new_middle) {
    std::unordered_map<DiffLine, LineId, DiffLineHash> numbers;
    numbers.reserve(old_middle.size() + new_middle.size());
    InternedMiddles ids;
    const auto number_all = [&](Lines lines, std::vector<LineId>& out) {
        out.reserve(lines.size());
        for (const DiffLine& line : lines) {
            out.push_back(numbers.try_emplace(line, numbers.size()).first->second);
        }
    };
    number_all(old_middle, ids.old_ids);
    number_all(new_middle, ids.new_ids);
    ids.distinct = numbers.size();
    return ids;
}

// Longest-common-subsequence script; on a tie the delete comes first, so a
// replaced line shows its delete before its insert. The table compares the
// lines' numbers, not their bytes.
void exact_middle_script(Lines old_middle, Lines new_middle, const InternedMiddles& ids,
                         std::vector<DiffOp>& script) {
    const std::size_t m = old_middle.size();
    const std::size_t n = new_middle.size();
    const std::size_t width = n + 1;
    const std::vector<LineId>& old_ids = ids.old_ids;
    const std::vector<LineId>& new_ids = ids.new_ids;
    // A count never exceeds the shorter middle, which is at most 2,000 lines
    // while M x N stays within the limit, so 16 bits hold every count.
    std::vector<std::uint16_t> lcs((m + 1) * width, 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& {
        return lcs[i * width + j];
    };
    for (std::size_t i = m; i-- > 0;) {
        for (std::size_t j = n; j-- > 0;) {
            if (old_ids[i] == new_ids[j]) {
                at(i, j) = static_cast<std::uint16_t>(at(i + 1, j + 1) + 1);
            } else {
                at(i, j) = std::max(at(i + 1, j), at(i, j + 1));
            }
        }
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < m || j < n) {
        if (i < m && j < n && old_ids[i] == new_ids[j]) {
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

// The positions of each distinct new line, in increasing order: those of
// line number k are positions[offsets[k]] up to positions[offsets[k + 1]].
struct LineIndex {
    std::vector<std::size_t> offsets;
    std::vector<std::size_t> positions;
};

LineIndex build_line_index(const InternedMiddles& ids, std::size_t from) {
    const std::vector<LineId>& new_ids = ids.new_ids;
    LineIndex index;
    index.offsets.assign(ids.distinct + 1, 0);
    for (std::size_t position = from; position < new_ids.size(); ++position) {
        ++index.offsets[new_ids[position] + 1];
    }
    for (std::size_t id = 0; id < ids.distinct; ++id) {
        index.offsets[id + 1] += index.offsets[id];
    }
    index.positions.resize(new_ids.size() - from);
    std::vector<std::size_t> filled(index.offsets.begin(), index.offsets.end() - 1);
    for (std::size_t position = from; position < new_ids.size(); ++position) {
        index.positions[filled[new_ids[position]]++] = position;
    }
    return index;
}

// The nearest equal pair within a window of lines ahead: smallest total
// distance first, then fewest old lines.
std::optional<ResyncPoint> window_search(const InternedMiddles& ids, std::size_t i, std::size_t j) {
    const std::vector<LineId>& old_ids = ids.old_ids;
    const std::vector<LineId>& new_ids = ids.new_ids;
    const std::size_t a = std::min(old_ids.size() - i - 1, kWindowReach);
    const std::size_t b = std::min(new_ids.size() - j - 1, kWindowReach);
    for (std::size_t d = 1; d <= a + b; ++d) {
        const std::size_t k_end = std::min(d, a);
        for (std::size_t k = d > b ? d - b : 0; k <= k_end; ++k) {
            if (old_ids[i + k] == new_ids[j + d - k]) {
                return ResyncPoint{k, d - k};
            }
        }
    }
    return std::nullopt;
}

// The cheapest pair by old lines plus new lines skipped, over the whole rest
// of both middles. The scan of old lines stops once skipping them alone costs
// more than the best pair held.
std::optional<ResyncPoint> index_search(const InternedMiddles& ids, const LineIndex& index,
                                        std::size_t i, std::size_t j) {
    const std::vector<LineId>& old_ids = ids.old_ids;
    std::optional<ResyncPoint> best;
    std::size_t best_cost = 0;
    for (std::size_t k = 0; i + k < old_ids.size(); ++k) {
        if (best && k > best_cost) {
            break;
        }
        const LineId id = old_ids[i + k];
        const auto first = index.positions.begin() + static_cast<std::ptrdiff_t>(index.offsets[id]);
        const auto last =
            index.positions.begin() + static_cast<std::ptrdiff_t>(index.offsets[id + 1]);
        const auto position = std::lower_bound(first, last, j);
        if (position == last) {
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
void resynchronising_middle_script(Lines old_middle, Lines new_middle, const InternedMiddles& ids,
                                   std::vector<DiffOp>& script) {
    const std::size_t m = old_middle.size();
    const std::size_t n = new_middle.size();
    std::size_t i = 0;
    std::size_t j = 0;
    // Built at the first index search and reused: positions below a later j
    // are skipped by the search, so the index never needs rebuilding.
    std::optional<LineIndex> index;
    while (true) {
        while (i < m && j < n && ids.old_ids[i] == ids.new_ids[j]) {
            emit(script, DiffOpKind::Equal, old_middle[i]);
            ++i;
            ++j;
        }
        if (i == m || j == n) {
            emit_all(script, DiffOpKind::Delete, old_middle, i, m);
            emit_all(script, DiffOpKind::Insert, new_middle, j, n);
            return;
        }
        std::optional<ResyncPoint> point = window_search(ids, i, j);
        if (!point) {
            if (!index) {
                index = build_line_index(ids, j);
            }
            point = index_search(ids, *index, i, j);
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
    const InternedMiddles ids = intern_middles(old_middle, new_middle);
    if (within_exact_limit(old_middle.size(), new_middle.size())) {
        exact_middle_script(old_middle, new_middle, ids, script);
    } else {
        resynchronising_middle_script(old_middle, new_middle, ids, script);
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
        if (op.line.terminator == "\r\n") {
            out += op.line.terminator;
        } else if (op.line.terminated) {
            // A patch is read in lines ended by LF: a lone CR printed as it
            // is would join this line to the next one and corrupt the hunk.
            out += '\n';
        } else {
            out += '\n';
            out += kNoNewlineLine;
        }
    }
}

// At least the printed size of the hunks, so that the diff text is allocated
// once.
std::size_t hunks_size_bound(const std::vector<DiffOp>& script,
                             const std::vector<DiffHunk>& hunks) {
    // "@@ -", two ranges of two 20-digit numbers and a comma, " +", " @@\n".
    constexpr std::size_t kHunkHeaderBound = 4 + 2 + 4 + 2 * (20 + 1 + 20);
    std::size_t size = 0;
    for (const DiffHunk& hunk : hunks) {
        size += kHunkHeaderBound;
        for (std::size_t index = hunk.first; index < hunk.end; ++index) {
            const DiffLine& line = script[index].line;
            // The marker, the content, and CRLF at most.
            size += line.content.size() + 3 + (line.terminated ? 0 : kNoNewlineLine.size());
        }
    }
    return size;
}

} // namespace

std::vector<DiffLine> split_diff_lines(std::string_view text) {
    std::vector<DiffLine> lines;
    lines.reserve(count_source_lines(text));
    LineIterator iterator{text, 0};
    while (const auto line = next_source_line(iterator)) {
        lines.push_back(DiffLine{line->content, !line->terminator.empty(), line->terminator});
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
    const std::vector<DiffLine> old_lines = split_diff_lines(old_text);
    const std::vector<DiffLine> new_lines = split_diff_lines(new_text);
    const std::vector<DiffOp> script = edit_script(old_lines, new_lines);
    const std::vector<DiffHunk> hunks = diff_hunks(script);
    std::string out;
    out.reserve(2 * (path.size() + 5) + hunks_size_bound(script, hunks));
    out += "--- ";
    out += path;
    out += "\n+++ ";
    out += path;
    out += '\n';
    SideCounts before;
    std::size_t counted = 0;
    for (const DiffHunk& hunk : hunks) {
        count_sides(script, counted, hunk.first, before);
        counted = hunk.first;
        write_hunk(script, hunk, before, out);
    }
    return out;
}

} // namespace tovrin
