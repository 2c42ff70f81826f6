// The data of a YAML stream as libyaml reads it, for the fuzzer that judges
// --verify: an independent reader whose answer the formatter's own re-parse
// must match. Only the data is kept: node kinds, their order, scalar values
// with their resolved type, and tags. Comments, styles, layout and anchor
// names are not data; aliases are compared through the nodes they point at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin_fuzz {

enum class DataKind : std::uint8_t { Scalar, Sequence, Mapping };

struct DataNode {
    DataKind kind = DataKind::Scalar;
    // The resolved tag: the explicit tag as libyaml expands it, or for an
    // untagged node the YAML 1.2 core schema's answer ("null", "bool", "int",
    // "float", "str" for scalars; "seq" or "map" for collections).
    std::string tag;
    // Scalars: the value in a form that compares equal for equal data
    // (every null is empty, booleans are "true" or "false").
    std::string value;
    // Sequences: items; mappings: key, value, key, value... (indices into
    // DataStream::nodes; an alias shares the index of its anchored node).
    std::vector<std::uint32_t> children;
};

struct DataStream {
    std::vector<DataNode> nodes;
    std::vector<std::uint32_t> documents; // the root node of each document
};

// The data of text, or nothing when libyaml refuses it (a syntax error, an
// alias to an unknown anchor) or when its reading could differ from a YAML
// 1.2 reader's: see the definition for what is left out and why.
std::optional<DataStream> read_with_libyaml(std::string_view text);

// Whether libyaml refuses the text as no YAML, where its answer is that of a
// YAML 1.2 reader: not for the texts read_with_libyaml leaves out, nor for
// the YAML 1.2 constructs libyaml does not read (see the definition).
bool libyaml_refuses(std::string_view text);

enum class DataComparison : std::uint8_t { Equal, Different, TooLarge };

// Whether two streams hold the same data, document by document. Aliases are
// followed; a comparison that would visit more than a fixed number of nodes
// (alias bombs, cycles) answers TooLarge.
DataComparison compare_data(const DataStream& a, const DataStream& b);

} // namespace tovrin_fuzz
