// Planning and writing of Markdown held in YAML scalars. The Markdown text of
// a flow scalar is copied into a Source of its own, shared between the node's
// plan and the Markdown formatter, so that re-planning under new options
// formats the same text again without going back to the YAML source.
#include "core/yaml/plan/markdown_scalar.h"

#include "core/ascii.h"
#include "core/directives/scope_options.h"
#include "core/formatter_registry.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/write/block_scalar_emit.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/emit_region.h"
#include "core/yaml/write/scalar_emit.h"
#include "core/yaml/write/scalar_writers.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

namespace tovrin {

bool is_no_markdown_text(const EmbeddedMarkdownPlan& plan) {
    return plan.source == nullptr;
}

std::optional<std::uint64_t> block_scalar_body_column(std::string_view body,
                                                      const YamlBlockScalarHeader& header) {
    if (header.explicit_indent) {
        return header.indent_column + header.indent_digit;
    }
    return first_content_line_indent(body);
}

std::optional<std::string> markdown_block_scalar_text(std::string_view body,
                                                      const YamlBlockScalarHeader& header) {
    const std::optional<std::uint64_t> column = block_scalar_body_column(body, header);
    if (!column) {
        // A body of blank lines holds no text: its lines of spaces are emptied.
        return reindent_text(body, body.size(), 0);
    }
    for (std::size_t at = 0; at < body.size();) {
        std::size_t end = find_line_break(body, at);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        const std::string_view line = body.substr(at, end - at);
        const std::size_t spaces = std::min(line.find_first_not_of(' '), line.size());
        if (!trim_ascii_whitespace(line).empty() && spaces < *column) {
            return std::nullopt;
        }
        at = end + 1;
    }
    return reindent_text(body, *column, 0);
}

void plan_markdown_scalar(const Source& source, YamlNode& node, const FormatOptions& options,
                          const std::vector<DelimiterPair>& pairs, ChildMarkdownFormatter format) {
    auto* scalar = std::get_if<YamlScalar>(&node.payload);
    if (scalar == nullptr) {
        internal_error("internal error: entered unreachable code: inline Markdown scalar plan");
    }
    if (scalar_extras(*scalar).markdown_plan) {
        EmbeddedMarkdownPlan& stored = *edit_scalar_extras(*scalar).markdown_plan;
        if (is_no_markdown_text(stored) ||
            (stored.options == options && stored.delimiters == pairs)) {
            return;
        }
        // The same text, formatted again under the new options and pairs.
        std::shared_ptr<const Source> text = stored.source;
        stored = format(std::move(text), options, pairs, false);
        return;
    }
    const NodeProperties properties = split_node_properties_in_span(source.text, scalar->value);
    std::optional<std::string> text = markdown_scalar_text(source.text, properties.content.start,
                                                           properties.content.end, scalar->style);
    if (!text) {
        // No source: the scalar has no Markdown text, now or later.
        edit_scalar_extras(*scalar).markdown_plan = std::make_unique<EmbeddedMarkdownPlan>();
        return;
    }
    auto shared = std::make_shared<const Source>(source_from_text(std::move(*text)));
    edit_scalar_extras(*scalar).markdown_plan =
        std::make_unique<EmbeddedMarkdownPlan>(format(std::move(shared), options, pairs, false));
}

std::optional<Diagnostic>
emit_markdown_block_scalar(std::string& output, const YamlEmitContext& context, std::uint32_t index,
                           const FormatOptions& options, const FormatterRegistry& registry,
                           std::uint32_t document_index,
                           std::optional<std::uint64_t> continuation) {
    const YamlNode& node = emit_node_at(context, index);
    const auto& scalar = std::get<YamlScalar>(node.payload);
    if (!scalar_extras(scalar).header_line.present()) {
        internal_error("block scalars have headers");
    }
    const std::string_view source_text = context.source->text;
    std::string header = block_scalar_header(source_text, scalar);

    internal_check(document_index < context.document->children.size(),
                   "nested document index out of range");
    Document& child = context.document->children[document_index];
    const FormatOptions nested_options =
        markdown_options_for_state(options, emit_node_state(context, index));
    auto emitted =
        yaml_document_writer(context)(*context.source, child, nested_options, registry, false, 0);
    if (!emitted) {
        return std::move(emitted.error());
    }
    std::string body = std::move(emitted->text);
    if (!body.empty() && body.back() != '\n' && body.back() != '\r') {
        body.append(span_line_ending(source_text, scalar_extras(scalar).header_line));
    }
    if (body.empty() && !span_text(source_text, scalar_extras(scalar).body).empty()) {
        // A body of blanks alone, its last line without a line break at the
        // end of the file, holds no text, yet it is a line: written as an
        // empty one, as a body of blanks with its line break is.
        body.append(
            span_line_ending_or(source_text, scalar_extras(scalar).header_line, options.newline));
    }
    // The document was read without the body's indentation: every line
    // that is not empty gets the writer's body column.
    std::uint64_t column = 0;
    if (continuation) {
        std::optional<std::uint64_t> source_indent;
        column = block_body_column(header, source_text, node, scalar, options, *continuation,
                                   source_indent);
    } else {
        column = source_block_body_column(context, index, options.indent_width);
    }
    output.append(header);
    output.append(write_block_scalar_body(context, index, body, options.indent_width, column));
    return std::nullopt;
}

} // namespace tovrin
