// Markdown files formatted end to end, as `tovrin format` formats them, on one
// thread: the Markdown files of the real-world corpus and a generated 10 MB
// document with front matter, headings, paragraphs, lists, quotes, tables and
// code; each against reading the same bytes; generated shapes far from the
// corpus's throughput (backtick runs, flat and deep lists). Figures are bytes
// per second of one thread. Then the whole Markdown corpus as a check run with one worker
// and with one per available processor, against a plain single-threaded
// reader of the same files.
//
// The corpus is read from $TOVRIN_CORPUS/md (default /tmp/tovrin-corpus/md);
// its benchmarks are skipped when there is none.
#include "core/document_kind.h"
#include "core/options.h"
#include "core/pipeline.h"
#include "file_bench.h"
#include "markdown_generated.h"
#include "platform/processors.h"
#include "workspace/workspace.h"
#include "yaml_generated.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace markdown_bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoCorpus = "no corpus: set TOVRIN_CORPUS or put one at /tmp/tovrin-corpus";

fs::path markdown_corpus_directory() {
    const char* root = std::getenv("TOVRIN_CORPUS");
    return fs::path(root != nullptr ? root : "/tmp/tovrin-corpus") / "md";
}

bool is_markdown_path(const fs::path& path) {
    return tovrin::document_kind_for_path(path) == tovrin::DocumentKind::Markdown;
}

struct CorpusFile {
    fs::path path;
    std::string text;
};

// The corpus's files that the format command treats as Markdown, in a
// stable order; empty without a corpus.
const std::vector<CorpusFile>& corpus_files() {
    static const std::vector<CorpusFile> files = [] {
        std::vector<fs::path> paths;
        std::error_code error;
        for (const auto& entry :
             fs::recursive_directory_iterator(markdown_corpus_directory(), error)) {
            if (entry.is_regular_file() && is_markdown_path(entry.path())) {
                paths.push_back(entry.path());
            }
        }
        std::sort(paths.begin(), paths.end());
        std::vector<CorpusFile> read;
        for (const fs::path& path : paths) {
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
    auto formatted = tovrin::format_document(path, text, tovrin::DocumentKind::Markdown,
                                             tovrin::FormatOptions{}, config, tovrin::RunOptions{});
    benchmark::DoNotOptimize(formatted);
    return formatted.has_value();
}

void BM_MarkdownFormatCorpus(benchmark::State& state) {
    const std::vector<CorpusFile>& files = corpus_files();
    if (files.empty()) {
        state.SkipWithError(kNoCorpus);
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
BENCHMARK(BM_MarkdownFormatCorpus)->Unit(benchmark::kMillisecond);

// Reading the same files from disk (from the page cache after the first
// round): the floor that formatting is measured against.
void BM_MarkdownReadCorpus(benchmark::State& state) {
    const std::vector<CorpusFile>& files = corpus_files();
    if (files.empty()) {
        state.SkipWithError(kNoCorpus);
        return;
    }
    for (auto _ : state) {
        for (const CorpusFile& file : files) {
            benchmark::DoNotOptimize(tovrin::bench::read_whole_file(file.path));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * total_bytes(files));
}
BENCHMARK(BM_MarkdownReadCorpus)->Unit(benchmark::kMillisecond);

// ---- A generated document ------------------------------------------------

// Kept in a temporary file so that its read can be measured too.
const fs::path& generated_file() {
    static const fs::path path = [] {
        const fs::path file = fs::temp_directory_path() / "tovrin-bench-generated-10mb.md";
        std::ofstream out(file, std::ios::binary);
        out << tovrin::bench::generated_markdown(std::size_t{10} << 20);
        return file;
    }();
    return path;
}

void BM_MarkdownFormatGenerated10MB(benchmark::State& state) {
    tovrin::bench::measure_file_formatting(state, generated_file(), tovrin::DocumentKind::Markdown);
}
BENCHMARK(BM_MarkdownFormatGenerated10MB)->Unit(benchmark::kMillisecond);

void BM_MarkdownReadGenerated10MB(benchmark::State& state) {
    tovrin::bench::measure_file_reading(state, generated_file());
}
BENCHMARK(BM_MarkdownReadGenerated10MB)->Unit(benchmark::kMillisecond);

// ---- Fences nested in one another ---------------------------------------

// N lines of div openers then N closers: each nested parse reads its region
// once, and the nesting bound stops the descent, so the time grows with N
// and not with its square.
void BM_MarkdownNestedDivs(benchmark::State& state) {
    const auto half = static_cast<std::size_t>(state.range(0));
    std::string text;
    for (std::size_t i = 0; i < half; ++i) {
        text += "::: d\n";
    }
    for (std::size_t i = 0; i < half; ++i) {
        text += ":::\n";
    }
    const tovrin::Config config = tovrin::default_config();
    for (auto _ : state) {
        auto result =
            tovrin::format_document("nested.md", text, tovrin::DocumentKind::Markdown,
                                    tovrin::FormatOptions{}, config, tovrin::RunOptions{});
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MarkdownNestedDivs)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// ---- Shapes far from the corpus's throughput -----------------------------

void format_generated(benchmark::State& state, const std::string& text) {
    const tovrin::Config config = tovrin::default_config();
    for (auto _ : state) {
        auto result =
            tovrin::format_document("shape.md", text, tovrin::DocumentKind::Markdown,
                                    tovrin::FormatOptions{}, config, tovrin::RunOptions{});
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// One paragraph of N backtick runs whose lengths cycle from 1 to 40, each
// followed by a letter: every run opens a code span that closes about forty
// runs later.
void BM_MarkdownBacktickRuns(benchmark::State& state) {
    std::string text;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        text += std::string(static_cast<std::size_t>(i % 40 + 1), '`') + "a ";
    }
    text += "\n";
    format_generated(state, text);
}
BENCHMARK(BM_MarkdownBacktickRuns)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A changelog-like list of N one-line items.
void BM_MarkdownFlatList(benchmark::State& state) {
    std::string text;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        text += "- item " + std::to_string(i) + "\n";
    }
    format_generated(state, text);
}
BENCHMARK(BM_MarkdownFlatList)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A list nested N levels deep, one item a level.
void BM_MarkdownDeepList(benchmark::State& state) {
    std::string text;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        text += std::string(static_cast<std::size_t>(2 * i), ' ') + "- level " + std::to_string(i) +
                "\n";
    }
    format_generated(state, text);
}
BENCHMARK(BM_MarkdownDeepList)
    ->RangeMultiplier(2)
    ->Range(1 << 6, 1 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A list nested N levels deep in one of four shapes: dash items (0), dash
// items each with a paragraph after a blank line (1), numbered items (2),
// and dash items each opening a quote that holds the next level (3). Past
// the bound on nesting the inner levels are written as read, yet every
// level up to it reads the text nested in it.
void BM_MarkdownDeepListShapes(benchmark::State& state) {
    const auto levels = static_cast<std::size_t>(state.range(0));
    const std::int64_t shape = state.range(1);
    std::string text;
    std::string prefix;
    for (std::size_t i = 0; i < levels; ++i) {
        const std::string number = std::to_string(i);
        switch (shape) {
        case 0:
        case 1:
            prefix.assign(2 * i, ' ');
            text += prefix + "- level " + number + " with a few words of text on its line\n";
            if (shape == 1) {
                text += "\n" + prefix + "  A paragraph of level " + number +
                        " that goes on long enough to be filled again.\n\n";
            }
            break;
        case 2:
            text += prefix + std::to_string(i % 9 + 1) + ". level " + number + "\n";
            prefix += "   ";
            break;
        default:
            text += prefix + "- level " + number + "\n";
            prefix += "  > ";
            break;
        }
    }
    format_generated(state, text);
}
BENCHMARK(BM_MarkdownDeepListShapes)
    ->ArgsProduct({{1156, 2312}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

// ---- The whole corpus through the workspace ------------------------------

// A check run (nothing is written) over the corpus directory, as
// `tovrin format --check` runs it, with the given number of workers.
void BM_MarkdownCorpusCheckRun(benchmark::State& state) {
    const std::vector<CorpusFile>& files = corpus_files();
    if (files.empty()) {
        state.SkipWithError(kNoCorpus);
        return;
    }
    tovrin::FormatSummary summary;
    for (auto _ : state) {
        auto report = tovrin::run_workspace_with_workers(
            {markdown_corpus_directory()}, tovrin::FormatOptions{}, tovrin::WorkspaceMode::Check,
            std::nullopt, tovrin::RunOptions{}, static_cast<std::size_t>(state.range(0)));
        // Files of other kinds in the directory are counted as skipped, unread.
        if (!report || report->summary.scanned - report->summary.skipped != files.size()) {
            state.SkipWithError("the run did not go through every Markdown file of the corpus");
            return;
        }
        summary = report->summary;
        benchmark::DoNotOptimize(report);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * total_bytes(files));
    state.counters["files"] = static_cast<double>(summary.scanned - summary.skipped);
    state.counters["changed"] = static_cast<double>(summary.formatted);
    state.counters["failed"] = static_cast<double>(summary.failed);
}
BENCHMARK(BM_MarkdownCorpusCheckRun)
    ->Arg(1)
    ->Arg(static_cast<std::int64_t>(tovrin::available_processors()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What any tool has to do at least: walk the directory and read each of the
// same files whole, on one thread, with nothing kept.
void BM_MarkdownCorpusMinimalReader(benchmark::State& state) {
    const std::vector<CorpusFile>& files = corpus_files();
    if (files.empty()) {
        state.SkipWithError(kNoCorpus);
        return;
    }
    for (auto _ : state) {
        const tovrin::bench::TreeRead read =
            tovrin::bench::read_tree_minimal(markdown_corpus_directory(), is_markdown_path);
        if (read.files != files.size()) {
            state.SkipWithError("the reader did not find every Markdown file of the corpus");
            return;
        }
        benchmark::DoNotOptimize(read.bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * total_bytes(files));
}
BENCHMARK(BM_MarkdownCorpusMinimalReader)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace markdown_bench
