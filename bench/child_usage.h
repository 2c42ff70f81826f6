// Running the built program as a user does, for the benchmarks of peak
// memory: a child with a file on standard input and standard output thrown
// away, its CPU time and peak resident set size taken from wait4, and the
// loop that reports them; and a temporary directory for the generated
// inputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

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
    int exit_status = -1;            // when the child exited
    double cpu_seconds = 0;          // user and system time
    std::int64_t peak_rss_bytes = 0; // ru_maxrss
};

// Runs program with the arguments (argv[0] is the program), the input file
// on standard input and standard output sent to /dev/null.
ChildUsage run_with_input(const std::string& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& input);

// Runs the program on the input file once per iteration, the child's CPU
// time being the iteration's time, and reports the input's size in MB, the
// largest peak resident set size in MB and that peak per MB of input.
// failure is the error shown when the program does not exit with
// expected_status (0: success; an input it must refuse expects another).
void measure_child_peak_memory(benchmark::State& state, const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::filesystem::path& input, const char* failure,
                               int expected_status = 0);

} // namespace tovrin::bench
