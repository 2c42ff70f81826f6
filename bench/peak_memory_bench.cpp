// Peak memory of the program as a user runs it: the built `tovrin` formats a
// generated YAML or Markdown file of 10 MB or 50 MB from standard input, and
// the child's peak resident set size (from wait4) is reported per MB of
// input. The time is the child's CPU time (user and system), so that paired
// runs compare well on a busy machine.
//
// The files are written once per benchmark into a fresh temporary directory,
// which is removed afterwards.
#include "child_usage.h"
#include "markdown_generated.h"
#include "yaml_generated.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

namespace peak_memory_bench {
namespace {

namespace fs = std::filesystem;

enum class Input { Yaml, Markdown };

void measure_peak_memory(benchmark::State& state, Input input) {
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    const tovrin::bench::TemporaryDirectory directory;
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
        const tovrin::bench::ChildUsage usage = tovrin::bench::run_with_input(
            TOVRIN_PROGRAM, {"format", "--skip-embedded-formatters", "--stdin-file-path", name},
            file);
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
