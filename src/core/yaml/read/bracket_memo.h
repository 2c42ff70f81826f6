// Look-ahead for flow brackets that stay open at the end of their line. The
// flow-collection helpers of core/yaml/read/lex.h scan an unclosed bracket up to
// the line limit they are given; a region with an open bracket on many lines
// (collapse hints, "--- [" lines) would make every one of those scans run to
// the region's end. The memo answers "does this bracket ever close before the
// limit?" from one backward pass over the region, so that the caller can hand
// the helpers a limit just past the bracket's next line when it never closes.
#pragma once

#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovrin {

struct YamlBracketMemo {
    bool built = false;
    std::size_t first_line = 0; // the first line with entries
    std::size_t limit = 0;      // one past the last line with entries
    // Four entries per line from first_line on, one per state at the line's
    // start (outside quotes, inside "'", inside "\"", inside a plain scalar
    // the line before ended in): the lowest bracket depth,
    // relative to the depth at the line's start, that the flow-collection
    // scan reaches on that line and on the following ones up to the limit.
    std::vector<std::int64_t> lowest;
};

// The line limit to pass to find_flow_collection_end, match_flow_brackets,
// flow_collection_at and their wrappers for the value (or bracket) at the
// offset of the line: the given limit, or, when the value is a bracket that
// never closes before it, a limit just past the bracket's next line, which
// gives the helpers the same answer without scanning further.
std::size_t flow_bracket_scan_limit(const Source& source, YamlBracketMemo& memo,
                                    std::size_t line_index, std::size_t line_limit,
                                    std::size_t offset);

} // namespace tovrin
