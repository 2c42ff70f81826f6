// Where the user's global Git excludes file is, found as Git finds it:
// core.excludesFile of the user's global Git configuration
// ($XDG_CONFIG_HOME/git/config, else ~/.config/git/config, and then
// ~/.gitconfig, read in that order so that the later assignment wins), with
// "~" and a leading "~/" taken as the home directory; when it is not set,
// $XDG_CONFIG_HOME/git/ignore, else ~/.config/git/ignore. The home directory
// is $HOME. Git itself is never run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

struct GlobalExcludesLocation {
    // Absent when there is none to read (core.excludesFile set to an empty
    // value, or no home directory to find one in). A relative path is meant
    // from the top of the repository, where Git runs.
    std::optional<std::filesystem::path> path;
    // Configuration files that could not be read or that Git would refuse,
    // and a "~/" without a home directory. The files read before the
    // problem still count.
    std::vector<std::string> problems;
};

GlobalExcludesLocation locate_global_excludes();

} // namespace tovrin
