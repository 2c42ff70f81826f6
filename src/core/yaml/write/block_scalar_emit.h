// Block scalar headers and bodies: the header of a source block scalar, the
// chomping indicator recomputed for a new body, the normalised "key: |" or
// "- |" line, and a new body re-indented at the block scalar's body column.
// Used when the body comes from the source and when it is replaced by new
// text (an outside formatter's output, a nested document).
#pragma once

#include "core/document/yaml_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

struct YamlEmitContext;

// The header of a source block scalar: its properties and indicators as
// written, its comment and the header line's ending.
std::string block_scalar_header(std::string_view source_text, const YamlScalar& scalar);

// The header line normalised by rebuild_header_prefix, with its chomping
// indicator set from the body that will follow it, and `indent_digit` as its
// indentation indicator when the line has none.
std::string rewrite_block_scalar_header(std::string_view header_line, std::string_view body,
                                        std::optional<std::uint8_t> indent_digit = std::nullopt);

// One "key: value", "- value" or other line normalised: indentation kept, one
// space after ":" and "-", a flow collection value normalised; the line's own
// ending kept.
std::string rebuild_header_prefix(std::string_view line);

// The column of a source block scalar's body: with an indentation digit the
// header's column plus the digit, else the indentation of the body's first
// line that is not blank, else one indentation width past the node's line.
std::uint64_t source_block_body_column(const YamlEmitContext& context, std::uint32_t node,
                                       std::uint64_t indent_width);

enum class NewBodyIndentKind : std::uint8_t {
    AsHeader,   // the header's own indicators do: a digit it has, or none
    Digit,      // the header needs `digit` as its indentation indicator
    Unwritable, // no digit fits: the body cannot replace the scalar's
};

struct NewBodyIndent {
    NewBodyIndentKind kind = NewBodyIndentKind::AsHeader;
    std::uint8_t digit = 0; // 1 to 9, with Digit only
};

// What the header of block scalar `node` needs so that `body` (without
// indentation of its own), written at the source body column, reads back as
// itself: a body whose first text line starts with a space, or that starts
// with a spaces-only line, needs an indentation digit (the body column less
// the column of the collection the scalar sits in).
NewBodyIndent new_body_indent(const YamlEmitContext& context, std::uint32_t node,
                              std::string_view body, std::uint64_t indent_width);

// The body text, which has no indentation of its own (a formatted nested
// document, an outside formatter's answer), indented at the block scalar's
// body column: every line that is not empty gets the column in front. The
// column is `column` (the writer's body column) when given, else the source
// body's.
std::string write_block_scalar_body(const YamlEmitContext& context, std::uint32_t node,
                                    std::string_view body, std::uint64_t indent_width,
                                    std::optional<std::uint64_t> column = std::nullopt);

// A block scalar after a key and ": " or a "- " that the caller wrote, with
// a new body: the rebuilt header, then the body.
void emit_block_scalar(std::string& output, const YamlEmitContext& context, std::uint32_t node,
                       std::string_view body, std::uint64_t indent_width);

// A block scalar whose whole header line comes from the source, with a new
// body: the rebuilt header line, then the body.
void emit_formatted_block_scalar(std::string& output, const YamlEmitContext& context,
                                 std::uint32_t node, std::string_view body,
                                 std::uint64_t indent_width);

} // namespace tovrin
