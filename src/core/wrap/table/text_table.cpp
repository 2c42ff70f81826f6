// Multiline and simple tables: dash lines, cutting lines at display columns,
// and the fit and preserve layouts.
#include "core/wrap/table/text_table.h"

#include "core/internal_error.h"

namespace tovrin {

std::optional<std::string> render_grid_rows(std::string_view, const std::vector<std::string_view>&,
                                            std::vector<TableColumn>, std::uint64_t, std::uint64_t,
                                            const FormatOptions&) {
    internal_error("render_grid_rows not built yet");
}

std::optional<std::vector<TableColumn>> split_dash_line(std::string_view) {
    internal_error("split_dash_line not built yet");
}

bool is_dash_segment(std::string_view) {
    internal_error("is_dash_segment not built yet");
}

bool is_dash_line(std::string_view) {
    internal_error("is_dash_line not built yet");
}

bool is_rule_line(std::string_view) {
    internal_error("is_rule_line not built yet");
}

std::vector<std::string_view> split_at_display_columns(std::string_view,
                                                       const std::vector<TableColumn>&) {
    internal_error("split_at_display_columns not built yet");
}

void place_grid_cells(std::string&, const std::vector<std::string>&, const std::vector<TableColumn>&) {
    internal_error("place_grid_cells not built yet");
}

} // namespace tovrin
