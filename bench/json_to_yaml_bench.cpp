#include "json_to_yaml/json_to_yaml.h"
#include "json_to_yaml/to_yaml_command.h"

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

namespace json_to_yaml_bench {
namespace {

// A JSON array of record_count objects, each with strings, numbers, a
// nested array and a nested object; with comments between the members when
// commented is set (a JSONC text).
std::string json_records(int record_count, bool commented) {
    std::string text = "[\n";
    for (int i = 0; i < record_count; ++i) {
        if (commented) {
            text += "  // record " + std::to_string(i) + "\n";
        }
        text += "  {\"id\": " + std::to_string(i) + ", \"name\": \"item \\u00e9 " +
                std::to_string(i) + "\\n\",";
        if (commented) {
            text += " /* tags */";
        }
        text += " \"tags\": [\"a\", \"b\", 1.50, true, null], \"nested\": {\"x\": -0, \"y\": []}}";
        text += i + 1 < record_count ? ",\n" : "\n";
    }
    text += "]\n";
    return text;
}

void BM_JsonToFlow(benchmark::State& state) {
    const std::string text = json_records(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        auto tree = tovrin::parse_json_value(text, 0);
        std::string out;
        tovrin::write_json_flow(out, *tree);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsonToFlow)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);

void BM_JsoncToBlock(benchmark::State& state) {
    const std::string text = json_records(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        auto yaml = tovrin::read_jsonc_text(text);
        benchmark::DoNotOptimize(yaml->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsoncToBlock)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);

// A JSON array of record_count objects whose strings hold line feeds, as
// issue trackers and changelogs export them: the whole array is one line of
// YAML flow text, and every such string becomes a literal block scalar.
std::string json_records_with_line_feeds(int record_count) {
    std::string text = "[";
    for (int i = 0; i < record_count; ++i) {
        const std::string n = std::to_string(i);
        text += "{\"id\": " + n + ", \"title\": \"Record number " + n +
                " with a moderately long title\", \"body\": \"First line of record " + n +
                ".\\nSecond line with more words in it.\\nThird line ends here.\\n\"}";
        text += i + 1 < record_count ? "," : "";
    }
    text += "]\n";
    return text;
}

// The whole to-yaml path, formatting included, which must stay linear in the
// number of such records.
void BM_ToYamlLineFeedStrings(benchmark::State& state) {
    const std::string text = json_records_with_line_feeds(static_cast<int>(state.range(0)));
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench.json";
    for (auto _ : state) {
        auto formatted =
            tovrin::project_json_to_yaml(path, text, tovrin::FormatOptions{}, std::nullopt);
        benchmark::DoNotOptimize(formatted.has_value());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ToYamlLineFeedStrings)
    ->RangeMultiplier(4)
    ->Range(1000, 16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Hostile shapes: brackets opened without end, and one long string.
void BM_JsonHostile(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const std::string deep(size, '[');
    const std::string long_string = "\"" + std::string(size, 'x') + "\"";
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovrin::parse_json_value(deep, 0).has_value());
        auto tree = tovrin::parse_json_value(long_string, 0);
        std::string out;
        tovrin::write_json_flow(out, *tree);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsonHostile)->RangeMultiplier(10)->Range(100000, 10000000)->Complexity(benchmark::oN);

} // namespace
} // namespace json_to_yaml_bench
