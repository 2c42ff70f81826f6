// The search mirrors the one exec makes for a bare name: each PATH entry in
// turn (an empty entry is the current directory), the name appended. Only
// "no such file" answers for every entry count as absent: an entry that
// exists but cannot be executed, or a directory we may not search, is left
// to the start, which reports it as the failure it is.
#include "platform/program_lookup.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace tovrin {

namespace {

// What exec searches when PATH is unset.
constexpr std::string_view default_search_path = "/bin:/usr/bin";

bool candidate_is_missing(std::string_view directory, const std::string& program) {
    std::string candidate(directory.empty() ? std::string_view(".") : directory);
    candidate += '/';
    candidate += program;
    struct stat status {};
    if (::stat(candidate.c_str(), &status) == 0) {
        return false;
    }
    return errno == ENOENT || errno == ENOTDIR;
}

bool search_finds_nothing(std::string_view search_path, const std::string& program) {
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = search_path.find(':', start);
        const std::string_view directory = search_path.substr(
            start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (!candidate_is_missing(directory, program)) {
            return false;
        }
        if (colon == std::string_view::npos) {
            return true;
        }
        start = colon + 1;
    }
}

// The names found absent under one search path; a new search path (which a
// run never sets, but tests do) starts the list anew.
struct AbsentPrograms {
    std::mutex mutex;
    std::string search_path;
    std::vector<std::string> names;
};

AbsentPrograms& absent_programs() {
    static AbsentPrograms programs;
    return programs;
}

} // namespace

bool program_is_absent(const std::string& program) {
    if (program.empty() || program.find('/') != std::string::npos) {
        return false;
    }
    const char* path_value = std::getenv("PATH");
    const std::string_view search_path =
        path_value != nullptr ? std::string_view(path_value) : default_search_path;
    AbsentPrograms& programs = absent_programs();
    {
        const std::lock_guard<std::mutex> lock(programs.mutex);
        if (programs.search_path == search_path &&
            std::find(programs.names.begin(), programs.names.end(), program) !=
                programs.names.end()) {
            return true;
        }
    }
    if (!search_finds_nothing(search_path, program)) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(programs.mutex);
    if (programs.search_path != search_path) {
        programs.search_path.assign(search_path);
        programs.names.clear();
    }
    programs.names.push_back(program);
    return true;
}

} // namespace tovrin
