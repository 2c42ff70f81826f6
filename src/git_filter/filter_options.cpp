// Every option is fixed here rather than taken from defaults, so that a
// change of a default elsewhere cannot change what the filter stores.
//
// No outside formatter ever runs: the configuration the filter reads is the
// repository's own, and Git keeps the commands it runs on checkout out of
// the repository so that fetching a commit never runs code. Code blocks are
// therefore kept as written, and the stored form does not depend on which
// formatters each clone has installed.

#include "git_filter/filter_options.h"

namespace tovrin {

FormatOptions git_filter_format_options(WrapMode wrap) {
    FormatOptions options;
    options.wrap = wrap;
    options.horizontal_rule = "---";
    options.newline = "\n";
    options.line_width = 80;
    options.prose_width = 72;
    options.indent_width = 2;
    options.git_filter_tables = true;
    options.compact = false;
    options.table_widths = TableWidths::Fit;
    options.canonical = false;
    options.format_footnotes = true;
    options.preserve_footnotes = false;
    options.read_front_matter_options = false;
    options.skip_embedded_formatters = true;
    return options;
}

RunOptions git_filter_run_options(WrapMode wrap) {
    RunOptions run_options;
    run_options.wrap_override = wrap;
    run_options.diagnostics = false;
    run_options.verify = false;
    run_options.table_widths_override = std::nullopt;
    run_options.formatter_runner = nullptr;
    return run_options;
}

} // namespace tovrin
