// Peak memory of the program as a user runs it: the built `tovrin` formats a
// generated YAML or Markdown file of 10 MB or 50 MB from standard input, and
// the child's peak resident set size (from wait4) is reported per MB of
// input. The time is the child's CPU time (user and system), so that paired
// runs compare well on a busy machine.
//
// The files are written once per benchmark into a fresh temporary directory,
// which is removed afterwards.
#include "markdown_generated.h"
#include "yaml_generated.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace peak_memory_bench {
namespace {

namespace fs = std::filesystem;

// A directory of its own under the system's temporary directory, removed
// with everything in it when the benchmark ends.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (fs::temp_directory_path() / "tovrin-peak-memory-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TemporaryDirectory() {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct ChildUsage {
    bool success = false;
    double cpu_seconds = 0;          // user and system time
    std::int64_t peak_rss_bytes = 0; // ru_maxrss
};

// Runs `tovrin format --stdin-file-path NAME` with the file on standard
// input and standard output thrown away.
ChildUsage run_formatter(const fs::path& input, const std::string& name) {
    ChildUsage usage;
    const pid_t child = fork();
    if (child < 0) {
        return usage;
    }
    if (child == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0) {
            _exit(127);
        }
        execl(TOVRIN_PROGRAM, TOVRIN_PROGRAM, "format", "--skip-embedded-formatters",
              "--stdin-file-path", name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage resources{};
    if (wait4(child, &status, 0, &resources) != child) {
        return usage;
    }
    usage.success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    usage.cpu_seconds =
        static_cast<double>(resources.ru_utime.tv_sec + resources.ru_stime.tv_sec) +
        static_cast<double>(resources.ru_utime.tv_usec + resources.ru_stime.tv_usec) / 1e6;
    usage.peak_rss_bytes = static_cast<std::int64_t>(resources.ru_maxrss) * 1024; // reported in KiB
    return usage;
}

enum class Input { Yaml, Markdown };

void measure_peak_memory(benchmark::State& state, Input input) {
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    const TemporaryDirectory directory;
    if (directory.path().empty()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string name = input == Input::Yaml ? "generated.yaml" : "generated.md";
    const fs::path file = directory.path() / name;
    std::size_t size = 0;
    {
        const std::string text = input == Input::Yaml
                                     ? tovrin::bench::generated_yaml(megabytes << 20)
                                     : tovrin::bench::generated_markdown(megabytes << 20);
        size = text.size();
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    std::int64_t peak = 0;
    for (auto _ : state) {
        const ChildUsage usage = run_formatter(file, name);
        if (!usage.success) {
            state.SkipWithError("the program did not format the file");
            return;
        }
        state.SetIterationTime(usage.cpu_seconds);
        peak = std::max(peak, usage.peak_rss_bytes);
    }
    const double input_mb = static_cast<double>(size) / (1 << 20);
    state.counters["input_MB"] = input_mb;
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["rss_per_input_MB"] = static_cast<double>(peak) / (1 << 20) / input_mb;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

void BM_PeakMemoryYaml(benchmark::State& state) {
    measure_peak_memory(state, Input::Yaml);
}
BENCHMARK(BM_PeakMemoryYaml)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeakMemoryMarkdown(benchmark::State& state) {
    measure_peak_memory(state, Input::Markdown);
}
BENCHMARK(BM_PeakMemoryMarkdown)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace peak_memory_bench
