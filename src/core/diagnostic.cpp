#include "core/diagnostic.h"

#include "core/utf8.h"

#include <algorithm>

namespace tovrin {

Diagnostic diagnostic_from_message(std::string_view message) {
    return Diagnostic{std::string(message), std::nullopt, 1, 1, Severity::Error};
}

Diagnostic diagnostic_at_offset(const Source& source, std::size_t offset, std::string message) {
    const LineColumn position = line_column_at(source, offset);
    return Diagnostic{std::move(message), std::nullopt, std::max<std::uint64_t>(position.line, 1),
                      std::max<std::uint64_t>(position.column, 1), Severity::Error};
}

Diagnostic diagnostic_at_offset_str(const Source& source, std::size_t offset,
                                    std::string_view message) {
    return diagnostic_at_offset(source, offset, std::string(message));
}

Diagnostic diagnostic_with_path(Diagnostic diagnostic, const std::filesystem::path& path) {
    diagnostic.path = path;
    return diagnostic;
}

bool diagnostic_precedes(const Diagnostic& a, const Diagnostic& b) {
    if (a.path.has_value() != b.path.has_value()) {
        return !a.path.has_value();
    }
    if (a.path.has_value()) {
        const int order = a.path->compare(*b.path);
        if (order != 0) {
            return order < 0;
        }
    }
    if (a.line != b.line) {
        return a.line < b.line;
    }
    if (a.column != b.column) {
        return a.column < b.column;
    }
    if (a.severity != b.severity) {
        return a.severity < b.severity;
    }
    return a.message < b.message;
}

std::string_view severity_word(Severity severity) {
    return severity == Severity::Error ? "error" : "note";
}

std::string format_diagnostic(const Diagnostic& diagnostic) {
    std::string line;
    if (diagnostic.path.has_value()) {
        line += lossy_utf8(diagnostic.path->native());
        line += ':';
    }
    line += std::to_string(diagnostic.line);
    line += ':';
    line += std::to_string(diagnostic.column);
    line += ": ";
    line += severity_word(diagnostic.severity);
    line += ": ";
    line += diagnostic.message;
    return line;
}

} // namespace tovrin
