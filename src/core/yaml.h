// The YAML formatter's records of one region: the YAML documents it holds and
// the node list they refer to, as kept in the region's Document.
#pragma once

#include "core/source.h"
#include "core/yaml_model.h"

#include <cstdint>
#include <vector>

namespace tovrin {

// One YAML document of a region.
struct YamlDocumentRecord {
    Span start_marker;      // the "---" line that opens it; absent when none
    Span end_marker;        // the "..." line that closes it; absent when none
    std::uint32_t root = 0; // one-based node index; 0 when the document has no node
};

// The parsed and planned YAML of a region.
struct YamlModel {
    std::vector<YamlDocumentRecord> documents; // in source order
    std::vector<YamlNode> nodes;               // node index i is nodes[i - 1]
    // Blank lines, comments, directive lines and document markers after the
    // last node.
    std::vector<YamlTriviaSpan> trailing_trivia;
    Span region;
};

} // namespace tovrin
