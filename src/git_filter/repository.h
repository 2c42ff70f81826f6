// Finding the repository a git-filter command works on.
#pragma once

#include "core/expected.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tovrin {

struct RepoLocation {
    // The working tree's top-level directory as Git prints it; every later
    // Git run of the command starts there.
    std::filesystem::path top;
    // The repository's local attributes file ("info/attributes" in the Git
    // directory), absolute.
    std::filesystem::path attributes;
};

// Asks Git for the top-level directory of `repo` (the current directory when
// none is given) and for the local attributes file.
Expected<RepoLocation, std::string>
locate_repository(const std::optional<std::filesystem::path>& repo);

} // namespace tovrin
