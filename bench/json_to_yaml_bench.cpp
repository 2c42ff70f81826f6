#include "child_usage.h"
#include "json_to_yaml/json_to_yaml.h"
#include "json_to_yaml/to_yaml_command.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Small records as data exports hold them, each on its own line: a JSON
// array of them when as_lines is false, JSON Lines when it is set. About
// `bytes` long.
std::string small_records(std::size_t bytes, bool as_lines) {
    std::string text = as_lines ? "" : "[";
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        if (!as_lines && i > 0) {
            text += ',';
        }
        text.append("{\"id\": ").append(n);
        text.append(", \"name\": \"user").append(n);
        text.append("\", \"active\": ").append(i % 3 == 0 ? "true" : "false");
        text.append(", \"score\": ").append(std::to_string(i % 997));
        text.append(".5, \"tags\": [\"a\", \"b\"], \"meta\": {\"k\": \"v").append(n);
        text.append("\", \"n\": null}}");
        if (as_lines) {
            text += '\n';
        }
    }
    if (!as_lines) {
        text += "]\n";
    }
    return text;
}

// The records of small_records as a JSON array with a line comment above
// each record and a block comment inside it, about `bytes` long; with
// JSON5's unquoted keys, single quotes, hexadecimal numbers and trailing
// commas when json5 is set.
std::string commented_records(std::size_t bytes, bool json5) {
    std::string text = "[\n";
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        const std::string active = i % 3 == 0 ? "true" : "false";
        text.append("  // record ").append(n).append("\n  {");
        if (json5) {
            text.append("id: ").append(n).append(", name: 'user").append(n);
            text.append("', /* flag */ active: ").append(active).append(", score: 0x");
            text.append(std::to_string(i % 997)).append(", tags: ['a', 'b',], meta: {k: 'v");
            text.append(n).append("', n: null,},},\n");
        } else {
            text.append("\"id\": ").append(n).append(", \"name\": \"user").append(n);
            text.append("\", /* flag */ \"active\": ").append(active).append(", \"score\": ");
            text.append(std::to_string(i % 997)).append(".5, \"tags\": [\"a\", \"b\"], ");
            text.append("\"meta\": {\"k\": \"v").append(n).append("\", \"n\": null}},\n");
        }
    }
    return text + "  {}\n]\n";
}

// Peak memory and CPU time of `to-yaml` run as a user runs it, on generated
// records of range(1) MB as a JSON array (range(0) = 0), as JSON Lines
// (range(0) = 1), as the same array read as JSON5 (range(0) = 2) or as that
// array inside a wrapper object, as GeoJSON holds its features (range(0) =
// 3), or as commented records in JSONC (range(0) = 4) and JSON5 (range(0) =
// 5), and those inside the same wrapper (range(0) = 6 and 7); then that
// wrapper's list inside a member of another wrapper as JSON (range(0) = 8),
// JSON5 (range(0) = 9) and, holding commented records, JSONC (range(0) = 10)
// and JSON5 (range(0) = 11); and JSON5 with a syntax fault near its end,
// which is refused, without comments (range(0) = 12) and with them
// (range(0) = 13); and, as JSON5 without comments, that wrapper's list
// after other members of its wrapper, which hold it under a key of the root
// (range(0) = 14); that wrapper around the records as the one element of a
// root array, in JSON (range(0) = 15) and JSON5 (range(0) = 16), and
// around commented records in JSONC (range(0) = 18) and JSON5 (range(0) =
// 19); and, as
// JSON5 without comments, the records as two long lists in one wrapper
// (range(0) = 17). The child's peak resident set size is also given per MB
// of input. range(2) = 0 runs the
// built program; 1 runs the program named by TOVRIN_BASE_PROGRAM (a build of
// the base to pair the figures with), and is skipped when that is not set.
void BM_ToYamlPeakMemory(benchmark::State& state) {
    const bool as_lines = state.range(0) == 1;
    const std::size_t megabytes = static_cast<std::size_t>(state.range(1));
    const char* base = std::getenv("TOVRIN_BASE_PROGRAM");
    if (state.range(2) == 1 && (base == nullptr || *base == '\0')) {
        state.SkipWithError("TOVRIN_BASE_PROGRAM is not set");
        return;
    }
    const std::string program = state.range(2) == 1 ? base : TOVRIN_PROGRAM;
    const tovrin::bench::TemporaryDirectory directory;
    if (directory.path().empty()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const int form = static_cast<int>(state.range(0));
    const bool nested = form >= 8 && form <= 11;
    const bool faulty = form == 12 || form == 13;
    const bool commented =
        (form >= 4 && form <= 7) || form == 10 || form == 11 || form == 13 || form >= 18;
    const bool jsonc = form == 4 || form == 6 || form == 10 || form == 18;
    const bool json5 = form == 2 || form == 5 || form == 7 || form == 9 || form == 11 ||
                       (form >= 12 && form != 15 && form != 18);
    const bool after_others = form == 14;
    const bool in_root_array = form == 15 || form == 16 || form >= 18;
    const bool two_lists = form == 17;
    const std::string name = as_lines ? "records.jsonl"
                             : jsonc  ? "records.jsonc"
                             : json5  ? "records.json5"
                                      : "records.json";
    const std::filesystem::path file = directory.path() / name;
    {
        std::string text = commented ? commented_records(megabytes << 20, json5)
                                     : small_records(megabytes << 20, as_lines);
        if (faulty) {
            text.insert(text.rfind('{', text.size() - 100), "[1,, 2], ");
        }
        std::ofstream out(file, std::ios::binary);
        if (in_root_array) {
            out << "[{\"type\": \"FeatureCollection\", \"features\": " << text
                << ", \"count\": 1}]\n";
        } else if (two_lists) {
            const std::size_t half = text.find("},{", text.size() / 2) + 1;
            out << "{\"layer\": {\"a\": " << text.substr(0, half) << "], \"b\": ["
                << text.substr(half + 1) << "}}\n";
        } else if (after_others) {
            out << "{\"layer\": {\"name\": \"points\", \"count\": 1, \"features\": " << text
                << "}}\n";
        } else if (nested) {
            out << "{\"type\": \"FeatureCollection\", \"layer\": {\"features\": " << text
                << "}, \"count\": 1}\n";
        } else if (form == 3 || (form >= 6 && form <= 7)) {
            out << "{\"type\": \"FeatureCollection\", \"features\": " << text
                << ", \"count\": 1}\n";
        } else {
            out << text;
        }
    }
    tovrin::bench::measure_child_peak_memory(
        state, program, {"to-yaml", "--stdin-file-path", name}, file,
        faulty ? "the program did not refuse the file" : "the program did not convert the file",
        faulty ? 1 : 0);
}
BENCHMARK(BM_ToYamlPeakMemory)
    ->ArgNames({"form", "MB", "base"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
                   {20},
                   {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace json_to_yaml_bench
