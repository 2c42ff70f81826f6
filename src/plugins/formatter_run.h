// Running one outside formatter on one chunk of text: the command line with
// its made-up file name, the chunk on standard input (or a one-cell notebook
// for formatters that take notebooks), and every way the run can end turned
// into formatted text, the chunk left as it was (with a note in the registry
// for optional formatters that are missing or fail), or an error that fails
// the document.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "core/formatter_registry.h"
#include "core/utf8.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// The run itself, for an entry already resolved: the runner the program
// hands to the formatting core.
FormatterRun run_formatter_process(const FormatterRegistry& registry, std::string_view name,
                                   const FormatterEntry& entry, std::string_view text,
                                   std::uint64_t line);

// Whether run_formatter_process would start a process for the formatter:
// false for an empty command or a program that is not installed.
bool formatter_starts_process(const FormatterEntry& entry);

// The made-up file name: the document path as displayed (or "tovrin"),
// ".embedded.", the line, the formatter's path suffix.
std::string formatter_file_name(const FormatterRegistry& registry, std::uint64_t line,
                                const FormatterCommand& formatter);

// The first "(L:C)", else the first ":L:C" followed by a non-digit or the
// end, with L and C above zero and fitting 64 bits; none when absent.
struct FormatterPosition {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};
std::optional<FormatterPosition> find_formatter_position(std::string_view detail);

// The one-cell notebook document that carries `text` to a notebook formatter:
// compact JSON, keys in byte order. Throws nlohmann::json::type_error when
// `text` is not UTF-8 (a JSON string can only carry Unicode text).
std::string notebook_request(std::string_view text);

// "failed to write embedded formatter stdin: " and the system's text of the
// write error.
Diagnostic stdin_write_error(std::string_view error_text);

// "embedded formatter emitted invalid UTF-8: " and where the output stops
// being UTF-8.
Diagnostic invalid_utf8_output_error(const Utf8Error& error);

// Plain output unchanged, byte for byte; a notebook answer decoded to the
// single cell's source, or the error saying what is wrong with it.
Expected<std::string, Diagnostic> decode_formatter_output(bool notebook, std::string_view output);

} // namespace tovrin
