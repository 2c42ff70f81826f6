// Proof that formatting kept the YAML value: a compact snapshot of the YAML
// nodes of an input Document tree, taken after emission, and the recursive
// comparison of a snapshot node with a node of the re-parsed output. The
// comparison is structural and value-based: layout, quoting, flow versus
// block form, indentation and comments may change; node kinds, their order,
// tags, anchors, aliases and scalar values may not, except where a scalar was
// formatted as Markdown or by an outside formatter.
#pragma once

#include "core/diagnostic.h"
#include "core/document/document.h"
#include "core/document/yaml_model.h"
#include "core/expected.h"
#include "core/source.h"
#include "core/yaml/compare/comparison_value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// The messages of a failed check of formatted YAML against its input.
inline constexpr std::string_view kChangedValue = "formatter changed the YAML value";
inline constexpr std::string_view kInvalidOutput = "formatter produced invalid YAML";

// How one scalar is compared, chosen from its render plan.
enum class EquivalenceMode : std::uint8_t {
    Exact = 0,            // the values must be equal
    ContentMayChange = 1, // Markdown or an outside formatter rewrote a string
    EmptyMarkdown = 2,    // Markdown that rendered to nothing: the output is an empty string
};

enum class YamlSnapshotKind : std::uint8_t {
    Scalar = 0,
    Empty = 1,
    Sequence = 2, // block or flow
    Mapping = 3,  // block or flow
    Alias = 4,
    Opaque = 5,
};

// One node of the snapshot. Spans point into the text of the node's document.
struct YamlSnapshotNode {
    YamlSnapshotKind kind = YamlSnapshotKind::Empty;
    EquivalenceMode mode = EquivalenceMode::Exact; // scalars only
    YamlScalarStyle style = YamlScalarStyle::Plain;
    YamlCoreType core_type = YamlCoreType::String;
    std::optional<YamlBlockScalarHeader> header; // block scalars only
    Span value; // scalars: the value span; alias: "*name"; opaque: the whole node
    Span body;  // block scalars only
    Span tag;
    Span anchor;
    // Collections: the range of their children in `items` (sequences) or
    // `pairs` (mappings), and their column (0 for flow collections).
    std::uint32_t first_child = 0;
    std::uint32_t child_count = 0;
    std::uint64_t column = 0;
};

// Key and value of one mapping entry, as one-based snapshot indices (0 = none).
struct YamlSnapshotPair {
    std::uint32_t key = 0;
    std::uint32_t value = 0;
};

// One YAML Document of the snapshotted tree.
struct YamlSnapshotDocument {
    bool has_model = false; // false for a region written as read
    std::uint32_t first_root = 0;
    std::uint32_t root_count = 0;
    // 0 for the text the snapshot was built over; k for texts[k - 1].
    std::uint32_t text = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

struct YamlSnapshot {
    // The own texts of nested documents, moved out of them.
    std::vector<std::string> texts;
    std::vector<YamlSnapshotDocument> documents; // in the pre-order of the tree
    std::vector<std::uint32_t> roots;            // per document record; 0 for none
    std::vector<YamlSnapshotNode> nodes;         // one-based snapshot index i is nodes[i - 1]
    std::vector<std::uint32_t> items;            // sequence items; 0 for none
    std::vector<YamlSnapshotPair> pairs;
};

// Takes over the document and appends its YAML, then that of its child
// documents in order, recursively. text_index is the snapshot text index the
// document's spans point into (0 for the caller's text); a child carrying its
// own source moves that text into the snapshot.
void build_yaml_snapshot(YamlSnapshot& snapshot, Document document, std::uint32_t text_index);

// The text a snapshot document's spans point into.
std::string_view snapshot_document_text(const YamlSnapshot& snapshot,
                                        const YamlSnapshotDocument& document,
                                        std::string_view caller_text);

// Whether the snapshot node (one-based, 0 = none) and the output node are
// equal in value. parent_column on each side is the column of the block
// collection holding the node (0 at a root and inside flow collections). An
// output scalar that cannot be read is "formatter produced invalid YAML"; an
// input scalar that cannot be read is "formatter changed the YAML value".
Expected<bool, Diagnostic>
compare_yaml_trees(std::string_view snapshot_text, const YamlSnapshot& snapshot,
                   std::uint32_t snapshot_index, std::uint64_t snapshot_parent_column,
                   const Source& output, const YamlModel& model, std::uint32_t output_index,
                   std::uint64_t output_parent_column);

// An empty node, or a scalar typed null without anchor whose tag is absent
// or exactly "!!null".
bool snapshot_node_is_null(std::string_view text, const YamlSnapshot& snapshot,
                           std::uint32_t index);
bool formatted_node_is_null(std::string_view text, const YamlNodeList& nodes, std::uint32_t index);

// Collection tags: one written as the implicit tag counts as none; then both
// absent is equal, one absent unequal, and two tags compare by text.
bool collection_tags_equal(std::string_view snapshot_text, std::string_view output_text,
                           Span snapshot_tag, Span output_tag, std::string_view implicit_tag);

// Both spans absent, or both present over byte-equal texts.
bool span_texts_equal(std::string_view snapshot_text, std::string_view output_text,
                      Span snapshot_span, Span output_span);

// A string or other-tag value whose text is empty.
bool is_empty_string_value(const YamlScalarValue& value);

// The value text of a snapshot scalar after its properties, trimmed.
std::string_view snapshot_value_text(std::string_view text, const YamlSnapshotNode& node);

} // namespace tovrin
