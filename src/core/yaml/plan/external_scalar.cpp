// Outside formatters on YAML block scalars. The formatter sees the body as
// plain text at column zero; its answer is put back at the body's source
// column by the block scalar writers, with the chomping indicator (and,
// for an answer that starts indented, an indentation digit) made to fit the
// new body.
#include "core/yaml/plan/external_scalar.h"

#include "core/formatter_registry.h"
#include "core/hashpipe.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/source.h"
#include "core/yaml/plan/typing.h"
#include "core/yaml/write/block_scalar_emit.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/emit_region.h"
#include "core/yaml/write/scalar_writers.h"

#include <variant>

namespace tovrin {

namespace {

// Whether every character of the text may stand raw in a block scalar: line
// breaks are LF or CR LF (a lone CR would break a line where the text has
// none), and nothing else is a control character, a byte-order mark, a
// noncharacter, or a Unicode line or paragraph separator (line breaks to
// older readers).
bool block_scalar_can_hold(std::string_view text) {
    std::string without_crlf;
    without_crlf.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            continue;
        }
        without_crlf.push_back(text[at]);
    }
    return !has_non_printable_char(without_crlf) &&
           without_crlf.find("\xE2\x80\xA8") == std::string::npos &&
           without_crlf.find("\xE2\x80\xA9") == std::string::npos;
}

} // namespace

EmbeddedScalarAnswer emit_external_block_scalar(const YamlEmitContext& context, std::uint32_t index,
                                                const FormatOptions& options,
                                                const FormatterRegistry& registry,
                                                std::string_view name) {
    const YamlNode& node = emit_node_at(context, index);
    const auto* scalar = std::get_if<YamlScalar>(&node.payload);
    if (scalar == nullptr || !scalar_extras(*scalar).body.present()) {
        return EmbeddedScalarAnswer{};
    }
    const Source& source = *context.source;
    const std::uint64_t line =
        line_column_at(source, scalar_extras(*scalar).body.begin_offset()).line;
    const std::uint64_t column = source_block_body_column(context, index, options.indent_width);
    const std::string chunk =
        reindent_text(span_text(source.text, scalar_extras(*scalar).body), column, 0);
    const HashpipeSplit split = split_hashpipe_header(chunk);

    FormatterRun run = run_embedded_formatter(registry, name, split.rest, line);
    switch (run.kind) {
    case FormatterRunKind::Failed:
        return EmbeddedScalarAnswer{EmbeddedScalarKind::Failed, {}, std::move(run.error)};
    case FormatterRunKind::Unchanged:
        return EmbeddedScalarAnswer{EmbeddedScalarKind::KeepSource, {}, std::nullopt};
    case FormatterRunKind::Formatted:
        break;
    }
    if (!scalar_extras(*scalar).header_line.present()) {
        internal_error("external block scalars have headers");
    }
    const std::string_view header_ending =
        span_line_ending_or(source.text, scalar_extras(*scalar).header_line, options.newline);
    std::string& text = run.text;
    ensure_line_break(text, header_ending);
    if (header_ending == "\r\n") {
        text = with_crlf_line_breaks(text);
    }
    std::string body(split.header);
    body.append(text);
    // An answer that a block scalar cannot hold as it is stays unwritten:
    // the file keeps the scalar as read rather than text that reads back
    // as something else.
    if (!block_scalar_can_hold(body) ||
        new_body_indent(context, index, body, options.indent_width).kind ==
            NewBodyIndentKind::Unwritable) {
        return EmbeddedScalarAnswer{EmbeddedScalarKind::KeepSource, {}, std::nullopt};
    }
    return EmbeddedScalarAnswer{EmbeddedScalarKind::Formatted, std::move(body), std::nullopt};
}

std::optional<EmbeddedScalarAnswer> run_planned_external_scalar(const YamlEmitContext& context,
                                                                std::uint32_t index) {
    const YamlNode& node = emit_node_at(context, index);
    const std::optional<std::string>& name = emit_node_state(context, index).formatter;
    if (node.plan.kind != RenderPlanKind::EmbeddedFormatter || !name ||
        !std::holds_alternative<YamlScalar>(node.payload)) {
        return std::nullopt;
    }
    const FormatterRegistry no_formatters;
    return emit_external_block_scalar(context, index, context.options,
                                      context.registry ? *context.registry : no_formatters, *name);
}

} // namespace tovrin
