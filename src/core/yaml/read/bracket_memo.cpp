#include "core/yaml/read/bracket_memo.h"

#include "core/ascii.h"
#include "core/yaml/read/lex.h"

#include <algorithm>

namespace tovrin {
namespace {

// Lines a bracket is followed directly before the memo is built: flow
// collections written over a few lines close long before this.
constexpr std::size_t kDirectScanLines = 8;

// States at a line's start, as indices into the memo's rows: outside quotes
// where a node may begin, inside "'", inside "\"", or outside quotes inside a
// plain scalar that the line before ended in (where a quote opens nothing).
constexpr std::uint8_t kNoQuote = 0;
constexpr std::uint8_t kSingleQuote = 1;
constexpr std::uint8_t kDoubleQuote = 2;
constexpr std::uint8_t kInPlain = 3;
constexpr std::size_t kStates = 4;

// What the flow-collection scan does on one line inside brackets, as the
// scan of match_flow_brackets does it: quotes with their escapes, a "#" at
// the line start or after an ASCII blank ends the line, and brackets move
// the depth. Depths are relative to the depth at `from`.
struct LineWalk {
    std::int64_t depth = 0;
    std::int64_t lowest = 0;
    std::uint8_t state = kNoQuote; // at the end of the line
};

LineWalk walk_line(std::string_view line, std::size_t from, std::uint8_t state) {
    LineWalk walk;
    QuoteScan scan;
    scan.quote = state == kSingleQuote ? '\'' : state == kDoubleQuote ? '"' : '\0';
    scan.line_start_begins_node = state != kInPlain;
    std::size_t scanned = line.size();
    for (std::size_t i = from; i < line.size(); ++i) {
        if (scan.quote != 0) {
            i = scan.step_in_quote(line, i);
            continue;
        }
        const char c = line[i];
        if (c == '#' && (i == 0 || is_ascii_whitespace(line[i - 1]))) {
            scanned = i;
            break;
        }
        if (is_quote(c) &&
            flow_quote_opens_at(line, i, from, scan.closed_at, scan.line_start_begins_node)) {
            scan.quote = c;
        } else if (is_opening_bracket(c)) {
            ++walk.depth;
        } else if (is_closing_bracket(c)) {
            --walk.depth;
            walk.lowest = std::min(walk.lowest, walk.depth);
        }
    }
    if (scan.quote == '\'') {
        walk.state = kSingleQuote;
    } else if (scan.quote == '"') {
        walk.state = kDoubleQuote;
    } else {
        // Inside brackets, as the scan of this line always is.
        scan.depth = 1;
        scan.end_line(line, scanned, from);
        walk.state = scan.line_start_begins_node ? kNoQuote : kInPlain;
    }
    return walk;
}

// One backward pass from the last line: a line's lowest depth is the lower
// of the lowest on the line and its end depth plus the lowest of the line
// after it, entered in the state the line ends in.
void build_memo(const Source& source, YamlBracketMemo& memo, std::size_t first_line,
                std::size_t line_limit) {
    memo.built = true;
    memo.first_line = first_line;
    memo.limit = line_limit;
    memo.lowest.assign((line_limit - first_line + 1) * kStates, 0);
    for (std::size_t line = line_limit; line-- > first_line;) {
        const std::string_view text = line_content_text(source, line);
        const std::size_t row = (line - first_line) * kStates;
        for (std::uint8_t state = 0; state < kStates; ++state) {
            const LineWalk walk = walk_line(text, 0, state);
            const std::int64_t after = memo.lowest[row + kStates + walk.state] + walk.depth;
            memo.lowest[row + state] = std::min(walk.lowest, after);
        }
    }
}

} // namespace

std::size_t flow_bracket_scan_limit(const Source& source, YamlBracketMemo& memo,
                                    std::size_t line_index, std::size_t line_limit,
                                    std::size_t offset) {
    const std::size_t lines_end = std::min(line_limit, source.lines.size());
    const std::string_view line = line_content_text(source, line_index);
    const std::optional<std::size_t> bracket = flow_value_bracket(line, offset);
    if (!bracket) {
        return line_limit;
    }
    // The bracket's own line, from the bracket on: its depth starts at 1.
    const LineWalk own = walk_line(line, *bracket + 1, kNoQuote);
    if (own.lowest <= -1) {
        return line_limit; // closes on its own line
    }
    std::int64_t depth = 1 + own.depth;
    std::uint8_t state = own.state;
    const std::size_t next = line_index + 1;
    if (next >= lines_end) {
        return line_limit;
    }
    // Most brackets close within a few lines: follow them directly first.
    const std::size_t direct_end = std::min(lines_end, next + kDirectScanLines);
    for (std::size_t current = next; current < direct_end; ++current) {
        const LineWalk walk = walk_line(line_content_text(source, current), 0, state);
        if (depth + walk.lowest <= 0) {
            return line_limit;
        }
        depth += walk.depth;
        state = walk.state;
    }
    if (direct_end == lines_end) {
        return std::min(line_limit, line_index + 2);
    }
    if (!memo.built || memo.limit != lines_end || direct_end < memo.first_line) {
        build_memo(source, memo, direct_end, lines_end);
    }
    const std::size_t row = (direct_end - memo.first_line) * kStates;
    if (depth + memo.lowest[row + state] <= 0) {
        return line_limit;
    }
    return std::min(line_limit, line_index + 2);
}

} // namespace tovrin
