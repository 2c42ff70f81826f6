// The value types of the document pipeline: the formatting options of a run,
// the run's overrides and switches, and the result of formatting one text.
#pragma once

#include "core/diagnostic.h"
#include "core/document_kind.h"
#include "core/expected.h"
#include "core/formatter_registry.h"
#include "core/wrap_mode.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

// How Markdown table cells are sized. Fit is 0 and preserve 1, as the one-byte
// flag the options hold.
enum class TableWidths : std::uint8_t {
    Fit = 0,      // cells padded to the widest cell of their column
    Preserve = 1, // each cell keeps the width it had in the source
};

// The formatting options of one run, built by each command runner and merged
// per document. Default construction gives the options a new document starts
// with, which the planners compare against to see whether a document's own
// options were changed.
struct FormatOptions {
    WrapMode wrap{WrapKind::Column, 72};
    std::string horizontal_rule = "---";
    std::string newline = "\n";
    std::uint64_t line_width = 80;
    std::uint64_t prose_width = 72;
    std::uint64_t indent_width = 2;
    bool git_filter_tables = false; // the Git filter's unpadded pipe-table form
    bool compact = false;
    TableWidths table_widths = TableWidths::Fit;
    bool canonical = false;
    bool format_footnotes = true; // the opposite of preserve_footnotes as runners build it
    bool preserve_footnotes = false;
    bool read_front_matter_options = true;
    bool skip_embedded_formatters = false;
    // The prose is read by pandoc (R Markdown, Quarto): a blank after one of
    // its abbreviations is a non-breaking space, never a place to break a
    // line, and a line break there stays.
    bool pandoc_abbreviations = false;

    // Every field equal; the wrap width counts only for the column kinds.
    bool operator==(const FormatOptions&) const = default;
};

// Below kYamlStretchMinFileBytes a YAML file is formatted whole: its model
// is small anyway. Above, it is formatted in stretches of root entries of at
// least kYamlStretchBytes each: big enough that the work per stretch is small
// beside its text, small enough that its model is. A build that compares the
// two paths defines TOVRIN_FORCE_YAML_STRETCHES to cut every file wherever it
// can be cut.
#ifdef TOVRIN_FORCE_YAML_STRETCHES
inline constexpr std::uint64_t kYamlStretchMinFileBytes = 0;
inline constexpr std::uint64_t kYamlStretchBytes = 0;
#else
inline constexpr std::uint64_t kYamlStretchMinFileBytes = 1ULL << 20;
inline constexpr std::uint64_t kYamlStretchBytes = 256ULL << 10;
#endif

// When a YAML file is formatted in stretches, and how long they are. Tests
// set both to 0 to force the path onto small inputs.
struct YamlStretchLimits {
    std::uint64_t min_file_bytes = kYamlStretchMinFileBytes;
    std::uint64_t stretch_bytes = kYamlStretchBytes;
};

// The overrides and switches of one run that are not formatting options.
struct RunOptions {
    // Present only when the wrap mode was given on the command line (or forced
    // by the Git filter), so that it beats the configuration file while the
    // command line's default does not.
    std::optional<WrapMode> wrap_override;
    bool diagnostics = false; // gathers YAML statistics and adds the trace note
    bool verify = false;      // re-parses changed output to prove its YAML unchanged
    std::optional<TableWidths> table_widths_override;
    // Runs the outside formatters that code chunks are handed to; without
    // one, every chunk is written as read.
    FormatterProcessRunner formatter_runner = nullptr;
    // Runs a document's outside-formatter requests side by side; without
    // one, each runs as it is asked for.
    FormatterBatchRunner formatter_batch_runner = nullptr;
    FormatterStartTest formatter_starts_process = nullptr;
    YamlStretchLimits yaml_stretches;
};

// The successful result of formatting one text.
struct FormattedDocument {
    std::string output;
    // Notes of the outside formatters in the order reported, then the trace
    // note when there is one.
    std::vector<Diagnostic> notes;
    bool changed = false; // the output differs from the input byte for byte
};

// Declared here and defined in core/options.h, which needs these option
// records itself.
struct Config;

// The runner's options with the configuration's `format` table and then the
// command line's overrides laid over them.
FormatOptions merge_format_settings(const FormatOptions& options, const Config& config,
                                    const RunOptions& run_options);

// The largest text a document may have: every offset must fit a source span.
inline constexpr std::uint64_t kMaxSourceBytes = 4294967294ULL;

// "source input exceeds supported maximum of 4294967294 bytes" for a longer
// text, nothing otherwise.
std::optional<std::string> source_size_error(std::size_t length);

// Formats one text named by path: the one operation every command ends in.
// Returns the output with its notes and whether it differs from the input, or
// one error carrying the path.
Expected<FormattedDocument, Diagnostic>
format_document(const std::filesystem::path& path, std::string text, DocumentKind kind,
                const FormatOptions& options, const Config& config, const RunOptions& run_options);

} // namespace tovrin
