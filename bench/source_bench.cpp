// Loading a text into a Source: building its line table over ordinary prose
// lines and over a text made only of line breaks, the densest case.
#include "core/source.h"

#include <string>

#include <benchmark/benchmark.h>

namespace source_bench {
namespace {

void BM_SourceFromLineBreaks(benchmark::State& state) {
    const std::string text(static_cast<std::size_t>(state.range(0)), '\n');
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovrin::source_from_text(text));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SourceFromLineBreaks)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

void BM_SourceFromProse(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0))) {
        text += "A line of prose of a usual length, with a few words in it.\n";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovrin::source_from_text(text));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SourceFromProse)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace source_bench
