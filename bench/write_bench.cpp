// Writing changed files back against checking them: a format run over 1,500
// one-line Markdown files that each change, in write mode and in check mode,
// both with one worker per available processor. Before each write run the
// files get their old text back (outside the timing) and reach the disk, as
// files edited long before a run would have. The goal: writing costs at most
// three times checking. BM_WriteOneFileAtATime writes the same files one at
// a time, each with its own flushes, as a run did before writes were batched.
#include "file_bench.h"
#include "platform/files.h"
#include "workspace/workspace.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

namespace write_bench {
namespace {

namespace fs = std::filesystem;
using tovrin::bench::numbered;

constexpr int kFiles = 1500;
constexpr int kDirectories = 15;

std::string old_text(int index) {
    return numbered("* item ", index).append("\n"); // the bullet becomes "-"
}

std::string new_text(int index) {
    return numbered("- item ", index).append("\n");
}

struct ChangedTree {
    fs::path root;
    std::vector<fs::path> files;
};

const ChangedTree& changed_tree() {
    static const ChangedTree tree = [] {
        ChangedTree made;
        made.root = fs::temp_directory_path() / numbered("tovrin-bench-write-", ::getpid());
        for (int index = 0; index < kFiles; ++index) {
            const fs::path directory = made.root / numbered("d", index % kDirectories);
            fs::create_directories(directory);
            made.files.push_back(directory / numbered("f", index).append(".md"));
        }
        return made;
    }();
    return tree;
}

// Gives every file its old text and waits until it is on disk.
void restore_old_texts(benchmark::State& state) {
    const ChangedTree& tree = changed_tree();
    for (int index = 0; index < kFiles; ++index) {
        const int descriptor =
            ::open(tree.files[index].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string text = old_text(index);
        if (descriptor < 0 ||
            ::write(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            state.SkipWithError("could not restore a file");
        }
        ::close(descriptor);
    }
    ::sync();
}

void run(benchmark::State& state, tovrin::WorkspaceMode mode) {
    const ChangedTree& tree = changed_tree();
    restore_old_texts(state);
    for (auto _ : state) {
        if (mode == tovrin::WorkspaceMode::Write) {
            state.PauseTiming();
            restore_old_texts(state);
            state.ResumeTiming();
        }
        auto report = tovrin::run_workspace({tree.root}, tovrin::FormatOptions{}, mode,
                                            std::nullopt, tovrin::RunOptions{});
        if (!report || report->summary.formatted != kFiles) {
            state.SkipWithError("the run did not change 1,500 files");
        }
        benchmark::DoNotOptimize(report);
    }
}

void BM_CheckChangedFiles(benchmark::State& state) {
    run(state, tovrin::WorkspaceMode::Check);
}

void BM_WriteChangedFiles(benchmark::State& state) {
    run(state, tovrin::WorkspaceMode::Write);
}

// The same writes, each file on its own (a batch of one): flushed, renamed
// and its directory flushed before the next.
void BM_WriteOneFileAtATime(benchmark::State& state) {
    const ChangedTree& tree = changed_tree();
    for (auto _ : state) {
        state.PauseTiming();
        restore_old_texts(state);
        state.ResumeTiming();
        for (int index = 0; index < kFiles; ++index) {
            if (tovrin::replace_file_contents(tree.files[index], new_text(index))) {
                state.SkipWithError("a write failed");
            }
        }
    }
}

// Removes the tree when the program ends, if it was made.
struct RemoveTree {
    ~RemoveTree() {
        std::error_code ignored;
        fs::remove_all(fs::temp_directory_path() / numbered("tovrin-bench-write-", ::getpid()),
                       ignored);
    }
} remove_tree;

BENCHMARK(BM_CheckChangedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteChangedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteOneFileAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace write_bench
