// The cost of one outside-formatter exchange without the formatter's own
// work: starting `cat` and passing a chunk through it (the fixed cost of a
// child per chunk, then the pipe throughput), and the notebook request and
// answer around a chunk.
#include "platform/child_process.h"
#include "plugins/formatter_run.h"

#include <string>

#include <benchmark/benchmark.h>

namespace child_process_bench {
namespace {

std::string code_chunk(std::size_t size) {
    std::string text;
    while (text.size() < size) {
        text += "def f(x):\n    return \"value\\t\" + str(x)  # note\n";
    }
    text.resize(size);
    return text;
}

void BM_CatRoundTrip(benchmark::State& state) {
    tovrin::prepare_child_process_signals();
    const std::string input = code_chunk(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto result = tovrin::run_child_process("cat", {}, input);
        if (!result || result->standard_output.size() != input.size()) {
            state.SkipWithError("cat did not echo its input");
            break;
        }
        benchmark::DoNotOptimize(result->standard_output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CatRoundTrip)->Arg(0)->Arg(4 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

void BM_NotebookExchange(benchmark::State& state) {
    const std::string chunk = code_chunk(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The formatter's answer is taken to be the request itself.
        const std::string request = tovrin::notebook_request(chunk);
        auto decoded = tovrin::decode_formatter_output(true, request);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_NotebookExchange)->Arg(4 << 10)->Arg(1 << 20);

} // namespace
} // namespace child_process_bench
