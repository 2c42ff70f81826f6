// Writing one scalar node of a planned YAML region. The entry point
// emit_scalar_node dispatches on the node's plan; a rendered scalar goes
// through emit_yaml_scalar, which runs a fixed chain of rewrites (literal
// block for awkward quoted text, ">-" for long text, the plain writer, the
// core-tag writer, re-styling, quoting of unsafe plain text) and falls back
// to the scalar's own text, re-indented where needed. A scalar formatted as
// Markdown is written as a "|" block from its Markdown plan, a block scalar
// holding a nested Markdown document with that document, and a block scalar
// for an outside formatter with the formatter's answer.
#pragma once

#include "core/diagnostic.h"
#include "core/document/yaml_model.h"
#include "core/options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

struct YamlEmitContext;

// Any scalar node, by its plan: Rendered through emit_yaml_scalar, a nested
// Markdown document through emit_markdown_block_scalar, a block scalar for an
// outside formatter with its answer, every other plan as its node span's
// text. Success, or the one error of a nested document or outside formatter.
std::optional<Diagnostic>
emit_scalar_node(std::string& output, const YamlEmitContext& context, std::uint32_t node,
                 const FormatOptions& options,
                 std::optional<std::uint64_t> continuation_indent = std::nullopt);

// A scalar planned Rendered with a scalar style. The continuation
// indentation is the column under which a rewritten scalar's further lines
// stand when it follows a key and ": " or a "- " on the same output line;
// at_line_start is set when it starts an output line (a document root).
// The error is that of a code chunk in a Markdown scalar.
std::optional<Diagnostic> emit_yaml_scalar(std::string& output, const YamlEmitContext& context,
                                           std::uint32_t node, const FormatOptions& options,
                                           std::optional<std::uint64_t> continuation_indent,
                                           bool at_line_start);

// The column the body of a block scalar is written at under the writer's
// continuation column: that column, or with an indentation digit the digit
// counted from one indentation width left of it. A body moved left onto a
// comment line that follows it would take the comment in: it then stays at
// its source column (a digit in the header is changed to match). The
// source body column is left in `source_indent` (nothing for a body of blank
// lines without a digit).
std::uint64_t block_body_column(std::string& header, std::string_view source_text,
                                const YamlNode& node, const YamlScalar& scalar,
                                const FormatOptions& options, std::uint64_t continuation,
                                std::optional<std::uint64_t>& source_indent);

// The text of a scalar that is to be formatted as Markdown: a plain content
// as written, a quoted one's value; nothing for a block scalar or a quoted
// text that does not decode. [start, end) is the scalar's content.
std::optional<std::string> markdown_scalar_text(std::string_view source_text,
                                                std::uint64_t content_start,
                                                std::uint64_t content_end, YamlScalarStyle style);

} // namespace tovrin
