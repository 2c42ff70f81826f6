// The outside formatters that code inside a document can be handed to: the
// form of a formatter command, the fixed table of names that resolve to the
// built-in formatters, and the formatters known to one document with the
// notes their runs leave. Nothing here starts a process.
#pragma once

#include "core/diagnostic.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// One outside formatter command.
struct FormatterCommand {
    // The program and its arguments; an argument that is exactly "{path}" is
    // replaced by the made-up file name of a run.
    std::vector<std::string> command;
    std::string path_suffix; // tells the formatter the language (".R", ".md", ...)
    bool notebook = false;   // the chunk travels as a one-cell notebook
};

struct FormatterEntry {
    FormatterCommand formatter;
    // A missing or failing formatter leaves its chunk unchanged with a note
    // instead of failing the document.
    bool optional = false;
};

enum class FormatterRunKind {
    Formatted, // `text` replaces the chunk
    Unchanged, // write the chunk as read; a note may have been recorded
    Failed,    // the document fails with `error`
};

struct FormatterRun {
    FormatterRunKind kind = FormatterRunKind::Unchanged;
    std::string text; // Formatted only
    Diagnostic error; // Failed only: severity error, no path, line 1, column 1
};

struct FormatterRegistry;

// One chunk of a document handed to an outside formatter, as its formatting
// asked for it.
struct FormatterRequest {
    std::string name;
    FormatterEntry entry;
    std::string text;
    std::uint64_t line = 0;
};

// What one request gave: the run, and the notes it left, in their order.
struct FormatterAnswer {
    FormatterRun run;
    std::vector<Diagnostic> notes;
};

// Whether running a formatter would start a process. One that is answered
// at once without (no command, a program that is not installed) is run as it
// is asked for rather than gathered.
using FormatterStartTest = bool (*)(const FormatterEntry& entry);

// The outside-formatter runs of one document, run side by side: a first
// formatting pass gathers the requests that start a process (each answered
// Unchanged), the requests run, and a second pass takes their answers in the
// order asked, so that the output and the notes are those of runs one after
// another.
struct FormatterBatch {
    FormatterStartTest starts_process = nullptr;
    bool gathering = true;
    std::vector<FormatterRequest> requests;
    std::vector<FormatterAnswer> answers;
    std::size_t next = 0; // the next answer the second pass takes
};

// Runs one resolved formatter on one chunk of text. The formatting core starts
// no process itself: the program hands it the runner that does (and tests
// hand it one of their own). `line` is the one-based document line where the
// chunk starts.
using FormatterProcessRunner = FormatterRun (*)(const FormatterRegistry& registry,
                                                std::string_view name, const FormatterEntry& entry,
                                                std::string_view text, std::uint64_t line);

// Runs every request of a document, side by side where it can, and gives
// one answer per request in the requests' order. The runs leave their notes
// in their answers, not in the registry.
using FormatterBatchRunner = std::vector<FormatterAnswer> (*)(
    const FormatterRegistry& registry, const std::vector<FormatterRequest>& requests);

// The formatters known to one document and the notes their runs left.
//
// Everything but the notes is fixed once the pipeline has set the document
// path; parsers, output assembly and the YAML emitter all share the registry
// through a const reference, and a run that leaves a note appends it through
// that same reference, hence the mutable list. A registry belongs to the one
// thread formatting its document, so nothing is locked.
struct FormatterRegistry {
    std::optional<std::filesystem::path> document_path; // set by the pipeline after building
    // Set by the pipeline from its caller's run options; without one, no
    // chunk is handed to a formatter and every chunk stays as read.
    FormatterProcessRunner runner = nullptr;
    std::map<std::string, FormatterEntry, std::less<>> entries; // names compared byte for byte
    // Notes of optional formatters that were missing or failed, in the order
    // recorded; see record_formatter_note.
    mutable std::vector<Diagnostic> reports;
    // Set by the pipeline while the document's runs are gathered or answered
    // as a batch; none when every run starts as it is asked for.
    FormatterBatch* batch = nullptr;
};

struct Config;

// The built-in formatter of that exact name (case-sensitive); none for any
// other name, also for plain "prettier".
std::optional<FormatterCommand> builtin_formatter_command(std::string_view name);

// "prettier --stdin-filepath {path}" with the given suffix; prettier picks its
// parser from the suffix of the file name.
FormatterCommand prettier_formatter_command(std::string_view path_suffix);

// One row of the alias table: a lookup name and the built-in it stands for.
struct DefaultAlias {
    std::string_view name;
    std::string_view builtin;
};

inline constexpr std::size_t kDefaultAliasCount = 36;

using DefaultAliasTable = std::array<DefaultAlias, kDefaultAliasCount>;

// Every built-in under its own name, then the language names, in search order.
extern const DefaultAliasTable kDefaultAliases;

// The built-in that a name stands for, compared as exact bytes; none for a
// name outside the table.
std::optional<std::string_view> default_alias_builtin(std::string_view name);

// An independent copy of a formatter: every string copied.
FormatterCommand clone_formatter_command(const FormatterCommand& formatter);

// True when the command names one of the four formatters we know to be
// optional, exactly as the program's bare name: a path to one of them or a
// name with an extension is a command of the user's own.
bool is_optional_formatter_command(const std::vector<std::string>& command);

// The program and its arguments joined by single spaces, nothing quoted; how
// failure messages show a command.
std::string formatter_command_text(std::string_view program,
                                   const std::vector<std::string>& arguments);

// A registry holding one entry per formatter of the configuration's
// `embedded` table, with no document path and no notes.
FormatterRegistry build_formatter_registry(const Config& config);

// The formatter a name stands for in this registry: a configured entry of
// that exact name first, else the built-in its alias row names (always
// optional), else none. No trimming, no case folding, no alias chains.
std::optional<FormatterEntry> resolve_formatter(const FormatterRegistry& registry,
                                                std::string_view name);

// Whether a name has a formatter under a configuration: the same test as
// resolve_formatter, for parsers that hold the configuration rather than the
// registry (the registry's names are exactly the `embedded` table's).
bool has_formatter(const Config& config, std::string_view name);

// Resolves `name` in the registry (configured entry, else alias row as an
// optional built-in) and hands it with `text` to the registry's runner; a name
// that resolves to nothing, or a registry without a runner, gives Unchanged
// without a note. With a batch, the request is gathered (Unchanged) or
// answered from the batch, the answer's notes recorded as the run would.
FormatterRun run_embedded_formatter(const FormatterRegistry& registry, std::string_view name,
                                    std::string_view text, std::uint64_t line);

// Appends a note to the registry's list through the shared const reference.
void record_formatter_note(const FormatterRegistry& registry, Diagnostic note);

// Copies of the notes recorded so far, in recording order; the registry keeps
// them, so a second call gives the same notes again.
std::vector<Diagnostic> take_formatter_reports(const FormatterRegistry& registry);

} // namespace tovrin
