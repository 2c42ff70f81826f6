// adopt works in two phases. The checks change nothing, so their failures
// are reported as they are. From the first change on, a failure rolls back:
// the shared attributes file and the driver are put back first, so that
// restoring the index and the working tree afterwards runs no tovrin filter
// over the user's files; every rollback step runs even when an earlier one
// failed, and the message says what could not be undone.
//
// SIGINT and SIGTERM are held back while adopt runs: a signal is looked at
// after each step and ends the changes as a failed step would, so that the
// same rollback runs; the process then ends by the signal.

#include "git_filter/adopt_command.h"

#include "git_filter/attributes.h"
#include "git_filter/filter_driver.h"
#include "git_filter/filtered_files.h"
#include "git_filter/git_process.h"
#include "git_filter/repository.h"
#include "git_filter/round_trip.h"
#include "git_filter/sparse_checkout.h"
#include "git_filter/text_file.h"
#include "git_filter/worktree_state.h"
#include "platform/deferred_interrupts.h"

namespace tovrin {
namespace {

// The shared attributes file as it was before adopt touched it.
struct SharedAttributesBackup {
    std::filesystem::path file;
    std::optional<std::string> text; // none: the file did not exist
};

// A signal recorded during the steps so far, as the failure of the step.
StepFailure interrupted() {
    if (const int signal_number = recorded_interrupt()) {
        return "interrupted by " + std::string(interrupt_name(signal_number));
    }
    return std::nullopt;
}

// A step's failure, or else a signal recorded while it ran: either ends the
// steps and rolls back.
StepFailure step_outcome(StepFailure failure) {
    return failure ? std::move(failure) : interrupted();
}

StepFailure refuse_existing_driver(const std::filesystem::path& top) {
    for (const std::string_view key : kFilterDriverKeys) {
        // merge.renormalize may be the user's own setting, which stays.
        if (key == kMergeRenormalize) {
            continue;
        }
        auto count = git_config_value_count(top, std::string(key));
        if (!count) {
            return std::move(count.error());
        }
        if (count->has_value() && **count > 0) {
            return "existing local Git filter config " + std::string(key) +
                   " is set; run tovrin git-filter teardown first";
        }
    }
    return std::nullopt;
}

StepFailure refuse_local_filter_lines(const std::filesystem::path& attributes) {
    auto text = read_text_file(attributes);
    if (!text) {
        if (text.error().missing) {
            return std::nullopt;
        }
        return displayed_path(attributes) + ": failed to read attributes: " + text.error().reason;
    }
    for (const std::string_view line : split_attribute_lines(*text)) {
        if (is_filter_attribute_line(line)) {
            return displayed_path(attributes) + " already contains tovrin filter attributes; run "
                                                "tovrin git-filter teardown first";
        }
    }
    return std::nullopt;
}

Expected<SharedAttributesBackup, std::string>
back_up_shared_attributes(const std::filesystem::path& top) {
    SharedAttributesBackup backup{top / ".gitattributes", std::nullopt};
    auto text = read_text_file(backup.file);
    if (text) {
        backup.text = std::move(*text);
    } else if (!text.error().missing) {
        return unexpected(displayed_path(backup.file) +
                          ": failed to read file: " + text.error().reason);
    }
    return backup;
}

// The lines naming the Markdown files whose own filter setting adopt left
// alone; none when there are none.
std::string left_alone_lines(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return {};
    }
    std::string lines = "Left alone " + std::to_string(paths.size()) +
                        " Markdown file(s) whose filter attribute is already set or unset:\n";
    for (const std::string& path : paths) {
        lines += "  " + displayed_path(path) + "\n";
    }
    return lines;
}

// The changes, in order; the first failure is returned for the rollback.
Expected<std::string, std::string> apply_changes(const RepoLocation& location,
                                                 const OptionalPath& executable,
                                                 std::uint64_t column,
                                                 const std::vector<std::filesystem::path>& paths,
                                                 const std::filesystem::path& shared_file) {
    const std::filesystem::path& top = location.top;
    const auto failed = [](std::string failure) {
        return Expected<std::string, std::string>(unexpected(std::move(failure)));
    };
    if (auto failure = step_outcome(configure_filter_driver(top, executable, column))) {
        return failed(std::move(*failure));
    }
    auto lines = filter_attribute_patterns(top, paths);
    if (!lines) {
        return failed(std::move(lines.error()));
    }
    if (auto failure = interrupted()) {
        return failed(std::move(*failure));
    }
    // Put first, the new lines give way to every line already there.
    auto added = append_attribute_lines(shared_file, *lines, LinePlacement::First);
    if (!added) {
        return failed(std::move(added.error()));
    }
    if (auto failure = interrupted()) {
        return failed(std::move(*failure));
    }
    auto files = list_filtered_markdown_files(top);
    if (!files) {
        return failed(std::move(files.error()));
    }
    if (auto failure = interrupted()) {
        return failed(std::move(*failure));
    }
    if (files->empty()) {
        return failed("no tracked Markdown files match filter=tovrin-md");
    }
    auto own_filter = list_markdown_files_with_own_filter(top);
    if (!own_filter) {
        return failed(std::move(own_filter.error()));
    }
    if (auto failure = step_outcome(git_run(top, {"add", "--", ".gitattributes"}))) {
        return failed(std::move(*failure));
    }
    if (auto failure = step_outcome(stage_renormalized_files(top, *files))) {
        return failed(std::move(*failure));
    }
    if (auto failure = step_outcome(check_roundtrip(top, *files, BlobSource::Staged, column))) {
        return failed(std::move(*failure));
    }
    if (auto failure = step_outcome(check_out_from_index(top, *files))) {
        return failed(std::move(*failure));
    }
    if (auto failure = step_outcome(ensure_clean_after_smudge(top))) {
        return failed(std::move(*failure));
    }
    // Only now that Git has read the smudged files back as staged is
    // re-adding them sure to change nothing but the sizes it recorded.
    if (auto failure = step_outcome(refresh_index_entries(top, *files))) {
        return failed(std::move(*failure));
    }
    auto note = merge_renormalize_note(top);
    if (!note) {
        return failed(std::move(note.error()));
    }
    if (auto failure = interrupted()) {
        return failed(std::move(*failure));
    }
    return "Adopted tovrin Git filter in " + displayed_path(top) + "\n" +
           "Updated .gitattributes with " + std::to_string(*added) + " new attribute pattern(s)\n" +
           "Staged .gitattributes and " + std::to_string(files->size()) +
           " normalized Markdown file(s).\n" + left_alone_lines(*own_filter) +
           "\n"
           "Review and commit with:\n"
           "  git diff --cached\n"
           "  git commit -m \"Normalize Markdown with tovrin Git filter\"" +
           (note->empty() ? std::string() : "\n\n" + *note);
}

// Undoes adopt's changes after `failure`; returns the final message.
std::string roll_back(const std::filesystem::path& top, const SharedAttributesBackup& backup,
                      const std::string& failure) {
    std::vector<std::string> problems;
    if (backup.text) {
        if (auto problem = write_text_file(backup.file, *backup.text)) {
            problems.push_back(displayed_path(backup.file) +
                               ": failed to restore file: " + *problem);
        }
    } else if (auto problem = remove_text_file(backup.file)) {
        problems.push_back(displayed_path(backup.file) + ": failed to remove file: " + *problem);
    }
    if (auto unset = unset_local_filter_config(top); !unset) {
        problems.push_back(std::move(unset.error()));
    }
    if (auto problem = git_run(top, {"reset", "-q", "--mixed", "HEAD"})) {
        problems.push_back(std::move(*problem));
    }
    if (auto problem = git_run(top, {"checkout", "-q", "--", "."})) {
        problems.push_back(std::move(*problem));
    }
    if (problems.empty()) {
        return failure + "\nRolled back tovrin Git filter adoption.";
    }
    std::string message = failure + "\nRollback failed: ";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        message += (i == 0 ? "" : "\n") + problems[i];
    }
    return message + "\nReview the repository before continuing.";
}

} // namespace

CommandOutcome git_filter_adopt_text(const OptionalPath& repo, const OptionalPath& executable,
                                     std::uint64_t column,
                                     const std::vector<std::filesystem::path>& paths) {
    auto location = locate_repository(repo);
    if (!location) {
        return unexpected(std::move(location.error()));
    }
    const std::filesystem::path& top = location->top;
    if (auto failure = ensure_clean_worktree(top)) {
        return unexpected(std::move(*failure));
    }
    if (auto failure = refuse_existing_driver(top)) {
        return unexpected(std::move(*failure));
    }
    if (auto failure = refuse_local_filter_lines(location->attributes)) {
        return unexpected(std::move(*failure));
    }
    if (auto failure = refuse_sparse_checkout(top, "adopt", SparseScope::Adopting)) {
        return unexpected(std::move(*failure));
    }
    if (auto failure = refuse_assume_unchanged(top, "adopt", SparseScope::Adopting)) {
        return unexpected(std::move(*failure));
    }
    auto backup = back_up_shared_attributes(top);
    if (!backup) {
        return unexpected(std::move(backup.error()));
    }
    // Nothing has changed yet: a signal during the checks needs no rollback.
    if (auto failure = interrupted()) {
        return unexpected(std::move(*failure));
    }
    auto adopted = apply_changes(*location, executable, column, paths, backup->file);
    if (!adopted) {
        // A git run ended by the same Ctrl-C fails with its own message; the
        // interruption is what the user needs to read.
        const StepFailure signal = interrupted();
        return unexpected(roll_back(top, *backup, signal ? *signal : adopted.error()));
    }
    return adopted;
}

std::uint8_t git_filter_adopt(const OptionalPath& repo, const OptionalPath& executable,
                              std::uint64_t column,
                              const std::vector<std::filesystem::path>& paths) {
    DeferredInterrupts deferred;
    const std::uint8_t status =
        print_command_outcome(git_filter_adopt_text(repo, executable, column, paths));
    deferred.end_by_recorded_signal();
    return status;
}

} // namespace tovrin
