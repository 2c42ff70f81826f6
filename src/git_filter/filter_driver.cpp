// Git runs the driver commands through a shell, so the executable path is
// quoted for one; "%f" is left for Git to replace with the file's path.
// Git expands "%" sequences before the shell sees the command, so every "%"
// of the path is written twice ("%%" gives one "%" back). Git quotes the
// name it puts in place of "%f"; "=" joins it to its option, so that a name
// beginning with "-" cannot read as an option of its own.

#include "git_filter/filter_driver.h"

#include "core/utf8.h"
#include "git_filter/git_process.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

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

// The path without its "." components. ".." stays: what it leads back from
// may be a link.
std::filesystem::path without_dot_components(const std::filesystem::path& path) {
    std::filesystem::path kept;
    for (const auto& component : path) {
        if (component != ".") {
            kept /= component;
        }
    }
    return kept;
}

// The program's path as it was invoked: the name it was started by when that
// holds a "/" (made absolute without resolving links), else the first
// executable of that name on PATH, as the shell found it.
std::optional<std::filesystem::path> invoked_program_path() {
    const std::string_view name = program_invocation_name ? program_invocation_name : "";
    if (name.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        return std::nullopt;
    }
    if (name.find('/') != std::string_view::npos) {
        return without_dot_components(current / std::filesystem::path(name));
    }
    const char* search = std::getenv("PATH");
    std::string_view rest = search ? search : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view directory = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        std::filesystem::path candidate =
            (directory.empty() ? current : current / std::filesystem::path(directory)) /
            std::filesystem::path(name);
        if (::access(candidate.c_str(), X_OK) == 0 &&
            std::filesystem::is_regular_file(candidate, error)) {
            return without_dot_components(candidate);
        }
    }
    return std::nullopt;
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
    std::filesystem::path running = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return unexpected(error.message());
    }
    // The program as it was invoked, not the file a link leads to: a link
    // such as ~/bin/tovrin keeps working when an upgrade moves its target.
    // The invoked name is only taken when it is this very program.
    if (const auto invoked = invoked_program_path()) {
        if (std::filesystem::equivalent(*invoked, running, error) && !error) {
            return *invoked;
        }
    }
    return running;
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
        quoted + " git-filter clean --stdin-filename=%f",
        quoted + " git-filter smudge --stdin-filename=%f --markdown-wrap-at-column " +
            std::to_string(column),
        "true",
        "true",
    };
    for (std::size_t i = 0; i < kFilterDriverKeys.size(); ++i) {
        const std::string key(kFilterDriverKeys[i]);
        if (key == kMergeRenormalize) {
            // A setting the user made, in any configuration file, stays.
            auto setting = git_config_bool(top, key, false);
            if (!setting) {
                return std::move(setting.error());
            }
            if (setting->has_value()) {
                continue;
            }
        }
        if (auto failure = git_config_set(top, key, values[i])) {
            return failure;
        }
    }
    return std::nullopt;
}

Expected<std::string, std::string> merge_renormalize_note(const std::filesystem::path& top) {
    auto setting = git_config_bool(top, std::string(kMergeRenormalize), false);
    if (!setting) {
        return unexpected(std::move(setting.error()));
    }
    if (!setting->has_value() || **setting) {
        return std::string();
    }
    return std::string(
        "Kept merge.renormalize = false from your Git configuration: merges then compare the "
        "stored texts without passing each side through the filter again, so a merge may "
        "conflict over what the filter would have settled.");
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
        // merge.renormalize is only the driver's while it holds the value
        // the driver writes; a false the user set stays.
        if (key == kMergeRenormalize) {
            auto local = git_config_bool(top, key, true);
            if (!local) {
                return unexpected(std::move(local.error()));
            }
            if (local->has_value() && !**local) {
                continue;
            }
        }
        if (auto failure = git_config_unset_all(top, key)) {
            return unexpected(std::move(*failure));
        }
        removed += **count;
    }
    return removed;
}

} // namespace tovrin
