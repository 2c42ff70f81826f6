// The two clean-tree checks of the git-filter commands: before a command
// changes the working tree, and after it has written the smudged files.
#pragma once

#include "git_filter/step_failure.h"

#include <filesystem>

namespace tovrin {

// "status", "--porcelain", "--untracked-files=no" must print nothing
// (untracked files do not count); otherwise "working tree is not
// clean; commit or stash changes first", a line break and Git's output as
// printed.
StepFailure ensure_clean_worktree(const std::filesystem::path& top);

// "diff", "--name-only" must print nothing; otherwise "checkout form is not
// clean after smudge", a line break, "unstaged files:", a line break and
// Git's output as printed.
StepFailure ensure_clean_after_smudge(const std::filesystem::path& top);

} // namespace tovrin
