/*
 * Turns the arguments of the format command into options, then takes one of two paths: a single
 * text from standard input, or a workspace run over the named paths. Both paths print failures to
 * standard error through diagnostic_line and end in an exit status. The standard-input path reads
 * and checks the whole text, resolves the configuration and formats, in that order, before it
 * writes any output, so a failure in one of those steps leaves standard output empty.
 */
#include "workspace/format_command.h"

#include "config/discovery.h"
#include "core/document_kind.h"
#include "core/utf8.h"
#include "platform/console.h"
#include "plugins/formatter_batch.h"
#include "plugins/formatter_run.h"
#include "workspace/workspace.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;

FormatOptions format_options_of(const FormatArgs& args) {
    FormatOptions options;
    options.wrap = args.wrap;
    options.line_width = args.line_width;
    options.prose_width = args.prose_width;
    options.indent_width = args.indent_width;
    options.compact = args.compact;
    // An absent value compares unequal to Preserve, so it becomes Fit here. That loses the
    // difference between "not given" and "Fit", which run_options_of keeps by passing the optional
    // on whole.
    options.table_widths =
        args.table_widths == TableWidths::Preserve ? TableWidths::Preserve : TableWidths::Fit;
    options.canonical = args.canonical;
    // Both fields come from the one flag and must stay opposites.
    options.format_footnotes = !args.preserve_footnotes;
    options.preserve_footnotes = args.preserve_footnotes;
    options.skip_embedded_formatters = args.skip_embedded_formatters;
    return options;
}

RunOptions run_options_of(const FormatArgs& args, bool wrap_from_command_line) {
    RunOptions run;
    // args.wrap holds a value even when none was given (column 72), so only this flag can tell a
    // chosen wrap from the default. Without it the default would be passed on as an override.
    if (wrap_from_command_line) {
        run.wrap_override = args.wrap;
    }
    run.diagnostics = args.diagnostics;
    run.verify = args.verify;
    run.table_widths_override = args.table_widths;
    run.formatter_runner = run_formatter_process;
    run.formatter_batch_runner = run_formatter_batch;
    run.formatter_starts_process = formatter_starts_process;
    return run;
}

WorkspaceMode mode_of(const FormatArgs& args) {
    // Diff wins when both flags are set.
    if (args.diff) {
        return WorkspaceMode::Diff;
    }
    return args.check ? WorkspaceMode::Check : WorkspaceMode::Write;
}

std::string summary_line(const FormatSummary& summary) {
    return std::to_string(summary.scanned) + " files scanned, " +
           std::to_string(summary.formatted) + " formatted, " + std::to_string(summary.unchanged) +
           " unchanged, " + std::to_string(summary.skipped) + " skipped, " +
           std::to_string(summary.failed) + " failed\n";
}

// A failure that concerns the whole of a named input, at line 1, column 1.
std::string input_error_line(const fs::path& path, std::string_view message) {
    return diagnostic_line(diagnostic_with_path(diagnostic_from_message(message), path));
}

} // namespace

std::string diagnostic_line(const Diagnostic& diagnostic) {
    return format_diagnostic(diagnostic) + "\n";
}

int run_format_command(const FormatArgs& args, bool wrap_from_command_line) {
    // These are usage errors: a failure to print one leaves the status at 2,
    // as for the parser's own usage errors.
    if (args.stdin_file_path) {
        // Tested before standard input is read, so a refused call consumes none of it.
        if (!args.paths.empty()) {
            write_stream(StdStream::Err, "error: --stdin-file-path cannot be used with PATHS\n");
            return 2;
        }
        if (args.check || args.diff) {
            write_stream(StdStream::Err,
                         "error: --stdin-file-path cannot be used with --check or --diff\n");
            return 2;
        }
    }
    const FormatOptions options = format_options_of(args);
    const RunOptions run_options = run_options_of(args, wrap_from_command_line);
    if (args.stdin_file_path) {
        return run_stdin_mode(*args.stdin_file_path, args.config, options, run_options);
    }

    const WorkspaceMode mode = mode_of(args);
    auto report = run_workspace(args.paths, options, mode, args.config, run_options);
    if (!report) {
        print_or_die(StdStream::Err, diagnostic_line(report.error()));
        return 1;
    }
    for (const std::string& diff : report->diffs) {
        print_or_die(StdStream::Out, diff);
    }
    const FormatSummary& summary = report->summary;
    // In check and diff mode the summary goes to standard error, which keeps standard output to
    // the diffs alone.
    print_or_die(mode == WorkspaceMode::Write ? StdStream::Out : StdStream::Err,
                 summary_line(summary));
    // One failed file is enough to print the whole list, even when diagnostics were not asked for.
    if (args.diagnostics || summary.failed > 0) {
        for (const Diagnostic& diagnostic : report->diagnostics) {
            print_or_die(StdStream::Err, diagnostic_line(diagnostic));
        }
    }
    if (summary.failed > 0) {
        return 1;
    }
    // Files that would change count as a failure only when nothing is written: with 3 formatted
    // and none failed, check and diff return 1, write returns 0.
    return mode != WorkspaceMode::Write && summary.formatted > 0 ? 1 : 0;
}

int run_stdin_mode(const fs::path& path, const std::optional<fs::path>& explicit_config,
                   const FormatOptions& options, const RunOptions& run_options) {
    auto text = read_stdin_text();
    if (!text) {
        print_or_die(StdStream::Err, input_error_line(path, text.error()));
        return 1;
    }
    auto result =
        format_text_for_path(path, std::move(*text), options, explicit_config, run_options);
    if (!result) {
        print_or_die(StdStream::Err, diagnostic_line(result.error()));
        return 1;
    }
    if (run_options.diagnostics) {
        for (const Diagnostic& note : result->notes) {
            print_or_die(StdStream::Err, diagnostic_line(note));
        }
    }
    // The result is tested here so that a failed write is reported under the input's path and
    // returns 1.
    if (const auto failure = write_stream(StdStream::Out, result->output)) {
        print_or_die(StdStream::Err, input_error_line(path, "failed to write stdout: " + *failure));
        return 1;
    }
    return 0;
}

Expected<std::string, std::string> read_stdin_text() {
    auto bytes = read_all_stdin();
    if (!bytes) {
        return unexpected("failed to read stdin: " + bytes.error());
    }
    // Tested before the bytes are moved out, so callers get either checked text or a message,
    // never both.
    if (auto not_text = input_text_error(*bytes)) {
        return unexpected(std::move(*not_text));
    }
    return std::move(*bytes);
}

Expected<FormattedDocument, Diagnostic>
format_text_for_path(const fs::path& path, std::string text, const FormatOptions& options,
                     const std::optional<fs::path>& explicit_config,
                     const RunOptions& run_options) {
    auto config = resolve_config_for_path(path, explicit_config);
    if (!config) {
        return unexpected(std::move(config.error()));
    }
    // The kind is chosen from the path alone; the text plays no part in it.
    return format_document(path, std::move(text), document_kind_for_path(path), options, *config,
                           run_options);
}

} // namespace tovrin
