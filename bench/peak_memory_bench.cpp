// Peak memory of the program as a user runs it: the built `tovrin` formats a
// generated YAML or Markdown file of 10 MB or 50 MB, or a long flat list of
// one-line items or of tasks, from standard input, and
// the child's peak resident set size (from wait4) is reported per MB of
// input. The time is the child's CPU time (user and system), so that paired
// runs compare well on a busy machine.
//
// The files are written once per benchmark into a fresh temporary directory,
// which is removed afterwards.
#include "child_usage.h"
#include "markdown_generated.h"
#include "yaml_generated.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

namespace peak_memory_bench {
namespace {

namespace fs = std::filesystem;

enum class Input { Yaml, Markdown, FlatList, TaskList };

// A changelog-like list of one-line items ("- item N"), or a task list
// ("- [ ] task N"), of at least `bytes`.
std::string generated_list(std::size_t bytes, Input input) {
    std::string text;
    text.reserve(bytes + 32);
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += input == Input::TaskList ? "- [ ] task " : "- item ";
        text += std::to_string(i);
        text += '\n';
    }
    return text;
}

std::string generated_input(std::size_t bytes, Input input) {
    switch (input) {
    case Input::Yaml:
        return tovrin::bench::generated_yaml(bytes);
    case Input::Markdown:
        return tovrin::bench::generated_markdown(bytes);
    case Input::FlatList:
    case Input::TaskList:
        return generated_list(bytes, input);
    }
    return {};
}

void measure_peak_memory(benchmark::State& state, Input input) {
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    const tovrin::bench::TemporaryDirectory directory;
    if (directory.path().empty()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string name = input == Input::Yaml ? "generated.yaml" : "generated.md";
    const fs::path file = directory.path() / name;
    {
        const std::string text = generated_input(megabytes << 20, input);
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    tovrin::bench::measure_child_peak_memory(
        state, TOVRIN_PROGRAM, {"format", "--skip-embedded-formatters", "--stdin-file-path", name},
        file, "the program did not format the file");
}

void BM_PeakMemoryYaml(benchmark::State& state) {
    measure_peak_memory(state, Input::Yaml);
}
BENCHMARK(BM_PeakMemoryYaml)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeakMemoryMarkdown(benchmark::State& state) {
    measure_peak_memory(state, Input::Markdown);
}
BENCHMARK(BM_PeakMemoryMarkdown)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeakMemoryFlatList(benchmark::State& state) {
    measure_peak_memory(state, Input::FlatList);
}
BENCHMARK(BM_PeakMemoryFlatList)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeakMemoryTaskList(benchmark::State& state) {
    measure_peak_memory(state, Input::TaskList);
}
BENCHMARK(BM_PeakMemoryTaskList)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace peak_memory_bench
