// Each command is a sequence of steps that either succeed or end the command
// with one message, passed up unchanged. None of these four undoes what it
// did before a failing step; the messages of the steps say what they did.

#include "git_filter/repository_commands.h"

#include "core/unicode.h"
#include "core/utf8.h"
#include "git_filter/attributes.h"
#include "git_filter/filter_driver.h"
#include "git_filter/filtered_files.h"
#include "git_filter/git_process.h"
#include "git_filter/repository.h"
#include "git_filter/round_trip.h"
#include "git_filter/sparse_checkout.h"
#include "git_filter/text_file.h"
#include "git_filter/worktree_state.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tovrin {
namespace {

constexpr const char* kNoFilteredFiles = "no tracked Markdown files match filter=tovrin-md";

Expected<std::vector<std::string>, std::string>
require_filtered_files(const std::filesystem::path& top, std::vector<std::string>* skipped_names) {
    auto files = list_filtered_markdown_files(top, skipped_names);
    if (files && files->empty()) {
        return unexpected(std::string(kNoFilteredFiles));
    }
    return files;
}

// Git's commit count: an optional "+", then decimal digits that fit.
Expected<std::uint64_t, std::string> parse_commit_count(std::string_view text) {
    if (text.empty()) {
        return unexpected(std::string("cannot parse integer from empty string"));
    }
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty()) {
            return unexpected(std::string("invalid digit found in string"));
        }
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return unexpected(std::string("invalid digit found in string"));
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kMax - digit) / 10) {
            return unexpected(std::string("number too large to fit in target type"));
        }
        value = value * 10 + digit;
    }
    return value;
}

// Stops join on a branch that lacks commits of its upstream: the working
// tree would be rewritten from blobs that are about to change. A branch
// without an upstream has nothing to compare with.
StepFailure ensure_not_behind_upstream(const std::filesystem::path& top) {
    auto probe = run_git_child(
        top, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{upstream}"}, "git rev-parse");
    if (!probe) {
        return std::move(probe.error());
    }
    if (!probe->exit.success()) {
        return std::nullopt;
    }
    auto counted = git_stdout_triple(top, "rev-list", "--count", "HEAD..@{upstream}");
    if (!counted) {
        return std::move(counted.error());
    }
    auto count = parse_commit_count(trim_unicode_white_space(*counted));
    if (!count) {
        return "git rev-list output was not a count: " + count.error();
    }
    if (*count > 0) {
        return std::string("branch is behind upstream. Run git pull --ff-only first, then run "
                           "tovrin git-filter join.");
    }
    return std::nullopt;
}

// For each of `paths`, whether the driver's clean form of the working-tree
// file is exactly its staged text. Git's own "git diff" cannot answer this:
// it trusts an entry's saved file times and skips the filter whenever they
// match, and entries staged before the driver was set up match without ever
// having been smudged, so its answer would depend on the second in which a
// file was last written. Hashing each file through its filter compares
// contents alone. A name holding a line break cannot be passed to
// "hash-object", and an entry in conflict has no one staged text: both count
// as edited, which leaves the file as it is.
Expected<std::vector<bool>, std::string>
files_cleaning_to_their_staged_text(const std::filesystem::path& top,
                                    const std::vector<std::string>& paths) {
    std::vector<bool> unedited(paths.size(), false);
    auto listing = run_git_checked(top, {"ls-files", "-s", "-z"}, "git");
    if (!listing) {
        return unexpected(std::move(listing.error()));
    }
    // "<mode> <object> <stage>\t<path>" per entry; only stage 0 is a staged text.
    std::vector<std::pair<std::string_view, std::string_view>> staged;
    for (const std::string_view entry : nul_fields(listing->standard_output)) {
        const std::size_t tab = entry.find('\t');
        if (tab == std::string_view::npos || tab < 2 || entry.substr(tab - 2, 2) != " 0") {
            continue;
        }
        const std::string_view head = entry.substr(0, tab - 2);
        const std::size_t space = head.find(' ');
        if (space == std::string_view::npos) {
            continue;
        }
        staged.emplace_back(entry.substr(tab + 1), head.substr(space + 1));
    }
    std::sort(staged.begin(), staged.end());
    std::vector<std::size_t> asked;
    std::string input;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // A file deleted or replaced (by a link, a directory) in the working
        // tree is an edit, and "hash-object" would fail on it.
        std::error_code error;
        const bool regular = std::filesystem::symlink_status(top / paths[i], error).type() ==
                             std::filesystem::file_type::regular;
        if (regular && paths[i].find_first_of("\r\n") == std::string::npos) {
            asked.push_back(i);
            input += paths[i];
            input += '\n';
        }
    }
    if (asked.empty()) {
        return unedited;
    }
    auto hashed = run_git_checked(top, {"hash-object", "--stdin-paths"}, "git", std::move(input));
    if (!hashed) {
        return unexpected(std::move(hashed.error()));
    }
    std::string_view objects = hashed->standard_output;
    for (const std::size_t i : asked) {
        const std::size_t end = objects.find('\n');
        const std::string_view object = objects.substr(0, end);
        objects.remove_prefix(end == std::string_view::npos ? objects.size() : end + 1);
        const auto found = std::lower_bound(
            staged.begin(), staged.end(), std::string_view(paths[i]),
            [](const auto& entry, std::string_view path) { return entry.first < path; });
        if (found != staged.end() && found->first == paths[i]) {
            unedited[i] = !object.empty() && object == found->second;
        }
    }
    return unedited;
}

// The filtered files split by whether the working tree holds exactly what
// the driver makes of their staged text. Empty when no driver is set up
// here: then nothing in the working tree is the driver's.
struct SmudgedFiles {
    std::vector<std::string> unmodified;
    std::vector<std::string> modified;
};

Expected<SmudgedFiles, std::string> smudged_unmodified_files(const std::filesystem::path& top) {
    SmudgedFiles split;
    auto clean = git_config_value_count(top, std::string(kFilterDriverKeys[0]));
    if (!clean) {
        return unexpected(std::move(clean.error()));
    }
    if (!clean->has_value()) {
        return split;
    }
    // A name that is not UTF-8 was never smudged by join: it stays as it is.
    std::vector<std::string> not_utf8;
    auto files = list_filtered_markdown_files(top, &not_utf8);
    if (!files) {
        return unexpected(std::move(files.error()));
    }
    auto unedited = files_cleaning_to_their_staged_text(top, *files);
    if (!unedited) {
        return unexpected(std::move(unedited.error()));
    }
    for (std::size_t i = 0; i < files->size(); ++i) {
        ((*unedited)[i] ? split.unmodified : split.modified).push_back(std::move((*files)[i]));
    }
    return split;
}

// The report's lines for files left out because their names are not UTF-8:
// the filter keeps such a file as stored on checkout and refuses it on add.
std::string skipped_names_lines(const std::vector<std::string>& names) {
    if (names.empty()) {
        return {};
    }
    std::string lines = "\nSkipped " + std::to_string(names.size()) +
                        " file(s) whose name is not UTF-8 (checkout keeps them as stored; "
                        "git add refuses them):";
    for (const std::string& name : names) {
        lines.append("\n  ").append(lossy_utf8(name));
    }
    return lines;
}

} // namespace

CommandOutcome git_filter_check_text(const OptionalPath& repo, std::uint64_t column) {
    auto location = locate_repository(repo);
    if (!location) {
        return unexpected(std::move(location.error()));
    }
    const std::filesystem::path& top = location->top;
    if (auto failure = require_shared_filter_attributes(top)) {
        return unexpected(std::move(*failure));
    }
    if (auto failure = refuse_sparse_checkout(top, "check", SparseScope::Filtered)) {
        return unexpected(std::move(*failure));
    }
    std::vector<std::string> skipped;
    auto files = require_filtered_files(top, &skipped);
    if (!files) {
        return unexpected(std::move(files.error()));
    }
    if (auto failure = check_roundtrip(top, *files, BlobSource::Committed, column, true)) {
        return unexpected(std::move(*failure));
    }
    return "tovrin Git filter check passed for " + std::to_string(files->size()) +
           " Markdown file(s)." + skipped_names_lines(skipped);
}

CommandOutcome git_filter_setup_text(const OptionalPath& repo, const OptionalPath& executable,
                                     std::uint64_t column,
                                     const std::vector<std::filesystem::path>& paths) {
    auto location = locate_repository(repo);
    if (!location) {
        return unexpected(std::move(location.error()));
    }
    const std::filesystem::path& top = location->top;
    if (auto failure = configure_filter_driver(top, executable, column)) {
        return unexpected(std::move(*failure));
    }
    auto lines = filter_attribute_patterns(top, paths);
    if (!lines) {
        return unexpected(std::move(lines.error()));
    }
    // The local attributes file only: a local setup changes nothing shared.
    auto added = append_attribute_lines(location->attributes, *lines);
    if (!added) {
        return unexpected(std::move(added.error()));
    }
    const std::string wrap = std::to_string(column);
    return "Configured tovrin Git filter in " + displayed_path(top) + "\n" + "Updated " +
           displayed_path(location->attributes) + " with " + std::to_string(*added) +
           " new attribute pattern(s)\n"
           "\n"
           "Next step:\n"
           "  git add --renormalize .\n"
           "\n"
           "Undo:\n"
           "  Temporarily stage one file exactly as it appears in the working tree:\n"
           "    git -c filter.tovrin-md.clean=cat add <path>\n"
           "  Permanently remove this local setup:\n"
           "    tovrin git-filter teardown\n"
           "\n"
           "Per-file control:\n"
           "  Add later Git attribute lines to .git/info/attributes or .gitattributes:\n"
           "    NEWS.md -filter\n"
           "  Then use the normal formatter for that file, for example:\n"
           "    tovrin format --wrap " +
           wrap +
           " NEWS.md\n"
           "  Use <!-- fmt: skip file --> inside a Markdown file to leave its contents untouched.";
}

CommandOutcome git_filter_teardown_text(const OptionalPath& repo) {
    auto location = locate_repository(repo);
    if (!location) {
        return unexpected(std::move(location.error()));
    }
    const std::filesystem::path& top = location->top;
    const std::filesystem::path& attributes = location->attributes;
    // Taken while the driver still works: which filtered files hold their
    // smudged form and nothing else.
    auto smudged = smudged_unmodified_files(top);
    if (!smudged) {
        return unexpected(std::move(smudged.error()));
    }
    auto unset = unset_local_filter_config(top);
    if (!unset) {
        return unexpected(std::move(unset.error()));
    }
    std::size_t removed = 0;
    auto text = read_text_file(attributes);
    if (!text && !text.error().missing) {
        return unexpected(displayed_path(attributes) +
                          ": failed to read attributes: " + text.error().reason);
    }
    if (text) {
        const FilterLineRemoval removal = remove_filter_lines(*text);
        removed = removal.removed;
        if (removed > 0) {
            if (auto failure = write_text_file(attributes, removal.text)) {
                return unexpected(displayed_path(attributes) +
                                  ": failed to write attributes: " + *failure);
            }
        }
    }
    if (auto failure = check_out_from_index(top, smudged->unmodified)) {
        return unexpected(std::move(*failure));
    }
    std::string outcome = "Removed tovrin Git filter setup from " + displayed_path(top) + "\n" +
                          "Unset " + std::to_string(*unset) + " local Git config value(s)\n" +
                          "Removed " + std::to_string(removed) +
                          " tovrin attribute pattern(s) from " + displayed_path(attributes) + "\n" +
                          "Wrote " + std::to_string(smudged->unmodified.size()) +
                          " unmodified Markdown file(s) back in their stored form.";
    if (!smudged->modified.empty()) {
        outcome += "\n\nThese Markdown files differ from their stored form and stay as they "
                   "are:";
        for (const std::string& path : smudged->modified) {
            outcome += "\n  " + displayed_path(path);
        }
        outcome += "\nStaged now, a file is stored as the working tree holds it. To store one "
                   "in the filter's form, run:\n"
                   "  tovrin git-filter clean --stdin-filename=FILE < FILE > FILE.new && mv "
                   "FILE.new FILE";
    }
    return outcome;
}

CommandOutcome git_filter_join_text(const OptionalPath& repo, const OptionalPath& executable,
                                    std::uint64_t column) {
    auto location = locate_repository(repo);
    if (!location) {
        return unexpected(std::move(location.error()));
    }
    const std::filesystem::path& top = location->top;
    if (auto failure = ensure_clean_worktree(top)) {
        return unexpected(std::move(*failure));
    }
    if (auto failure = ensure_not_behind_upstream(top)) {
        return unexpected(std::move(*failure));
    }
    // A branch made before the adoption has no shared attributes file at all.
    std::error_code probe;
    if (!std::filesystem::exists(top / ".gitattributes", probe) && !probe) {
        return unexpected(displayed_path(top / ".gitattributes") +
                          " is missing: this branch has no adoption of the tovrin Git filter. Run "
                          "tovrin git-filter join on a branch that has it, or merge that branch "
                          "into this one first.");
    }
    if (auto failure = require_shared_filter_attributes(top)) {
        return unexpected(std::move(*failure));
    }
    if (auto failure = refuse_sparse_checkout(top, "join", SparseScope::Filtered)) {
        return unexpected(std::move(*failure));
    }
    if (auto failure = refuse_assume_unchanged(top, "join", SparseScope::Filtered)) {
        return unexpected(std::move(*failure));
    }
    // Everything is checked before the driver is configured: a refused join
    // leaves the clone as it was, and can simply be run again.
    std::vector<std::string> skipped;
    auto files = require_filtered_files(top, &skipped);
    if (!files) {
        return unexpected(std::move(files.error()));
    }
    if (auto failure = check_roundtrip(top, *files, BlobSource::Committed, column, true)) {
        return unexpected(std::move(*failure));
    }
    if (auto failure = configure_filter_driver(top, executable, column)) {
        return unexpected(std::move(*failure));
    }
    // The tree is clean, so the index holds the committed text.
    if (auto failure = check_out_from_index(top, *files)) {
        return unexpected(std::move(*failure));
    }
    if (auto failure = refresh_index_entries(top, *files)) {
        return unexpected(std::move(*failure));
    }
    // The rewritten files must read back through the driver as the commits
    // hold them: a driver that cleaned them differently has just staged its
    // own text, which shows here.
    if (auto failure = ensure_clean_worktree(top)) {
        return unexpected(std::move(*failure));
    }
    auto note = merge_renormalize_note(top);
    if (!note) {
        return unexpected(std::move(note.error()));
    }
    return "Joined tovrin Git filter in " + displayed_path(top) +
           "\nConfigured local filter driver and checked " + std::to_string(files->size()) +
           " committed Markdown file(s)." + skipped_names_lines(skipped) +
           (note->empty() ? std::string() : "\n" + *note);
}

std::uint8_t git_filter_check(const OptionalPath& repo, std::uint64_t column) {
    return print_command_outcome(git_filter_check_text(repo, column));
}

std::uint8_t git_filter_setup(const OptionalPath& repo, const OptionalPath& executable,
                              std::uint64_t column,
                              const std::vector<std::filesystem::path>& paths) {
    return print_command_outcome(git_filter_setup_text(repo, executable, column, paths));
}

std::uint8_t git_filter_teardown(const OptionalPath& repo) {
    return print_command_outcome(git_filter_teardown_text(repo));
}

std::uint8_t git_filter_join(const OptionalPath& repo, const OptionalPath& executable,
                             std::uint64_t column) {
    return print_command_outcome(git_filter_join_text(repo, executable, column));
}

} // namespace tovrin
