// Paragraph wrapping on real prose: every plain paragraph of the Markdown
// corpus (outside the repository; the benchmarks are skipped without it) is
// wrapped as a top-level paragraph in each wrap mode, plan building and
// protected-span scanning included. bytes_per_second is the paragraph text
// wrapped per second on one core.
#include "../tests/support/markdown_paragraphs.h"
#include "core/document/wrap_plan.h"
#include "core/options.h"
#include "core/utf8.h"
#include "core/wrap/executor.h"
#include "core/wrap_mode.h"

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace wrap_bench {
namespace {

using namespace tovrin;

// The list is built on the first call and kept for the life of the program, so the captures below
// share it, and reading and splitting the corpus stays out of the timed loop. Files that are not
// valid UTF-8 contribute no paragraphs.
const std::vector<std::string>& corpus_paragraphs() {
    static const std::vector<std::string> paragraphs = [] {
        std::vector<std::string> result;
        for (const auto& [path, text] : testing::corpus_markdown_files()) {
            if (is_valid_utf8(text)) {
                for (std::string& paragraph : testing::markdown_paragraphs(text)) {
                    result.push_back(std::move(paragraph));
                }
            }
        }
        return result;
    }();
    return paragraphs;
}

void BM_WrapCorpusParagraphs(benchmark::State& state, WrapMode mode) {
    const std::vector<std::string>& paragraphs = corpus_paragraphs();
    // An empty corpus has to be caught before the timed loop; returning here also leaves the byte
    // count and the counters unset.
    if (paragraphs.empty()) {
        state.SkipWithError("no corpus at /tmp/tovrin-corpus (or TOVRIN_CORPUS)");
        return;
    }
    const Config config = default_config();
    FormatOptions options;
    options.wrap = mode;
    // This is the size of one pass over the corpus. It is multiplied by the iteration count at the
    // end, because each iteration wraps every paragraph once.
    std::size_t bytes = 0;
    for (const std::string& paragraph : paragraphs) {
        bytes += paragraph.size();
    }
    std::size_t wrapped = 0;
    for (auto _ : state) {
        // Starting again from zero in each iteration makes the counter describe one pass;
        // otherwise it would grow with however many iterations the library chose to run.
        wrapped = 0;
        for (const std::string& paragraph : paragraphs) {
            WrapPlan plan =
                new_paragraph_plan(paragraph, paragraph, "", "", "", false, false, true);
            // One carriage return or line feed anywhere in the paragraph makes this false: "a b"
            // is single-line, "a\nb" is not.
            plan.paragraph_single_line = paragraph.find_first_of("\r\n") == std::string::npos;
            const std::optional<WrapResult> result =
                wrap_markdown_paragraph(plan, paragraph, options, config.template_delimiters);
            // A paragraph for which the wrapper returns no result adds nothing here but still
            // counts in the bytes, so the "wrapped" counter can be lower than "paragraphs".
            wrapped += result.has_value() ? 1 : 0;
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["paragraphs"] = static_cast<double>(paragraphs.size());
    state.counters["wrapped"] = static_cast<double>(wrapped);
}

// The second value of the mode is 72 in the two column captures and 0 in the other three.
BENCHMARK_CAPTURE(BM_WrapCorpusParagraphs, none, WrapMode{WrapKind::None, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WrapCorpusParagraphs, paragraph, WrapMode{WrapKind::Paragraph, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WrapCorpusParagraphs, sentence, WrapMode{WrapKind::Sentence, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WrapCorpusParagraphs, column_72, WrapMode{WrapKind::Column, 72})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WrapCorpusParagraphs, sentence_column_72,
                  WrapMode{WrapKind::SentenceColumn, 72})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wrap_bench
