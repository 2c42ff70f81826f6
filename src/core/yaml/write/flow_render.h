// Writing YAML collections in a new form: a flow collection normalised on one
// line (inline), a block collection written on one line in flow form
// (compact), and a flow collection written in block form (expanded). Each
// renderer writes straight into the output and may refuse a node it cannot
// write faithfully; the refusing forms say so by returning false, and the
// `try_` forms (and the compact renderer) then cut the output back to its
// length before the attempt. Also here: two text helpers, the normaliser of a
// one-line flow value and the leading-indicator test.
//
// Node arguments are one-based indices into the context's node list.
#pragma once

#include "core/options.h"
#include "core/source.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

struct YamlEmitContext;

// Writes the node on one line. The inside-flow flag is set for every node
// written inside another flow collection (compact item or value, key, expanded
// item or value, table cell) and clear only when node emission writes a flow
// collection inline at its own position. On false the output may hold a
// partial rendering, which the caller cuts back.
bool render_node_inline(std::string& output, const YamlEmitContext& context, std::uint32_t node,
                        bool inside_flow);

// render_node_inline with the inside-flow flag set; on false the output is cut
// back to its length before the call.
bool try_render_node_inline(std::string& output, const YamlEmitContext& context,
                            std::uint32_t node);

// Writes a block sequence or block mapping on one line in flow form ("[a, b]",
// "{k: v}"), dropping its own "!!seq"/"!!map" tag. On false the output is cut
// back.
bool render_compact_collection(std::string& output, const YamlEmitContext& context,
                               std::uint32_t node);

// A compact item or value: a block collection compact, any other node inline
// with the inside-flow flag set. On false the output is cut back.
bool try_render_compact_item(std::string& output, const YamlEmitContext& context,
                             std::uint32_t node);

// A key of a compact mapping or table row: the key node inline when there is
// one (key_node != 0), else the trimmed text of the key range, plain when that
// is safe inside a flow collection and quoted otherwise; a key written as
// nothing is null and is written "null", which every reader reads as null
// (quoted it would be the empty string). On false the output is cut back.
bool render_inline_entry(std::string& output, const YamlEmitContext& context, Span key_range,
                         std::uint32_t key_node);

// The text written once in place of the indentation before the first item or
// entry of an expansion (" " after a "-" on the same line), or nothing. The
// first write consumes it, for nested expansions of the same call too.
using FirstLinePrefix = std::optional<std::string_view>;

// Writes the flow collection in block form at the given indentation, every
// line ended by `line_break`, nested flow values expanded again where they do
// not fit the options' line width. On false the output holds a partial
// rendering.
bool expand_flow_collection(std::string& output, const YamlEmitContext& context, std::uint32_t node,
                            std::uint64_t indentation, std::string_view line_break,
                            const FormatOptions& options, FirstLinePrefix first_line_prefix);

// expand_flow_collection that is true only when the expansion succeeded and
// wrote something; otherwise the output is cut back.
bool try_expand_flow_collection(std::string& output, const YamlEmitContext& context,
                                std::uint32_t node, std::uint64_t indentation,
                                std::string_view line_break, const FormatOptions& options,
                                FirstLinePrefix first_line_prefix);

// Writes the prefix and consumes it when present, else `count` spaces.
void write_indent_or_text(std::string& output, std::uint64_t count, FirstLinePrefix& prefix);

// A one-line flow value in normal form: trimmed; a text in braces split at
// every comma into parts written "key: value" (split at the first ":") and
// joined by ", "; a text in brackets split at every comma and joined by ", ";
// any other text only trimmed. Quotes and nesting are not looked at.
std::string normalize_flow_value_text(std::string_view text);

// One comma-separated part of a text in braces: split at its first ":", both
// sides trimmed and joined by ": "; a part without ":" only trimmed.
std::string split_key_value_text(std::string_view part);

// Whether a non-empty text begins with a YAML indicator character ("-", ":"
// and "?" only when alone or followed by whitespace).
bool starts_with_indicator(std::string_view text);

} // namespace tovrin
