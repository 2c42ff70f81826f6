// The to-yaml command: reads a JSON, JSON Lines, JSONC or JSON5 text from
// standard input, writes it as YAML text, and hands that text to the document
// pipeline as a YAML document, so that the output is laid out exactly as any
// YAML file would be by `format`.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "core/pipeline.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// The input dialect, chosen by the extension of the path that names the input.
enum class JsonFamilyKind : std::uint8_t {
    Json,
    JsonLines,
    Jsonc,
    Json5,
};

// json: Json; jsonl, ndjson: JsonLines; jsonc: Jsonc; json5: Json5; ASCII
// letter case ignored. Nothing for any other extension, a name without one,
// a name whose only dot is its first character, a name ending in a dot, "..",
// or an extension that is not valid UTF-8.
std::optional<JsonFamilyKind> json_family_kind_for_path(const std::filesystem::path& path);

// The YAML stream of a JSON Lines text: one "---" document per record, each
// in flow form, in input order. Errors have no path.
Expected<std::string, Diagnostic> json_lines_to_yaml(std::string_view text);

// Reads the input text as the dialect of path, writes it as YAML text and
// formats that text as a YAML document for path. Every error carries path
// (configuration errors keep the path loading gave them).
Expected<FormattedDocument, Diagnostic>
project_json_to_yaml(const std::filesystem::path& path, std::string text,
                     const FormatOptions& options,
                     const std::optional<std::filesystem::path>& config);

// The runner of `to-yaml`: reads standard input, projects it for
// stdin_file_path, and writes the formatted YAML to standard output, or one
// diagnostic line to standard error. Returns 0 or 1.
int run_to_yaml_command(const std::filesystem::path& stdin_file_path,
                        const std::optional<std::filesystem::path>& config,
                        std::uint64_t line_width, std::uint64_t prose_width,
                        std::uint64_t indent_width, bool compact);

} // namespace tovrin
