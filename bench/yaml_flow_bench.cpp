// The flow-collection parser on one large collection of ordinary YAML flow
// items, and on hostile texts that the parser refuses: the bytes per second
// should stay the same as the texts grow.
#include "core/yaml/read/flow_parser.h"

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace yaml_flow_bench {
namespace {

// A flow sequence of about item_count items over several lines: scalars of
// every type, quoted scalars, pairs, nested mappings and sequences, comments.
std::string flow_text(int item_count) {
    std::string text = "[\n";
    for (int item = 0; item < item_count; ++item) {
        switch (item % 8) {
        case 0:
            text += "  plain value " + std::to_string(item) + ",\n";
            break;
        case 1:
            text += "  'it''s quoted, with a comma', \"double \\\"quoted\\\"\",\n";
            break;
        case 2:
            text += "  {name: entry_" + std::to_string(item) + ", size: 12, ratio: 0.5},\n";
            break;
        case 3:
            text += "  key: value, ? explicit : pair,  # a comment after the items\n";
            break;
        case 4:
            text += "  !!str &anchor [1, 2, [3, 4], {five: 5}],\n";
            break;
        case 5:
            text += "\n";
            break;
        default:
            text += "  *anchor, true, ~, null, -.inf,\n";
            break;
        }
    }
    return text + "]\n";
}

std::uint32_t parse_whole(const std::string& text, tovrin::YamlNodeList& nodes,
                          std::vector<std::uint32_t>& collections) {
    const tovrin::ByteRange whole{0, text.size()};
    return tovrin::flow_node_from_span(text, nodes, collections, {},
                                       tovrin::FlowValueRanges{whole, whole, whole, std::nullopt});
}

void BM_ParseFlowCollection(benchmark::State& state) {
    const std::string text = flow_text(static_cast<int>(state.range(0)));
    tovrin::YamlNodeList nodes;
    std::vector<std::uint32_t> collections;
    // The region allocates its node list once; so does the benchmark, outside
    // the timed loop.
    parse_whole(text, nodes, collections);
    for (auto _ : state) {
        nodes.truncate(0);
        benchmark::DoNotOptimize(parse_whole(text, nodes, collections));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseFlowCollection)->Arg(1000)->Arg(100000);

// Refused texts: plain items with unclosed brackets, whose look-ahead runs to
// the end of the text, and brackets nested far beyond the bound.
void BM_RefuseHostileFlowText(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    std::string unclosed = "[";
    while (unclosed.size() < size) {
        unclosed += "x [, ";
    }
    const std::string deep(size, '[');
    tovrin::YamlNodeList nodes;
    std::vector<std::uint32_t> collections;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_whole(unclosed, nodes, collections));
        benchmark::DoNotOptimize(parse_whole(deep, nodes, collections));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(unclosed.size() + deep.size()));
}
BENCHMARK(BM_RefuseHostileFlowText)->Arg(10000)->Arg(1000000);

} // namespace
} // namespace yaml_flow_bench
