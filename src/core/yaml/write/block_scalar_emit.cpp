// Block scalar headers and bodies: the header of a source block scalar, the
// chomping indicator recomputed for a new body, the normalised header line,
// and a new body re-indented at the block scalar's body column.
#include "core/yaml/write/block_scalar_emit.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/emit_entries.h"
#include "core/yaml/write/emit_region.h"
#include "core/yaml/write/flow_render.h"
#include "core/yaml/write/scalar_writers.h"

#include <variant>

namespace tovrin {

namespace {

enum class BodyChomping : std::uint8_t { Strip, Clip, Keep };

// Strip without a final line break, keep when the final break follows
// another break or is all the body holds (clip would drop a body that is
// one empty line), clip otherwise (CR LF counts as one break).
BodyChomping body_chomping(std::string_view body) {
    const SplitLineEnding last = split_line_ending(body);
    if (last.ending.empty()) {
        return BodyChomping::Strip;
    }
    const std::string_view before = last.content;
    if (before.empty() || before.back() == '\n' || before.back() == '\r') {
        return BodyChomping::Keep;
    }
    return BodyChomping::Clip;
}

// Whether a reader that finds the body's indentation by itself would find
// the column the body is written at: not when the first line holding more
// than spaces starts with a space (that space would count as indentation),
// nor when a spaces-only line before it is longer than the column (readers
// reject it, or take its spaces for indentation).
bool indentation_detectable(std::string_view body) {
    LineIterator lines{body, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        const std::string_view content = line->content;
        const std::size_t spaces = content.find_first_not_of(' ');
        if (spaces == std::string_view::npos) {
            if (!content.empty()) {
                return false;
            }
            continue;
        }
        return spaces == 0;
    }
    return true;
}

} // namespace

std::string block_scalar_header(std::string_view source_text, const YamlScalar& scalar) {
    internal_check(scalar_extras(scalar).header_line.present(), "block scalars have headers");
    std::string header(trim_ascii_whitespace(span_text(source_text, scalar.value)));
    if (scalar_extras(scalar).nested_document && scalar.style == YamlScalarStyle::Folded) {
        // Markdown in a folded scalar is written as a literal one.
        const std::size_t end = find_comment_start(header, 0).value_or(header.size());
        const std::size_t indicator = std::string_view(header).substr(0, end).rfind('>');
        if (indicator != std::string_view::npos) {
            header[indicator] = '|';
        }
    }
    push_trimmed_span(header, source_text, scalar_extras(scalar).trailing_comment);
    header.append(span_line_ending(source_text, scalar_extras(scalar).header_line));
    return header;
}

std::string rebuild_header_prefix(std::string_view line) {
    const SplitLineEnding split = split_line_ending(line);
    std::string_view content = split.content;
    std::size_t prefix_length = starts_with_bom(content) ? 3 : 0;
    while (prefix_length < content.size() && content[prefix_length] == ' ') {
        ++prefix_length;
    }
    std::string result(content.substr(0, prefix_length));
    content = trim_ascii_whitespace_end(content.substr(prefix_length));
    if (content == "-") {
        result.push_back('-');
    } else if (content.size() > 1 && content.front() == '-' &&
               unicode_white_space_length_at(content, 1) > 0) {
        std::size_t value = 1;
        while (std::size_t length = unicode_white_space_length_at(content, value)) {
            value += length;
        }
        result.append("- ");
        result.append(normalize_flow_value_text(content.substr(value)));
    } else {
        // A ":" inside the comment is no separator: the comment keeps its
        // bytes as written.
        const std::string_view before_comment =
            content.substr(0, find_comment_start(content, 0).value_or(content.size()));
        if (const std::optional<std::size_t> colon = scan_mapping_separator(before_comment)) {
            result.append(trim_ascii_whitespace_end(content.substr(0, *colon)));
            result.push_back(':');
            const std::string value = normalize_flow_value_text(content.substr(*colon + 1));
            if (!value.empty()) {
                result.push_back(' ');
                result.append(value);
            }
        } else {
            result.append(content);
        }
    }
    result.append(split.ending);
    return result;
}

std::string rewrite_block_scalar_header(std::string_view header_line, std::string_view body,
                                        std::optional<std::uint8_t> indent_digit) {
    const std::string line = rebuild_header_prefix(header_line);
    const SplitLineEnding split = split_line_ending(line);
    const std::string_view rest = split.content;
    const std::size_t comment = find_comment_start(rest, 0).value_or(rest.size());
    const std::size_t indicator = rest.substr(0, comment).find_last_of("|>");
    if (indicator == std::string_view::npos) {
        return line;
    }
    std::size_t after = indicator + 1;
    char digit = 0;
    while (after < comment && (rest[after] == '+' || rest[after] == '-' ||
                               (rest[after] >= '1' && rest[after] <= '9'))) {
        if (rest[after] != '+' && rest[after] != '-') {
            digit = rest[after];
        }
        ++after;
    }
    std::string result(rest.substr(0, indicator + 1));
    if (digit != 0) {
        result.push_back(digit);
    } else if (indent_digit) {
        internal_check(*indent_digit >= 1 && *indent_digit <= 9,
                       "indentation indicators are one digit");
        result.push_back(static_cast<char>('0' + *indent_digit));
    }
    switch (body_chomping(body)) {
    case BodyChomping::Strip:
        result.push_back('-');
        break;
    case BodyChomping::Keep:
        result.push_back('+');
        break;
    case BodyChomping::Clip:
        break;
    }
    result.append(rest.substr(after));
    result.append(split.ending);
    return result;
}

std::uint64_t source_block_body_column(const YamlEmitContext& context, std::uint32_t index,
                                       std::uint64_t indent_width) {
    const YamlNode& node = emit_node_at(context, index);
    const YamlScalar& scalar = scalar_payload_of(node);
    if (scalar_extras(scalar).header && scalar_extras(scalar).header->explicit_indent) {
        return scalar_extras(scalar).header->indent_column +
               scalar_extras(scalar).header->indent_digit;
    }
    if (const std::optional<std::uint64_t> indent = first_content_line_indent(
            span_text(context.source->text, scalar_extras(scalar).body))) {
        return *indent;
    }
    return node_line_indent(*context.source, node, indent_width).indent;
}

NewBodyIndent new_body_indent(const YamlEmitContext& context, std::uint32_t index,
                              std::string_view body, std::uint64_t indent_width) {
    const YamlScalar& scalar = scalar_payload_of(emit_node_at(context, index));
    internal_check(scalar_extras(scalar).header.has_value(), "block scalars have headers");
    if (scalar_extras(scalar).header->explicit_indent || indentation_detectable(body)) {
        return NewBodyIndent{NewBodyIndentKind::AsHeader, 0};
    }
    // The digit counts from the column of the collection the scalar sits in.
    const std::uint64_t column = source_block_body_column(context, index, indent_width);
    const std::uint64_t parent = scalar_extras(scalar).header->indent_column;
    if (column <= parent || column - parent > 9) {
        return NewBodyIndent{NewBodyIndentKind::Unwritable, 0};
    }
    return NewBodyIndent{NewBodyIndentKind::Digit, static_cast<std::uint8_t>(column - parent)};
}

std::string write_block_scalar_body(const YamlEmitContext& context, std::uint32_t index,
                                    std::string_view body, std::uint64_t indent_width,
                                    std::optional<std::uint64_t> writer_column) {
    if (!scalar_extras(scalar_payload_of(emit_node_at(context, index))).body.present()) {
        return std::string(body);
    }
    if (writer_column) {
        return reindent_text(body, 0, *writer_column);
    }
    // A new body carries no indentation of its own: every line gets the
    // column in front, and lines already indented keep their depth beyond
    // it (code nested in code stays nested).
    return reindent_text(body, 0, source_block_body_column(context, index, indent_width));
}

namespace {

std::optional<std::uint8_t> header_digit_for(const YamlEmitContext& context, std::uint32_t index,
                                             std::string_view body, std::uint64_t indent_width) {
    const NewBodyIndent indent = new_body_indent(context, index, body, indent_width);
    internal_check(indent.kind != NewBodyIndentKind::Unwritable,
                   "a new block scalar body is checked before it is written");
    if (indent.kind == NewBodyIndentKind::Digit) {
        return indent.digit;
    }
    return std::nullopt;
}

} // namespace

void emit_block_scalar(std::string& output, const YamlEmitContext& context, std::uint32_t index,
                       std::string_view body, std::uint64_t indent_width) {
    const YamlNode& node = emit_node_at(context, index);
    const std::string header = block_scalar_header(context.source->text, scalar_payload_of(node));
    output.append(rewrite_block_scalar_header(
        header, body, header_digit_for(context, index, body, indent_width)));
    output.append(write_block_scalar_body(context, index, body, indent_width));
}

void emit_formatted_block_scalar(std::string& output, const YamlEmitContext& context,
                                 std::uint32_t index, std::string_view body,
                                 std::uint64_t indent_width) {
    const YamlNode& node = emit_node_at(context, index);
    const YamlScalar& scalar = scalar_payload_of(node);
    internal_check(scalar_extras(scalar).header_line.present(), "block scalars have headers");
    output.append(rewrite_block_scalar_header(
        span_text(context.source->text, scalar_extras(scalar).header_line), body,
        header_digit_for(context, index, body, indent_width)));
    output.append(write_block_scalar_body(context, index, body, indent_width));
}

} // namespace tovrin
