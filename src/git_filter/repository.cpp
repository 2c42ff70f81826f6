// The top-level directory is what Git prints, not a path we compute, so that
// every later "git -C" names the same directory Git itself works from.

#include "git_filter/repository.h"

#include "core/unicode.h"
#include "git_filter/git_process.h"

#include <system_error>

namespace tovrin {

Expected<RepoLocation, std::string> locate_repository(const std::optional<std::filesystem::path>& repo) {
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
    location.top = std::string(trim_unicode_white_space_end(*top_output));

    auto attributes_output = git_stdout_triple(location.top, "rev-parse", "--git-path",
                                               "info/attributes");
    if (!attributes_output) {
        return unexpected(std::move(attributes_output.error()));
    }
    const std::filesystem::path attributes(
        std::string(trim_unicode_white_space_end(*attributes_output)));
    location.attributes = attributes.is_absolute() ? attributes : location.top / attributes;
    return location;
}

} // namespace tovrin
