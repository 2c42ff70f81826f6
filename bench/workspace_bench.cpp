// A format run in check mode over a generated tree of 20,000 small files
// (formatting them changes nothing), with one worker and with one per
// available processor; and, as the floor to compare them with, a minimal
// single-threaded reader that walks the same tree and reads every file.
#include "file_bench.h"
#include "platform/processors.h"
#include "workspace/workspace.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

namespace workspace_bench {
namespace {

namespace fs = std::filesystem;
using tovrin::bench::numbered;

fs::path tree_root() {
    return fs::temp_directory_path() / numbered("tovrin-bench-tree-", ::getpid());
}

const fs::path& generated_tree() {
    static const fs::path root = [] {
        const fs::path path = tree_root();
        for (int index = 0; index < 20000; ++index) {
            const fs::path directory = path / numbered("d", index % 100);
            fs::create_directories(directory);
            const char* extension = index % 2 == 0 ? ".md" : ".yaml";
            std::ofstream(directory / numbered("f", index).append(extension))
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
        if (!report || report->summary.unchanged != 20000) {
            state.SkipWithError("the run did not leave 20,000 files unchanged");
        }
        benchmark::DoNotOptimize(report);
    }
}

BENCHMARK(BM_WorkspaceCheckRun)
    ->Arg(1)
    ->Arg(static_cast<std::int64_t>(tovrin::available_processors()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What any tool has to do at least: list the directories and read each file
// whole, on one thread, with nothing kept.
void BM_MinimalReader(benchmark::State& state) {
    const fs::path& root = generated_tree();
    for (auto _ : state) {
        const tovrin::bench::TreeRead read =
            tovrin::bench::read_tree_minimal(root, [](const fs::path&) { return true; });
        if (read.files != 20000) {
            state.SkipWithError("the reader did not find 20,000 files");
        }
        benchmark::DoNotOptimize(read.bytes);
    }
}

BENCHMARK(BM_MinimalReader)->Unit(benchmark::kMillisecond)->UseRealTime();

struct RemoveTree {
    ~RemoveTree() {
        std::error_code ignored;
        fs::remove_all(tree_root(), ignored);
    }
} remove_tree;

} // namespace
} // namespace workspace_bench
