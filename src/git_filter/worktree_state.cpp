// Both checks pass only on a completely empty Git output. Untracked files
// are left out: no command touches them, and "git stash" would not clear
// them anyway.

#include "git_filter/worktree_state.h"

#include "git_filter/git_process.h"

namespace tovrin {

StepFailure ensure_clean_worktree(const std::filesystem::path& top) {
    auto output = git_stdout_triple(top, "status", "--porcelain", "--untracked-files=no");
    if (!output) {
        return std::move(output.error());
    }
    if (output->empty()) {
        return std::nullopt;
    }
    return "working tree is not clean; commit or stash changes first\n" + *output;
}

StepFailure ensure_clean_after_smudge(const std::filesystem::path& top) {
    auto output = git_stdout_pair(top, "diff", "--name-only");
    if (!output) {
        return std::move(output.error());
    }
    if (output->empty()) {
        return std::nullopt;
    }
    return "checkout form is not clean after smudge\nunstaged files:\n" + *output;
}

} // namespace tovrin
