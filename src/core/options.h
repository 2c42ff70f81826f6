// The option records: the formatting options of a run, the run's overrides
// and switches, and the configuration records (what a tovrin.toml file sets,
// which is also the effective configuration of one formatted file). The core
// formats with them; src/config reads and resolves the configuration.
#pragma once

#include "core/formatter_registry.h"
#include "core/wrap_mode.h"

#include <cstdint>
#include <filesystem>
#include <map>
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

// A template delimiter pair such as "{{" and "}}"; text between them is
// template code and is left alone.
struct DelimiterPair {
    std::string open;
    std::string close;

    friend bool operator==(const DelimiterPair&, const DelimiterPair&) = default;
};

// The settings of the file's `format` table; each is unset unless the file
// sets it.
struct FormatSettings {
    std::optional<bool> compact;
    std::optional<WrapMode> wrap;
    std::optional<TableWidths> table_widths;
    std::optional<std::string> markdown_horizontal_rule; // "---" or "***"

    friend bool operator==(const FormatSettings&, const FormatSettings&) = default;
};

// One entry of the `paths` table: delimiter adjustments for the files at or
// below `key`.
struct PathConfig {
    std::filesystem::path key; // exactly as written, relative to the config's directory
    std::optional<std::vector<DelimiterPair>> template_replace;
    std::vector<DelimiterPair> template_add;
    std::optional<std::vector<DelimiterPair>> embedded_markdown_replace;
    std::vector<DelimiterPair> embedded_markdown_add;

    friend bool operator==(const PathConfig&, const PathConfig&) = default;
};

// A parsed configuration file, or the effective configuration of one file.
// It owns everything it holds, so a copy shares nothing with its source.
struct Config {
    FormatSettings format;
    // Pairs of the document itself and of its child documents.
    std::vector<DelimiterPair> template_delimiters;
    // Pairs of Markdown held in Python and R strings and comment blocks.
    std::vector<DelimiterPair> embedded_markdown_delimiters;
    // Pairs that mark whole template lines for Markdown parsing; never set by
    // a file, only in the copies made for Markdown inside Python f-strings.
    std::vector<DelimiterPair> template_line_delimiters;
    // Keeps interactive Python sessions (">>>" lines and what follows them
    // up to a blank line) as written; never set by a file, only in the
    // copies made for Markdown inside Python strings.
    bool doctest_sessions = false;
    std::vector<PathConfig> paths; // in byte order of their keys
    // Where `paths` keys are resolved from; set only when a file is loaded.
    std::optional<std::filesystem::path> config_dir;
    std::map<std::string, FormatterCommand> embedded; // by formatter name
};

// The built-in configuration used where no file applies: nothing set, no
// paths, no embedded formatters, and the common template delimiters.
Config default_config();

// An independent copy equal in every field; callers change its pair lists
// without touching the original.
Config clone_config(const Config& config);

} // namespace tovrin
