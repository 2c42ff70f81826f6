#include "platform/files.h"
#include "support/scratch_directory.h"
#include "workspace/workspace.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace {

namespace fs = std::filesystem;

Diagnostic note_at(const fs::path& path, std::string message) {
    Diagnostic note = diagnostic_with_path(diagnostic_from_message(message), path);
    note.severity = Severity::Note;
    return note;
}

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
    failed.notes.push_back(note_at("ignored.md", "never reported"));
    FileOutcome unchanged;
    unchanged.result = FileResult::Unchanged;
    unchanged.notes.push_back(note_at("a.md", "kept"));
    FileOutcome checked = changed("b.md", ChangeAction::Check, "");
    FileOutcome diffed = changed("c.md", ChangeAction::Diff, "--- c.md\n");
    diffed.notes.push_back(note_at("c.md", "diffed"));

    for (FileOutcome* outcome : {&skipped, &failed, &unchanged, &checked, &diffed}) {
        EXPECT_EQ(apply_file_outcome(report, std::move(*outcome)), std::nullopt);
    }
    EXPECT_EQ(report.summary.skipped, 1u);
    EXPECT_EQ(report.summary.failed, 1u);
    EXPECT_EQ(report.summary.unchanged, 1u);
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

TEST(ProcessWorkspaceFile, SkipsWithoutReadingAndFailsUnreadableFiles) {
    testing::ScratchDirectory scratch;
    FormatJob skipped;
    skipped.path = scratch.root() / "missing.txt";
    const FileOutcome outcome =
        process_workspace_file(4, skipped, FormatOptions{}, WorkspaceMode::Write, RunOptions{});
    EXPECT_EQ(outcome.result, FileResult::Skipped);
    EXPECT_EQ(outcome.sequence, 4u);

    FormatJob missing;
    missing.path = scratch.root() / "missing.md";
    missing.kind = DocumentKind::Markdown;
    missing.config = Config{};
    const FileOutcome failed =
        process_workspace_file(0, missing, FormatOptions{}, WorkspaceMode::Check, RunOptions{});
    ASSERT_EQ(failed.result, FileResult::Failed);
    EXPECT_EQ(failed.failure->message, "failed to read file: No such file or directory");
    EXPECT_EQ(failed.failure->path, missing.path);
}

} // namespace
} // namespace tovrin

namespace tovrin {
namespace {

TEST(RunWorkspace, GivesTheSameReportWithOneWorkerAndWithMany) {
    testing::ScratchDirectory scratch;
    for (int index = 0; index < 40; ++index) {
        const std::string name = "d" + std::to_string(index % 4) + "/f" + std::to_string(index);
        scratch.write(name + ".md", index % 7 == 0 ? "bad\xFF" : "# text\n");
        scratch.write(name + ".txt", "skipped\n");
    }
    RunOptions run;
    run.diagnostics = true;
    const auto one = run_workspace_with_workers({scratch.root()}, FormatOptions{},
                                                WorkspaceMode::Check, std::nullopt, run, 1);
    const auto many = run_workspace_with_workers({scratch.root()}, FormatOptions{},
                                                 WorkspaceMode::Check, std::nullopt, run, 8);
    ASSERT_TRUE(one.has_value() && many.has_value());
    EXPECT_EQ(one->summary.scanned, 80u);
    EXPECT_EQ(one->summary.skipped, 40u);
    EXPECT_EQ(one->summary.failed, 6u);
    EXPECT_EQ(one->summary.unchanged, 34u);
    EXPECT_EQ(many->summary.scanned, one->summary.scanned);
    EXPECT_EQ(many->summary.failed, one->summary.failed);
    EXPECT_EQ(many->summary.unchanged, one->summary.unchanged);
    EXPECT_EQ(many->diagnostics, one->diagnostics);
    EXPECT_TRUE(
        std::is_sorted(one->diagnostics.begin(), one->diagnostics.end(), diagnostic_precedes));
}

TEST(RunWorkspace, EndsOnABrokenExplicitConfigurationEvenWithoutFormattedFiles) {
    testing::ScratchDirectory scratch;
    scratch.write("dir/notes.txt", "x\n");
    const fs::path config = scratch.write("broken.toml", "[format\n");
    const auto report = run_workspace({scratch.root() / "dir"}, FormatOptions{},
                                      WorkspaceMode::Write, config, RunOptions{});
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(report.error().path, config);
    EXPECT_EQ(report.error().message.rfind("invalid tovrin.toml: ", 0), 0u);
}

} // namespace
} // namespace tovrin
