// Inline widths of YAML nodes: how many characters a node takes when it is
// written on one line, in exactly the form the inline writers produce, or
// that it cannot be written on one line at all. Also the few source
// measurements the planner needs (a node's source indentation, whether a flow
// collection spans lines or holds a TAB) and the test whether a flow
// collection fits in block form within the line width.
//
// Widths count Unicode scalar values, never bytes or display columns. The
// functions read the node model and the source text; the only thing they
// change is the nodes' width and indentation caches. They serve the planner
// (with a planning context: a node whose protection is still undecided is
// tested as if the template search were on) and the writers (without one:
// every node is decided by then, and an undecided node counts as protected).
#pragma once

#include "core/document/yaml_model.h"
#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrin {

struct YamlPlanContext;

// What the width functions read and the caches they fill.
struct YamlMeasureContext {
    const Source* source = nullptr;
    YamlNodeList* nodes = nullptr;
    const YamlPlanContext* plan = nullptr; // null while writing
};

// Measuring during planning: the context's source and node list.
YamlMeasureContext measure_context_for_plan(YamlPlanContext& context);
// Measuring while writing: no planning context.
YamlMeasureContext measure_context_for_emit(const Source& source, YamlModel& model);

// The node at a one-based index; an index out of range is an internal error.
YamlNode& measured_node(const YamlMeasureContext& context, std::uint32_t index);

// Node shapes the planner and the writers share.
bool is_block_collection_node(const YamlNode& node);
bool is_flow_collection_node(const YamlNode& node);
// The column of a block sequence's "- " markers or a block mapping's keys.
std::uint64_t block_collection_column(const YamlNode& node);
// The collapse hint of a block sequence or mapping (absent when none).
Span block_collection_hint(const YamlNode& node);
// The text a protected node is written as: a scalar's value, a flow
// collection's text, an alias, or any other node's span.
Span yaml_protected_text_span(const YamlNode& node);

// Whether the node is written exactly as read: protection 1, or undecided and
// protected by its directive state with the template search on (while
// writing, undecided counts as protected).
bool yaml_node_protected(const YamlMeasureContext& context, std::uint32_t index);

// The width of the node on one line, in block-value context (after "key: "
// or "- ") or flow-item context (inside an inline flow collection); nothing
// when it cannot be inline there. Children go through their flow item caches.
std::optional<std::uint64_t> yaml_inline_width(const YamlMeasureContext& context,
                                               std::uint32_t index, bool flow_item);

// yaml_inline_width in flow-item context through the flow item width cache.
std::optional<std::uint64_t> inline_width_cached(const YamlMeasureContext& context,
                                                 std::uint32_t index);
// yaml_inline_width in block-value context through the value width cache.
std::optional<std::uint64_t> value_width_cached(const YamlMeasureContext& context,
                                                std::uint32_t index);

// A block sequence or block mapping written as "[a, b]" or "{k: v}".
std::optional<std::uint64_t> collection_inline_width(const YamlMeasureContext& context,
                                                     std::uint32_t index);

// A scalar node written on one line.
std::optional<std::uint64_t> scalar_inline_width(const YamlMeasureContext& context,
                                                 std::uint32_t index, bool flow_item);

// Whether a flow mapping entry keeps its collection as written: an explicit
// key ("? a"), or an alias key, whose blank before the ":" stays
// ("{*a : b}"; YAML 1.2 reads "*a:" as an alias of the anchor "a:").
bool flow_entry_keeps_collection_as_written(const YamlMeasureContext& context,
                                            const YamlFlowEntry& entry);

// How a block-mapping key written as nothing (a null key) is written inside
// an inline collection: plain "null" reads as null to YAML 1.1 and 1.2
// readers alike, where the quoted empty key would read as the empty string
// and an empty key inside braces is not read at all by some readers.
inline constexpr std::string_view kNullKeyText = "null";

// A block-mapping key written inside an inline collection: the key node's
// flow-item width when key_node is not 0, else the trimmed key text, plain
// when it is flow-safe, else quoted (single quotes win a tie); a key written
// as nothing is null and takes the width of kNullKeyText.
std::optional<std::uint64_t> flow_key_width(const YamlMeasureContext& context, Span key_span,
                                            std::uint32_t key_node);

// One "key: value" cell of a table row: key width + 2 + the value's flow-item
// width. The key is key_node when not 0 (a flow mapping key), else the text
// of key_span (a block mapping key).
std::optional<std::uint64_t> table_cell_width(const YamlMeasureContext& context, Span key_span,
                                              std::uint32_t key_node, std::uint32_t value_node);

// A flow collection written after a key or "- ": its value width when it is
// planned InlineFlow and has one, else the characters of its trimmed text
// span (0 for nodes that are not flow collections).
std::uint64_t entry_value_width(const YamlMeasureContext& context, std::uint32_t index);

struct CollectionPropertiesWidth {
    bool acceptable = false; // no tag other than the implicit "!!seq" / "!!map"
    std::uint64_t width = 0; // the anchor and a space, when there is an anchor
};
CollectionPropertiesWidth collection_properties_width(std::string_view source_text, Span tag,
                                                      Span anchor, bool is_mapping);

// The width of the text in the quoting quote_scalar_text would choose.
std::uint64_t single_quoted_width(std::string_view text, bool prefer_single);

struct DoubleQuotedWidth {
    std::uint64_t bytes = 0;
    std::uint64_t chars = 0;
};
// The double-quoted form of the text, quotes and escapes included.
DoubleQuotedWidth double_quoted_width(std::string_view text);

// Characters of a valid UTF-8 text, and of the text trimmed of TAB, LF, FF,
// CR and space.
std::uint64_t yaml_char_count(std::string_view text);
std::uint64_t yaml_trimmed_char_count(std::string_view text);

// The indentation of the node's first source line (a byte-order mark at the
// line start counts its 3 bytes), through the node's cache.
std::uint64_t source_indent_of(const YamlMeasureContext& context, std::uint32_t index);

struct LineIndent {
    std::uint64_t indent = 0;         // base + byte-order mark + leading spaces
    std::uint64_t content_length = 0; // bytes of the line content after the mark
};
// The same without the cache, plus a base column.
LineIndent node_line_indent(const Source& source, const YamlNode& node, std::uint64_t base);

// The index of the source line holding the byte at the offset.
std::size_t source_line_of(const Source& source, std::size_t offset);

// A flow collection whose text starts and ends on different lines; false
// whenever compact is in force.
bool flow_node_spans_lines(const Source& source, const YamlNode& node, bool compact);

// A flow collection whose text holds a TAB byte.
bool flow_text_has_tab(const Source& source, const YamlNode& node);

// Whether the flow collection can be written in block form at the
// indentation within the line width.
bool block_expansion_fits(const YamlMeasureContext& context, std::uint32_t index,
                          std::uint64_t indent, std::uint64_t line_width,
                          std::uint64_t indent_width);

} // namespace tovrin
