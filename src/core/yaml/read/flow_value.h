// Flow values and unsupported lines in block context: a flow collection
// ("[...]", "{...}") found as a value, possibly over several lines, parsed
// through the flow-collection parser or taken from the dispatcher's
// look-ahead cache; an opening bracket that does not close but is followed by
// block structure (a collapse hint: the block collection below becomes the
// node and remembers the bracket); and the stretches the formatter does not
// support (unsupported flow syntax, tab-indented lines), kept as one opaque
// node written exactly as read, or an error where a fmt: directive asks for
// them to be formatted.
#pragma once

#include "core/yaml/plan_context.h"
#include "core/yaml/read/block_parser.h"
#include "core/yaml/read/lex.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tovrin {

// The flow collection whose extent is known; `pending` becomes the root's
// leading trivia. Text the flow parser rejects becomes an opaque node. The
// cursor moves past the line that holds the node's end.
YamlNodeResult parse_flow_collection(YamlPlanContext& context, const FlowCollectionExtent& extent,
                                     std::vector<YamlTriviaSpan> pending);

// The block collection that a collapse hint's bracket stands for, with the
// bracket kept as its collapse hint span. `column` is the column of the
// construct that holds the bracket.
YamlNodeResult apply_flow_collapse_hint(YamlPlanContext& context, std::uint64_t column,
                                        std::vector<YamlTriviaSpan> pending,
                                        const FlowCollapseHint& hint, bool directive_target);

// An opaque node over [start, end) for flow syntax outside the supported
// subset, or "fmt directive targets unsupported YAML flow syntax" when the
// state in force asks for Markdown, an embedded formatter or a table.
YamlNodeResult make_unsupported_flow_node(YamlPlanContext& context, std::uint64_t start,
                                          std::uint64_t end, std::vector<YamlTriviaSpan> pending);

// An opaque node over the tab-indented line at the cursor and the lines that
// go with it, or "tabs in YAML indentation are unsupported" at the TAB when
// the state in force asks for Markdown, an embedded formatter or a table.
YamlNodeResult parse_tab_indented_lines(YamlPlanContext& context,
                                        std::vector<YamlTriviaSpan> pending);

// Parses a node's flow value ahead, on a node list of its own (state 0, no
// template pairs), and keeps the result in the context's flow cache under the
// extent's value range, so that parse_flow_collection need not parse it
// again. Keeps nothing when the text does not parse.
void look_ahead_flow_value(YamlPlanContext& context, const FlowCollectionExtent& extent);

// Whether the flow collection of the extent closes with nothing but a
// comment after it on its line, passes the flow parser, tried on a node
// list of its own with the state's template pairs, and holds nothing a
// reader refuses; the region's nodes and the flow cache are left as they
// are.
bool flow_value_parses(YamlPlanContext& context, const FlowCollectionExtent& extent,
                       std::uint32_t state);
// Empties the flow cache, keeping the trial's storage for the next
// look-ahead.
void drop_flow_cache(YamlPlanContext& context);

// The flow collection that fills the trimmed range [start, end) as a value
// written inside one line (a mapping key), parsed into the region's node list
// with the state's template pairs when the state needs them, its nodes
// planned when planning runs during the parse; 0 when the range is not one
// whole flow collection of the supported subset.
std::uint32_t parse_inline_flow_collection(YamlPlanContext& context, std::uint64_t start,
                                           std::uint64_t end, std::uint32_t state);

// Records the tag and anchor written before a collection that starts on a
// following line (zero-based ranges); other node kinds are left unchanged.
// False when the collection already held a tag, or an anchor, of its own
// where one came from above: two of a kind on one node.
bool set_collection_properties(YamlNodeList& nodes, std::uint32_t index,
                               std::optional<ByteRange> tag, std::optional<ByteRange> anchor);

} // namespace tovrin
