// Which kind a grid-planned table is, tried in the order multiline, grid,
// simple, with TABs expanded first.
#include "core/wrap/table/table_dispatch.h"

#include "core/internal_error.h"

namespace tovrin {

std::string format_grid_table(std::string_view, const FormatOptions&) {
    internal_error("format_grid_table not built yet");
}

std::string expand_table_tabs(std::string_view) {
    internal_error("expand_table_tabs not built yet");
}

} // namespace tovrin
