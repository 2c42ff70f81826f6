// The ignore files in force at one point of a directory walk: one level per
// directory from the filesystem root down to the directory being walked, and
// the Git excludes of the innermost repository.
//
// Paths are given as keys: the path from the filesystem root without the
// leading "/" ("home/u/project/a.md"). A level's patterns see the key with the
// level's directory taken off the front.
//
// Precedence, first decisive answer wins: the deepest directory first and
// shallower ones after it, within one directory its ".ignore" before its
// ".gitignore"; then the repository's "info/exclude", then the global
// excludes file. So a deeper file can re-include what a shallower one
// excludes, and ".ignore" can re-include what ".gitignore" excludes. The Git
// files count only from the innermost repository root down: a nested
// repository does not see the ".gitignore" files of the one around it.
#pragma once

#include "workspace/ignore_file.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrin {

struct IgnoreLevel {
    // The length of the directory's key plus its "/" (0 for the root), so
    // that a key below it, cut at this length, is relative to it.
    std::size_t base_length = 0;
    std::optional<IgnoreFile> dot_ignore;
    std::optional<IgnoreFile> gitignore;
    bool repository_root = false;           // holds ".git" or ".jj"
    std::optional<IgnoreFile> info_exclude; // of a repository root only
};

struct IgnoreStack {
    std::vector<IgnoreLevel> levels;
    std::optional<IgnoreFile> global_excludes; // applies inside a repository
};

// The base length of a level for the directory with this key.
std::size_t ignore_base_length(std::string_view directory_key);

bool inside_repository(const IgnoreStack& stack);

// Whether the entry with this key, below the deepest level, is ignored.
bool is_ignored(const IgnoreStack& stack, std::string_view key, bool is_directory);

} // namespace tovrin
