// The runner of the format command: standard-input mode, or a workspace run
// whose diffs, summary and diagnostics it prints. Also the pieces that the
// other commands reuse: reading standard input and formatting one named text.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "core/pipeline.h"
#include "core/wrap_mode.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

// The values of the format command, in the order the command line declares
// them. The defaults are those of a bare "format PATH" call.
struct FormatArgs {
    bool check = false;
    bool diff = false;
    bool diagnostics = false;
    bool verify = false;
    std::optional<std::filesystem::path> stdin_file_path;
    std::optional<std::filesystem::path> config;
    WrapMode wrap{WrapKind::Column, 72};
    std::optional<TableWidths> table_widths;
    bool canonical = false;
    bool preserve_footnotes = false;
    std::uint64_t line_width = 80;
    std::uint64_t prose_width = 72;
    std::uint64_t indent_width = 2;
    bool compact = false;
    bool skip_embedded_formatters = false;
    std::vector<std::filesystem::path> paths;
};

// Runs the format command and returns the exit status: 0, 1 or 2.
int run_format_command(const FormatArgs& args, bool wrap_from_command_line);

// Formats standard input as the file named by path (which need not exist)
// and writes the result to standard output. Returns 0 or 1.
int run_stdin_mode(const std::filesystem::path& path,
                   const std::optional<std::filesystem::path>& explicit_config,
                   const FormatOptions& options, const RunOptions& run_options);

// All of standard input as UTF-8 text, or the reason it is not.
Expected<std::string, std::string> read_stdin_text();

// Formats one text under the configuration and kind of path.
Expected<FormattedDocument, Diagnostic> format_text_for_path(
    const std::filesystem::path& path, std::string text, const FormatOptions& options,
    const std::optional<std::filesystem::path>& explicit_config, const RunOptions& run_options);

// The printed form of a diagnostic, with its line feed.
std::string diagnostic_line(const Diagnostic& diagnostic);

} // namespace tovrin
