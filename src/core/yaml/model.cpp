/*
 * Builds YAML nodes and stores them in one flat vector, where they refer to each other by
 * one-based index rather than by pointer. A node is put together from its payload, span, trivia
 * and directive state, then appended, and the index handed back is what a parent keeps as its
 * child. Room is checked before the vector grows, so every index handed out stays within the node
 * limit. Widths and source indentations are cached in 32-bit fields, with one value of each
 * reserved to mark an empty cache.
 */
#include "core/yaml/model.h"

#include "core/internal_error.h"
#include "core/markdown.h"

#include <utility>

namespace tovrin {

// Defined here, where the Markdown plan is a complete type.
YamlNode::YamlNode() = default;
YamlNode::~YamlNode() = default;
// The declared destructor suppresses the implicit moves, so both are spelled out. They must stay
// noexcept for std::vector to be sure of moving nodes, payload and trivia included, when it
// reallocates.
YamlNode::YamlNode(YamlNode&&) noexcept = default;
YamlNode& YamlNode::operator=(YamlNode&&) noexcept = default;

// Takes the payload and trivia by value and moves them in, so a caller that passes temporaries
// pays for no copy. `state` is an index into the document's directive states, not a state itself.
// Fields not set here, such as the render plan, keep their defaults until planning.
YamlNode new_yaml_node(YamlNodePayload payload, std::uint64_t start, std::uint64_t end,
                       std::vector<YamlTriviaSpan> leading_trivia, std::uint32_t state) {
    YamlNode node;
    node.span = new_span(start, end);
    // Nodes are many and their trivia lists never grow after this point.
    leading_trivia.shrink_to_fit();
    node.leading_trivia = std::move(leading_trivia);
    node.payload = std::move(payload);
    node.state = state;
    return node;
}

// The check comes before the narrowing cast and also refuses a width equal to the sentinel, since
// storing that would make a filled cache read as an empty one.
void store_yaml_width_cache(std::uint32_t& cache, std::uint64_t width) {
    internal_check(width < YAML_WIDTH_CACHE_NONE,
                   "assertion failed: width < YAML_WIDTH_CACHE_NONE as usize");
    cache = static_cast<std::uint32_t>(width);
}

// Follows the same rule as the width cache, but against its own sentinel; an indentation of 0 is
// an ordinary value and is stored.
void store_yaml_source_indent_cache(std::uint32_t& cache, std::uint64_t indent) {
    internal_check(indent < YAML_SOURCE_INDENT_CACHE_EMPTY,
                   "assertion failed: indent < YAML_SOURCE_INDENT_CACHE_EMPTY as usize");
    cache = static_cast<std::uint32_t>(indent);
}

// Takes the count before the append, hence the strict comparison: with kMaxYamlNodes - 1 nodes one
// more is accepted and gets index kMaxYamlNodes, while a full vector fails the check.
void check_yaml_node_room(std::uint64_t node_count) {
    internal_check(node_count < kMaxYamlNodes, "YAML AST node count exceeded u32::MAX");
}

// The push may reallocate, so references to nodes taken earlier must not be used afterwards; hold
// indices instead.
std::uint32_t append_yaml_node(std::vector<YamlNode>& nodes, YamlNode node) {
    check_yaml_node_room(nodes.size());
    nodes.push_back(std::move(node));
    // The size after the push is the new node's one-based index: the first node gets 1 and sits at
    // nodes[0]. Index 0 is never handed out, which lets entries and items use it for an absent
    // value.
    return static_cast<std::uint32_t>(nodes.size());
}

} // namespace tovrin
