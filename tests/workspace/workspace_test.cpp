/*
 * Follows a formatting run from its last step back to the whole: one FileOutcome applied to a
 * WorkspaceReport, a list of outcomes folded into it, one FormatJob turned into an outcome, and
 * finally complete runs with worker threads. The sequence number given at dispatch ties these
 * together, because reports and writes follow it and not the order in which workers finish. A file
 * that cannot be read is merely counted and reported, while a failed write ends the fold and
 * becomes the error of the run. The threaded runs put ChangingProcessor around the real
 * process_workspace_file and share one instance between all workers, so its counters are guarded
 * by a mutex.
 */
#include "platform/files.h"
#include "platform/processors.h"
#include "support/scratch_directory.h"
#include "workspace/workspace.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

namespace tovrin {
namespace workspace_workspace_test {
namespace {

namespace fs = std::filesystem;

// No position is given, and format_diagnostic prints such a note as 1:1, which the expected lines
// further down rely on.
Diagnostic note_at(const fs::path& path, std::string message) {
    Diagnostic note = diagnostic_with_path(diagnostic_from_message(message), path);
    note.severity = Severity::Note;
    return note;
}

// The text is a diff for ChangeAction::Diff and the new file content for ChangeAction::Write. The
// sequence keeps its default, so tests of the fold set it afterwards.
FileOutcome changed(const fs::path& path, ChangeAction action, std::string text) {
    FileOutcome outcome;
    outcome.path = path;
    outcome.result = FileResult::Changed;
    outcome.action = action;
    outcome.text = std::move(text);
    return outcome;
}

TEST(ApplyFileOutcome, CountsEveryResultAndKeepsDiffsAndNotes) {
    WorkspaceReport report;
    FileOutcome skipped;
    skipped.result = FileResult::Skipped;
    FileOutcome failed;
    failed.result = FileResult::Failed;
    failed.failure = diagnostic_from_message("broken");
    // A failed outcome contributes only its failure; its notes are dropped, which is why three
    // diagnostics are expected below and not four.
    failed.notes.push_back(note_at("ignored.md", "never reported"));
    FileOutcome unchanged;
    unchanged.result = FileResult::Unchanged;
    unchanged.notes.push_back(note_at("a.md", "kept"));
    FileOutcome checked = changed("b.md", ChangeAction::Check, "");
    FileOutcome diffed = changed("c.md", ChangeAction::Diff, "--- c.md\n");
    diffed.notes.push_back(note_at("c.md", "diffed"));

    // The list holds pointers because the elements of an initializer list are const and could not
    // be moved from.
    for (FileOutcome* outcome : {&skipped, &failed, &unchanged, &checked, &diffed}) {
        // A returned diagnostic means that a write failed. The outcome that is itself Failed
        // therefore gives nullopt here and shows up in the report instead.
        EXPECT_EQ(apply_file_outcome(report, std::move(*outcome)), std::nullopt);
    }
    EXPECT_EQ(report.summary.skipped, 1u);
    EXPECT_EQ(report.summary.failed, 1u);
    EXPECT_EQ(report.summary.unchanged, 1u);
    // Both the checked and the diffed file count as formatted, but only the diffed one adds an
    // entry to the diffs.
    EXPECT_EQ(report.summary.formatted, 2u);
    EXPECT_EQ(report.diffs, std::vector<std::string>{"--- c.md\n"});
    ASSERT_EQ(report.diagnostics.size(), 3u);
    EXPECT_EQ(report.diagnostics[0].message, "broken");
    EXPECT_EQ(report.diagnostics[1].message, "kept");
    EXPECT_EQ(report.diagnostics[2].message, "diffed");
}

TEST(ApplyFileOutcome, WritesChangedFilesBackAndReportsAFailedWrite) {
    testing::ScratchDirectory scratch;
    const fs::path file = scratch.write("a.md", "old\n");
    WorkspaceReport report;
    EXPECT_EQ(apply_file_outcome(report, changed(file, ChangeAction::Write, "new\n")),
              std::nullopt);
    EXPECT_EQ(*read_file_bytes(file), "new\n");

    // The directory exists but the file does not: writing back fails for a missing target and does
    // not create it.
    const fs::path gone = scratch.root() / "gone.md";
    const auto failure = apply_file_outcome(report, changed(gone, ChangeAction::Write, "x"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, diagnostic_with_path(diagnostic_from_message(
                                                 "failed to write file: No such file or directory"),
                                             gone));
}

// The fold writes in dispatch order whatever order the workers finished in;
// the first failed write ends it: earlier files stay written, later ones keep
// their old text.
TEST(FoldFileOutcomes, StopsAtTheFirstFailedWriteInDispatchOrder) {
    testing::ScratchDirectory scratch;
    const fs::path first = scratch.write("a.md", "old a\n");
    const fs::path replaced = scratch.make_directory("b.md"); // was a file when it was read
    const fs::path third = scratch.write("c.md", "old c\n");
    const fs::path fourth = scratch.write("d.md", "old d\n");
    std::vector<FileOutcome> outcomes;
    // Listed in finishing order, each with its dispatch number. The fold has to go a, b, c, d: it
    // writes a.md, fails on b.md and leaves the other two, although d.md stands first in this
    // list.
    const std::pair<fs::path, std::uint64_t> finished[] = {
        {fourth, 3}, {first, 0}, {third, 2}, {replaced, 1}};
    for (const auto& [path, sequence] : finished) {
        outcomes.push_back(changed(path, ChangeAction::Write, "new\n"));
        outcomes.back().sequence = sequence;
    }
    WorkspaceReport report;
    const auto failure = fold_file_outcomes(report, std::move(outcomes));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure,
              diagnostic_with_path(diagnostic_from_message("failed to write file: Is a directory"),
                                   replaced));
    EXPECT_EQ(*read_file_bytes(first), "new\n");
    EXPECT_EQ(*read_file_bytes(third), "old c\n");
    EXPECT_EQ(*read_file_bytes(fourth), "old d\n");
}

// More changed files than one write batch holds: the batches before the
// failure are written, and so are the files of its own batch that come
// before it; the rest keep their old text.
TEST(FoldFileOutcomes, WritesInBatchesAndStillStopsAtTheFirstFailure) {
    testing::ScratchDirectory scratch;
    constexpr std::size_t kFiles = 300;
    constexpr std::size_t kBroken = 270; // in the second batch of 256
    std::vector<fs::path> paths;
    std::vector<FileOutcome> outcomes;
    for (std::size_t index = 0; index < kFiles; ++index) {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about
        // one chain of string additions here.
        std::string name = "d";
        // The remainder spreads the files over seven directories, d0 to d6. The broken one, 270,
        // becomes d4/270.md because 270 is 38 times 7 plus 4.
        name.append(std::to_string(index % 7)).append("/").append(std::to_string(index)) += ".md";
        // A directory in the place of the file makes the write fail at exactly this index.
        paths.push_back(index == kBroken ? scratch.make_directory(name)
                                         : scratch.write(name, "old\n"));
        outcomes.push_back(changed(paths.back(), ChangeAction::Write, "new\n"));
        outcomes.back().sequence = index;
    }
    std::reverse(outcomes.begin(), outcomes.end()); // as if the workers finished backwards
    WorkspaceReport report;
    const auto failure = fold_file_outcomes(report, std::move(outcomes));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->path, paths[kBroken]);
    std::size_t written = 0;
    std::size_t kept = 0;
    for (std::size_t index = 0; index < kFiles; ++index) {
        // This path is a directory and has no text to read.
        if (index == kBroken) {
            continue;
        }
        const std::string text = *read_file_bytes(paths[index]);
        if (index < kBroken) {
            written += text == "new\n" ? 1 : 0;
        } else {
            kept += text == "old\n" ? 1 : 0;
        }
    }
    // These 270 are the 256 files of the first batch and the 14 of the second, 256 to 269, that
    // precede the broken one.
    EXPECT_EQ(written, kBroken);
    // Indexes 271 to 299 make 29 untouched files.
    EXPECT_EQ(kept, kFiles - kBroken - 1);
    std::size_t entries = 0;
    // The iterator visits directories too, so the sum is 299 files, the directory standing in for
    // the broken file and the seven parents: 307 entries. A temporary file left beside its target
    // would raise it.
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(scratch.root())) {
        ++entries;
    }
    EXPECT_EQ(entries, kFiles + 7) << "no temporary file is left";
}

TEST(ProcessWorkspaceFile, SkipsWithoutReadingAndFailsUnreadableFiles) {
    testing::ScratchDirectory scratch;
    // The job sets no kind and names a file that does not exist. Any attempt to read it would give
    // Failed, so the result Skipped shows that the file was never opened.
    FormatJob skipped;
    skipped.path = scratch.root() / "missing.txt";
    const FileOutcome outcome =
        process_workspace_file(4, skipped, FormatOptions{}, WorkspaceMode::Write, RunOptions{});
    EXPECT_EQ(outcome.result, FileResult::Skipped);
    // The number is taken from the first argument, as the job's own sequence was not set.
    EXPECT_EQ(outcome.sequence, 4u);

    FormatJob missing;
    missing.path = scratch.root() / "missing.md";
    missing.kind = DocumentKind::Markdown;
    missing.config = std::make_shared<const Config>();
    const FileOutcome failed =
        process_workspace_file(0, missing, FormatOptions{}, WorkspaceMode::Check, RunOptions{});
    ASSERT_EQ(failed.result, FileResult::Failed);
    EXPECT_EQ(failed.failure->message, "failed to read file: No such file or directory");
    EXPECT_EQ(failed.failure->path, missing.path);
}

} // namespace
} // namespace workspace_workspace_test
} // namespace tovrin

namespace tovrin {
namespace workspace_workspace_test {
namespace {

// Formatting changes nothing yet, so these runs put a processor in that
// turns every unchanged file into a changed one: real reading and judging,
// then a diff or a new text that names the file, and a note. With
// `hold_first`, the first job dispatched is finished last: it waits until
// every other job is done (on the other workers, since a worker's first share
// is one job), so outcomes come back out of dispatch order and only the
// ordering of the pool can put them right.
struct ChangingProcessor {
    // How many jobs the run will dispatch, counting those that end up skipped or failed. It
    // matters only with hold_first, and there it must be exact: the held job is released when done
    // + 1 equals it.
    std::uint64_t jobs = 0;
    bool hold_first = false;
    WorkspaceMode mode = WorkspaceMode::Diff;
    std::function<void()> after_hold; // runs once the first job is released

    // Guards done and released while workers run. Tests read both without it, but only after the
    // run has returned.
    std::mutex lock;
    std::condition_variable done_changed;
    // Counts every finished call whatever its result, the held job included once it gets through.
    std::uint64_t done = 0;
    bool released = false;

    FileOutcome operator()(FormatJob job) {
        // Copied out first, since the job is moved in the same call that takes the number, and C++
        // does not fix the order in which arguments are evaluated.
        const std::uint64_t sequence = job.sequence;
        if (hold_first && sequence == 0) {
            std::unique_lock<std::mutex> guard(lock);
            // The limit only keeps a broken pool from hanging the test.
            released = done_changed.wait_for(guard, std::chrono::seconds(60),
                                             [&] { return done + 1 == jobs; });
            guard.unlock();
            // Runs without the lock, and also when the wait timed out, so a test that depends on
            // the hold has to check released as well.
            if (after_hold) {
                after_hold();
            }
        }
        FileOutcome outcome =
            process_workspace_file(sequence, std::move(job), FormatOptions{}, mode, RunOptions{});
        // Skipped and Failed results pass through as they are, so the runs can still check how
        // those are counted and reported.
        if (outcome.result == FileResult::Unchanged) {
            const std::string name = outcome.path.filename().string();
            outcome.result = FileResult::Changed;
            // Every mode other than Diff is turned into a write, Check included.
            outcome.action = mode == WorkspaceMode::Diff ? ChangeAction::Diff : ChangeAction::Write;
            outcome.text =
                mode == WorkspaceMode::Diff ? "--- " + name + "\n" : "new " + name + "\n";
            outcome.notes.push_back(note_at(outcome.path, "changed " + name));
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            ++done;
        }
        // The count was raised under the lock and the waiting job tests it under the same lock, so
        // notifying after the release loses no wakeup.
        done_changed.notify_all();
        return outcome;
    }
};

// The processor is taken by reference and captured by reference, because its mutex cannot be
// copied and all workers must raise the same counter. The nullopt stands where a run can name an
// explicit configuration file.
Expected<WorkspaceReport, Diagnostic> run_with(ChangingProcessor& processor, const fs::path& root,
                                               std::size_t workers) {
    return run_workspace_with_workers({root}, FormatOptions{}, processor.mode, std::nullopt,
                                      RunOptions{}, workers,
                                      [&](FormatJob job) { return processor(std::move(job)); });
}

std::vector<std::string> formatted_diagnostics(const WorkspaceReport& report) {
    std::vector<std::string> lines;
    for (const Diagnostic& diagnostic : report.diagnostics) {
        lines.push_back(format_diagnostic(diagnostic));
    }
    return lines;
}

TEST(RunWorkspace, ReportsInDispatchOrderWhateverOrderTheWorkersFinishIn) {
    if (available_processors() < 2) {
        GTEST_SKIP() << "needs two processors to finish jobs out of order";
    }
    testing::ScratchDirectory scratch;
    // Byte order of names: "B" < "a" < "a.md" < "a_b.md"; a directory's
    // files come before those of a later sibling.
    const std::vector<std::string> formatted = {
        "B.md", "a.md", "a/x.yaml", "a/y.md", "a_b.md", "d0/f00.md", "d0/f01.md", "d1/f00.md",
    };
    for (const std::string& name : formatted) {
        scratch.write(name, "text\n");
    }
    for (int index = 0; index < 30; ++index) {
        // Starting at 10 keeps every number at two digits, g10 to g39, so that byte order and
        // numeric order agree in the expected lists.
        scratch.write("d2/g" + std::to_string(10 + index) + ".md", "text\n");
    }
    // The byte FF can never occur in UTF-8. It stands at index 3, which the expected error message
    // names.
    scratch.write("a/bad.md", "bad\xFF");
    scratch.write("a/notes.txt", "skipped\n");
    scratch.write("d0/utf16.md", "\xFE\xFFx");

    // The run with one worker is the reference and holds nothing back: a lone worker would wait on
    // the first job while nobody finished the others.
    ChangingProcessor one;
    one.jobs = 41;
    const auto in_one = run_with(one, scratch.root(), 1);
    ChangingProcessor many;
    // The first job goes on when the 40 others are done. A number larger than the files written
    // above would make it wait out the limit and leave released false.
    many.jobs = 41;
    many.hold_first = true;
    const auto in_many = run_with(many, scratch.root(), 4);
    ASSERT_TRUE(in_one.has_value() && in_many.has_value());
    EXPECT_TRUE(many.released) << "the first job was never finished last";

    // A directory's name before the longer names it starts.
    std::vector<std::string> expected_diffs = {
        "--- B.md\n",   "--- x.yaml\n", "--- y.md\n",   "--- a.md\n",
        "--- a_b.md\n", "--- f00.md\n", "--- f01.md\n", "--- f00.md\n",
    };
    for (int index = 0; index < 30; ++index) {
        expected_diffs.push_back("--- g" + std::to_string(10 + index) + ".md\n");
    }
    EXPECT_EQ(in_one->diffs, expected_diffs);
    EXPECT_EQ(in_many->diffs, expected_diffs);

    const std::string root = scratch.root().string();
    const std::vector<std::string> first_lines = {
        root + "/B.md:1:1: note: changed B.md",
        root + "/a/bad.md:1:1: error: failed to read file: invalid UTF-8: invalid utf-8 sequence "
               "of 1 bytes from index 3",
        root + "/a/x.yaml:1:1: note: changed x.yaml",
    };
    const std::vector<std::string> lines = formatted_diagnostics(*in_one);
    // There are 38 notes and two read errors; the skipped file gives no line. The first three
    // lines show an error keeping its place between the notes of its neighbours.
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), first_lines);
    EXPECT_EQ(formatted_diagnostics(*in_many), lines);

    // Of the 41 files, the 8 named and 30 generated ones are formatted, notes.txt is skipped, and
    // bad.md and utf16.md fail as invalid UTF-8. Nothing stays unchanged, because the processor
    // turns those results into changed ones.
    for (const auto* report : {&*in_one, &*in_many}) {
        EXPECT_EQ(report->summary.scanned, 41u);
        EXPECT_EQ(report->summary.formatted, 38u);
        EXPECT_EQ(report->summary.unchanged, 0u);
        EXPECT_EQ(report->summary.skipped, 1u);
        EXPECT_EQ(report->summary.failed, 2u);
    }
}

TEST(RunWorkspace, WritesInDispatchOrderAndStopsAtTheFirstFailedWrite) {
    if (available_processors() < 2) {
        GTEST_SKIP() << "needs two processors to finish jobs out of order";
    }
    testing::ScratchDirectory scratch;
    for (const char* name : {"a/1.md", "a/2.md", "b/3.md", "c/4.md", "c/5.md"}) {
        scratch.write(name, "old\n");
    }
    ChangingProcessor processor;
    processor.jobs = 5;
    processor.hold_first = true;
    processor.mode = WorkspaceMode::Write;
    // Once every file is dispatched and judged, the third one's directory
    // goes, so that writing it back fails.
    processor.after_hold = [&] { fs::remove_all(scratch.root() / "b"); };
    const auto report = run_with(processor, scratch.root(), 4);
    EXPECT_TRUE(processor.released) << "the first job was never finished last";

    // The run gives back only the error, so the two files already written appear in no report.
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(report.error().path, scratch.root() / "b/3.md");
    // Searching from position 0 backwards makes this a test for the prefix; the system's own
    // wording after it is left open.
    EXPECT_EQ(report.error().message.rfind("failed to write file: ", 0), 0u);
    EXPECT_EQ(*read_file_bytes(scratch.root() / "a/1.md"), "new 1.md\n");
    EXPECT_EQ(*read_file_bytes(scratch.root() / "a/2.md"), "new 2.md\n");
    // Both files of "c" were read and judged changed before the failure, yet they come later in
    // dispatch order and so are not written.
    EXPECT_EQ(*read_file_bytes(scratch.root() / "c/4.md"), "old\n");
    EXPECT_EQ(*read_file_bytes(scratch.root() / "c/5.md"), "old\n");
}

TEST(RunWorkspace, ProcessesTheJobsQueuedBeforeAnEarlyErrorButReportsOnlyTheError) {
    testing::ScratchDirectory scratch;
    for (int index = 0; index < 50; ++index) {
        scratch.write("dir/f" + std::to_string(index) + ".md", "old\n");
    }
    // The job count can stay 0 because nothing is held back here.
    ChangingProcessor processor;
    processor.mode = WorkspaceMode::Write;
    // Called directly, as run_with takes a single root. The directory comes first, so its 50 files
    // are already dispatched when the second root turns out to be missing.
    const auto report = run_workspace_with_workers(
        {scratch.root() / "dir", scratch.root() / "missing.md"}, FormatOptions{},
        WorkspaceMode::Write, std::nullopt, RunOptions{}, 4,
        [&](FormatJob job) { return processor(std::move(job)); });
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(report.error().message, "path does not exist");
    EXPECT_EQ(report.error().path, scratch.root() / "missing.md");
    // Every dispatched file was processed, none was written.
    EXPECT_EQ(processor.done, 50u);
    EXPECT_EQ(*read_file_bytes(scratch.root() / "dir/f0.md"), "old\n");
    EXPECT_EQ(*read_file_bytes(scratch.root() / "dir/f49.md"), "old\n");
}

TEST(RunWorkspace, EndsOnABrokenExplicitConfigurationEvenWithoutFormattedFiles) {
    testing::ScratchDirectory scratch;
    scratch.write("dir/notes.txt", "x\n");
    // The table header is never closed, so the file is not valid TOML.
    const fs::path config = scratch.write("broken.toml", "[format\n");
    // The directory holds only a text file that is not formatted, so the error shows that the
    // named configuration is checked even when no document needs it.
    const auto report = run_workspace({scratch.root() / "dir"}, FormatOptions{},
                                      WorkspaceMode::Write, config, RunOptions{});
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(report.error().path, config);
    EXPECT_EQ(report.error().message.rfind("invalid tovrin.toml: ", 0), 0u);
}

} // namespace
} // namespace workspace_workspace_test
} // namespace tovrin
