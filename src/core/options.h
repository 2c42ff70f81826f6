// The configuration records: what a tovrin.toml file sets, which is also the
// effective configuration of one formatted file. The core formats with them;
// src/config reads and resolves them.
#pragma once

#include "core/formatter_registry.h"
#include "core/pipeline.h"
#include "core/wrap_mode.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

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
