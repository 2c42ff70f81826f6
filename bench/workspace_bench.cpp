// A format run in check mode over a generated tree of 20,000 small files,
// with one worker and with one per logical processor.
#include "workspace/workspace.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path& generated_tree() {
    static const fs::path root = [] {
        const fs::path path =
            fs::temp_directory_path() / ("tovrin-bench-tree-" + std::to_string(::getpid()));
        for (int index = 0; index < 20000; ++index) {
            const fs::path directory = path / ("d" + std::to_string(index % 100));
            fs::create_directories(directory);
            const char* extension = index % 2 == 0 ? ".md" : ".yaml";
            std::ofstream(directory / ("f" + std::to_string(index) + extension))
                << "# Title " << index << "\n\nSome text for file " << index << ".\n";
        }
        return path;
    }();
    return root;
}

void BM_WorkspaceCheckRun(benchmark::State& state) {
    const fs::path& root = generated_tree();
    for (auto _ : state) {
        auto report = tovrin::run_workspace_with_workers(
            {root}, tovrin::FormatOptions{}, tovrin::WorkspaceMode::Check, std::nullopt,
            tovrin::RunOptions{}, static_cast<std::size_t>(state.range(0)));
        benchmark::DoNotOptimize(report);
    }
}

BENCHMARK(BM_WorkspaceCheckRun)
    ->Arg(1)
    ->Arg(std::max(1u, std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct RemoveTree {
    ~RemoveTree() {
        std::error_code ignored;
        fs::remove_all(fs::temp_directory_path() /
                           ("tovrin-bench-tree-" + std::to_string(::getpid())),
                       ignored);
    }
} remove_tree;

} // namespace
