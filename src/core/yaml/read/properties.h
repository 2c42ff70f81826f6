// Node properties, quoted scalars and core tags: splitting a "!tag" and an
// "&anchor" (in either order) off the front of a node's text, decoding the
// text of a single- or double-quoted scalar into its value, and deciding which
// core-schema type a scalar has under one of the tags "!!str", "!!int",
// "!!float", "!!bool" and "!!null". Every YAML parser, the planner, the
// emitter and the equivalence check share these.
//
// "ASCII blank" here means TAB, LF, FF, CR or space; the vertical tab is not
// one.
#pragma once

#include "core/document/yaml_model.h"
#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// The properties in front of a node's text. All offsets are zero-based byte
// offsets into the text that was split.
struct NodeProperties {
    // The last token of the property run that starts with "!".
    std::optional<ByteRange> tag;
    // The last token of the property run that starts with "&".
    std::optional<ByteRange> anchor;
    // The rest after the property run, without trailing ASCII blanks.
    ByteRange content;

    friend bool operator==(const NodeProperties&, const NodeProperties&) = default;
};

// Splits the properties off the front of text[start, end). Allocates nothing.
// A tag written against its value ("!!str" glued to "x") takes the value into
// the tag token.
NodeProperties split_node_properties(std::string_view text, std::size_t start, std::size_t end);

// The same for the byte range of a span; the result is zero-based.
NodeProperties split_node_properties_in_span(std::string_view text, Span span);

enum class QuotedScalarMode : std::uint8_t {
    // What the formatter uses: a raw line break inside single quotes is kept.
    Lenient = 0,
    // For value comparison: a raw line break inside single quotes fails.
    StrictSingleQuoted = 2,
};

// The value of a quoted scalar, given with both quotes; nothing when the text
// is not one valid quoted scalar. No line folding is done. Inside double
// quotes only the escapes the formatter can write back are accepted: a
// backslash before a space, "_", "N", "L", "P" or any other character not in
// the table fails, and so do a raw line break (an escaped one joins the
// lines and drops the next line's leading spaces and TABs) and a double quote
// that no backslash escapes.
std::optional<std::string> decode_quoted_scalar(std::string_view text, QuotedScalarMode mode);

// Reads exactly `digits` hex digits (2, 4 or 8) from the start of the stream
// that follows "\x", "\u" or "\U"; the value must be a Unicode scalar value.
std::optional<char32_t> decode_hex_escape(std::string_view stream, std::size_t digits);

// The core type of a scalar's value text (quotes included when quoted) under
// an optional tag: without a tag, the type the text has as written; with a
// core tag, that type when the text (decoded first when quoted) has it, else
// Other; any other tag is Other.
YamlCoreType check_core_tag(std::string_view value, std::optional<std::string_view> tag);

// Decimal digits with single underscores between digits: "1_000" yes; "",
// "_1", "1_", "1__0" no.
bool is_decimal_digits(std::string_view text);

} // namespace tovrin
