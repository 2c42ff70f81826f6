// The value of a YAML scalar as the equivalence check compares it. A plain
// scalar folded over several lines, a literal block scalar and a
// double-quoted string with escapes can all hold the same value, so scalars
// are compared by value, computed here from the pieces a node record keeps:
// the value text after the properties, the block scalar body, the style, the
// core type and the block scalar header. Whatever it cannot read with
// certainty (a byte-order mark in the value, text that is no valid scalar) is
// reported as unreadable, so that a change it cannot prove is refused.
#pragma once

#include "core/document/yaml_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// The scalar's core type, or the marker of a value that cannot be read.
enum class YamlScalarValueKind : std::uint8_t {
    String = 0,
    Null = 1,
    Bool = 2,
    Int = 3,
    Float = 4,
    Other = 5,
    Unreadable = 6,
};

struct YamlScalarValue {
    YamlScalarValueKind kind = YamlScalarValueKind::Unreadable;
    bool truth = false; // booleans only
    // The value text for strings, integers, floats and other tags: a slice of
    // the text it was read from, or `owned` when it had to be rebuilt.
    std::string_view slice;
    std::string owned;
    bool is_owned = false;

    // The value text, wherever it is kept.
    std::string_view text() const { return is_owned ? std::string_view(owned) : slice; }
};

// Every CR LF and then every remaining lone CR becomes LF.
std::string normalize_line_breaks(std::string_view text);

// The text of a scalar from the end of its tag and anchor (whichever ends
// later; the value's start when it has neither) to the value's end, trimmed
// of spaces, tabs, CRs and LFs at both ends. The spans point into text.
std::string_view scalar_properties_stripped_text(std::string_view text, Span value, Span tag,
                                                 Span anchor);

// The same for a scalar node of the output.
std::string_view scalar_value_text(std::string_view text, const YamlScalar& scalar);

// The value of a scalar. Block scalars (a body is given) are read from the
// body, with an explicit indentation digit counted from parent_column; flow
// scalars from the value text. The result may point into value_text.
YamlScalarValue yaml_scalar_value(std::string_view value_text, std::optional<std::string_view> body,
                                  YamlScalarStyle style, YamlCoreType core_type,
                                  const std::optional<YamlBlockScalarHeader>& header,
                                  std::uint64_t parent_column);

// yaml_scalar_value of an output scalar node whose spans point into text.
YamlScalarValue formatted_scalar_value(std::string_view text, const YamlScalar& scalar,
                                       std::uint64_t parent_column);

} // namespace tovrin
