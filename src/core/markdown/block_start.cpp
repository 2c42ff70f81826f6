/*
 * Gives every function here the same kind of body: a call to internal_error with a fixed message.
 * No argument is read and no result is built, so a call ends in that error whatever the line
 * holds. The functions share no state and do not call one another.
 */
#include "core/markdown/block_start.h"

#include "core/internal_error.h"

namespace tovrin {

// These bodies have no return statement, which is valid only while internal_error does not return:
// running off the end of a non-void function is undefined behaviour. The message starts with the
// function's own name, so the error tells which one was reached.
bool list_marker_after_indent(std::string_view) { internal_error("list_marker_after_indent not built yet"); }
bool is_blockquote_marker(std::string_view) { internal_error("is_blockquote_marker not built yet"); }
std::optional<FenceOpener> fence_opener(std::string_view) { internal_error("fence_opener not built yet"); }
std::optional<AtxHeading> parse_atx_heading(const Source&, std::size_t) { internal_error("parse_atx_heading not built yet"); }
bool is_thematic_break(std::string_view) { internal_error("is_thematic_break not built yet"); }
FencedDivFence fenced_div_fence(std::string_view) { internal_error("fenced_div_fence not built yet"); }
bool is_rule_line(std::string_view) { internal_error("is_rule_line not built yet"); }
bool is_dash_line(std::string_view) { internal_error("is_dash_line not built yet"); }
GridBorder grid_border(std::string_view) { internal_error("grid_border not built yet"); }
std::optional<std::string_view> strip_quote_markers(std::string_view) { internal_error("strip_quote_markers not built yet"); }
bool is_footnote_definition(std::string_view) { internal_error("is_footnote_definition not built yet"); }
// An offset of 0 and an empty optional are different results, so callers must test for presence,
// not for zero.
std::optional<std::size_t> list_item_content(std::string_view) { internal_error("list_item_content not built yet"); }
std::optional<TaskCheckboxSpan> task_checkbox_span(std::string_view) { internal_error("task_checkbox_span not built yet"); }
std::optional<std::string> html_block_tag(std::string_view) { internal_error("html_block_tag not built yet"); }
bool is_open_tag_line(std::string_view) { internal_error("is_open_tag_line not built yet"); }
// Both parameters have the same type, so swapped arguments would still compile.
bool find_html_end_tag(std::string_view, std::string_view) { internal_error("find_html_end_tag not built yet"); }
bool is_attribute_line(std::string_view) { internal_error("is_attribute_line not built yet"); }
bool is_template_line(std::string_view, std::span<const DelimiterPair>) { internal_error("is_template_line not built yet"); }
bool line_interrupts_paragraph(std::string_view) { internal_error("line_interrupts_paragraph not built yet"); }

} // namespace tovrin
