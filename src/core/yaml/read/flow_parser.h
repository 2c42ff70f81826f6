// The parser of YAML flow collections: "[a, b]", "{k: v}", nested, over several
// lines, with comments and blank lines between the items. It builds the node
// records of a collection (flow sequences, flow mappings, flow scalars, empty
// scalars and aliases) straight into a region's node list, records the
// comments and blank lines inside the brackets as trivia of every collection
// that holds them, and skips template expressions inside scalars as a whole.
//
// A parse either takes the whole text as one collection or fails and leaves
// the node list as it found it; the caller then keeps the text as written.
// Malformed input is an ordinary failure, never a diagnostic. The parser
// recurses once per level of brackets, so it refuses collections nested more
// than kMaxFlowNesting deep, and it refuses texts on which the look-ahead of
// sequence items or the copies of trivia into enclosing collections would
// grow faster than the text: hostile input cannot exhaust the stack, the time
// or the memory.
//
// White space inside the parser means the ASCII blanks TAB, LF, FF, CR and
// space (not VT, nor any other Unicode white space).
#pragma once

#include "core/document/yaml_model.h"
#include "core/options.h"
#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tovrin {

// The deepest nesting of "[" and "{" a parse accepts.
inline constexpr std::size_t kMaxFlowNesting = 256;

// What the directive state in force says to a parse.
struct FlowDirectives {
    std::uint32_t state = 0; // directive state index stored in every node
    std::span<const DelimiterPair> template_pairs;
    bool templates_active = false; // skip template expressions inside scalars
};

// Zero-based byte ranges of one flow collection value in the source text.
struct FlowValueRanges {
    ByteRange node;    // the span the resulting node gets
    ByteRange value;   // the value's whole text, its tag and anchor included
    ByteRange content; // the text after the properties: the collection itself
    std::optional<ByteRange> trailing_comment; // after the closing bracket on its line
};

// Parses the content range as one flow collection, appending its nodes to
// `nodes` and its collections (inner before outer) to `flow_collections`,
// which is emptied first. Returns the one-based index of the collection, or
// 0 when the range is not wholly one flow collection or does not parse; then
// `nodes` has its old length again and `flow_collections` is empty.
std::uint32_t flow_node_from_span(std::string_view source_text, YamlNodeList& nodes,
                                  std::vector<std::uint32_t>& flow_collections,
                                  const FlowDirectives& directives, const FlowValueRanges& ranges);

} // namespace tovrin
