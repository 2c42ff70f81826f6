// Grid tables: border parsing and drawing, content-line cells, and the grid
// layout itself.
#include "core/wrap/table/grid_table.h"

#include "core/internal_error.h"

namespace tovrin {

std::optional<std::vector<std::uint64_t>> parse_grid_border(std::string_view) {
    internal_error("parse_grid_border not built yet");
}

std::vector<TableAlignment> parse_pipe_alignments(std::string_view) {
    internal_error("parse_pipe_alignments not built yet");
}

void render_grid_border(std::string&, const std::vector<std::uint64_t>&, bool,
                        const std::vector<TableAlignment>&, std::string_view) {
    internal_error("render_grid_border not built yet");
}

std::vector<std::string> table_cells_next(std::string_view) {
    internal_error("table_cells_next not built yet");
}

std::optional<std::string> layout_grid_table(const std::vector<std::string_view>&,
                                             std::string_view, const FormatOptions&) {
    internal_error("layout_grid_table not built yet");
}

} // namespace tovrin
