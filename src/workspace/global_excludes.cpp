/*
 * Works out where the user's global Git excludes file is, without opening that file.
 * locate_global_excludes passes the two global configuration files to read_config_file in turn.
 * Both write to one optional value, so the order of the calls is the precedence. That value then
 * decides: unset leads to the default place, empty to no path, and anything else to a path, with a
 * leading "~" expanded. Failures while reading become text in problems and the search goes on.
 */
#include "workspace/global_excludes.h"

#include "platform/files.h"
#include "workspace/git_config.h"

#include <cstdlib>
#include <system_error>

namespace tovrin {
namespace {

namespace fs = std::filesystem;

// An environment variable that is set and not empty.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    // Copied, because the storage that getenv points into belongs to the environment and may
    // change later.
    return std::string(value);
}

// $XDG_CONFIG_HOME/git/<name>, else ~/.config/git/<name>.
std::optional<fs::path> git_config_home_file(const char* name) {
    // A set XDG_CONFIG_HOME decides alone: with "/cfg" the name "ignore" gives "/cfg/git/ignore",
    // whether or not that exists, and HOME is not tried.
    if (const auto config_home = environment("XDG_CONFIG_HOME")) {
        return fs::path(*config_home) / "git" / name;
    }
    if (const auto home = environment("HOME")) {
        return fs::path(*home) / ".config" / "git" / name;
    }
    return std::nullopt;
}

// Applies the core.excludesFile assignments of one configuration file to
// `value`. A file that is not there, or is no regular file, counts as empty.
void read_config_file(const fs::path& path, std::optional<std::string>& value,
                      std::vector<std::string>& problems) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before error, which can be set for a missing path too; the other order would report
    // an absent file as a problem.
    if (status.type() == fs::file_type::not_found) {
        return;
    }
    if (error) {
        problems.push_back("cannot read Git configuration file " + path.string() + ": " +
                           error.message());
        return;
    }
    if (status.type() != fs::file_type::regular) {
        return;
    }
    const auto text = read_file_bytes(path);
    if (!text) {
        problems.push_back("cannot read Git configuration file " + path.string() + ": " +
                           text.error());
        return;
    }
    GitConfigLookup lookup = find_git_config_value(*text, "core.excludesfile");
    // Assigned only when found, so a file without the setting keeps the value of the file before
    // it. A bad line reported below does not undo the assignment.
    if (lookup.value) {
        value = std::move(lookup.value);
    }
    if (lookup.missing_value) {
        problems.push_back("missing value for core.excludesFile on line " +
                           std::to_string(*lookup.bad_line) + " in file " + path.string());
    } else if (lookup.bad_line) {
        problems.push_back("bad config line " + std::to_string(*lookup.bad_line) + " in file " +
                           path.string());
    }
}

} // namespace

GlobalExcludesLocation locate_global_excludes() {
    GlobalExcludesLocation location;
    const std::optional<std::string> home = environment("HOME");
    std::optional<std::string> configured;
    if (const auto xdg_config = git_config_home_file("config")) {
        read_config_file(*xdg_config, configured, location.problems);
    }
    if (home) {
        read_config_file(fs::path(*home) / ".gitconfig", configured, location.problems);
    }
    if (!configured) {
        location.path = git_config_home_file("ignore");
        return location;
    }
    if (configured->empty()) {
        return location;
    }
    if (*configured == "~" || configured->starts_with("~/")) {
        if (!home) {
            location.problems.push_back("cannot expand ~ in core.excludesFile " + *configured +
                                        ": HOME is not set");
            return location;
        }
        // With HOME "/home/u", "~/x" becomes "/home/u" plus "/x". Joining them with the path
        // operator would take "/x" as absolute and lose the home directory.
        location.path = fs::path(*home + configured->substr(1));
        return location;
    }
    location.path = fs::path(*configured);
    return location;
}

} // namespace tovrin
