// The YAML region entry on real and generated input: pre-scan, trivia and the
// block parser, as a YAML file goes through them (no planning yet). Figures
// are bytes per second of one thread.
//
// The corpus benchmark reads the YAML files of the real-world corpus from
// $TOVRIN_CORPUS/yaml (default /tmp/tovrin-corpus/yaml; build it with
// ../shared/corpus/build.sh) and is skipped when there is none.
#include "core/options.h"
#include "core/source.h"
#include "core/yaml/prescan.h"
#include "core/yaml/region.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

// One service of a made-up deployment file: nested mappings and sequences,
// flow collections, quoted and block scalars, comments, anchors and aliases.
void append_service(std::string& text, int index) {
    const std::string n = std::to_string(index);
    text += "# service " + n + "\n";
    text += "service_" + n + ":\n";
    text += "  image: \"registry.example.org/team/app-" + n + ":1.2." + n + "\"\n";
    text += "  replicas: " + std::to_string(index % 7 + 1) + "\n";
    text += "  labels: {tier: backend, owner: team-" + n + ", canary: false}\n";
    text += "  ports: [80, 443, " + std::to_string(8000 + index % 1000) + "]\n";
    text += "  env:\n";
    text += "    - name: LOG_LEVEL\n";
    text += "      value: 'debug: verbose'  # quoted because of the colon\n";
    text += "    - name: TIMEOUT\n";
    text += "      value: 30s\n";
    text += "  defaults: &defaults_" + n + "\n";
    text += "    retries: 3\n";
    text += "    backoff: 2.5\n";
    text += "  override: *defaults_" + n + "\n";
    text += "  script: |\n";
    text += "    set -e\n";
    text += "    echo \"starting service " + n + "\"\n";
    text += "    exec /usr/bin/app --port 8080\n";
    text += "  description: >-\n";
    text += "    A folded description that runs over\n";
    text += "    two lines of text.\n";
    text += "  checks:\n";
    text += "    - [http, /health, 200]\n";
    text += "    - {kind: tcp, port: 5432}\n";
    text += "\n";
}

std::string generated_yaml(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 1024);
    for (int index = 0; text.size() < bytes; ++index) {
        append_service(text, index);
    }
    return text;
}

void format_region(benchmark::State& state, const tovrin::Source& source,
                   tovrin::YamlFormatMode mode) {
    const tovrin::Config config = tovrin::default_config();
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
    const tovrin::Source source =
        tovrin::source_from_text(generated_yaml(static_cast<std::size_t>(state.range(0)) << 20));
    format_region(state, source, tovrin::kYamlModeStandard);
}
BENCHMARK(BM_YamlRegionGenerated)
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);

// The same without the pre-scan: the parse alone.
void BM_YamlRegionGenerated10MBParseOnly(benchmark::State& state) {
    static const tovrin::Source source = tovrin::source_from_text(generated_yaml(10 << 20));
    format_region(state, source, tovrin::YamlFormatMode{0, false, false, false});
}
BENCHMARK(BM_YamlRegionGenerated10MBParseOnly)->Unit(benchmark::kMillisecond);

// The pass-through pre-scan alone.
void BM_YamlPrescan10MB(benchmark::State& state) {
    static const tovrin::Source source = tovrin::source_from_text(generated_yaml(10 << 20));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            tovrin::find_unsupported_yaml_construct(source, 0, source.lines.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.text.size()));
}
BENCHMARK(BM_YamlPrescan10MB)->Unit(benchmark::kMillisecond);

fs::path corpus_directory() {
    const char* root = std::getenv("TOVRIN_CORPUS");
    return fs::path(root != nullptr ? root : "/tmp/tovrin-corpus") / "yaml";
}

std::vector<tovrin::Source> corpus_sources() {
    std::vector<tovrin::Source> sources;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(corpus_directory(), error)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        sources.push_back(tovrin::source_from_text(text.str()));
    }
    return sources;
}

// Every YAML file of the corpus through the standard profile; files that
// fail or pass through count with their bytes all the same.
void BM_YamlRegionCorpus(benchmark::State& state) {
    static const std::vector<tovrin::Source> sources = corpus_sources();
    if (sources.empty()) {
        state.SkipWithError("no corpus: run ../shared/corpus/build.sh or set TOVRIN_CORPUS");
        return;
    }
    const tovrin::Config config = tovrin::default_config();
    std::int64_t bytes = 0;
    std::int64_t passed_through = 0;
    std::int64_t failed = 0;
    for (const tovrin::Source& source : sources) {
        bytes += static_cast<std::int64_t>(source.text.size());
    }
    for (auto _ : state) {
        passed_through = 0;
        failed = 0;
        for (const tovrin::Source& source : sources) {
            tovrin::FormatOptions options;
            auto document = tovrin::format_yaml_region(source, 0, source.text.size(), options,
                                                       config, tovrin::kYamlModeStandard);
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
