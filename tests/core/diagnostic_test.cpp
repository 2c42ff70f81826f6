/*
 * Checks how diagnostics are ordered, built and printed. The ordering tests treat
 * diagnostic_precedes as the one rule: it is first asked about each pair of a list written in
 * sorted order, then std::stable_sort with it gives the result that sort_diagnostics must match.
 * The remaining tests build diagnostics from byte offsets or bare messages and compare the printed
 * form as a whole string.
 */
#include "core/diagnostic.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_diagnostic_test {
namespace {

// The path comes in as an optional string so that a table row can pass a literal or std::nullopt;
// it becomes a filesystem path only when there is one.
Diagnostic make(std::optional<std::string> path, std::uint64_t line, std::uint64_t column,
                Severity severity, std::string message) {
    Diagnostic d{std::move(message), std::nullopt, line, column, severity};
    if (path) {
        d.path = std::filesystem::path(*path);
    }
    return d;
}

TEST(DiagnosticOrder, SortsByPathLineColumnSeverityAndMessage) {
    // Listed in the expected order.
    const std::vector<Diagnostic> ordered = {
        make(std::nullopt, 1, 1, Severity::Error, "b"),
        make(std::nullopt, 9, 1, Severity::Error, "a"),
        make("a/x.md", 1, 1, Severity::Error, "z"), // component order: "a" before "a-b"
        make("a-b/x.md", 1, 1, Severity::Error, "z"),
        make("b.md", 2, 1, Severity::Error, "m"),
        make("b.md", 2, 3, Severity::Error, "m"),
        make("b.md", 2, 3, Severity::Note, "a"),
        make("b.md", 10, 1, Severity::Error, "a"),
        make("c.md", 1, 1, Severity::Error, "same"),
        make("c.md", 1, 1, Severity::Error, "same prefix"),
    };
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            EXPECT_EQ(diagnostic_precedes(ordered[i], ordered[j]), i < j) << i << " vs " << j;
        }
    }
    // No two entries tie, so sorting the reversed list has exactly one right result.
    std::vector<Diagnostic> shuffled(ordered.rbegin(), ordered.rend());
    std::stable_sort(shuffled.begin(), shuffled.end(), diagnostic_precedes);
    EXPECT_EQ(shuffled, ordered);
}

TEST(DiagnosticOrder, RankedSortMatchesTheStableSort) {
    // Runs of one path, a path seen again later under another spelling of
    // the same components, ties (the two b.md line 1 notes)
    // kept in arrival order.
    std::vector<Diagnostic> arrived = {
        make("b.md", 3, 1, Severity::Note, "n"),
        make("b.md", 1, 1, Severity::Note, "n"),
        make("a/x.md", 2, 1, Severity::Note, "n"),
        make(std::nullopt, 5, 1, Severity::Error, "e"),
        make("b.md", 1, 1, Severity::Note, "n"),
        make("a//x.md", 1, 1, Severity::Note, "m"),
        make("a-b/x.md", 1, 1, Severity::Note, "n"),
        make("a/x.md", 2, 1, Severity::Note, "n"),
        make(std::nullopt, 1, 1, Severity::Error, "e"),
    };
    // Copied before sort_diagnostics runs, because that call reorders its argument in place.
    std::vector<Diagnostic> expected = arrived;
    std::stable_sort(expected.begin(), expected.end(), diagnostic_precedes);
    sort_diagnostics(arrived);
    EXPECT_EQ(arrived, expected);
    // Filesystem paths compare by component, so "a//x.md" equals "a/x.md". The native strings show
    // whether each diagnostic kept its own spelling.
    for (std::size_t index = 0; index < arrived.size(); ++index) {
        EXPECT_EQ(arrived[index].path.has_value() ? arrived[index].path->native() : "",
                  expected[index].path.has_value() ? expected[index].path->native() : "")
            << index;
    }
}

TEST(DiagnosticConstruction, PlacesMessagesAtOffsets) {
    // The literal is split after \xA9 because the "c" of "cond" is a hex digit and would otherwise
    // be read as part of the escape.
    const Source source = source_from_text("first\nse"
                                           "\xC3\xA9"
                                           "cond\n");
    const Diagnostic at_start = diagnostic_at_offset_str(source, 0, "boom");
    EXPECT_EQ(at_start.line, 1u);
    EXPECT_EQ(at_start.column, 1u);
    const Diagnostic later = diagnostic_at_offset(source, 10, "late");
    EXPECT_EQ(later.line, 2u);
    EXPECT_EQ(later.column, 4u);
    EXPECT_FALSE(later.path.has_value());
    EXPECT_EQ(later.severity, Severity::Error);

    const Diagnostic plain = diagnostic_from_message("whole file");
    EXPECT_EQ(plain, (Diagnostic{"whole file", std::nullopt, 1, 1, Severity::Error}));

    // The second call replaces the path set by the first and does not join the two.
    const Diagnostic with_path =
        diagnostic_with_path(diagnostic_with_path(plain, "old.md"), "dir/new.md");
    EXPECT_EQ(with_path.path, std::filesystem::path("dir/new.md"));
}

TEST(DiagnosticPrinting, WritesPathPositionSeverityAndMessage) {
    EXPECT_EQ(format_diagnostic(make("docs/a.md", 3, 7, Severity::Error, "unterminated fmt: off")),
              "docs/a.md:3:7: error: unterminated fmt: off");
    // Without a path the output starts at the line number, with no leading colon.
    EXPECT_EQ(format_diagnostic(make(std::nullopt, 1, 1, Severity::Note, "kept")),
              "1:1: note: kept");
}

} // namespace
} // namespace core_diagnostic_test
} // namespace tovrin
