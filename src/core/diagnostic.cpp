/*
 * Builds diagnostics from a message or a source offset, puts them in order and renders them as
 * single lines. A diagnostic starts without a path, and diagnostic_with_path adds one later.
 * Pairwise comparison and sorting of a whole list share the same two helpers, path first and then
 * place, severity and message, so both give one order.
 */
#include "core/diagnostic.h"

#include "core/utf8.h"

#include <algorithm>

namespace tovrin {

Diagnostic diagnostic_from_message(std::string_view message) {
    return Diagnostic{std::string(message), std::nullopt, 1, 1, Severity::Error};
}

// Line and column are raised to at least 1, so a position of 0 from the lookup never reaches a
// diagnostic.
Diagnostic diagnostic_at_offset(const Source& source, std::size_t offset, std::string message) {
    const LineColumn position = line_column_at(source, offset);
    return Diagnostic{std::move(message), std::nullopt, std::max<std::uint64_t>(position.line, 1),
                      std::max<std::uint64_t>(position.column, 1), Severity::Error};
}

Diagnostic diagnostic_at_offset_str(const Source& source, std::size_t offset,
                                    std::string_view message) {
    return diagnostic_at_offset(source, offset, std::string(message));
}

// Works on its own copy and replaces a path that was already set.
Diagnostic diagnostic_with_path(Diagnostic diagnostic, const std::filesystem::path& path) {
    diagnostic.path = path;
    return diagnostic;
}

namespace {

// The order of diagnostics at one path.
bool precedes_at_same_path(const Diagnostic& a, const Diagnostic& b) {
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

// Negative, zero or positive like a three-way comparison. A diagnostic without a path comes before
// those with one, and two without are equal. Names that differ as text can still be equal by
// components, such as "a//b" and "a/b".
int compare_paths(const Diagnostic& a, const Diagnostic& b) {
    if (a.path.has_value() != b.path.has_value()) {
        return a.path.has_value() ? 1 : -1;
    }
    // Equal names settle it without the component-wise comparison.
    if (!a.path.has_value() || a.path->native() == b.path->native()) {
        return 0;
    }
    return a.path->compare(*b.path);
}

} // namespace

bool diagnostic_precedes(const Diagnostic& a, const Diagnostic& b) {
    if (const int order = compare_paths(a, b); order != 0) {
        return order < 0;
    }
    return precedes_at_same_path(a, b);
}

void sort_diagnostics(std::vector<Diagnostic>& diagnostics) {
    // Diagnostics come file by file: one representative per run of equal
    // names is enough to rank the paths.
    std::vector<std::size_t> runs;
    for (std::size_t index = 0; index < diagnostics.size(); ++index) {
        if (index == 0 || compare_paths(diagnostics[index - 1], diagnostics[index]) != 0) {
            runs.push_back(index);
        }
    }
    std::stable_sort(runs.begin(), runs.end(), [&](std::size_t a, std::size_t b) {
        return compare_paths(diagnostics[a], diagnostics[b]) < 0;
    });
    // Runs whose paths are equal share a rank, even when they were apart in the input. Paths b, b,
    // a, b give runs at 0, 2 and 3, sorted as 2, 0, 3, and so the ranks 1, 1, 0, 1.
    std::vector<std::size_t> rank(diagnostics.size(), 0);
    std::size_t current = 0;
    for (std::size_t position = 0; position < runs.size(); ++position) {
        const std::size_t first = runs[position];
        if (position > 0 &&
            compare_paths(diagnostics[runs[position - 1]], diagnostics[first]) != 0) {
            ++current;
        }
        for (std::size_t index = first;
             index < diagnostics.size() &&
             (index == first || compare_paths(diagnostics[index - 1], diagnostics[index]) == 0);
             ++index) {
            rank[index] = current;
        }
    }
    std::vector<std::size_t> order(diagnostics.size());
    for (std::size_t index = 0; index < order.size(); ++index) {
        order[index] = index;
    }
    // Sorting indices compares paths as integers and leaves the diagnostics in place until the
    // order is final. Full ties keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rank[a] != rank[b]) {
            return rank[a] < rank[b];
        }
        return precedes_at_same_path(diagnostics[a], diagnostics[b]);
    });
    std::vector<Diagnostic> sorted;
    sorted.reserve(diagnostics.size());
    // Each index occurs once in the order, so no element is moved from twice.
    for (const std::size_t index : order) {
        sorted.push_back(std::move(diagnostics[index]));
    }
    diagnostics = std::move(sorted);
}

std::string_view severity_word(Severity severity) {
    return severity == Severity::Error ? "error" : "note";
}

// Gives "a.md:3:5: error: text", or "3:5: error: text" without a path, and adds no line break.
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
