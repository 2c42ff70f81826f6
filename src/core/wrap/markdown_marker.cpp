/*
 * Defines seven of the header's line-start predicates, each of which ignores its argument and
 * reports an internal error carrying its own name. None has a return statement, so they rely on
 * internal_error not coming back, and no caller gets an answer from them.
 */
#include "core/wrap/markdown_marker.h"

#include "core/internal_error.h"

namespace tovrin {

std::optional<std::uint64_t> parse_list_marker(std::string_view) {
    internal_error("parse_list_marker not built yet");
}
bool is_roman_numeral(std::string_view) {
    internal_error("is_roman_numeral not built yet");
}
bool starts_block_marker(std::string_view) {
    internal_error("starts_block_marker not built yet");
}
bool line_starts_block_marker(std::span<const std::string_view>, std::string&) {
    internal_error("line_starts_block_marker not built yet");
}
bool starts_html_block(std::string_view) {
    internal_error("starts_html_block not built yet");
}
bool starts_nested_block(std::string_view) {
    internal_error("starts_nested_block not built yet");
}
IndentedNestedBlock indented_nested_block(std::string_view) {
    internal_error("indented_nested_block not built yet");
}

} // namespace tovrin
