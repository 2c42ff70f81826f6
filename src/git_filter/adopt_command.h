// The git-filter adopt command: the maintainer's one-time switch of a shared
// repository to the tovrin-md filter, staged for review, with a rollback of
// every change when a step after its checks fails.
#pragma once

#include "git_filter/command_outcome.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tovrin {

// The success text, or the failure message; after a failed change the
// message says whether the rollback succeeded. Nothing is printed.
CommandOutcome git_filter_adopt_text(const OptionalPath& repo, const OptionalPath& executable,
                                     std::uint64_t column,
                                     const std::vector<std::filesystem::path>& paths);

// The command as the command line runs it: printed, with its status.
std::uint8_t git_filter_adopt(const OptionalPath& repo, const OptionalPath& executable,
                              std::uint64_t column,
                              const std::vector<std::filesystem::path>& paths);

} // namespace tovrin
