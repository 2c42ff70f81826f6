// The record of every error and note the program reports about an input, its
// sort order and its printed form.
#pragma once

#include "core/source.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

enum class Severity : std::uint8_t {
    Error = 0,
    Note = 1,
};

struct Diagnostic {
    std::string message;
    // Absent while a formatter produces the diagnostic; the caller that knows
    // the file attaches it.
    std::optional<std::filesystem::path> path;
    std::uint64_t line = 1;
    std::uint64_t column = 1; // characters, one-based
    Severity severity = Severity::Error;

    friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// An error at line 1, column 1, without path.
Diagnostic diagnostic_from_message(std::string_view message);

// An error without path at the line and column of a byte offset.
Diagnostic diagnostic_at_offset(const Source& source, std::size_t offset, std::string message);
Diagnostic diagnostic_at_offset_str(const Source& source, std::size_t offset,
                                    std::string_view message);

// The diagnostic with its path set, replacing any earlier one.
Diagnostic diagnostic_with_path(Diagnostic diagnostic, const std::filesystem::path& path);

// True when a sorts strictly before b: by path (absent first, then component
// by component), line, column, severity (errors first) and message.
bool diagnostic_precedes(const Diagnostic& a, const Diagnostic& b);

// Sorts stably in diagnostic_precedes order. Paths are compared component
// by component, which is slow, so each distinct path is ranked once and the
// sort compares ranks: a run of many files with notes stays cheap.
void sort_diagnostics(std::vector<Diagnostic>& diagnostics);

// "error" or "note".
std::string_view severity_word(Severity severity);

// One printed line without its line break: "path:line:column: severity: message",
// the path in display form (invalid UTF-8 shown as U+FFFD),
// or "line:column: severity: message" without a path.
std::string format_diagnostic(const Diagnostic& diagnostic);

} // namespace tovrin
