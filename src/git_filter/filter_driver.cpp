// Git runs the driver commands through a shell, so the executable path is
// quoted for one; "%f" is left for Git to replace with the file's path.
// Git expands "%" sequences before the shell sees the command, so every "%"
// of the path is written twice ("%%" gives one "%" back).

#include "git_filter/filter_driver.h"

#include "core/utf8.h"
#include "git_filter/git_process.h"

#include <system_error>

namespace tovrin {
namespace {

bool is_shell_safe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.' || c == '/' || c == '_';
}

std::string with_percent_doubled(std::string_view text) {
    std::string doubled;
    doubled.reserve(text.size());
    for (const char c : text) {
        doubled.push_back(c);
        if (c == '%') {
            doubled.push_back('%');
        }
    }
    return doubled;
}

} // namespace

std::string quote_for_shell(std::string_view text) {
    bool safe = true;
    for (const char c : text) {
        safe = safe && is_shell_safe(c);
    }
    if (safe) {
        return std::string(text);
    }
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted.append("'\\''");
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

Expected<std::filesystem::path, std::string> current_executable_path() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return unexpected(error.message());
    }
    return path;
}

StepFailure configure_filter_driver(const std::filesystem::path& top,
                                    const std::optional<std::filesystem::path>& executable,
                                    std::uint64_t column) {
    std::filesystem::path program;
    if (executable) {
        program = *executable;
    } else {
        auto running = current_executable_path();
        if (!running) {
            return "failed to locate current tovrin executable: " + running.error();
        }
        program = std::move(*running);
    }
    const std::string& bytes = program.native();
    if (!is_valid_utf8(bytes)) {
        return lossy_utf8(bytes) + ": path is not valid UTF-8";
    }
    const std::string quoted = with_percent_doubled(quote_for_shell(bytes));

    const std::string values[] = {
        quoted + " git-filter clean --stdin-filename %f",
        quoted + " git-filter smudge --stdin-filename %f --markdown-wrap-at-column " +
            std::to_string(column),
        "true",
        "true",
    };
    for (std::size_t i = 0; i < kFilterDriverKeys.size(); ++i) {
        if (auto failure = git_config_set(top, std::string(kFilterDriverKeys[i]), values[i])) {
            return failure;
        }
    }
    return std::nullopt;
}

Expected<std::size_t, std::string> unset_local_filter_config(const std::filesystem::path& top) {
    std::size_t removed = 0;
    for (const std::string_view key_view : kFilterDriverKeys) {
        const std::string key(key_view);
        auto count = git_config_value_count(top, key);
        if (!count) {
            return unexpected(std::move(count.error()));
        }
        if (!count->has_value()) {
            continue;
        }
        if (auto failure = git_config_unset_all(top, key)) {
            return unexpected(std::move(*failure));
        }
        removed += **count;
    }
    return removed;
}

} // namespace tovrin
