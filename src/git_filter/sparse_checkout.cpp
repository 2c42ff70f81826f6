// A sparse checkout shows in two ways: core.sparseCheckout set (the patterns
// decide what is checked out), and index entries with the skip-worktree bit
// ("S" in "ls-files -t"), which may also be set by hand without any
// patterns. Both are read without changing anything.

#include "git_filter/sparse_checkout.h"

#include "core/document_kind.h"
#include "core/utf8.h"
#include "git_filter/filter_driver.h"
#include "git_filter/git_process.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tovrin {
namespace {

// core.sparseCheckout as Git reads a boolean; unset is false.
Expected<bool, std::string> sparse_checkout_configured(const std::filesystem::path& top) {
    auto setting = git_config_bool(top, "core.sparseCheckout", false);
    if (!setting) {
        return unexpected(std::move(setting.error()));
    }
    return setting->value_or(false);
}

// The tracked paths whose "ls-files -v" tag satisfies `marked`, each once
// (a conflicted path has one entry per stage). Skip-worktree shows as "S"
// ("s" with assume-unchanged too), assume-unchanged as a lower-case tag.
template <typename Marked>
Expected<std::vector<std::string>, std::string> marked_paths(const std::filesystem::path& top,
                                                             Marked marked) {
    auto listing = run_git_checked(top, {"ls-files", "-v", "-z"}, "git");
    if (!listing) {
        return unexpected(std::move(listing.error()));
    }
    std::vector<std::string> paths;
    for (const std::string_view entry : nul_fields(listing->standard_output)) {
        if (entry.size() > 2 && entry[1] == ' ' && marked(entry[0])) {
            std::string path(entry.substr(2));
            if (paths.empty() || paths.back() != path) {
                paths.push_back(std::move(path));
            }
        }
    }
    return paths;
}

bool is_skip_worktree_tag(char tag) {
    return tag == 'S' || tag == 's';
}

bool is_assume_unchanged_tag(char tag) {
    return tag >= 'a' && tag <= 'z';
}

// Those of `paths` that belong to the command.
Expected<std::vector<std::string>, std::string> in_scope(const std::filesystem::path& top,
                                                         const std::vector<std::string>& paths,
                                                         SparseScope scope) {
    std::vector<std::string> kept;
    if (paths.empty()) {
        return kept;
    }
    auto answers =
        filter_attributes(top, std::vector<std::string_view>(paths.begin(), paths.end()));
    if (!answers) {
        return unexpected(std::move(answers.error()));
    }
    // Three fields per answer: path, attribute name, value.
    const std::vector<std::string_view> fields = nul_fields(*answers);
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3) {
        const bool filtered = fields[i + 2] == "tovrin-md";
        const bool markdown =
            document_kind_for_path(std::filesystem::path(std::string(fields[i]))) ==
            DocumentKind::Markdown;
        if (filtered || (scope == SparseScope::Adopting && markdown)) {
            kept.emplace_back(fields[i]);
        }
    }
    return kept;
}

// "cannot <command>: " and one line per path naming the mark, then the fix.
std::string marked_files_message(std::string_view command, const std::vector<std::string>& paths,
                                 std::string_view mark, std::string_view fix) {
    std::string message = "cannot ";
    message.append(command).append(": these files are marked ").append(mark);
    message.append(" (git ls-files -v):");
    std::string names;
    for (const std::string& path : paths) {
        const std::string shown = lossy_utf8(path);
        message.append("\n  ").append(shown);
        names.append(" ").append(quote_for_shell(shown));
    }
    message.append("\n").append(fix).append(names);
    return message;
}

} // namespace

StepFailure refuse_sparse_checkout(const std::filesystem::path& top, std::string_view command,
                                   SparseScope scope) {
    auto configured = sparse_checkout_configured(top);
    if (!configured) {
        return std::move(configured.error());
    }
    auto skipped = marked_paths(top, is_skip_worktree_tag);
    if (!skipped) {
        return std::move(skipped.error());
    }
    auto outside_paths = in_scope(top, *skipped, scope);
    if (!outside_paths) {
        return std::move(outside_paths.error());
    }
    // Without sparse patterns the bit was set by hand, on files the user
    // keeps out of Git's sight: they are named as such.
    if (!*configured && !outside_paths->empty()) {
        return marked_files_message(
            command, *outside_paths, "skip-worktree",
            "The filter would not see their edits. Clear the mark first: git update-index "
            "--no-skip-worktree --");
    }
    const std::size_t outside = outside_paths->size();
    const std::string head = "cannot " + std::string(command) + " in a sparse checkout";
    const std::string advice = "; run git sparse-checkout disable first";
    if (outside > 0) {
        const std::string kind =
            scope == SparseScope::Adopting ? " Markdown file(s)" : " filtered Markdown file(s)";
        return head + ": " + std::to_string(outside) + kind + " are outside the checkout" + advice;
    }
    if (scope == SparseScope::Adopting && *configured) {
        return head + advice;
    }
    return std::nullopt;
}

StepFailure refuse_assume_unchanged(const std::filesystem::path& top, std::string_view command,
                                    SparseScope scope) {
    auto marked = marked_paths(top, is_assume_unchanged_tag);
    if (!marked) {
        return std::move(marked.error());
    }
    auto paths = in_scope(top, *marked, scope);
    if (!paths) {
        return std::move(paths.error());
    }
    if (paths->empty()) {
        return std::nullopt;
    }
    return marked_files_message(command, *paths, "assume-unchanged",
                                "Git does not look at their edits, which rewriting them would "
                                "lose. Clear the mark first: git update-index "
                                "--no-assume-unchanged --");
}

} // namespace tovrin
