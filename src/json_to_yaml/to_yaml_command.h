// The to-yaml command: reads a JSON, JSON Lines, JSONC or JSON5 text from
// standard input, writes it as YAML text, and hands that text to the document
// pipeline as a YAML document, so that the output is laid out exactly as any
// YAML file would be by `format`.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "core/pipeline.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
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

// Receives one record line of a JSON Lines text (line feed and a carriage
// return before it removed) and its zero-based line number; an error ends
// the walk.
using JsonLinesRecordVisitor =
    std::function<std::optional<Diagnostic>(std::string_view line, std::size_t index)>;

// Walks the records of a JSON Lines text in order: the error for an empty
// text or a blank line, or the visitor's first error. Errors have no path.
std::optional<Diagnostic> for_each_json_lines_record(std::string_view text,
                                                     const JsonLinesRecordVisitor& visit);

// The YAML stream of a JSON Lines text: one "---" document per record, each
// in flow form, in input order. Errors have no path.
Expected<std::string, Diagnostic> json_lines_to_yaml(std::string_view text);

// Takes one piece of the output; the system's description of a failure.
using YamlOutputWriter = std::function<std::optional<std::string>(std::string_view piece)>;

// Reads the input text as the dialect of path, writes it as YAML text and
// formats that text as YAML for path, handing the output to write: in one
// piece, except for JSON Lines, whose records are all read first and then
// formatted and written a part at a time, so that memory does not grow with
// the output. Returns the one error (with path; configuration errors keep
// the path loading gave them), a failed write included as "failed to write
// stdout: " and the description. Nothing is written when reading fails.
std::optional<Diagnostic> write_json_as_yaml(const std::filesystem::path& path, std::string text,
                                             const FormatOptions& options,
                                             const std::optional<std::filesystem::path>& config,
                                             const YamlOutputWriter& write);

// write_json_as_yaml with the whole output gathered into one
// FormattedDocument (without notes).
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
