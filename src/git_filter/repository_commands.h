// Four of the git-filter commands that manage the tovrin-md filter in a
// repository: check proves the committed files round-trip, setup and
// teardown add and remove a local-only setup, and join sets up a clone of a
// repository that has adopted the filter (adopt has a file of its own).
#pragma once

#include "core/expected.h"
#include "git_filter/command_outcome.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

// Each command as a value: its success text, or the message it fails with.
// Nothing is printed.
CommandOutcome git_filter_check_text(const OptionalPath& repo, std::uint64_t column);
CommandOutcome git_filter_setup_text(const OptionalPath& repo, const OptionalPath& executable,
                                     std::uint64_t column,
                                     const std::vector<std::filesystem::path>& paths);
CommandOutcome git_filter_teardown_text(const OptionalPath& repo);
CommandOutcome git_filter_join_text(const OptionalPath& repo, const OptionalPath& executable,
                                    std::uint64_t column);

// The commands as the command line runs them: printed, with their status.
std::uint8_t git_filter_check(const OptionalPath& repo, std::uint64_t column);
std::uint8_t git_filter_setup(const OptionalPath& repo, const OptionalPath& executable,
                              std::uint64_t column,
                              const std::vector<std::filesystem::path>& paths);
std::uint8_t git_filter_teardown(const OptionalPath& repo);
std::uint8_t git_filter_join(const OptionalPath& repo, const OptionalPath& executable,
                             std::uint64_t column);

} // namespace tovrin
