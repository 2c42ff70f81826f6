/*
 * Answers calls to the block-start and line-search functions by raising an internal error that
 * carries the called function's own name, so a failure report tells which one was reached; the
 * source and line arguments are left unnamed because nothing reads them.
 */
#include "core/markdown/multiline_start.h"

#include "core/internal_error.h"

namespace tovrin {

// There is no return statement after the call, so this body, like the ones below, is valid only as
// long as internal_error does not return: flowing off the end of a non-void function is undefined
// behaviour.
bool is_pipe_table_start(const Source&, std::size_t, std::size_t) { internal_error("is_pipe_table_start not built yet"); }
bool is_simple_table_start(const Source&, std::size_t, std::size_t) { internal_error("is_simple_table_start not built yet"); }
bool is_grid_table_start(const Source&, std::size_t, std::size_t) { internal_error("is_grid_table_start not built yet"); }
MultilineTableStart is_multiline_table_start(const Source&, std::size_t, std::size_t) { internal_error("is_multiline_table_start not built yet"); }
bool is_definition_list_start(const Source&, std::size_t, std::size_t) { internal_error("is_definition_list_start not built yet"); }
std::optional<SetextHeading> parse_setext_heading(const Source&, std::size_t, std::size_t) { internal_error("parse_setext_heading not built yet"); }
std::optional<std::size_t> next_nonblank_line(const Source&, std::size_t, std::size_t) { internal_error("next_nonblank_line not built yet"); }
std::size_t find_line_containing(const Source&, std::size_t, std::size_t, std::string_view) { internal_error("find_line_containing not built yet"); }
std::size_t raw_block_end(const Source&, std::size_t, std::size_t) { internal_error("raw_block_end not built yet"); }

} // namespace tovrin
