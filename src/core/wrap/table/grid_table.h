// Grid tables: borders of "+" and runs of "-" or "=" (with ":" alignment
// marks), rows of "|"-delimited content lines closed by a border. The layout
// either rewrites the table or reports that the text is no grid table.
#pragma once

#include "core/options.h"
#include "core/wrap/table/table_common.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// One row of a grid table: its content lines, each with one normalised cell
// per column, and the border that closes it.
struct GridRow {
    std::vector<std::vector<std::string>> lines;
    std::vector<TableAlignment> alignments;
    bool header_separator = false; // the closing border holds "="
};

// The column widths of a border line ("+" segments of "-" and "=", colons
// allowed at both ends of a segment), or nothing when the line is no border.
std::optional<std::vector<std::uint64_t>> parse_grid_border(std::string_view line);

// The alignment of every segment of a border line.
std::vector<TableAlignment> parse_pipe_alignments(std::string_view line);

// Appends one border: "+", each column's segment exactly its width long, and
// "+" after each, then the newline text. The fill is "=" for a separator and
// "-" otherwise; colons mark the alignment.
void render_grid_border(std::string& out, const std::vector<std::uint64_t>& widths, bool separator,
                        const std::vector<TableAlignment>& alignments, std::string_view newline);

// The cells of one content line: the text between its outer pipes split at
// every "|", each piece trimmed and collapsed.
std::vector<std::string> table_cells_next(std::string_view line);

// The grid layout of a tab-expanded table whose lines (without terminators)
// are given; nothing when the text is not a grid table this layout can hold.
std::optional<std::string> layout_grid_table(const std::vector<std::string_view>& lines,
                                             std::string_view text, const FormatOptions& options);

} // namespace tovrin
