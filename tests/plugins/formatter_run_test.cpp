/*
 * Checks how an embedded formatter is run as a child process, by putting small shell scripts on
 * PATH and comparing what comes back. The process tests build a registry and an entry and pass a
 * chunk with its line to the runner; expect_outcome compares both the returned run and the notes
 * in registry.reports. One test goes through run_embedded_formatter, so that name lookup and run
 * are covered together. The last four call the helpers for file names, positions, notebook
 * requests and notebook answers directly, with no process. Notes pile up in a registry, so a run
 * that expects a clean list needs one without earlier notes.
 */
#include "plugins/formatter_run.h"
#include "support/environment_guard.h"
#include "support/scratch_directory.h"
#include "support/syscall_trace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tovrin {
namespace plugins_formatter_run_test {
namespace {

namespace fs = std::filesystem;
using testing::EnvironmentGuard;
using testing::ScratchDirectory;

// Fake formatters: small shell scripts in a fresh directory put in front of
// the search path for the length of a test.
class FakeFormatters {
public:
    // The initializer reads the old PATH before the guard replaces it, and needs scratch_ to be
    // built already. With a scratch root of /tmp/s and a PATH of /usr/bin the result is
    // /tmp/s:/usr/bin, so the scripts still find cat and tr, while a fake named ruff hides an
    // installed one.
    FakeFormatters()
        : path_(std::make_unique<EnvironmentGuard>("PATH", scratch_.root().string() + ":" +
                                                               current_path())) {}

    // Turns the body into a complete sh script. Without the execute bits the file is still found
    // on the search path but cannot be executed, which gives EACCES, as opposed to ENOENT for a
    // name that was never added.
    void add(const std::string& name, const std::string& body, bool executable = true) const {
        const fs::path file = scratch_.write(name, "#!/bin/sh\n" + body + "\n");
        fs::permissions(file, executable ? fs::perms::owner_all
                                         : fs::perms::owner_read | fs::perms::owner_write);
    }

private:
    // getenv gives null when PATH is unset, and a std::string must not be built from null, so a
    // plain default takes its place.
    static std::string current_path() {
        const char* value = std::getenv("PATH");
        return value ? value : "/usr/bin:/bin";
    }

    // Must stay declared before path_: members are built in this order and destroyed in reverse,
    // so the directory exists when PATH is composed, and PATH is put back before the directory
    // object goes away.
    ScratchDirectory scratch_;
    std::unique_ptr<EnvironmentGuard> path_;
};

FormatterEntry entry_for(std::vector<std::string> command, bool optional, bool notebook = false,
                         std::string suffix = ".R") {
    return FormatterEntry{FormatterCommand{std::move(command), std::move(suffix), notebook},
                          optional};
}

// What a run is expected to give: the kind, and the error message (Failed),
// the only note's message (Unchanged; empty for no note) or the text
// (Formatted).
struct Outcome {
    FormatterRunKind kind;
    std::string message;
};

// Branches on the expected kind, so a run of the wrong kind is reported and then still compared
// with the fields that the expected kind would fill. It also pins down that a Formatted or Failed
// run leaves no notes, so the registry must not hold any from an earlier run.
void expect_outcome(const FormatterRegistry& registry, const FormatterRun& run,
                    const Outcome& expected, const std::string& label) {
    // Without the label a failure would point at the shared lines below and not tell which row it
    // came from.
    SCOPED_TRACE(label);
    EXPECT_EQ(run.kind, expected.kind);
    switch (expected.kind) {
    case FormatterRunKind::Formatted:
        EXPECT_EQ(run.text, expected.message);
        EXPECT_TRUE(registry.reports.empty());
        break;
    case FormatterRunKind::Failed:
        EXPECT_EQ(run.error.message, expected.message);
        EXPECT_EQ(run.error.severity, Severity::Error);
        // A failure has no document path and stands at 1:1, even when the formatter's own message
        // names a position, as in the row with 3:7.
        EXPECT_FALSE(run.error.path.has_value());
        EXPECT_EQ(run.error.line, 1u);
        EXPECT_EQ(run.error.column, 1u);
        EXPECT_TRUE(registry.reports.empty());
        break;
    case FormatterRunKind::Unchanged:
        if (expected.message.empty()) {
            EXPECT_TRUE(registry.reports.empty());
        } else {
            // An ASSERT leaves this function at once, so reports[0] is not read when there is no
            // note.
            ASSERT_EQ(registry.reports.size(), 1u);
            EXPECT_EQ(registry.reports[0].message, expected.message);
            EXPECT_EQ(registry.reports[0].severity, Severity::Note);
        }
        break;
    }
}

constexpr auto kFormatted = FormatterRunKind::Formatted;
constexpr auto kUnchanged = FormatterRunKind::Unchanged;
constexpr auto kFailed = FormatterRunKind::Failed;

// Being optional softens two things into Unchanged with a note: a program that does not exist and
// a non-zero exit. The other failures are Failed for both kinds of entry: a request that cannot be
// encoded, a file that cannot be executed, input left unread on a zero exit, stderr output on a
// zero exit, and output that cannot be decoded.
TEST(FormatterRun, EveryOutcomeForOptionalAndOtherEntries) {
    FakeFormatters fakes;
    // Four MiB is far more than a pipe buffers by default, so a child that exits without reading
    // leaves the parent in the middle of its write, where a one-byte chunk could slip into the
    // pipe unnoticed. With exit 4 the status is what gets reported; with exit 0 the broken write
    // itself becomes the error.
    const std::string big(4 * 1024 * 1024, 'x');
    struct Row {
        std::string label;
        std::optional<std::string> script; // none: the program does not exist
        // Has no effect in a row without a script, since no file is written for it.
        bool executable;
        bool notebook;
        std::string text;
        Outcome optional;
        Outcome other;
    };
    const std::string missing_note =
        "missing optional embedded formatter `tovrin-fake`; preserved source";
    // The note for a stderr without a usable position; the row with 3:7 spells out its longer note
    // itself.
    const std::string failed_note = "embedded formatter `tovrin-fake` failed; left chunk unchanged";
    // Stderr is trimmed and made valid UTF-8 before it becomes a message: the blanks around
    // "error: bad input" go, and the byte 0xFF turns into U+FFFD. Stdout gets neither treatment: a
    // trailing CR, LF and two spaces are kept, and the bad byte after the two bytes of "ok" is
    // refused at index 2. On a zero exit even a stderr of nothing but blanks fails the run, with
    // no text added to the fixed message.
    const std::vector<Row> rows = {
        {"notebook request cannot be written",
         "cat",
         true,
         true,
         "a\xff",
         {kFailed, "failed to encode embedded formatter notebook: invalid UTF-8 byte at index "
                   "1: 0xFF"},
         {kFailed, "failed to encode embedded formatter notebook: invalid UTF-8 byte at index "
                   "1: 0xFF"}},
        {"not found",
         std::nullopt,
         true,
         false,
         "x",
         {kUnchanged, missing_note},
         {kFailed, std::string("failed to run embedded formatter: ") + std::strerror(ENOENT)}},
        {"cannot start",
         "cat",
         false,
         false,
         "x",
         {kFailed, std::string("failed to run embedded formatter: ") + std::strerror(EACCES)},
         {kFailed, std::string("failed to run embedded formatter: ") + std::strerror(EACCES)}},
        {"non-zero exit with a message",
         "cat >/dev/null; printf '\\n  error: bad input\\n\\t' >&2; exit 1",
         true,
         false,
         "x",
         {kUnchanged, failed_note},
         {kFailed, "error: bad input"}},
        {"non-zero exit with a position",
         "echo \"$2:3:7: unexpected token\" >&2; exit 1",
         true,
         false,
         "x",
         {kUnchanged,
          "embedded formatter `tovrin-fake` failed at formatter input 3:7; left chunk unchanged"},
         {kFailed, "tovrin.embedded.5.R:3:7: unexpected token"}},
        {"non-zero exit, stderr not UTF-8",
         "printf '\\377 broken\\n' >&2; exit 1",
         true,
         false,
         "x",
         {kUnchanged, failed_note},
         {kFailed, "\xEF\xBF\xBD broken"}},
        {"non-zero exit without reading input",
         "exit 4",
         true,
         false,
         big,
         {kUnchanged, failed_note},
         {kFailed,
          "embedded formatter failed: command `tovrin-fake --stdin-file-path tovrin.embedded.5.R` "
          "exited with exit status 4 for tovrin.embedded.5.R"}},
        {"exit zero without reading input",
         "exit 0",
         true,
         false,
         big,
         {kFailed,
          std::string("failed to write embedded formatter stdin: ") + std::strerror(EPIPE)},
         {kFailed,
          std::string("failed to write embedded formatter stdin: ") + std::strerror(EPIPE)}},
        {"exit zero with a warning",
         "cat; echo ' warning: slow ' >&2",
         true,
         false,
         "x",
         {kFailed, "embedded formatter wrote to stderr: warning: slow"},
         {kFailed, "embedded formatter wrote to stderr: warning: slow"}},
        {"exit zero with blank stderr",
         "cat; printf ' \\n' >&2",
         true,
         false,
         "x",
         {kFailed, "embedded formatter wrote to stderr"},
         {kFailed, "embedded formatter wrote to stderr"}},
        {"output not UTF-8",
         "cat >/dev/null; printf 'ok\\300\\200'",
         true,
         false,
         "x",
         {kFailed, "embedded formatter emitted invalid UTF-8: invalid utf-8 sequence of 1 bytes "
                   "from index 2"},
         {kFailed, "embedded formatter emitted invalid UTF-8: invalid utf-8 sequence of 1 bytes "
                   "from index 2"}},
        {"notebook answer refused",
         "cat >/dev/null; echo '{\"cells\":[]}'",
         true,
         true,
         "x",
         {kFailed, "embedded formatter notebook output must contain exactly one cell"},
         {kFailed, "embedded formatter notebook output must contain exactly one cell"}},
        {"formatted, bytes kept as written",
         "tr a-z A-Z; printf '\\r\\n  '",
         true,
         false,
         "abc\n",
         {kFormatted, "ABC\n\r\n  "},
         {kFormatted, "ABC\n\r\n  "}},
    };
    // Goes up for rows without a script as well, so the not-found row asks for a name that was
    // never added.
    int index = 0;
    for (const Row& row : rows) {
        // One program name per row, so that a row's script is never another's.
        const std::string program = "tovrin-fake-" + std::to_string(index++);
        if (row.script) {
            fakes.add(program, *row.script, row.executable);
        }
        for (const bool optional : {true, false}) {
            // A fresh registry has no document, which is why the expected file names start with
            // tovrin, and holds no note from the run before.
            FormatterRegistry registry;
            const FormatterEntry entry =
                entry_for({program, "--stdin-file-path", "{path}"}, optional, row.notebook);
            const FormatterRun run = run_formatter_process(registry, "name", entry, row.text, 5);
            // A copy, because the rows are const and the message is edited in place.
            Outcome expected = optional ? row.optional : row.other;
            // The table calls the program `tovrin-fake`.
            std::string& message = expected.message;
            // The search resumes behind the inserted name, because that name itself starts with
            // tovrin-fake and would otherwise be found again without end. In row 3 the 11
            // characters become tovrin-fake-3, and the search moves on by 13.
            for (std::size_t at = message.find("tovrin-fake"); at != std::string::npos;
                 at = message.find("tovrin-fake", at + program.size())) {
                message.replace(at, std::strlen("tovrin-fake"), program);
            }
            expect_outcome(registry, run, expected,
                           row.label + (optional ? " (optional)" : " (other)"));
        }
    }
}

// With no command there is no program to name, so the note uses the lookup name. An entry that is
// not optional stays Unchanged without a note, unlike one whose program is missing, which fails.
TEST(FormatterRun, EmptyCommandIsUnchangedWithANoteOnlyWhenOptional) {
    FormatterRegistry registry;
    const FormatterRun optional =
        run_formatter_process(registry, "black", entry_for({}, true), "x", 3);
    expect_outcome(registry, optional,
                   {kUnchanged, "missing optional embedded formatter `black`; preserved source"},
                   "optional");
    // The first registry already holds a note, and the outcome expected here demands none.
    FormatterRegistry other_registry;
    const FormatterRun other =
        run_formatter_process(other_registry, "black", entry_for({}, false), "x", 3);
    expect_outcome(other_registry, other, {kUnchanged, ""}, "other");
}

// The placeholder is replaced only where it is the whole argument: {path} becomes
// docs/guide.qmd.embedded.12.ts both times, x{path} stays as written, and the empty argument is
// passed on rather than dropped.
TEST(FormatterRun, ArgumentsGetTheMadeUpFileName) {
    FakeFormatters fakes;
    // printf repeats its format for each argument, so the brackets show where one ends and make
    // even an empty one visible. The script reads stdin first, since a zero exit with the chunk
    // unread can fail the run with EPIPE.
    fakes.add("tovrin-fake", "cat >/dev/null; printf '[%s]' \"$@\"");
    FormatterRegistry registry;
    registry.document_path = fs::path("docs/guide.qmd");
    const FormatterRun run = run_formatter_process(
        registry, "name",
        entry_for({"tovrin-fake", "{path}", "x{path}", "", "{path}"}, false, false, ".ts"), "x",
        12);
    expect_outcome(
        registry, run,
        {kFormatted, "[docs/guide.qmd.embedded.12.ts][x{path}][][docs/guide.qmd.embedded.12.ts]"},
        "arguments");
}

TEST(FormatterRun, FailureWithoutMessageDescribesTheCommand) {
    FakeFormatters fakes;
    fakes.add("tovrin-fake-status", "exit 2");
    // $$ is the shell's own process id, so the child dies by a signal and has no exit status to
    // report.
    fakes.add("tovrin-fake-signal", "kill -9 $$");
    struct Case {
        std::string program;
        std::string ending;
    };
    for (const Case& c :
         {Case{"tovrin-fake-status", "exit status 2"}, Case{"tovrin-fake-signal", "signal 9"}}) {
        FormatterRegistry registry;
        registry.document_path = fs::path("notes.md");
        const FormatterRun run = run_formatter_process(
            registry, "name", entry_for({c.program, "--file", "{path}", "--quiet"}, false), "", 0);
        expect_outcome(registry, run,
                       {kFailed, "embedded formatter failed: command `" + c.program +
                                     " --file notes.md.embedded.0.R --quiet` exited with " +
                                     c.ending + " for notes.md.embedded.0.R"},
                       c.program);
    }
}

// A chunk line of 0 is reported as 1, while other lines are kept. Without a document the note has
// no path.
TEST(FormatterRun, NotesCarryTheDocumentAndTheChunkLine) {
    FakeFormatters fakes;
    fakes.add("tovrin-fake", "exit 1");
    struct Case {
        std::optional<fs::path> document;
        std::uint64_t line;
        std::uint64_t reported_line;
    };
    const Case cases[] = {
        {fs::path("docs/a.qmd"), 7, 7},
        {fs::path("docs/a.qmd"), 0, 1},
        {std::nullopt, 3, 3},
    };
    for (const Case& c : cases) {
        // Shared by both runs: notes are appended in run order, so reports[0] belongs to the
        // failing formatter and reports[1] to the missing one.
        FormatterRegistry registry;
        registry.document_path = c.document;
        const FormatterRun failed =
            run_formatter_process(registry, "name", entry_for({"tovrin-fake"}, true), "x", c.line);
        const FormatterRun missing = run_formatter_process(
            registry, "name", entry_for({"tovrin-missing-formatter"}, true), "x", c.line);
        EXPECT_EQ(failed.kind, kUnchanged);
        EXPECT_EQ(missing.kind, kUnchanged);
        ASSERT_EQ(registry.reports.size(), 2u);
        for (const Diagnostic& note : registry.reports) {
            EXPECT_EQ(note.path, c.document);
            EXPECT_EQ(note.line, c.reported_line);
            EXPECT_EQ(note.column, 1u);
            EXPECT_EQ(note.severity, Severity::Note);
        }
        EXPECT_EQ(
            registry.reports[1].message,
            "missing optional embedded formatter `tovrin-missing-formatter`; preserved source");
    }
}

// A formatter that is not installed costs no child process: no pipe, no
// clone, no exec, for the first chunk or any later one; each chunk still
// gets its note.
TEST(FormatterRun, AMissingFormatterStartsNoProcess) {
    FakeFormatters fakes;
    FormatterRegistry registry;
    // The body ends the process it runs in, so its verdict travels as an exit status: 0 for three
    // notes, 1 for a run that was not Unchanged, 2 for any other number of notes. A failed gtest
    // expectation inside it would not reach this test.
    const testing::SyscallTrace trace = testing::trace_system_calls([&] {
        for (int chunk = 0; chunk < 3; ++chunk) {
            const FormatterRun run = run_formatter_process(
                registry, "name", entry_for({"tovrin-missing-formatter"}, true, true), "x = 1\n",
                1);
            if (run.kind != kUnchanged) {
                ::_exit(1);
            }
        }
        ::_exit(registry.reports.size() == 3 ? 0 : 2);
    });
    // Where system calls cannot be traced, nothing is learned about the formatter, so the test
    // skips rather than fails.
    if (!trace.traced) {
        GTEST_SKIP() << trace.why_not;
    }
    // WEXITSTATUS has a meaning only when WIFEXITED holds, so a body ended by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(trace.wait_status));
    EXPECT_EQ(WEXITSTATUS(trace.wait_status), 0);
    // Several calls are listed because C libraries differ in the one they use to start a child.
    for (const long call : trace.calls) {
        EXPECT_NE(call, SYS_pipe2);
        EXPECT_NE(call, SYS_clone);
        EXPECT_NE(call, SYS_clone3);
        EXPECT_NE(call, SYS_vfork);
        EXPECT_NE(call, SYS_execve);
    }
}

// Follows a language name down to a process: python goes through its alias to the built-in ruff
// command, Python with a capital matches nothing, and a configured entry wins over the alias. One
// registry can serve all three runs because none of the expected outcomes leaves a note.
TEST(FormatterRun, NamesResolveThroughTheRegistry) {
    FakeFormatters fakes;
    // A ruff that speaks the notebook exchange: it checks its arguments and
    // the request, then answers with a pretty-printed notebook whose source
    // is a list of lines: the code reformatted, the made-up file name added.
    fakes.add("ruff", R"SH(
[ "$1 $2 $4" = 'format --stdin-filename -' ] || { echo "bad arguments: $*" >&2; exit 9; }
request=$(cat)
[ "$request" = '{"cells":[{"cell_type":"code","metadata":{},"outputs":[],"source":"x=1\n"}],"metadata":{},"nbformat":4,"nbformat_minor":5}' ] || { echo "bad request: $request" >&2; exit 8; }
printf '{\n "cells": [\n  {\n   "cell_type": "code",\n   "source": [\n    "x = 1  # %s\\n"\n   ]\n  }\n ],\n "nbformat": 4\n}\n' "$3"
)SH");
    fakes.add("mine", "tr a-z A-Z");
    FormatterRegistry registry;
    registry.document_path = fs::path("docs/guide.qmd");
    // The resolved entry is handed to this function, so the lookup ends in a real child process
    // here.
    registry.runner = run_formatter_process;

    // The script copies its third argument into the answer, so the expected text shows that {path}
    // was filled in and that the suffix is .ipynb.
    const FormatterRun python = run_embedded_formatter(registry, "python", "x=1\n", 12);
    expect_outcome(registry, python, {kFormatted, "x = 1  # docs/guide.qmd.embedded.12.ipynb\n"},
                   "python");

    const FormatterRun unknown = run_embedded_formatter(registry, "Python", "x=1\n", 12);
    expect_outcome(registry, unknown, {kUnchanged, ""}, "no formatter for the name");

    // A configured entry takes the name over from the alias.
    registry.entries["python"] = entry_for({"mine"}, false);
    const FormatterRun configured = run_embedded_formatter(registry, "python", "x=1\n", 12);
    expect_outcome(registry, configured, {kFormatted, "X=1\n"}, "configured");
}

// The name is the document path with its own extension kept, then .embedded., the line as given,
// and the suffix; tovrin takes the place of an absent document. A byte that is not UTF-8 becomes
// U+FFFD.
TEST(FormatterRun, MadeUpFileName) {
    struct Case {
        std::optional<fs::path> document;
        std::uint64_t line;
        std::string suffix;
        std::string name;
    };
    // The literals are split before b.md because a hex escape swallows every hex digit that
    // follows it, and b is one.
    const Case cases[] = {
        {fs::path("docs/guide.qmd"), 12, ".ipynb", "docs/guide.qmd.embedded.12.ipynb"},
        {std::nullopt, 0, ".R", "tovrin.embedded.0.R"},
        {fs::path("/abs/a\xff"
                  "b.md"),
         3, ".md",
         "/abs/a\xEF\xBF\xBD"
         "b.md.embedded.3.md"},
        {std::nullopt, 18446744073709551615ull, "", "tovrin.embedded.18446744073709551615"},
    };
    for (const Case& c : cases) {
        FormatterRegistry registry;
        registry.document_path = c.document;
        EXPECT_EQ(formatter_file_name(registry, c.line, FormatterCommand{{"x"}, c.suffix, false}),
                  c.name);
    }
}

// Two forms count: (line:column) with its closing parenthesis, and :line:column. The parenthesised
// one wins wherever it stands, so "file:3:7 then (2:5) later" gives 2:5. The colon form is used
// when no parenthesised pair is valid.
TEST(FormatterRun, PositionSearch) {
    struct Case {
        std::string detail;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> position;
    };
    // A pair with a zero, or with a number of 2^64 or more, is passed over rather than wrapped or
    // clamped, and the search goes on: "(0:5) and :4:1" gives 4:1. In "(1:2:3)" the parenthesised
    // form does not fit, so the colon form finds :2:3. Leading zeros are decimal, and text right
    // behind the column, as in ":3:7x", is allowed.
    const Case cases[] = {
        {"doc.md.embedded.4.R:3:7: unexpected", std::pair{3ull, 7ull}},
        {"file:3:7 then (2:5) later", std::pair{2ull, 5ull}},
        {"error at :3:7", std::pair{3ull, 7ull}},
        {":3:7x", std::pair{3ull, 7ull}},
        {"(0:5)", std::nullopt},
        {"(0:5) and :4:1", std::pair{4ull, 1ull}},
        {":0:1 :1:0", std::nullopt},
        {"::1:2", std::pair{1ull, 2ull}},
        {"(2:5", std::nullopt},
        {"(1:2:3)", std::pair{2ull, 3ull}},
        {"(007:08)", std::pair{7ull, 8ull}},
        {"line 1:2", std::nullopt},
        {"file:12:", std::nullopt},
        {":18446744073709551615:18446744073709551615",
         std::pair{18446744073709551615ull, 18446744073709551615ull}},
        {":18446744073709551616:1", std::nullopt},
        {":1:18446744073709551616", std::nullopt},
        {"(99999999999999999999:1) :2:3", std::pair{2ull, 3ull}},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<FormatterPosition> found = find_formatter_position(c.detail);
        // Settles that both are present or both absent, so c.position can be dereferenced whenever
        // found is set.
        ASSERT_EQ(found.has_value(), c.position.has_value()) << c.detail;
        if (found) {
            EXPECT_EQ(found->line, c.position->first) << c.detail;
            EXPECT_EQ(found->column, c.position->second) << c.detail;
        }
    }
    // Long runs of digits and separators stay cheap.
    const std::string hostile = ":" + std::string(1 << 20, '0') + std::string(1 << 20, ':');
    // The input is a colon, 1,048,576 zeros and as many colons: the line is zero and no column
    // follows, so there is no position. No time limit is checked, so a slow search shows only in
    // how long the test takes.
    EXPECT_FALSE(find_formatter_position(hostile).has_value());
}

TEST(FormatterRun, NotebookRequestBytes) {
    // The zero byte is added as a counted string, because a literal converted to std::string ends
    // at its first zero byte.
    const std::string text = std::string("a\"b\\c\b\t\n\f\r") + std::string(1, '\0') +
                             "\x01\x1f\x7f /\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::string expected =
        "{\"cells\":[{\"cell_type\":\"code\",\"metadata\":{},\"outputs\":[],\"source\":"
        "\"a\\\"b\\\\c\\b\\t\\n\\f\\r\\u0000\\u0001\\u001f\x7f "
        "/\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"}],"
        "\"metadata\":{},\"nbformat\":4,\"nbformat_minor\":5}";
    EXPECT_EQ(notebook_request(text), expected);
    // A JSON reader gets the chunk back.
    EXPECT_EQ(nlohmann::json::parse(notebook_request(text))["cells"][0]["source"], text);
    // An empty chunk still makes one cell, with an empty source.
    EXPECT_EQ(
        notebook_request(""),
        "{\"cells\":[{\"cell_type\":\"code\",\"metadata\":{},\"outputs\":[],\"source\":\"\"}],"
        "\"metadata\":{},\"nbformat\":4,\"nbformat_minor\":5}");
}

// An answer must be an object with exactly one cell, whose source is a string or a list of
// strings; other keys may be there and are ignored. List items are joined with nothing in between,
// so an empty list gives empty text, which is a success and not a failure.
TEST(FormatterRun, NotebookAnswers) {
    const std::string invalid = "embedded formatter emitted invalid notebook JSON: ";
    struct Case {
        std::string output;
        std::optional<std::string> text; // none: fails with `message`
        std::string message;
    };
    // Space, tab, CR and LF may surround the JSON value, but a form feed, a byte order mark or a
    // second value makes it invalid. A missing cells key, cells that are no array, and an array at
    // the top level share one message.
    const Case cases[] = {
        {R"({"cells":[{"source":"a = 1\n"}]})", "a = 1\n", ""},
        {R"({"cells":[{"source":["a\n","b\n"]}]})", "a\nb\n", ""},
        {R"({"cells":[{"source":[]}]})", "", ""},
        {" {\"cells\":[{\"source\":\"x\"}],\"nbformat\":4}\r\n\t \n", "x", ""},
        {R"({"cells":[{"cell_type":"code","source":"x","id":"q"}],"metadata":{"k":[1]}})", "x", ""},
        {"{\"cells\":[{\"source\":\"\\u00e9\\ud83d\\ude00\"}]}", "\xC3\xA9\xF0\x9F\x98\x80", ""},
        {R"({"cells":[{"source":"x"}]} x)", std::nullopt, invalid},
        {R"({"cells":[{"source":"x"}]}{})", std::nullopt, invalid},
        {"", std::nullopt, invalid},
        {"{\"cells\":[{\"source\":\"x\"}]}\f", std::nullopt, invalid},
        {"\xEF\xBB\xBF{\"cells\":[{\"source\":\"x\"}]}", std::nullopt, invalid},
        {R"({"metadata":{}})", std::nullopt,
         "embedded formatter notebook output must contain cells"},
        {R"({"cells":{}})", std::nullopt, "embedded formatter notebook output must contain cells"},
        {R"([{"cells":[]}])", std::nullopt,
         "embedded formatter notebook output must contain cells"},
        {R"({"cells":[]})", std::nullopt,
         "embedded formatter notebook output must contain exactly one cell"},
        {R"({"cells":[{"source":"a"},{"source":"b"}]})", std::nullopt,
         "embedded formatter notebook output must contain exactly one cell"},
        {R"({"cells":[{"cell_type":"code"}]})", std::nullopt,
         "embedded formatter notebook output cell must contain source"},
        {R"({"cells":["source"]})", std::nullopt,
         "embedded formatter notebook output cell must contain source"},
        {R"({"cells":[{"source":["a",1]}]})", std::nullopt,
         "embedded formatter notebook output source lines must be strings"},
        {R"({"cells":[{"source":null}]})", std::nullopt,
         "embedded formatter notebook output source must be a string or string array"},
        {R"({"cells":[{"source":{"a":"b"}}]})", std::nullopt,
         "embedded formatter notebook output source must be a string or string array"},
    };
    for (const Case& c : cases) {
        const auto decoded = decode_formatter_output(true, c.output);
        ASSERT_EQ(decoded.has_value(), c.text.has_value()) << c.output;
        if (decoded) {
            EXPECT_EQ(*decoded, *c.text) << c.output;
        } else if (c.message == invalid) {
            // Only the beginning of the message is fixed; the size check below asks that some
            // detail follows it.
            EXPECT_EQ(decoded.error().message.rfind(invalid, 0), 0u) << decoded.error().message;
            EXPECT_GT(decoded.error().message.size(), invalid.size()) << c.output;
        } else {
            EXPECT_EQ(decoded.error().message, c.message) << c.output;
        }
    }
    // Plain output is taken byte for byte.
    EXPECT_EQ(*decode_formatter_output(false, " x\r\n\n"), " x\r\n\n");
}

} // namespace
} // namespace plugins_formatter_run_test
} // namespace tovrin
