// The writers of plain, quoted and tagged scalars that stay flow scalars, and
// the two text re-indenters every scalar writer uses. A multi-line plain or
// quoted scalar is never re-wrapped here: its lines stay as written and only
// their indentation follows the parent. Null and bool spellings are
// normalised, an unsafe one-line plain text is quoted, and the text behind a
// core tag is normalised to the tag's type, always keeping the value a YAML
// reader gets.
#pragma once

#include "core/document/yaml_model.h"
#include "core/source.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

struct PlainBlockSafetyMemo;

struct YamlEmitContext;

// The scalar payload of a node; a node of another kind is an internal error.
const YamlScalar& scalar_payload_of(const YamlNode& node);

// The scalar's content: what its value span holds after the tag and anchor,
// trimmed of TAB, LF, FF, CR and space.
std::string_view scalar_content_text(std::string_view source_text, const YamlScalar& scalar);

// Whether the text holds a CR or an LF.
bool has_line_break(std::string_view text);

// Single or double quoted.
bool is_quoted_style(YamlScalarStyle style);

// The scalar's trailing comment (trimmed) and its node's line ending.
void push_comment_and_ending(std::string& output, std::string_view source_text,
                             const YamlNode& node, const YamlScalar& scalar);

// A plain scalar without tag, anchor or block parts: null and bool spellings
// normalised, an unsafe one-line text quoted, the continuation lines of a
// multi-line text moved with its first line. Whether it wrote the scalar
// (with its comment and line ending); nothing is written when it declines.
bool emit_plain_scalar(std::string& output, const YamlEmitContext& context, std::uint32_t node,
                       std::optional<std::uint64_t> continuation_indent,
                       PlainBlockSafetyMemo* plain_safety = nullptr);

// A one-line plain string (an anchor allowed) that is not safe as plain text
// in block context, quoted, followed by its trailing comment and the node
// span's line ending; nothing when the scalar is safe or not such a scalar.
// `plain_safety` may carry the answer for this scalar's text.
std::optional<std::string> quote_unsafe_plain_scalar(const Source& source, const YamlNode& node,
                                                     PlainBlockSafetyMemo* plain_safety = nullptr);

// A scalar with a core tag, or an untagged typed plain text, with its text
// normalised to the type and its properties in front; nothing when the text
// does not have the tag's type or the scalar is no such scalar.
std::optional<std::string> render_tagged_core_scalar(std::string_view source_text,
                                                     const YamlNode& node, bool inside_flow);

// The one-line text render_inline_scalar writes for the node, or nothing when
// it writes nothing (a tagged or anchored scalar it cannot render).
std::optional<std::string> render_inline_scalar_text(std::string_view source_text,
                                                     const YamlNode& node, bool inside_flow);

// Writes a scalar on one line, as an item of a flow collection when
// inside_flow is set; whether it wrote anything (the caller falls back
// otherwise). No comment and no line ending are written.
bool render_inline_scalar(std::string& output, const YamlEmitContext& context, std::uint32_t node,
                          bool inside_flow);

// The shift (in columns, negative to the left) by which the continuation
// lines of a scalar whose value starts at the zero-based source offset move,
// given the output written so far and the continuation indentation.
std::int64_t continuation_base_column(std::string_view output_so_far, const Source& source,
                                      std::uint64_t value_start,
                                      std::optional<std::uint64_t> continuation_indent);

// The text with every line after the first moved by the shift; empty lines
// stay empty. Each line keeps its own ending.
std::string continuation_indent(std::string_view text, std::int64_t shift);

// Every line of the text with `removed` leading spaces taken off (when it has
// them) and `added` spaces put in front; lines of spaces only keep what lies
// beyond `removed`, or become empty. Each line keeps its own ending (LF, CR LF
// or a lone CR).
std::string reindent_text(std::string_view text, std::uint64_t removed, std::uint64_t added);

} // namespace tovrin
