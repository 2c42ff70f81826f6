// The YAML region entry on real and generated input: pre-scan, trivia and the
// block parser, as a YAML file goes through them. Figures
// are bytes per second of one thread.
//
// The corpus benchmark reads the YAML files of the real-world corpus from
// $TOVRIN_CORPUS/yaml (default /tmp/tovrin-corpus/yaml) and is skipped when
// there is none.
#include "core/markdown/yaml_child.h"
#include "core/options.h"
#include "core/source.h"
#include "core/yaml/read/prescan.h"
#include "core/yaml/region.h"
#include "yaml_generated.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace yaml_region_bench {
namespace {

void format_region(benchmark::State& state, const tovrin::Source& source,
                   tovrin::YamlFormatMode mode) {
    const tovrin::Config config = tovrin::default_config();
    mode.markdown = tovrin::markdown_for_yaml();
    for (auto _ : state) {
        tovrin::FormatOptions options;
        auto document =
            tovrin::format_yaml_region(source, 0, source.text.size(), options, config, mode);
        if (!document || document->skip) {
            state.SkipWithError("the generated file must parse");
            return;
        }
        benchmark::DoNotOptimize(document->yaml_trace.yaml_semantic_nodes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.text.size()));
}

// A generated file through the standard profile (pre-scan, parse): 1 MB
// and 10 MB, whose figures should match if the work grows linearly.
void BM_YamlRegionGenerated(benchmark::State& state) {
    const tovrin::Source source = tovrin::source_from_text(
        tovrin::bench::generated_yaml(static_cast<std::size_t>(state.range(0)) << 20));
    format_region(state, source, tovrin::kYamlModeStandard);
}
BENCHMARK(BM_YamlRegionGenerated)
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);

// One line of a flow sequence of anchored items ("b: [&b0 q, &b1 q, ...]"):
// every item's properties are checked against the tokens before them, which
// must not walk the line again for each one. 1,000 and 40,000 items, whose
// figures should match.
void BM_YamlRegionAnchoredFlowItemsOnOneLine(benchmark::State& state) {
    std::string text = "b: [";
    for (std::int64_t item = 0; item < state.range(0); ++item) {
        text += (item == 0 ? "&b" : ", &b") + std::to_string(item) + " q";
    }
    const tovrin::Source source = tovrin::source_from_text(text + "]\n");
    format_region(state, source, tovrin::kYamlModeStandard);
}
BENCHMARK(BM_YamlRegionAnchoredFlowItemsOnOneLine)
    ->Arg(1000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

// The same without the pre-scan: the parse alone.
void BM_YamlRegionGenerated10MBParseOnly(benchmark::State& state) {
    static const tovrin::Source source =
        tovrin::source_from_text(tovrin::bench::generated_yaml(10 << 20));
    format_region(state, source, tovrin::YamlFormatMode{0, false, false, false});
}
BENCHMARK(BM_YamlRegionGenerated10MBParseOnly)->Unit(benchmark::kMillisecond);

// The pass-through pre-scan alone.
void BM_YamlPrescan10MB(benchmark::State& state) {
    static const tovrin::Source source =
        tovrin::source_from_text(tovrin::bench::generated_yaml(10 << 20));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            tovrin::find_unsupported_yaml_construct(source, 0, source.lines.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.text.size()));
}
BENCHMARK(BM_YamlPrescan10MB)->Unit(benchmark::kMillisecond);

std::vector<tovrin::Source> corpus_sources() {
    std::vector<tovrin::Source> sources;
    for (const auto& path : tovrin::bench::yaml_corpus_paths()) {
        sources.push_back(tovrin::source_from_text(tovrin::bench::read_whole_file(path)));
    }
    return sources;
}

// Every YAML file of the corpus through the standard profile; files that
// fail or pass through count with their bytes all the same.
void BM_YamlRegionCorpus(benchmark::State& state) {
    static const std::vector<tovrin::Source> sources = corpus_sources();
    if (sources.empty()) {
        state.SkipWithError("no corpus: set TOVRIN_CORPUS or put one at /tmp/tovrin-corpus");
        return;
    }
    const tovrin::Config config = tovrin::default_config();
    std::int64_t bytes = 0;
    std::int64_t passed_through = 0;
    std::int64_t failed = 0;
    for (const tovrin::Source& source : sources) {
        bytes += static_cast<std::int64_t>(source.text.size());
    }
    tovrin::YamlFormatMode mode = tovrin::kYamlModeStandard;
    mode.markdown = tovrin::markdown_for_yaml();
    for (auto _ : state) {
        passed_through = 0;
        failed = 0;
        for (const tovrin::Source& source : sources) {
            tovrin::FormatOptions options;
            auto document =
                tovrin::format_yaml_region(source, 0, source.text.size(), options, config, mode);
            failed += document.has_value() ? 0 : 1;
            passed_through += document.has_value() && document->skip ? 1 : 0;
            benchmark::DoNotOptimize(document);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    state.counters["files"] = static_cast<double>(sources.size());
    state.counters["passed_through"] = static_cast<double>(passed_through);
    state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_YamlRegionCorpus)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace yaml_region_bench
