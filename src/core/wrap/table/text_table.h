// Multiline and simple tables: columns are runs of dashes on a dash line and
// each cell is the text in its column's display columns. The rows are laid out
// again at new positions (fit) or at the source positions (preserve); lines
// that are no rows are copied or redrawn.
#pragma once

#include "core/options.h"
#include "core/wrap/table/table_common.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// One column: the display column where it starts, its width (the length of
// its run of dashes) and its alignment.
struct TableColumn {
    std::uint64_t start = 0;
    std::uint64_t width = 0;
    TableAlignment alignment = TableAlignment::None;
};

// The laid-out table. text is the whole (tab-expanded) table text, lines its
// lines without terminators, [first, end) the lines that decide the column
// alignments. Returns nothing when some row has text that no cell can hold
// whole (left of the first column, or a word across a column boundary): such
// a table is kept as read.
std::optional<std::string> render_grid_rows(std::string_view text,
                                            const std::vector<std::string_view>& lines,
                                            std::vector<TableColumn> columns, std::uint64_t first,
                                            std::uint64_t end, const FormatOptions& options);

// The columns of a dash line (at least two runs, each a dash segment), or
// nothing.
std::optional<std::vector<TableColumn>> split_dash_line(std::string_view line);

// At least 3 bytes of "-", ":" and "=", holding at least one "-" or "=".
bool is_dash_segment(std::string_view text);

// Split at Unicode White_Space into at least two words, each a dash segment.
bool is_dash_line(std::string_view line);

// Trimmed of White_Space: at least 3 characters, all "-" or "=".
bool is_table_rule_line(std::string_view line);

// One raw cell per column: from the column's start to the next column's
// start, the last to the line's end. Cells keep their spaces.
std::vector<std::string_view> split_at_display_columns(std::string_view line,
                                                       const std::vector<TableColumn>& columns);

// Appends the cells of one line at their columns, each placed by its
// alignment; an over-long cell pushes the next ones right. Empty cells at
// the end of the line are not padded.
void place_grid_cells(std::string& out, const std::vector<std::string>& cells,
                      const std::vector<TableColumn>& columns);

} // namespace tovrin
