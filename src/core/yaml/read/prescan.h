// The pass-through pre-scan of a YAML region: one walk over its lines that
// looks for the constructs the formatter does not support (a block scalar on
// a "---" line, %-directives, flow collections over several lines with
// unsupported syntax, unterminated quoted values, misplaced ":" indicators,
// explicit keys without their ":" line, properties on keys or alone on a
// line, aliases as keys, ":" in alias and anchor names, stray ": " and
// unsupported content after "- "). A region with such a construct and no
// fmt: comment is written exactly as read. The walk never builds nodes and
// touches each line a bounded number of times.
#pragma once

#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovrin {

// The first construct found: the line and the number of the test that found
// it (1 to 11, in the order the walk applies them).
struct YamlPrescanHit {
    std::size_t line = 0;
    std::uint8_t test = 0;
    // Test 3 only: the scans of flow collections over several lines exceeded
    // their work bound (input built to defeat the scan memo); the region is
    // treated as holding an unsupported collection.
    bool work_bound = false;

    friend bool operator==(const YamlPrescanHit&, const YamlPrescanHit&) = default;
};

// The mapping colon of lines of a region, as find_mapping_colon finds it on
// the line's content at its content column, kept for the lines whose colon
// the pre-scan looked up: the block parser asks the same of most lines, and
// reads the answer here instead of scanning the line again.
class YamlLineColons {
public:
    // Room for the lines [first_line, limit), none known yet.
    void cover(std::size_t first_line, std::size_t limit);
    // The line's colon at its content column `column` (nothing: no colon).
    void record(std::size_t line, std::size_t column, std::optional<std::size_t> colon);
    // find_mapping_colon(content of the line, position) when the line's
    // colon was recorded: nothing at any position but the content column.
    // Nothing for a line not recorded.
    std::optional<std::optional<std::size_t>> find(std::size_t line, std::size_t position) const;

private:
    // Per line: the content column and the colon, each plus one; a column
    // of 0 marks a line not recorded, a colon of 0 a line without one.
    struct Entry {
        std::uint32_t column = 0;
        std::uint32_t colon = 0;
    };
    std::size_t first_line_ = 0;
    std::vector<Entry> entries_;
};

// Walks the lines [first_line, limit) of the source. With `colons`, the
// colons it looks up are recorded there (which must cover those lines).
std::optional<YamlPrescanHit> find_unsupported_yaml_construct(const Source& source,
                                                              std::size_t first_line,
                                                              std::size_t limit,
                                                              YamlLineColons* colons = nullptr);

// Test 3 alone for every line of [first_line, limit): 0 no hit, 1 a flow
// collection over lines with unsupported syntax opens at the line's value, 2
// the work bound ran out. The walk applies the test only to the lines its
// earlier steps leave; this form lets tests compare the recorded scans with a
// fresh scan from every line.
std::vector<std::uint8_t> flow_over_lines_hits(const Source& source, std::size_t first_line,
                                               std::size_t limit);

// The first line in [first_line, limit) whose leading spaces (after an
// optional byte-order mark) are followed by a TAB.
std::optional<std::size_t> find_tab_indented_line(const Source& source, std::size_t first_line,
                                                  std::size_t limit);

} // namespace tovrin
