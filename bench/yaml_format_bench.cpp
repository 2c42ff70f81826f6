// A YAML file formatted end to end, as `tovrin format` formats it (parse,
// planning, emission, change test), against reading the same bytes from
// disk, against only parsing them, and against libyaml's event parse of the
// same bytes. Figures are bytes per second of one thread.
//
// The corpus benchmarks read the YAML files of the real-world corpus from
// $TOVRIN_CORPUS/yaml (default /tmp/tovrin-corpus/yaml) and are skipped when
// there is none.
#include "child_usage.h"
#include "core/document_kind.h"
#include "core/markdown/yaml_child.h"
#include "core/options.h"
#include "core/pipeline.h"
#include "core/source.h"
#include "core/yaml/region.h"
#include "file_bench.h"
#include "yaml_generated.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace yaml_format_bench {
namespace {

namespace fs = std::filesystem;

struct CorpusFile {
    fs::path path;
    std::string text;
};

const std::vector<CorpusFile>& corpus_files() {
    static const std::vector<CorpusFile> files = [] {
        std::vector<CorpusFile> read;
        for (const fs::path& path : tovrin::bench::yaml_corpus_paths()) {
            read.push_back(CorpusFile{path, tovrin::bench::read_whole_file(path)});
        }
        return read;
    }();
    return files;
}

std::int64_t total_bytes(const std::vector<CorpusFile>& files) {
    std::int64_t bytes = 0;
    for (const CorpusFile& file : files) {
        bytes += static_cast<std::int64_t>(file.text.size());
    }
    return bytes;
}

// Formats one text the way the format command does with its defaults; the
// copy of the text is part of the cost, as the command reads into a buffer
// of its own.
bool format_text(const fs::path& path, const std::string& text, const tovrin::Config& config) {
    auto formatted = tovrin::format_document(path, text, tovrin::DocumentKind::Yaml,
                                             tovrin::FormatOptions{}, config, tovrin::RunOptions{});
    benchmark::DoNotOptimize(formatted);
    return formatted.has_value();
}

void BM_YamlFormatCorpus(benchmark::State& state) {
    const std::vector<CorpusFile>& files = corpus_files();
    if (files.empty()) {
        state.SkipWithError("no corpus: set TOVRIN_CORPUS or put one at /tmp/tovrin-corpus");
        return;
    }
    const tovrin::Config config = tovrin::default_config();
    std::int64_t failed = 0;
    for (auto _ : state) {
        failed = 0;
        for (const CorpusFile& file : files) {
            failed += format_text(file.path, file.text, config) ? 0 : 1;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * total_bytes(files));
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_YamlFormatCorpus)->Unit(benchmark::kMillisecond);

// Reading the same files from disk (from the page cache after the first
// round): the floor that formatting is measured against.
void BM_YamlReadCorpus(benchmark::State& state) {
    const std::vector<CorpusFile>& files = corpus_files();
    if (files.empty()) {
        state.SkipWithError("no corpus: set TOVRIN_CORPUS or put one at /tmp/tovrin-corpus");
        return;
    }
    for (auto _ : state) {
        for (const CorpusFile& file : files) {
            benchmark::DoNotOptimize(tovrin::bench::read_whole_file(file.path));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * total_bytes(files));
}
BENCHMARK(BM_YamlReadCorpus)->Unit(benchmark::kMillisecond);

#ifdef TOVRIN_LIBYAML_EVENTS
// libyaml's event parse over the same files, held in memory as above, by the
// small C program built beside the benchmarks: the floor that
// BM_YamlFormatCorpus is compared against (their times' ratio). The time is
// the program's CPU time over the parse alone.
void BM_LibyamlEventsCorpus(benchmark::State& state) {
    const std::vector<CorpusFile>& files = corpus_files();
    if (files.empty()) {
        state.SkipWithError("no corpus: set TOVRIN_CORPUS or put one at /tmp/tovrin-corpus");
        return;
    }
    const tovrin::bench::TemporaryDirectory directory;
    const fs::path list = directory.path() / "files.txt";
    {
        std::ofstream out(list, std::ios::binary);
        for (const CorpusFile& file : files) {
            out << file.path.string() << '\n';
        }
    }
    const std::string command = std::string(TOVRIN_LIBYAML_EVENTS) + " '" + list.string() + "' 1";
    double refused = 0;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = 0;
        unsigned long long bytes = 0;
        unsigned long long count = 0;
        unsigned long long failed = 0;
        const bool read = pipe != nullptr && std::fscanf(pipe, "%lf %llu %llu %llu", &seconds,
                                                         &bytes, &count, &failed) == 4;
        if (pipe == nullptr || pclose(pipe) != 0 || !read) {
            state.SkipWithError("the libyaml program did not run");
            return;
        }
        state.SetIterationTime(seconds);
        refused = static_cast<double>(failed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * total_bytes(files));
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["refused"] = refused;
}
BENCHMARK(BM_LibyamlEventsCorpus)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

// A generated 10 MB file, kept in a temporary file so that its read can be
// measured too.
const fs::path& generated_file() {
    static const fs::path path = [] {
        const fs::path file = fs::temp_directory_path() / "tovrin-bench-generated-10mb.yaml";
        std::ofstream out(file, std::ios::binary);
        out << tovrin::bench::generated_yaml(std::size_t{10} << 20);
        return file;
    }();
    return path;
}

void BM_YamlFormatGenerated10MB(benchmark::State& state) {
    tovrin::bench::measure_file_formatting(state, generated_file(), tovrin::DocumentKind::Yaml);
}
BENCHMARK(BM_YamlFormatGenerated10MB)->Unit(benchmark::kMillisecond);

void BM_YamlReadGenerated10MB(benchmark::State& state) {
    tovrin::bench::measure_file_reading(state, generated_file());
}
BENCHMARK(BM_YamlReadGenerated10MB)->Unit(benchmark::kMillisecond);

// The same file only parsed into the node model, as the format command
// parses it (copy of the text, line table, pre-scan, parse) but with no
// planning and no writing: formatting against this figure is what planning
// and writing cost on top of the parse.
void BM_YamlParseGenerated10MB(benchmark::State& state) {
    const std::string text = tovrin::bench::read_whole_file(generated_file());
    const tovrin::Config config = tovrin::default_config();
    tovrin::YamlFormatMode parse_only{0, false, true, false};
    parse_only.markdown = tovrin::markdown_for_yaml();
    for (auto _ : state) {
        const tovrin::Source source = tovrin::source_from_text(text);
        tovrin::FormatOptions options;
        auto document =
            tovrin::format_yaml_region(source, 0, source.text.size(), options, config, parse_only);
        if (!document || document->skip) {
            state.SkipWithError("the generated file must parse");
            return;
        }
        benchmark::DoNotOptimize(document->yaml_trace.yaml_semantic_nodes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_YamlParseGenerated10MB)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace yaml_format_bench
