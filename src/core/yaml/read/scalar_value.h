// Scalars in block context: the builders that make scalar and alias nodes
// from the text of a line. A scalar that starts a node on its own line, a
// value written after "- " or a key's ":" that may continue on deeper lines,
// a quoted scalar whose closing quote stands on a later line, and a value
// written inside one line such as a mapping key. They decide the scalar's
// extent, split off its tag and anchor, record its style and core type, and
// append one node; they never rewrite text.
#pragma once

#include "core/source.h"
#include "core/yaml/plan_context.h"
#include "core/yaml/read/block_parser.h"
#include "core/yaml/read/lex.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tovrin {

// Which following lines a scalar may take.
enum class YamlContinuation : std::uint8_t {
    None = 0,      // a value that cannot continue
    Deeper = 1,    // a value after "- " or ":": lines indented more than the column
    OwnColumn = 2, // a scalar on its own line: lines deeper than its column, and
                   // lines from the minimum column to its column that hold no key
};

// A value on a line the cursor has passed. Zero-based source offsets: the
// node span on that line (from its start or the value's, to the line's end
// after the terminator) and the value text (properties included, a trailing
// comment and the blanks before it excluded).
struct YamlScalarExtent {
    std::uint64_t node_start = 0;
    std::uint64_t node_end = 0;
    std::uint64_t value_start = 0;
    std::uint64_t value_end = 0;
    std::optional<ByteRange> trailing_comment; // "#" to the end of the line's content
};

// The scalar that starts a node at the line under the cursor; `pending`
// becomes its leading trivia. A plain scalar continues on following lines at
// `minimum_column` or deeper (one past the indentation of the node holding it).
YamlNodeResult parse_scalar_value(YamlPlanContext& context, std::uint64_t minimum_column,
                                  std::vector<YamlTriviaSpan> pending);

// A quoted scalar whose closing quote stands on a later line, from the report
// of multiline_quoted_value_at. The cursor moves past the closing line.
YamlNodeResult parse_multiline_quoted_scalar(YamlPlanContext& context,
                                             const QuotedValueExtent& report);

// A plain or quoted scalar, or an alias, whose first line the cursor has
// already passed, extended over the following lines the mode allows. A value
// that starts with a bracket goes to the flow builder instead.
// `minimum_column` is the least column a continuation line may have under
// OwnColumn (lines at `column` or left of it continue only when they hold no
// mapping key); under Deeper every line right of `column` continues.
YamlNodeResult parse_multiline_scalar(YamlPlanContext& context, const YamlScalarExtent& extent,
                                      YamlContinuation mode, std::uint64_t column,
                                      std::uint64_t minimum_column);

// The node of a value written inside one line (a mapping key): a flow
// collection, an alias or a scalar over the trimmed range, governed by the
// current state with every waiting directive left waiting, and not planned.
// 0 when the range holds only blanks. Never fails.
std::uint32_t parse_inline_value(YamlPlanContext& context, std::uint64_t start, std::uint64_t end);

// The scalar payload of a plain or quoted value text: value span over the
// text with its properties (without blanks at its end), tag and anchor spans, the trailing comment,
// the style from the first character after the properties, and the core type.
YamlScalar yaml_scalar_payload(std::string_view text, std::uint64_t value_start,
                               std::uint64_t value_end, std::optional<ByteRange> trailing_comment);

} // namespace tovrin
