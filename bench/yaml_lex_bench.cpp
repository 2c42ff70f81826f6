/*
 * Times line-level YAML reading at two depths on the same kind of generated text: the complete
 * line scan followed by a directive search over its results, and the single helpers called line by
 * line. The text is generated and turned into a source before the timed loop, so neither step is
 * measured. Both benchmarks run at 1,000 and 100,000 lines and report bytes per second, which lets
 * the two sizes be compared directly.
 */
#include "core/source.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/scan.h"

#include <string>

#include <benchmark/benchmark.h>

namespace yaml_lex_bench {
namespace {

// A YAML text of about line_count lines mixing mappings, sequences, flow
// values, quoted scalars, comments and a block scalar every twentieth line.
std::string yaml_text(int line_count) {
    std::string text;
    for (int line = 0; line < line_count; ++line) {
        switch (line % 20) {
        case 0:
            text += "section_" + std::to_string(line) + ":\n";
            break;
        case 1:
            // The block scalar header must come directly before the next case, whose deeper
            // indentation makes it the scalar's content.
            text += "  description: |\n";
            break;
        case 2:
            text += "    Free text of the block scalar, with # no comment in it.\n";
            break;
        case 5:
            text += "  # a comment line between the entries of the mapping\n";
            break;
        case 7:
            text += "  flow: [alpha, beta, {gamma: delta}]  # trailing comment\n";
            break;
        case 9:
            // The doubled quote and the colon lie inside the quoted value, so a search for the
            // mapping colon has to settle on the one after the key.
            text += "  quoted: 'it''s a quoted value: with a colon'\n";
            break;
        default:
            text += "  - key_" + std::to_string(line) + ": plain value number " +
                    std::to_string(line) + "\n";
            break;
        }
    }
    return text;
}

void BM_ScanYamlLines(benchmark::State& state) {
    const tovrin::Source source =
        tovrin::source_from_text(yaml_text(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const auto result = tovrin::scan_yaml_lines(source, 0, source.text.size());
        // The search reads the scans just produced, so its cost is part of the figure, and passing
        // on its answer keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(tovrin::has_fmt_directive_comment(source.text, result.scans));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.text.size()));
}
BENCHMARK(BM_ScanYamlLines)->Arg(1000)->Arg(100000);

// The per-line questions the block parser asks of every line.
void BM_LineHelpers(benchmark::State& state) {
    const tovrin::Source source =
        tovrin::source_from_text(yaml_text(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // Each helper that finds something adds one. The sum only gives the calls a visible use,
        // so they cannot be optimized away.
        std::size_t found = 0;
        for (std::size_t line = 0; line < source.lines.size(); ++line) {
            const std::string_view content = tovrin::line_content_text(source, line);
            // Both searches start at the first column after a byte order mark and the indentation.
            const std::size_t column = tovrin::skip_bom_and_indent(content).content_column;
            found += tovrin::find_comment_start(content, column).has_value();
            found += tovrin::find_mapping_colon(content, column).has_value();
            // Unlike the two searches, this helper takes the source and a line index, with the
            // line count as its limit.
            found +=
                tovrin::classify_block_scalar_line(source, line, source.lines.size()).has_value();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.text.size()));
}
BENCHMARK(BM_LineHelpers)->Arg(1000)->Arg(100000);

} // namespace
} // namespace yaml_lex_bench
