// The entry for grid, multiline and simple tables: TABs are expanded, the
// kinds are tried in the order multiline, grid, simple, and the first that
// fits lays the table out. When none fits the text comes back as read.
#pragma once

#include "core/options.h"

#include <string>
#include <string_view>

namespace tovrin {

// The laid-out table, or a copy of text. text is the block's source text,
// whole lines with their terminators.
std::string format_grid_table(std::string_view text, const FormatOptions& options);

// Every TAB replaced by spaces up to the next stop of 4 characters, the
// column counting characters since the last line break.
std::string expand_table_tabs(std::string_view text);

} // namespace tovrin
