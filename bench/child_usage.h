// Running the built program as a user does, for the benchmarks of peak
// memory: a child with a file on standard input and standard output thrown
// away, its CPU time and peak resident set size taken from wait4; and a
// temporary directory for the generated inputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tovrin::bench {

// A directory of its own under the system's temporary directory, removed
// with everything in it when the benchmark ends. Its path is empty when it
// could not be made.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct ChildUsage {
    bool success = false;
    double cpu_seconds = 0;          // user and system time
    std::int64_t peak_rss_bytes = 0; // ru_maxrss
};

// Runs program with the arguments (argv[0] is the program), the input file
// on standard input and standard output sent to /dev/null.
ChildUsage run_with_input(const std::string& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& input);

} // namespace tovrin::bench
