// The workspace run of the format command: the given paths become formatted
// files, diff texts, diagnostics and five counts. A single named file is
// formatted on the calling thread; anything else goes through a pool of
// worker threads fed by the dispatcher.
#pragma once

#include "core/diagnostic.h"
#include "core/document_kind.h"
#include "core/expected.h"
#include "core/options.h"
#include "platform/files.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

enum class WorkspaceMode : std::uint8_t {
    Write, // changed files are written back
    Check, // changed files are only counted
    Diff,  // changed files yield a unified diff
};

// One file to format.
struct FormatJob {
    // Absent exactly when the kind is not formatted. Never changed once the
    // job exists, so the files under one configuration share it.
    std::shared_ptr<const Config> config;
    std::filesystem::path path; // as written or walked
    DocumentKind kind = DocumentKind::Unsupported;
    std::uint64_t sequence = 0; // dispatch order, from 0
};

enum class FileResult : std::uint8_t {
    Skipped,   // the kind is not formatted; the file was not opened
    Failed,    // `failure` says why
    Unchanged, // the output equals the input
    Changed,   // `action` says what the change carries
};

enum class ChangeAction : std::uint8_t {
    Check, // nothing
    Write, // `text` is the formatted output
    Diff,  // `text` is the unified diff
};

struct FileOutcome {
    std::filesystem::path path;
    FileResult result = FileResult::Skipped;
    ChangeAction action = ChangeAction::Check;
    std::string text;
    std::optional<Diagnostic> failure;
    std::vector<Diagnostic> notes; // of unchanged and changed files
    std::uint64_t sequence = 0;
    // The file as it was read, so that a file reached twice is counted once
    // and a write-back can tell an edit saved meanwhile. For a skipped file
    // only its device and inode; absent where the file could not be examined.
    std::optional<FileStamp> as_read;
};

struct FormatSummary {
    std::uint64_t scanned = 0; // every dispatched file
    std::uint64_t formatted = 0;
    std::uint64_t unchanged = 0;
    std::uint64_t skipped = 0;
    std::uint64_t failed = 0;
};

struct WorkspaceReport {
    std::vector<std::string> diffs;      // in dispatch order; diff mode only
    std::vector<Diagnostic> diagnostics; // sorted
    FormatSummary summary;
};

// Runs the format command over the paths (the current directory when there
// are none). An error ends the run early: nothing is written after it.
Expected<WorkspaceReport, Diagnostic>
run_workspace(std::vector<std::filesystem::path> paths, const FormatOptions& options,
              WorkspaceMode mode, const std::optional<std::filesystem::path>& explicit_config,
              const RunOptions& run_options);

// What a worker does with one job: process_workspace_file with the run's
// options, unless a test puts something else in.
using JobProcessor = std::function<FileOutcome(FormatJob job)>;

// The same run with at most max_workers worker threads (at least one), so
// that tests and benchmarks can compare pool sizes. A given processor stands
// in for process_workspace_file on the workers (not for a single named file,
// which is formatted without workers).
Expected<WorkspaceReport, Diagnostic> run_workspace_with_workers(
    std::vector<std::filesystem::path> paths, const FormatOptions& options, WorkspaceMode mode,
    const std::optional<std::filesystem::path>& explicit_config, const RunOptions& run_options,
    std::size_t max_workers, const JobProcessor& processor = nullptr);

// Reads, formats and judges one file; every failure becomes a Failed outcome.
FileOutcome process_workspace_file(std::uint64_t sequence, FormatJob job,
                                   const FormatOptions& options, WorkspaceMode mode,
                                   const RunOptions& run_options);

// Folds one outcome into the report, writing a changed file back at once in
// write mode; a failed write ends the run. A file that changed since it was
// read is not written, and fails.
std::optional<Diagnostic> apply_file_outcome(WorkspaceReport& report, FileOutcome outcome);

// Folds the outcomes into the report in sequence order; the first failed
// write ends the fold, so earlier files stay written and later ones are not.
// Changed files are written in batches (ReplacementBatch) that flush the
// disk once for many files. A file met again (same device and inode) is
// passed over and not counted; a file that changed since it was read is not
// written, and fails.
std::optional<Diagnostic> fold_file_outcomes(WorkspaceReport& report,
                                             std::vector<FileOutcome> outcomes);

} // namespace tovrin
