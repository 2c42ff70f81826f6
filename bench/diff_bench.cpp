// The unified diff on texts with scattered changes: above the size limit of
// the exact script, where the resynchronising scan does the work, and below
// it, where the longest-common-subsequence table does.
#include "workspace/diff.h"

#include <random>
#include <string>

#include <benchmark/benchmark.h>

namespace diff_bench {
namespace {

struct TextPair {
    std::string old_text;
    std::string new_text;
};

// Two Markdown-like texts of about line_count lines (every fifth line blank,
// so equal lines repeat) that differ in scattered lines: about one line in
// 200 is replaced, deleted or has a line inserted before it. The first and
// last lines differ too, so the whole texts are the middles and, above the
// size limit, the resynchronising scan does all the work.
TextPair scattered_changes(int line_count) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> change(0, 199);
    TextPair texts;
    texts.old_text = "old first line\n";
    texts.new_text = "new first line\n";
    for (int line = 1; line < line_count - 1; ++line) {
        const std::string text =
            line % 5 == 0 ? "\n"
                          : "Line " + std::to_string(line) + " of a paragraph with a few words.\n";
        texts.old_text += text;
        switch (change(random)) {
        case 0: // replaced
            texts.new_text += "Rewritten line " + std::to_string(line) + ".\n";
            break;
        case 1: // deleted
            break;
        case 2: // a line inserted before
            texts.new_text += "Inserted before line " + std::to_string(line) + ".\n";
            texts.new_text += text;
            break;
        default:
            texts.new_text += text;
            break;
        }
    }
    texts.old_text += "old last line\n";
    texts.new_text += "new last line\n";
    return texts;
}

void BM_UnifiedDiffScatteredChanges(benchmark::State& state) {
    const TextPair texts = scattered_changes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovrin::unified_diff("doc.md", texts.old_text, texts.new_text));
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_UnifiedDiffScatteredChanges)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Middles of about 2,000 lines on each side, just within the size limit, so
// the exact table of about four million cells is filled.
void BM_UnifiedDiffExactTable(benchmark::State& state) {
    const TextPair texts = scattered_changes(1'990);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovrin::unified_diff("doc.md", texts.old_text, texts.new_text));
    }
}

BENCHMARK(BM_UnifiedDiffExactTable)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace diff_bench
