// The directory walk over deep trees: 1,000 and 2,000 nested directories, one
// small file in each. A walk whose cost per level is constant takes about
// twice as long for twice the depth.
#include "workspace/walk.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace walk_bench {
namespace {

namespace fs = std::filesystem;

fs::path bench_root() {
    return fs::temp_directory_path() / ("tovrin-bench-deep-" + std::to_string(::getpid()));
}

// The tree "deep<depth>" below the bench root: "d/d/.../d", each directory
// holding "a.md" besides the next one. Built through relative paths from the
// bench root so that no path gets longer than the tree itself.
void make_deep_tree(int depth) {
    const fs::path root = bench_root();
    fs::create_directories(root);
    const std::string name = "deep" + std::to_string(depth);
    if (fs::exists(root / name)) {
        return;
    }
    fs::path relative = name;
    for (int level = 0; level <= depth; ++level) {
        fs::create_directory(root / relative);
        std::ofstream(root / relative / "a.md") << "# Title\n\nText.\n";
        relative /= "d";
    }
}

void BM_WalkDeepTree(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    make_deep_tree(depth);
    // Walk from the bench root with a relative start, as a user in that
    // directory would, so that entry paths stay short enough for the system.
    const fs::path saved = fs::current_path();
    fs::current_path(bench_root());
    const fs::path start = "deep" + std::to_string(depth);
    std::size_t entries = 0;
    for (auto _ : state) {
        entries = 0;
        tovrin::walk_directory(start, [&](const tovrin::WalkItem& item) {
            entries += item.kind == tovrin::WalkItemKind::Entry ? 1 : 0;
            return true;
        });
        benchmark::DoNotOptimize(entries);
    }
    fs::current_path(saved);
    state.counters["entries"] = static_cast<double>(entries);
}

BENCHMARK(BM_WalkDeepTree)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

struct RemoveTrees {
    ~RemoveTrees() {
        std::error_code ignored;
        fs::remove_all(bench_root(), ignored);
    }
} remove_trees;

} // namespace
} // namespace walk_bench
