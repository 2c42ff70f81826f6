// Every Git run of the git-filter commands goes through run_git_child, so the
// argument layout and the failure messages are decided in one place.

#include "git_filter/git_process.h"

#include "core/unicode.h"
#include "core/utf8.h"

#include <cstdint>
#include <cstdio>

namespace tovrin {
namespace {

// Signal and code are alternatives: `signal` is read only when the child left no exit code.
std::string exit_status_text(const ChildExit& exit) {
    if (!exit.has_code) {
        return "signal: " + std::to_string(exit.signal);
    }
    // The unsigned view makes bit 31 testable and gives a negative code its 32-bit pattern:
    // -1073741819 becomes 0xc0000005, which is printed in hexadecimal, while 128 stays decimal.
    const auto code = static_cast<std::uint32_t>(exit.code);
    if ((code & 0x80000000u) != 0) {
        // A 32-bit value needs at most eight hexadecimal digits and the closing NUL, so it fits
        // without truncation.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(code));
        return std::string("exit code: 0x") + buffer;
    }
    return "exit code: " + std::to_string(exit.code);
}

} // namespace

Expected<ChildResult, std::string> run_git_child(const std::filesystem::path& directory,
                                                 const std::vector<std::string>& arguments,
                                                 std::string_view start_label, std::string input) {
    std::vector<std::string> full;
    full.reserve(arguments.size() + 2);
    // Git accepts "-C" only ahead of the subcommand, so these two entries must precede the
    // caller's arguments, whose first one names the subcommand.
    full.emplace_back("-C");
    full.push_back(directory.string());
    full.insert(full.end(), arguments.begin(), arguments.end());
    auto result = run_child_process("git", full, std::move(input));
    // Only a child that gave no result at all is an error here. A nonzero exit status comes back
    // as an ordinary result, so callers have to look at `exit` themselves or go through
    // run_git_checked.
    if (!result) {
        std::string message = "failed to run ";
        message.append(start_label).append(": ").append(result.error().reason);
        return unexpected(std::move(message));
    }
    return std::move(*result);
}

std::string git_failure_message(const ChildResult& result, std::string_view label) {
    // `trimmed` is a view into this string, which therefore has to stay alive until the message is
    // built.
    const std::string error_text = lossy_utf8(result.standard_error);
    const std::string_view trimmed = trim_unicode_white_space(error_text);
    std::string message(label);
    // Standard error holding nothing but white space counts as empty, so the message falls back to
    // the exit status instead of ending in a bare "failed: ".
    if (!trimmed.empty()) {
        message.append(" failed: ").append(trimmed);
    } else {
        message.append(" failed with status ").append(exit_status_text(result.exit));
    }
    return message;
}

Expected<std::string, std::string> require_utf8_output(std::string output,
                                                       std::string_view prefix) {
    if (const auto fault = validate_utf8(output)) {
        return unexpected(std::string(prefix) + describe_utf8_error(*fault));
    }
    return output;
}

Expected<ChildResult, std::string> run_git_checked(const std::filesystem::path& directory,
                                                   const std::vector<std::string>& arguments,
                                                   std::string_view label, std::string input) {
    auto result = run_git_child(directory, arguments, label, std::move(input));
    if (!result) {
        return unexpected(std::move(result.error()));
    }
    // The status is judged before any caller looks at the output, so a failed run is reported in
    // Git's words even if its standard output is also not UTF-8.
    if (!result->exit.success()) {
        return unexpected(git_failure_message(*result, label));
    }
    return std::move(*result);
}

// The result is inverted compared with Expected: an empty StepFailure means success, and a held
// text is the failure message.
StepFailure git_run(const std::filesystem::path& directory,
                    const std::vector<std::string>& arguments) {
    auto result = run_git_checked(directory, arguments, "git");
    if (!result) {
        return std::move(result.error());
    }
    return std::nullopt;
}

Expected<std::string, std::string> git_stdout(const std::filesystem::path& directory,
                                              const std::vector<std::string>& arguments) {
    auto result = run_git_checked(directory, arguments, "git");
    if (!result) {
        return unexpected(std::move(result.error()));
    }
    return require_utf8_output(std::move(result->standard_output), "git output was not UTF-8: ");
}

Expected<std::string, std::string> git_stdout_pair(const std::filesystem::path& directory,
                                                   const std::string& first,
                                                   const std::string& second) {
    return git_stdout(directory, {first, second});
}

Expected<std::string, std::string> git_stdout_triple(const std::filesystem::path& directory,
                                                     const std::string& first,
                                                     const std::string& second,
                                                     const std::string& third) {
    return git_stdout(directory, {first, second, third});
}

StepFailure git_config_set(const std::filesystem::path& directory, const std::string& key,
                           const std::string& value) {
    auto result = run_git_checked(directory, {"config", "--local", key, value}, "git config");
    if (!result) {
        return std::move(result.error());
    }
    return std::nullopt;
}

Expected<std::optional<std::size_t>, std::string>
git_config_value_count(const std::filesystem::path& directory, const std::string& key) {
    // The unchecked runner is needed because status 1 can be an answer here; run_git_checked would
    // turn a key that is not set into a failure.
    auto result = run_git_child(directory, {"config", "--local", "--get-all", key}, "git config");
    if (!result) {
        return unexpected(std::move(result.error()));
    }
    const ChildExit& exit = result->exit;
    // Git's way of saying "not set": status 1 and nothing to complain about.
    if (exit.has_code && exit.code == 1 && result->standard_error.empty()) {
        return std::optional<std::size_t>{};
    }
    if (!exit.success()) {
        return unexpected(git_failure_message(*result, "git config"));
    }
    auto output = require_utf8_output(std::move(result->standard_output),
                                      "git config output was not UTF-8: ");
    if (!output) {
        return unexpected(std::move(output.error()));
    }
    // Counts line breaks, then adds one for an unterminated tail: "a\nb\n" and "a\nb" both give 2.
    // A single empty value prints just "\n" and counts as 1, which keeps it distinct from a key
    // that is not set.
    std::size_t lines = 0;
    for (const char byte : *output) {
        lines += byte == '\n' ? 1 : 0;
    }
    if (!output->empty() && output->back() != '\n') {
        ++lines;
    }
    return std::optional<std::size_t>{lines};
}

Expected<std::optional<bool>, std::string>
git_config_bool(const std::filesystem::path& directory, const std::string& key, bool local_only) {
    std::vector<std::string> arguments = {"config", "--type=bool", "--get", key};
    if (local_only) {
        // Goes right after "config", giving "config --local --type=bool --get key"; options must
        // stay ahead of the key.
        arguments.insert(arguments.begin() + 1, "--local");
    }
    auto probe = run_git_child(directory, arguments, "git config");
    if (!probe) {
        return unexpected(std::move(probe.error()));
    }
    if (probe->exit.success()) {
        // With "--type=bool" Git prints "true" or "false" whatever the spelling in the file, such
        // as "yes" or "on". The prefix test spares removing the line break.
        return std::optional<bool>(probe->standard_output.starts_with("true"));
    }
    // Exit code 1 with nothing on standard error: the key is not set.
    if (probe->exit.has_code && probe->exit.code == 1 && probe->standard_error.empty()) {
        return std::optional<bool>();
    }
    // A value Git cannot read as a boolean ends here too, so it is reported and not mistaken for
    // false or for a key that is not set.
    return unexpected(git_failure_message(*probe, "git config"));
}

// Git exits with a nonzero status when the key has no value to remove, so that case is a failure
// here. git_config_value_count can tell beforehand whether the key is set.
StepFailure git_config_unset_all(const std::filesystem::path& directory, const std::string& key) {
    auto result =
        run_git_checked(directory, {"config", "--local", "--unset-all", key}, "git config");
    if (!result) {
        return std::move(result.error());
    }
    return std::nullopt;
}

// The fields are views into `output`, so the caller's buffer must outlive them. Empty fields in
// the middle are kept: "a", NUL, NUL, "b" gives "a", "" and "b".
std::vector<std::string_view> nul_fields(std::string_view output) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\0', start);
        if (end == std::string_view::npos) {
            end = output.size();
        }
        fields.push_back(output.substr(start, end - start));
        // Steps over the NUL. After an unterminated last field this is one past the size, which
        // ends the loop; after a final NUL it equals the size, so no empty field is added.
        start = end + 1;
    }
    return fields;
}

Expected<std::string, std::string> filter_attributes(const std::filesystem::path& top,
                                                     const std::vector<std::string_view>& paths) {
    std::string query;
    for (const std::string_view path : paths) {
        // With "-z" Git also reads its input NUL-separated, so a path holding a line break remains
        // one path.
        query.append(path).push_back('\0');
    }
    auto answers =
        run_git_checked(top, {"check-attr", "--stdin", "-z", "filter"}, "git", std::move(query));
    if (!answers) {
        return unexpected(std::move(answers.error()));
    }
    // Returned without the UTF-8 check of git_stdout, because the answer repeats the paths and
    // those may hold other bytes. Split it with nul_fields while keeping this string alive.
    return std::move(answers->standard_output);
}

} // namespace tovrin
