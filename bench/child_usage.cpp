/*
 * Starts a program as a child process, waits for it and turns what the kernel reports about it
 * into benchmark figures. The measuring loop calls the runner once per iteration and checks the
 * exit status before using the figures, so an unexpected exit ends the benchmark instead of adding
 * to it. The temporary directory is independent of both.
 */
#include "child_usage.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrin::bench {

namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "tovrin-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in pattern with the name it chose, so path_ is set only after it
    // succeeds.
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TemporaryDirectory::~TemporaryDirectory() {
    if (!path_.empty()) {
        // The error_code overload reports a filesystem error without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
}

ChildUsage run_with_input(const std::string& program, const std::vector<std::string>& arguments,
                          const fs::path& input) {
    ChildUsage usage;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return usage;
    }
    if (child == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0) {
            // _exit skips the exit handlers and unflushed stream buffers copied from the parent;
            // status 127 then reaches the caller as an ordinary exit code.
            _exit(127);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage resources{};
    if (wait4(child, &status, 0, &resources) != child) {
        return usage;
    }
    // A child ended by a signal leaves success false and exit_status -1, yet its time and memory
    // are still filled in.
    usage.success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    usage.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usage.cpu_seconds =
        static_cast<double>(resources.ru_utime.tv_sec + resources.ru_stime.tv_sec) +
        static_cast<double>(resources.ru_utime.tv_usec + resources.ru_stime.tv_usec) / 1e6;
    usage.peak_rss_bytes = static_cast<std::int64_t>(resources.ru_maxrss) * 1024; // reported in KiB
    return usage;
}

void measure_child_peak_memory(benchmark::State& state, const std::string& program,
                               const std::vector<std::string>& arguments, const fs::path& input,
                               const char* failure, int expected_status) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(input, error);
    // An empty input is refused as well, since its size later divides the peak.
    if (error || size == 0) {
        state.SkipWithError("no input file");
        return;
    }
    std::int64_t peak = 0;
    for (auto _ : state) {
        const ChildUsage usage = run_with_input(program, arguments, input);
        if (usage.exit_status != expected_status) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(usage.cpu_seconds);
        peak = std::max(peak, usage.peak_rss_bytes);
    }
    const double input_mb = static_cast<double>(size) / (1 << 20);
    state.counters["input_MB"] = input_mb;
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / (1 << 20);
    // A 20 MiB input with a 50 MiB peak gives 2.5.
    state.counters["rss_per_input_MB"] = static_cast<double>(peak) / (1 << 20) / input_mb;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

} // namespace tovrin::bench
