// Pipe tables: rows of cells separated by "|" with a delimiter row of dashes
// as the second line. The table is laid out again with padded columns (fit),
// or each cell is kept inside the width it had (preserve); a table without the
// shape the layout needs is returned as read.
#pragma once

#include "core/lines.h"
#include "core/options.h"
#include "core/wrap/table/table_common.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// One cell of a row line: [start, end) byte offsets into the line, including
// the spaces around the cell's text.
struct CellRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// The laid-out table, or a copy of text when it is left as read. text is the
// block's source text, whole lines with their terminators. When the source or
// the laid-out table has a line wider than kPandocTableColumns, pandoc gives
// the columns widths from the alignment marks: a layout that would change
// their shares, or whether they are given at all, leaves the table as read.
std::string format_pipe_table(std::string_view text, const FormatOptions& options);

// The normalised cells of the iterator's next line; nothing when no line is
// left.
std::optional<std::vector<std::string>> split_table_row_cells(LineIterator& lines);

// The cell ranges of one row line (at least one). Pipes that are escaped or
// lie inside an inline construct do not split a cell; an escaped final pipe
// stays in the last cell.
std::vector<CellRange> split_pipe_row(std::string_view line);

// Appends one row: "|", then " ", the cell and " |" for each cell, then the
// newline text. Unpadded writes the cells alone; padded pads each cell to its
// column's width by its alignment. Cells beyond the alignments count as none.
void render_pipe_row(std::string& out, const std::vector<std::string>& cells,
                     const std::vector<TableAlignment>& alignments,
                     const std::vector<std::uint64_t>& widths, bool unpadded,
                     std::string_view newline);

} // namespace tovrin
