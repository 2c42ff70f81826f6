// A check run over a tree of Markdown files full of Python and R code blocks
// when neither of their formatters is installed, with the default options
// and with embedded formatters skipped. The two should cost nearly the same:
// a formatter that is not there must not cost a child process per block.
#include "file_bench.h"
#include "platform/program_lookup.h"
#include "plugins/formatter_run.h"
#include "workspace/workspace.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace embedded_formatter_bench {
namespace {

namespace fs = std::filesystem;
using tovrin::bench::numbered;

constexpr int kFiles = 400;
constexpr int kBlocksPerFile = 8;

fs::path tree_root() {
    return fs::temp_directory_path() / numbered("tovrin-bench-blocks-", ::getpid());
}

const fs::path& generated_tree() {
    static const fs::path root = [] {
        const fs::path path = tree_root();
        fs::create_directories(path);
        for (int index = 0; index < kFiles; ++index) {
            std::ofstream file(path / numbered("f", index).append(".md"));
            file << "# Notes " << index << "\n";
            for (int block = 0; block < kBlocksPerFile; ++block) {
                file << "\nStep " << block << " of the example.\n\n";
                if (block % 2 == 0) {
                    file << "```python\nx = " << block << "\nprint(x)\n```\n";
                } else {
                    file << "```r\nx <- " << block << "\nprint(x)\n```\n";
                }
            }
        }
        return path;
    }();
    return root;
}

void run_check(benchmark::State& state, bool skip_embedded_formatters) {
    if (!tovrin::program_is_absent("ruff") || !tovrin::program_is_absent("air")) {
        state.SkipWithError("ruff or air is installed: the tree would be formatted");
        return;
    }
    const fs::path& root = generated_tree();
    tovrin::FormatOptions options;
    options.skip_embedded_formatters = skip_embedded_formatters;
    tovrin::RunOptions run_options;
    run_options.formatter_runner = tovrin::run_formatter_process;
    for (auto _ : state) {
        auto report = tovrin::run_workspace_with_workers(
            {root}, options, tovrin::WorkspaceMode::Check, std::nullopt, run_options, 1);
        if (!report || report->summary.unchanged != kFiles) {
            state.SkipWithError("the run did not leave every file unchanged");
        }
        benchmark::DoNotOptimize(report);
    }
}

void BM_EmbeddedFormattersMissing(benchmark::State& state) {
    run_check(state, false);
}

void BM_EmbeddedFormattersSkipped(benchmark::State& state) {
    run_check(state, true);
}

BENCHMARK(BM_EmbeddedFormattersMissing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbeddedFormattersSkipped)->Unit(benchmark::kMillisecond);

struct RemoveTree {
    ~RemoveTree() {
        std::error_code ignored;
        fs::remove_all(tree_root(), ignored);
    }
} remove_tree;

} // namespace
} // namespace embedded_formatter_bench
