// Refusing to work in a sparse checkout. Files outside the checkout have no
// working-tree copy to rewrite, so a command that went on would normalise
// only part of the repository (adopt) or prove only part of it (check and
// join), and report success all the same.
#pragma once

#include "git_filter/step_failure.h"

#include <filesystem>
#include <string_view>

namespace tovrin {

// Which tracked files count as the command's files.
enum class SparseScope {
    // adopt: the filter is not assigned yet, so every Markdown file by name
    // as well as every file already assigned the filter; a sparse checkout
    // is refused even when all of them are checked out, because the driver
    // adopt configures would meet files outside it at the next change of
    // the sparse patterns.
    Adopting,
    // check and join: the files the filter applies to now; only files
    // outside the checkout make them misreport.
    Filtered,
};

// Nothing when the command may go on. Otherwise "cannot <command> in a
// sparse checkout: N file(s) ... are outside the checkout; run git
// sparse-checkout disable first" (or without the count when adopt meets a
// sparse checkout that holds all of them), or the failed Git run.
// Files in scope whose skip-worktree bit was set by hand, without sparse
// patterns, are named as such, with the command that clears the bit.
StepFailure refuse_sparse_checkout(const std::filesystem::path& top, std::string_view command,
                                   SparseScope scope);

// Refuses files in scope marked assume-unchanged: Git does not look at them,
// so their edits would be overwritten (join) or staged unseen (adopt). Names
// each and the command that clears the mark.
StepFailure refuse_assume_unchanged(const std::filesystem::path& top, std::string_view command,
                                    SparseScope scope);

} // namespace tovrin
