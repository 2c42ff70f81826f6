// The whole cost of one small run as an editor or a hook starts it: the
// program formatting a three-line file from standard input, next to
// /bin/true, the cost of starting any process at all. Wall time, measured
// around the child, including its start, its run and its reaping.
#include "platform/child_process.h"

#include <string>

#include <benchmark/benchmark.h>

namespace startup_bench {
namespace {

void run_program(benchmark::State& state, const std::string& program,
                 const std::vector<std::string>& arguments, const std::string& input) {
    tovrin::prepare_child_process_signals();
    for (auto _ : state) {
        auto result = tovrin::run_child_process(program, arguments, input);
        if (!result || !result->exit.success()) {
            state.SkipWithError("the program did not run to success");
            break;
        }
        benchmark::DoNotOptimize(result->standard_output.data());
    }
}

void BM_StartupSmallStdinFile(benchmark::State& state) {
    run_program(state, TOVRIN_PROGRAM, {"format", "--stdin-file-path", "notes.md"},
                "# Notes\n\nOne short paragraph.\n");
}

void BM_StartupTrue(benchmark::State& state) {
    run_program(state, "/bin/true", {}, "");
}

BENCHMARK(BM_StartupSmallStdinFile)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StartupTrue)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace startup_bench
