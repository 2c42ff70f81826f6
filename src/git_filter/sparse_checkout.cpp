// A sparse checkout shows in two ways: core.sparseCheckout set (the patterns
// decide what is checked out), and index entries with the skip-worktree bit
// ("S" in "ls-files -t"), which may also be set by hand without any
// patterns. Both are read without changing anything.

#include "git_filter/sparse_checkout.h"

#include "core/document_kind.h"
#include "git_filter/git_process.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tovrin {
namespace {

// core.sparseCheckout as Git reads a boolean; unset is false.
Expected<bool, std::string> sparse_checkout_configured(const std::filesystem::path& top) {
    auto probe =
        run_git_child(top, {"config", "--type=bool", "--get", "core.sparseCheckout"}, "git config");
    if (!probe) {
        return unexpected(std::move(probe.error()));
    }
    if (probe->exit.success()) {
        return probe->standard_output.starts_with("true");
    }
    // Exit code 1 with nothing on standard error: the key is not set.
    if (probe->exit.has_code && probe->exit.code == 1 && probe->standard_error.empty()) {
        return false;
    }
    return unexpected(git_failure_message(*probe, "git config"));
}

// The tracked paths with the skip-worktree bit, each once.
Expected<std::vector<std::string>, std::string> skipped_paths(const std::filesystem::path& top) {
    auto listing = run_git_checked(top, {"ls-files", "-t", "-z"}, "git");
    if (!listing) {
        return unexpected(std::move(listing.error()));
    }
    std::vector<std::string> paths;
    for (const std::string_view entry : nul_fields(listing->standard_output)) {
        if (entry.starts_with("S ")) {
            std::string path(entry.substr(2));
            if (paths.empty() || paths.back() != path) {
                paths.push_back(std::move(path));
            }
        }
    }
    return paths;
}

// How many of `paths` belong to the command.
Expected<std::size_t, std::string> count_in_scope(const std::filesystem::path& top,
                                                  const std::vector<std::string>& paths,
                                                  SparseScope scope) {
    if (paths.empty()) {
        return std::size_t{0};
    }
    auto answers =
        filter_attributes(top, std::vector<std::string_view>(paths.begin(), paths.end()));
    if (!answers) {
        return unexpected(std::move(answers.error()));
    }
    // Three fields per answer: path, attribute name, value.
    const std::vector<std::string_view> fields = nul_fields(*answers);
    std::size_t count = 0;
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3) {
        const bool filtered = fields[i + 2] == "tovrin-md";
        const bool markdown =
            document_kind_for_path(std::filesystem::path(std::string(fields[i]))) ==
            DocumentKind::Markdown;
        if (filtered || (scope == SparseScope::Adopting && markdown)) {
            ++count;
        }
    }
    return count;
}

} // namespace

StepFailure refuse_sparse_checkout(const std::filesystem::path& top, std::string_view command,
                                   SparseScope scope) {
    auto configured = sparse_checkout_configured(top);
    if (!configured) {
        return std::move(configured.error());
    }
    auto skipped = skipped_paths(top);
    if (!skipped) {
        return std::move(skipped.error());
    }
    auto outside = count_in_scope(top, *skipped, scope);
    if (!outside) {
        return std::move(outside.error());
    }
    const std::string head = "cannot " + std::string(command) + " in a sparse checkout";
    const std::string advice = "; run git sparse-checkout disable first";
    if (*outside > 0) {
        const std::string kind =
            scope == SparseScope::Adopting ? " Markdown file(s)" : " filtered Markdown file(s)";
        return head + ": " + std::to_string(*outside) + kind + " are outside the checkout" + advice;
    }
    if (scope == SparseScope::Adopting && *configured) {
        return head + advice;
    }
    return std::nullopt;
}

} // namespace tovrin
