// Running the `git` executable as a child process for the git-filter
// commands: every run is "git -C <directory>" followed by separate arguments
// (no shell), with empty standard input and both output streams captured.
// A failed run becomes one message text: the system's reason when git could
// not be started, Git's own trimmed standard error (or its exit status) when
// it failed, or the position of the fault when its output is not UTF-8.
#pragma once

#include "core/expected.h"
#include "git_filter/step_failure.h"
#include "platform/child_process.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// Runs git in `directory` with `arguments` and returns whatever it left,
// whatever its status. `input` is written to its standard input (empty:
// closed at once). A child that cannot be started gives "failed to run ",
// `start_label` (such as "git" or "git config"), ": " and the system's reason.
Expected<ChildResult, std::string> run_git_child(const std::filesystem::path& directory,
                                                 const std::vector<std::string>& arguments,
                                                 std::string_view start_label = "git",
                                                 std::string input = {});

// The message for a run that ended without success: `label`, " failed: " and
// its standard error (decoded lossily, White_Space trimmed from both ends);
// or, when that is empty, `label`, " failed with status " and the status
// ("exit code: 128", "exit code: 0xc0000005" when bit 31 is set, or
// "signal: 9" for a child ended by a signal).
std::string git_failure_message(const ChildResult& result, std::string_view label);

// `output` when it is valid UTF-8; otherwise `prefix` (such as "git output
// was not UTF-8: ") and the position of the fault.
Expected<std::string, std::string> require_utf8_output(std::string output, std::string_view prefix);

// Runs git and returns what it left when it ended with success; otherwise
// the start failure ("failed to run ", `label`, ": " and the reason) or the
// failure message with `label`. `input` goes to its standard input.
Expected<ChildResult, std::string> run_git_checked(const std::filesystem::path& directory,
                                                   const std::vector<std::string>& arguments,
                                                   std::string_view label, std::string input = {});

// Runs git and ignores its output; label "git".
StepFailure git_run(const std::filesystem::path& directory,
                    const std::vector<std::string>& arguments);

// Runs git and returns its standard output unchanged (last line break
// included), which must be UTF-8; label "git".
Expected<std::string, std::string> git_stdout(const std::filesystem::path& directory,
                                              const std::vector<std::string>& arguments);
Expected<std::string, std::string> git_stdout_pair(const std::filesystem::path& directory,
                                                   const std::string& first,
                                                   const std::string& second);
Expected<std::string, std::string> git_stdout_triple(const std::filesystem::path& directory,
                                                     const std::string& first,
                                                     const std::string& second,
                                                     const std::string& third);

// "config", "--local", key, value; label and start label "git config".
StepFailure git_config_set(const std::filesystem::path& directory, const std::string& key,
                           const std::string& value);

// Probes one key of the local configuration with "config", "--local",
// "--get-all", key. None: the key is not set (exit code 1, nothing on
// standard error). Otherwise the number of values printed: lines ended by
// "\n" plus a last unterminated one (0 only for an empty output). Start
// failure "failed to run git config: "; output that is not UTF-8 "git config
// output was not UTF-8: " and the fault; any other status the failure
// message with the label "git config".
Expected<std::optional<std::size_t>, std::string>
git_config_value_count(const std::filesystem::path& directory, const std::string& key);

// A boolean setting as Git reads it ("config", "--type=bool", "--get"), from
// every configuration file or from the local one only; none when not set.
Expected<std::optional<bool>, std::string> git_config_bool(const std::filesystem::path& directory,
                                                           const std::string& key, bool local_only);

// "config", "--local", "--unset-all", key; label and start label "git config".
StepFailure git_config_unset_all(const std::filesystem::path& directory, const std::string& key);

// The NUL-terminated fields of a "-z" output; a last field without its NUL
// counts too.
std::vector<std::string_view> nul_fields(std::string_view output);

// The `filter` attribute of each path, asked of `git check-attr -z` in one
// run: its output, three NUL-ended fields per path (path, attribute name,
// value), in the order asked.
Expected<std::string, std::string> filter_attributes(const std::filesystem::path& top,
                                                     const std::vector<std::string_view>& paths);

} // namespace tovrin
