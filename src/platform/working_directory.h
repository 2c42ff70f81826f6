// Running a piece of work with the process's current directory set to
// another directory and coming back afterwards. The Git filter uses it to
// format a repository's files as Git's filter driver will, since Git runs
// the driver from the top of the working tree with a relative path.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tovrin {

// Enters `directory`, runs `work`, and returns to the directory the process
// was in, also when `work` throws. Returns a message when the current
// directory cannot be kept ("failed to read current directory: " and the
// reason) or `directory` cannot be entered (the directory, ": failed to
// enter directory: " and the reason); `work` has not run then. Failing to return is an internal
// error: everything after it would resolve relative paths against the wrong directory. Changes
// process-wide state: call only while no other thread runs.
std::optional<std::string> run_in_directory(const std::filesystem::path& directory,
                                            const std::function<void()>& work);

} // namespace tovrin
