// The tovrin-md filter driver in a repository's local Git configuration: the
// commands Git runs for clean and smudge, and their removal.
#pragma once

#include "core/expected.h"
#include "git_filter/step_failure.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// The four local configuration keys of the driver, in the order they are
// written, probed and removed.
inline constexpr std::array<std::string_view, 4> kFilterDriverKeys = {
    "filter.tovrin-md.clean",
    "filter.tovrin-md.smudge",
    "filter.tovrin-md.required",
    "merge.renormalize",
};

inline constexpr std::string_view kMergeRenormalize = "merge.renormalize";

// The text itself when every character is an ASCII letter or digit or one of
// "+-./_"; otherwise the text between single quotes, each "'" in it written
// as "'\''".
std::string quote_for_shell(std::string_view text);

// A line for the command's report when merge.renormalize is false in the
// user's configuration (the driver keeps it), saying what that means; empty
// otherwise.
Expected<std::string, std::string> merge_renormalize_note(const std::filesystem::path& top);

// The path of the running program as it was invoked (the name found on PATH,
// or the path given, links not resolved) when that is this program; else
// the program file itself. Fails with the system's reason.
Expected<std::filesystem::path, std::string> current_executable_path();

// Writes the four driver values, in order, into the local configuration of
// `top`: the clean and smudge commands naming `executable` (the running
// program when none is given; quoted for the shell, each "%" doubled so
// that Git's own expansion gives it back) and "true" for the other two;
// merge.renormalize is left as it is when the user set it in any
// configuration file. The first failure is returned; values already written
// stay.
StepFailure configure_filter_driver(const std::filesystem::path& top,
                                    const std::optional<std::filesystem::path>& executable,
                                    std::uint64_t column);

// Removes every locally set value of the four keys, except a local
// merge.renormalize set to false, which is the user's; returns how many
// values were removed. The first failure is returned; keys already removed stay so.
Expected<std::size_t, std::string> unset_local_filter_config(const std::filesystem::path& top);

} // namespace tovrin
