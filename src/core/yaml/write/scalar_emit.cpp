// Scalar emission: dispatch by plan, and the fixed chain a rendered scalar
// runs through. The first rule of the chain that writes ends it: quoted text
// with line breaks to a literal block, long text to ">-", the plain writer,
// the core-tag writer, re-styling of quoted text, quoting of unsafe plain
// text, and last the scalar's own text with its continuation lines moved.
// A block scalar keeps its header and has its body re-folded or
// re-indented. A scalar formatted as Markdown becomes a "|" block holding
// the Markdown planned for it; a block scalar holding a nested Markdown
// document is written with that document. Scalars for an outside formatter
// are written as read: no formatter is run here.
#include "core/yaml/write/scalar_emit.h"

#include "core/ascii.h"
#include "core/document/blocks.h"
#include "core/emit.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/wrap/render.h"
#include "core/yaml/plan/external_scalar.h"
#include "core/yaml/plan/markdown_scalar.h"
#include "core/yaml/plan/typing.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/write/block_scalar_emit.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/emit_properties.h"
#include "core/yaml/write/emit_region.h"
#include "core/yaml/write/scalar_rewrite.h"
#include "core/yaml/write/scalar_writers.h"

#include <algorithm>
#include <variant>

namespace tovrin {

namespace {

// Where the scalar's own text begins: its first property, or its value.
std::size_t scalar_text_start(const YamlScalar& scalar) {
    std::size_t start = scalar.value.begin_offset();
    for (const Span span : {scalar_extras(scalar).tag, scalar_extras(scalar).anchor}) {
        if (span.present()) {
            start = std::min(start, span.begin_offset());
        }
    }
    return start;
}

bool is_blank_text(std::string_view text) {
    return trim_ascii_whitespace(text).empty();
}

// The scalar as the source has it, from its first property on: the caller
// has written what stands before it on its line (a key and ": ", or "- "),
// so the node span, which for a value on a key or item line starts at the
// line's start, cannot be copied whole. Continuation lines move with the
// first line.
void write_scalar_as_read(std::string& output, const YamlEmitContext& context, const YamlNode& node,
                          const YamlScalar& scalar, std::optional<std::uint64_t> continuation) {
    const Source& source = *context.source;
    const std::size_t start = scalar_text_start(scalar);
    const std::string_view text =
        trim_ascii_whitespace_end(range_text(source.text, start, node.span.end_offset()));
    if (has_line_break(text)) {
        output.append(continuation_indent(
            text, continuation_base_column(output, source, start, continuation)));
    } else {
        output.append(text);
    }
    output.append(span_line_ending(source.text, node.span));
}

// Whether the first line of the text that is not empty starts with white
// space: under a bare "|" a reader would take that line's indentation for
// the body's and read the lines after it wrongly.
bool starts_indented(std::string_view text) {
    const std::size_t first = text.find_first_not_of("\r\n");
    return first != std::string_view::npos && (text[first] == ' ' || text[first] == '\t');
}

// The body of a block scalar whose body already stands at the target column,
// with lines of 1 to `target` spaces before its last content line emptied.
void write_body_at_its_column(std::string& output, std::string_view body, std::uint64_t target) {
    // Lines are cut at every CR and every LF.
    std::size_t boundary = 0; // the end of the last content line of the part
    bool short_space_line = false;
    bool short_space_line_before_boundary = false;
    for (std::size_t at = 0; at <= body.size();) {
        std::size_t end = find_line_break(body, at);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        const std::string_view line = body.substr(at, end - at);
        if (!is_blank_text(line)) {
            const std::size_t spaces = std::min(line.find_first_not_of(' '), line.size());
            if (spaces < target) {
                break;
            }
            boundary = end;
            short_space_line_before_boundary = short_space_line;
        } else if (!line.empty() && line.size() <= target &&
                   line.find_first_not_of(' ') == std::string_view::npos) {
            short_space_line = true;
        }
        if (end == body.size()) {
            break;
        }
        at = end + 1;
    }
    if (!short_space_line_before_boundary) {
        output.append(body);
        return;
    }
    output.append(reindent_text(body.substr(0, boundary), target, target));
    output.append(body.substr(boundary));
}

// Puts the digit in place of the indentation digit of a block scalar header
// line; false when the header has none.
bool replace_indent_digit(std::string& header, char digit) {
    const std::size_t end = find_comment_start(header, 0).value_or(header.size());
    const std::size_t indicator = std::string_view(header).substr(0, end).find_last_of("|>");
    if (indicator == std::string_view::npos) {
        return false;
    }
    for (std::size_t at = indicator + 1; at < end; ++at) {
        if (header[at] >= '1' && header[at] <= '9') {
            header[at] = digit;
            return true;
        }
    }
    return false;
}

} // namespace

std::uint64_t block_body_column(std::string& header, std::string_view source_text,
                                const YamlNode& node, const YamlScalar& scalar,
                                const FormatOptions& options, std::uint64_t continuation,
                                std::optional<std::uint64_t>& source_indent) {
    const bool digit =
        scalar_extras(scalar).header && scalar_extras(scalar).header->explicit_indent;
    const std::string_view body = span_text(source_text, scalar_extras(scalar).body);
    std::uint64_t target = continuation;
    if (digit) {
        target = (target >= options.indent_width ? target - options.indent_width : 0) +
                 scalar_extras(scalar).header->indent_digit;
    }
    if (digit) {
        source_indent = scalar_extras(scalar).header->indent_column +
                        scalar_extras(scalar).header->indent_digit;
        // A body moved left onto or past a comment line that follows it
        // would take the comment in: it stays at its column, under a digit
        // counted from its key's new column.
        const std::uint64_t parent = target - scalar_extras(scalar).header->indent_digit;
        if (target < *source_indent && *source_indent - parent <= 9 &&
            comment_line_follows_at(source_text, node, target) &&
            replace_indent_digit(header, static_cast<char>('0' + (*source_indent - parent)))) {
            target = *source_indent;
        }
    } else {
        source_indent = first_content_line_indent(body);
        // A comment line after the body stands left of the body's source
        // column; a body moved left onto or past it would take it in, so the
        // body stays at its column, which is still deeper than its key.
        if (source_indent && target < *source_indent &&
            comment_line_follows_at(source_text, node, target)) {
            target = *source_indent;
        }
    }
    return target;
}

namespace {

void emit_block_scalar_body(std::string& output, const YamlEmitContext& context,
                            const YamlNode& node, const YamlScalar& scalar,
                            const FormatOptions& options,
                            std::optional<std::uint64_t> continuation) {
    const std::string_view source_text = context.source->text;
    std::string header = block_scalar_header(source_text, scalar);
    const std::string_view body = span_text(source_text, scalar_extras(scalar).body);
    if (!continuation) {
        output.append(header);
        if (std::optional<std::string> folded =
                reflow_block_scalar_text(source_text, node, options, std::nullopt)) {
            output.append(*folded);
        } else {
            output.append(body);
        }
        return;
    }
    std::optional<std::uint64_t> source_indent;
    const std::uint64_t target =
        block_body_column(header, source_text, node, scalar, options, *continuation, source_indent);
    output.append(header);
    const std::size_t body_start = output.size();
    if (std::optional<std::string> folded =
            reflow_block_scalar_text(source_text, node, options, target)) {
        output.append(*folded);
    } else if (!source_indent) {
        output.append(body);
    } else if (*source_indent != target) {
        output.append(reindent_text(body, *source_indent, target));
    } else {
        write_body_at_its_column(output, body, target);
    }
    // A header line that ends with a lone CR, over a first body line of
    // spaces now emptied: the body's LF would join that CR into one CR LF and
    // the empty line would be gone, so it ends with a CR as well.
    if (body_start > 0 && output[body_start - 1] == '\r' && body_start < output.size() &&
        output[body_start] == '\n') {
        output[body_start] = '\r';
    }
}

void emit_flow_scalar(std::string& output, const YamlEmitContext& context, std::uint32_t index,
                      const YamlNode& node, const YamlScalar& scalar, const FormatOptions& options,
                      std::optional<std::uint64_t> continuation, bool at_line_start) {
    const Source& source = *context.source;
    const std::string_view source_text = source.text;
    const std::string_view value = trim_ascii_whitespace(span_text(source_text, scalar.value));

    // An empty value behind a tag or an anchor: the properties as written.
    if (value.empty() &&
        (scalar_extras(scalar).tag.present() || scalar_extras(scalar).anchor.present())) {
        output.append(trim_ascii_whitespace_end(
            range_text(source_text, scalar_text_start(scalar), node.span.end_offset())));
        output.append(span_line_ending(source_text, node.span));
        return;
    }

    // A typed plain scalar: null and bool spellings normalised.
    if (scalar.style == YamlScalarStyle::Plain && !scalar_extras(scalar).tag.present() &&
        !scalar_extras(scalar).anchor.present() && scalar.core_type != YamlCoreType::String) {
        std::optional<std::string_view> text;
        switch (scalar.core_type) {
        case YamlCoreType::Null:
            text = null_text(value);
            break;
        case YamlCoreType::Bool:
            text = normalize_bool_text(value);
            break;
        default:
            text = value;
            break;
        }
        if (text) {
            output.append(*text);
            push_comment_and_ending(output, source_text, node, scalar);
            return;
        }
    }

    const std::string_view line_break =
        span_line_ending_or(source_text, node.span, options.newline);
    const std::string_view node_text = span_text(source_text, node.span);
    const bool ends_with_break =
        !node_text.empty() && (node_text.back() == '\n' || node_text.back() == '\r');

    // The rewrites below each ask whether the scalar's text is safe plain.
    PlainBlockSafetyMemo plain_safety;
    if (std::optional<std::string> literal = quoted_to_literal_block(
            source, node, options, continuation, line_break, ends_with_break, &plain_safety)) {
        output.append(*literal);
        return;
    }
    if (std::optional<std::string> folded = fold_long_flow_scalar(
            source, node, options, continuation, line_break, ends_with_break)) {
        output.append(*folded);
        return;
    }
    if (emit_plain_scalar(output, context, index, continuation, &plain_safety)) {
        return;
    }
    if (std::optional<std::string> tagged = render_tagged_core_scalar(source_text, node, false)) {
        output.append(*tagged);
        push_comment_and_ending(output, source_text, node, scalar);
        return;
    }
    if (std::optional<std::string> restyled = choose_flow_scalar_style(source_text, node, false)) {
        if (at_line_start &&
            document_marker_line(*restyled).kind != DocumentMarkerKind::NotMarker) {
            // Plain at a line's start it would read as a document marker.
            *restyled = quote_scalar_text(*restyled, scalar.style == YamlScalarStyle::SingleQuoted);
        }
        output.append(*restyled);
        push_comment_and_ending(output, source_text, node, scalar);
        return;
    }
    if (std::optional<std::string> quoted =
            quote_unsafe_plain_scalar(source, node, &plain_safety)) {
        output.append(*quoted);
        return;
    }
    if (has_line_break(value)) {
        output.append(continuation_indent(
            value,
            continuation_base_column(output, source, scalar.value.begin_offset(), continuation)));
    } else {
        output.append(value);
    }
    push_comment_and_ending(output, source_text, node, scalar);
}

// A Markdown-tagged scalar whose value is empty: its properties and "".
void emit_empty_markdown_scalar(std::string& output, const YamlEmitContext& context,
                                const YamlNode& node, const YamlScalar& scalar) {
    const Source& source = *context.source;
    const NodeProperties properties = split_node_properties_in_span(source.text, scalar.value);
    const std::string prefix = scalar_properties_text(source, node, properties.content.start);
    if (!prefix.empty()) {
        output.append(prefix);
        output += ' ';
    }
    output += "\"\"";
    push_comment_and_ending(output, source.text, node, scalar);
}

// Written as a block, a Markdown value is read back as a document of its own,
// whose writer drops the blanks that end lines (a kept hard break and
// protected text aside): so does the value's writer, or the next run would
// change it.
std::string trimmed_as_a_document(const RenderedText& written) {
    OutputWriter trimmed = new_output_writer("", true, written.text.size());
    write_protected_text(trimmed, written);
    return std::move(trimmed.text);
}

// The formatted body of a Markdown scalar, from its plan, or the error of a
// code chunk in it. Chunks go to the file's formatters and leave their notes
// with the file, as chunks anywhere else do; `first_line` is the file line
// of the scalar's text.
Expected<std::string, Diagnostic> markdown_scalar_body(const EmbeddedMarkdownPlan& plan,
                                                       const FormatterRegistry* registry,
                                                       ChildDocumentWriter write_document,
                                                       std::uint64_t first_line) {
    const std::string_view text = plan.source->text;
    switch (plan.kind) {
    case EmbeddedMarkdownKind::Pieces: {
        RenderedText writer;
        writer.text.reserve(text.size());
        if (std::optional<Diagnostic> error = emit_wrap_plan(
                plan.pieces, text, writer, NestedEmission{registry, first_line, write_document})) {
            return unexpected(std::move(*error));
        }
        return trimmed_as_a_document(writer);
    }
    case EmbeddedMarkdownKind::Document:
        if (plan.document) {
            const FormatterRegistry no_formatters;
            internal_check(write_document != nullptr,
                           "a Markdown scalar is written with the output assembly");
            auto emitted =
                write_document(*plan.source, *plan.document, plan.document_options,
                               registry ? *registry : no_formatters, false, first_line - 1);
            if (!emitted) {
                return unexpected(std::move(emitted.error()));
            }
            return trimmed_as_a_document(*emitted);
        }
        return std::string(text);
    case EmbeddedMarkdownKind::Verbatim:
        break;
    case EmbeddedMarkdownKind::Deferred:
        internal_error("internal error: a Markdown scalar's plan was put off");
    }
    return std::string(text);
}

// A flow scalar formatted as Markdown: a literal block with clip chomping,
// its tag and anchor kept before the "|", its body the formatted Markdown
// one indentation step in (or under the continuation column).
std::optional<Diagnostic> emit_markdown_flow_scalar(std::string& output,
                                                    const YamlEmitContext& context,
                                                    const YamlNode& node, const YamlScalar& scalar,
                                                    const FormatOptions& options,
                                                    std::optional<std::uint64_t> continuation) {
    if (scalar_extras(scalar).markdown_plan == nullptr) {
        internal_error("retained inline Markdown scalar");
    }
    const EmbeddedMarkdownPlan& plan = *scalar_extras(scalar).markdown_plan;
    if (is_no_markdown_text(plan)) {
        return std::nullopt;
    }
    if (plan.kind == EmbeddedMarkdownKind::Verbatim) {
        // Text the Markdown reader refused (an error in its front matter,
        // say): as a block its body would be read as Markdown again, and the
        // next run would fail on it. The scalar keeps its source.
        write_scalar_as_read(output, context, node, scalar, continuation);
        return std::nullopt;
    }
    const Source& source = *context.source;
    const std::string_view line_break =
        span_line_ending_or(source.text, node.span, options.newline);
    const NodeProperties properties = split_node_properties_in_span(source.text, scalar.value);
    const std::string_view prefix = trim_ascii_whitespace(
        range_text(source.text, scalar.value.begin_offset(), properties.content.start));

    std::string written;
    written.append(prefix);
    if (!prefix.empty()) {
        written += ' ';
    }
    if (plan.source->text.empty()) {
        // Written on one line, like the empty value it reads as: it ends as
        // read, so that a file without a final line break keeps none ("!md"
        // alone at the end becomes this text, which must format to itself).
        written += "\"\"";
        push_comment_and_ending(written, source.text, node, scalar);
        output.append(written);
        return std::nullopt;
    }
    written += '|';
    push_trimmed_span(written, source.text, scalar_extras(scalar).trailing_comment);
    written.append(line_break);

    const std::uint64_t first_line = line_column_at(source, scalar.value.begin_offset()).line;
    Expected<std::string, Diagnostic> formatted =
        markdown_scalar_body(plan, context.registry, yaml_document_writer(context), first_line);
    if (!formatted) {
        return std::move(formatted.error());
    }
    std::string body = std::move(*formatted);
    if (starts_indented(body)) {
        // It would need an indentation indicator, counted from a parent
        // column this writer does not know: the scalar keeps its source.
        write_scalar_as_read(output, context, node, scalar, continuation);
        return std::nullopt;
    }
    const std::uint64_t column =
        continuation ? *continuation : node_line_indent(source, node, options.indent_width).indent;
    if (comment_line_follows_at(source, node, column) ||
        blank_line_would_join_the_block(source, node, false)) {
        // A comment line after the scalar at or past the body column, or a
        // line of only spaces, would be read as the block's last line: the
        // scalar keeps its source.
        write_scalar_as_read(output, context, node, scalar, continuation);
        return std::nullopt;
    }
    if (body.empty() || (body.back() != '\n' && body.back() != '\r')) {
        body.append(line_break);
    }
    // Lines are cut at LF, and every line ends like the header line: the
    // Markdown writer chose its endings for a text that had none, and the
    // next run reads the block with the header's ending and writes that.
    // A blank line gets no indentation: read back as a block scalar, a line
    // of spaces no longer than the body column is written empty, and the
    // second run must not change what the first one wrote.
    for (std::size_t at = 0; at < body.size();) {
        std::size_t end = body.find('\n', at);
        end = end == std::string::npos ? body.size() : end + 1;
        const std::string_view line = std::string_view(body).substr(at, end - at);
        std::size_t content_end = line.size();
        if (line.ends_with("\r\n")) {
            content_end -= 2;
        } else if (line.ends_with('\n') || line.ends_with('\r')) {
            content_end -= 1;
        }
        const std::string_view content = line.substr(0, content_end);
        if (!content.empty()) {
            push_spaces(written, column);
            written.append(content);
        }
        written.append(line_break);
        at = end;
    }
    output.append(written);
    return std::nullopt;
}

} // namespace

std::optional<Diagnostic> emit_scalar_node(std::string& output, const YamlEmitContext& context,
                                           std::uint32_t index, const FormatOptions& options,
                                           std::optional<std::uint64_t> continuation_indent) {
    const YamlNode& node = emit_node_at(context, index);
    switch (node.plan.kind) {
    case RenderPlanKind::Rendered:
        return emit_yaml_scalar(output, context, index, options, std::nullopt, false);
    case RenderPlanKind::NestedDocument: {
        const FormatterRegistry no_formatters;
        return emit_markdown_block_scalar(output, context, index, options,
                                          context.registry ? *context.registry : no_formatters,
                                          node.plan.document, continuation_indent);
    }
    case RenderPlanKind::EmbeddedFormatter:
        if (std::optional<EmbeddedScalarAnswer> answer =
                run_planned_external_scalar(context, index)) {
            if (answer->kind == EmbeddedScalarKind::Failed) {
                return std::move(answer->error);
            }
            if (answer->kind == EmbeddedScalarKind::Formatted) {
                emit_formatted_block_scalar(output, context, index, answer->body,
                                            options.indent_width);
                return std::nullopt;
            }
        }
        // Kept as read; so is a scalar without a body, which the parser
        // never gives a formatter.
        break;
    case RenderPlanKind::Default:
    case RenderPlanKind::Verbatim:
        break;
    }
    output.append(span_text(context.source->text, node.span));
    return std::nullopt;
}

std::optional<Diagnostic> emit_yaml_scalar(std::string& output, const YamlEmitContext& context,
                                           std::uint32_t index, const FormatOptions& options,
                                           std::optional<std::uint64_t> continuation_indent,
                                           bool at_line_start) {
    const YamlNode& node = emit_node_at(context, index);
    const auto* scalar = std::get_if<YamlScalar>(&node.payload);
    const RenderStyle style = node.plan.style;
    if (scalar == nullptr || node.plan.kind != RenderPlanKind::Rendered ||
        (style != RenderStyle::EmptyMarkdownScalar && style != RenderStyle::MarkdownScalar &&
         style != RenderStyle::RenderedScalar)) {
        internal_error("internal error: entered unreachable code: non-scalar YAML render plan "
                       "used for scalar output");
    }
    if (style == RenderStyle::EmptyMarkdownScalar) {
        emit_empty_markdown_scalar(output, context, node, *scalar);
        return std::nullopt;
    }
    if (style == RenderStyle::MarkdownScalar) {
        return emit_markdown_flow_scalar(output, context, node, *scalar, options,
                                         continuation_indent);
    }
    if (scalar_extras(*scalar).body.present()) {
        emit_block_scalar_body(output, context, node, *scalar, options, continuation_indent);
        return std::nullopt;
    }
    emit_flow_scalar(output, context, index, node, *scalar, options, continuation_indent,
                     at_line_start);
    return std::nullopt;
}

std::optional<std::string> markdown_scalar_text(std::string_view source_text,
                                                std::uint64_t content_start,
                                                std::uint64_t content_end, YamlScalarStyle style) {
    const std::string_view content =
        trim_ascii_whitespace(range_text(source_text, content_start, content_end));
    switch (style) {
    case YamlScalarStyle::SingleQuoted:
    case YamlScalarStyle::DoubleQuoted:
        if (const std::optional<std::string_view> inner = quoted_inner_text(content)) {
            return std::string(*inner);
        }
        return decode_quoted_scalar(content, QuotedScalarMode::Lenient);
    case YamlScalarStyle::Literal:
    case YamlScalarStyle::Folded:
        return std::nullopt;
    case YamlScalarStyle::Plain:
        break;
    }
    // YAML drops the blanks that end a plain scalar's lines when it folds
    // them. As Markdown they are not nothing (two spaces make a hard break,
    // one keeps a line from being laid out), and a block scalar written
    // from the text would not keep them either: they go here.
    std::string text;
    text.reserve(content.size());
    LineIterator lines{content, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        text += trim_spaces_and_tabs_end(line->content);
        text += line->terminator;
    }
    return text;
}

} // namespace tovrin
