#include "core/parser.h"

namespace tovrin {

bool format_options_equal(const FormatOptions& a, const FormatOptions& b) {
    return wrap_modes_equal(a.wrap, b.wrap) && a.horizontal_rule == b.horizontal_rule &&
           a.newline == b.newline && a.line_width == b.line_width &&
           a.prose_width == b.prose_width && a.indent_width == b.indent_width &&
           a.git_filter_tables == b.git_filter_tables && a.compact == b.compact &&
           a.table_widths == b.table_widths && a.canonical == b.canonical &&
           a.format_footnotes == b.format_footnotes &&
           a.preserve_footnotes == b.preserve_footnotes &&
           a.read_front_matter_options == b.read_front_matter_options &&
           a.skip_embedded_formatters == b.skip_embedded_formatters;
}

} // namespace tovrin
