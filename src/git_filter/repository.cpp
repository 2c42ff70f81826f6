// The top-level directory is what Git prints, not a path we compute, so that
// every later "git -C" names the same directory Git itself works from. Only
// the line break Git ends its answer with is removed: a directory name may
// itself end in spaces, and trimming them would name another directory.

#include "git_filter/repository.h"

#include "git_filter/git_process.h"

#include <system_error>

namespace tovrin {
namespace {

// The one path Git printed: its final "\n" (and a "\r" before it) removed.
std::string without_final_line_break(std::string output) {
    if (!output.empty() && output.back() == '\n') {
        output.pop_back();
        if (!output.empty() && output.back() == '\r') {
            output.pop_back();
        }
    }
    return output;
}

} // namespace

Expected<RepoLocation, std::string>
locate_repository(const std::optional<std::filesystem::path>& repo) {
    std::filesystem::path start;
    if (repo) {
        start = *repo;
    } else {
        std::error_code error;
        start = std::filesystem::current_path(error);
        if (error) {
            return unexpected("failed to read current directory: " + error.message());
        }
    }

    auto top_output = git_stdout_pair(start, "rev-parse", "--show-toplevel");
    if (!top_output) {
        return unexpected(std::move(top_output.error()));
    }
    RepoLocation location;
    location.top = without_final_line_break(std::move(*top_output));

    auto attributes_output =
        git_stdout_triple(location.top, "rev-parse", "--git-path", "info/attributes");
    if (!attributes_output) {
        return unexpected(std::move(attributes_output.error()));
    }
    const std::filesystem::path attributes(without_final_line_break(std::move(*attributes_output)));
    location.attributes = attributes.is_absolute() ? attributes : location.top / attributes;
    return location;
}

} // namespace tovrin
