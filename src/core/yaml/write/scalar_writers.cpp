// Plain, quoted and tagged scalar writers and the text re-indenters. Every
// writer here either produces the scalar's text or declines and leaves the
// scalar to its caller's next rule; none changes the value a YAML reader
// gets: spellings are only normalised within their core type, quoting is
// chosen by the typing rules, and a text that holds line breaks is never
// re-quoted (its line folding would change).
#include "core/yaml/write/scalar_writers.h"

#include "core/ascii.h"
#include "core/byte_search.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/yaml/plan/typing.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/emit_region.h"

#include <variant>

namespace tovrin {

const YamlScalar& scalar_payload_of(const YamlNode& node) {
    const auto* scalar = std::get_if<YamlScalar>(&node.payload);
    internal_check(scalar != nullptr, "scalar writer called for a node that is not a scalar");
    return *scalar;
}

std::string_view scalar_content_text(std::string_view source_text, const YamlScalar& scalar) {
    const NodeProperties properties = split_node_properties_in_span(source_text, scalar.value);
    return trim_ascii_whitespace(
        range_text(source_text, properties.content.start, properties.content.end));
}

bool has_line_break(std::string_view text) {
    return find_either_byte(text, '\r', '\n') != std::string_view::npos;
}

bool is_quoted_style(YamlScalarStyle style) {
    return style == YamlScalarStyle::SingleQuoted || style == YamlScalarStyle::DoubleQuoted;
}

void push_comment_and_ending(std::string& output, std::string_view source_text,
                             const YamlNode& node, const YamlScalar& scalar) {
    push_trimmed_span(output, source_text, scalar_extras(scalar).trailing_comment);
    output.append(span_line_ending(source_text, node.span));
}

namespace {

// The value text: the value span (properties included), trimmed.
std::string_view value_text(std::string_view source_text, const YamlScalar& scalar) {
    return trim_ascii_whitespace(span_text(source_text, scalar.value));
}

// The normalised spelling of a plain null or bool (empty, "null", "Null",
// "NULL" to "null", "~" kept, the six bool spellings to "true"/"false").
std::optional<std::string_view> normalised_core_text(std::string_view text, YamlCoreType type) {
    if (type == YamlCoreType::Null) {
        return null_text(text);
    }
    if (type == YamlCoreType::Bool) {
        return normalize_bool_text(text);
    }
    return std::nullopt;
}

} // namespace

std::string reindent_text(std::string_view text, std::uint64_t removed, std::uint64_t added) {
    std::string result;
    result.reserve(text.size() + added * 8);
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        const std::string_view content = line->content;
        std::string_view terminator = line->terminator;
        if (!content.empty()) {
            const std::size_t spaces = content.find_first_not_of(' ');
            if (spaces == std::string_view::npos) {
                // Spaces only: what lies beyond the removed indentation stays.
                if (content.size() > removed) {
                    result.append(added, ' ');
                    result.append(content.size() - removed, ' ');
                } else if (terminator == "\n" && result.ends_with('\r')) {
                    // Emptied after a lone CR, its LF would join that CR
                    // into one CR LF and the line would be gone: it ends
                    // with a CR as well.
                    terminator = "\r";
                }
            } else {
                const std::size_t cut = spaces >= removed ? removed : 0;
                result.append(added, ' ');
                result.append(content.substr(cut));
            }
        }
        result.append(terminator);
    }
    return result;
}

namespace {

// The text with every line after the first moved by the shift, or nothing
// when a line lacks the indentation a move to the left would remove.
std::optional<std::string> shifted_continuation_lines(std::string_view text, std::int64_t shift) {
    std::string result;
    result.reserve(text.size() + 64);
    const std::uint64_t removed = shift < 0 ? static_cast<std::uint64_t>(-shift) : 0;
    LineIterator lines{text, 0};
    bool first = true;
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        std::string_view content = line->content;
        if (first || content.empty()) {
            first = false;
        } else if (shift > 0) {
            result.append(static_cast<std::size_t>(shift), ' ');
        } else {
            const std::size_t spaces = std::min(content.find_first_not_of(' '), content.size());
            if (spaces < removed) {
                if (trim_ascii_whitespace(content).empty()) {
                    // A line of white space too short to move keeps its place.
                    result.append(line->line);
                    continue;
                }
                return std::nullopt;
            }
            content.remove_prefix(removed);
        }
        result.append(content);
        result.append(line->terminator);
    }
    return result;
}

} // namespace

std::string continuation_indent(std::string_view text, std::int64_t shift) {
    if (shift == 0 || !has_line_break(text)) {
        return std::string(text);
    }
    // A quoted scalar's later lines may stand left of where a move to the
    // left would take them; such a scalar is written as it stands.
    std::optional<std::string> shifted = shifted_continuation_lines(text, shift);
    return shifted ? std::move(*shifted) : std::string(text);
}

std::int64_t continuation_base_column(std::string_view output_so_far, const Source& source,
                                      std::uint64_t value_start,
                                      std::optional<std::uint64_t> continuation_indent) {
    std::int64_t indent = 0;
    std::uint64_t line_start = 0;
    if (!source.lines.empty()) {
        const std::size_t line = source_line_of(source, value_start);
        line_start = source.lines[line].start;
        indent = static_cast<std::int64_t>(
            skip_bom_and_indent(line_content_text(source, line)).content_column);
    }
    const std::int64_t value_column = static_cast<std::int64_t>(value_start - line_start);
    if (continuation_indent && value_column == indent) {
        // The value stood on its own line below its key.
        return static_cast<std::int64_t>(*continuation_indent) - indent;
    }
    const std::size_t break_at = output_so_far.find_last_of("\r\n");
    const std::string_view current =
        break_at == std::string_view::npos ? output_so_far : output_so_far.substr(break_at + 1);
    const std::size_t spaces = std::min(current.find_first_not_of(' '), current.size());
    return static_cast<std::int64_t>(spaces) - indent;
}

std::optional<std::string> quote_unsafe_plain_scalar(const Source& source, const YamlNode& node,
                                                     PlainBlockSafetyMemo* plain_safety) {
    const YamlScalar& scalar = scalar_payload_of(node);
    if (scalar.style != YamlScalarStyle::Plain || scalar.core_type != YamlCoreType::String ||
        scalar_extras(scalar).tag.present() || scalar_extras(scalar).header_line.present() ||
        scalar_extras(scalar).body.present()) {
        return std::nullopt;
    }
    const std::string_view content = scalar_content_text(source.text, scalar);
    if (has_line_break(content) || plain_safe_in_block(content, plain_safety)) {
        return std::nullopt;
    }
    std::string text = render_core_scalar_text(source.text, node, quote_scalar_text(content, true));
    push_comment_and_ending(text, source.text, node, scalar);
    return text;
}

bool emit_plain_scalar(std::string& output, const YamlEmitContext& context, std::uint32_t index,
                       std::optional<std::uint64_t> continuation,
                       PlainBlockSafetyMemo* plain_safety) {
    const YamlNode& node = emit_node_at(context, index);
    const YamlScalar& scalar = scalar_payload_of(node);
    const Source& source = *context.source;
    if (scalar.style != YamlScalarStyle::Plain || scalar_extras(scalar).tag.present() ||
        scalar_extras(scalar).anchor.present() || scalar_extras(scalar).header_line.present() ||
        scalar_extras(scalar).body.present()) {
        return false;
    }
    const std::string_view value = value_text(source.text, scalar);
    if (scalar.core_type == YamlCoreType::Null || scalar.core_type == YamlCoreType::Bool) {
        const std::optional<std::string_view> normal =
            normalised_core_text(value, scalar.core_type);
        if (!normal) {
            return false;
        }
        output.append(*normal);
    } else if (std::optional<std::string> quoted =
                   quote_unsafe_plain_scalar(source, node, plain_safety)) {
        output.append(*quoted);
        return true;
    } else if (has_line_break(value)) {
        output.append(continuation_indent(
            value,
            continuation_base_column(output, source, scalar.value.begin_offset(), continuation)));
    } else {
        output.append(value);
    }
    push_comment_and_ending(output, source.text, node, scalar);
    return true;
}

std::optional<std::string> render_tagged_core_scalar(std::string_view source_text,
                                                     const YamlNode& node, bool inside_flow) {
    const YamlScalar& scalar = scalar_payload_of(node);
    if (scalar_extras(scalar).trailing_comment.present() ||
        scalar_extras(scalar).header_line.present()) {
        return std::nullopt;
    }
    const bool plain = scalar.style == YamlScalarStyle::Plain;
    if (!scalar_extras(scalar).tag.present() &&
        !(plain &&
          (scalar_extras(scalar).anchor.present() || scalar.core_type != YamlCoreType::String))) {
        return std::nullopt;
    }
    const std::string_view content = scalar_content_text(source_text, scalar);
    // A text over several lines is folded by a YAML reader; written again on
    // one line (or quoted) it would not be the same value.
    if (has_line_break(content)) {
        return std::nullopt;
    }
    std::string decoded;
    std::string_view text = content;
    if (starts_with_quote(content)) {
        std::optional<std::string> value = decode_quoted_scalar(content, QuotedScalarMode::Lenient);
        if (!value) {
            return std::nullopt;
        }
        decoded = std::move(*value);
        text = decoded;
    }
    if (!scalar_extras(scalar).tag.present()) {
        if (scalar_extras(scalar).anchor.present() || !plain) {
            return std::nullopt;
        }
        const std::optional<std::string_view> normal = normalised_core_text(text, scalar.core_type);
        if (!normal) {
            return std::nullopt;
        }
        return std::string(*normal);
    }
    const std::string_view tag = span_text(source_text, scalar_extras(scalar).tag);
    std::string normal;
    if (tag == "!!int" || tag == "!!float") {
        const PlainScalarType wanted =
            tag == "!!int" ? PlainScalarType::Int : PlainScalarType::Float;
        if (is_plain_of_type(text) != wanted) {
            return std::nullopt;
        }
        normal = text;
    } else if (tag == "!!str") {
        normal = keeps_plain_meaning(text, inside_flow) ? std::string(text)
                                                        : quote_scalar_text(text, true);
    } else if (tag == "!!bool") {
        const std::optional<std::string_view> value = normalize_bool_text(text);
        if (!value) {
            return std::nullopt;
        }
        normal = *value;
    } else if (tag == "!!null") {
        const std::optional<std::string_view> value = null_text(text);
        if (!value) {
            return std::nullopt;
        }
        normal = *value;
    } else {
        return std::nullopt;
    }
    return render_core_scalar_text(source_text, node, normal);
}

namespace {

// Whether the block writer keeps a plain text plain: line breaks and TABs
// are written as read there, other unsafe text is quoted.
bool plain_stays_in_block(std::string_view value) {
    return has_line_break(value) || value.find('\t') != std::string_view::npos ||
           plain_safe_in_block(value);
}

} // namespace

std::optional<std::string> render_inline_scalar_text(std::string_view source_text,
                                                     const YamlNode& node, bool inside_flow) {
    const YamlScalar& scalar = scalar_payload_of(node);
    const std::string_view value = value_text(source_text, scalar);
    const bool plain = scalar.style == YamlScalarStyle::Plain;
    const bool has_properties =
        scalar_extras(scalar).tag.present() || scalar_extras(scalar).anchor.present();
    if (plain && !has_properties && !scalar_extras(scalar).header_line.present() &&
        !scalar_extras(scalar).trailing_comment.present()) {
        if (scalar.core_type == YamlCoreType::Null || scalar.core_type == YamlCoreType::Bool) {
            if (const std::optional<std::string_view> normal =
                    normalised_core_text(value, scalar.core_type)) {
                return std::string(*normal);
            }
        } else if (inside_flow ? plain_safe_in_flow(value) : plain_stays_in_block(value)) {
            return std::string(value);
        } else {
            // A flow item written in block form: the block writer would quote
            // it on the next run (a leading no-break space, say).
            return quote_scalar_text(value, true);
        }
    }
    if (std::optional<std::string> tagged =
            render_tagged_core_scalar(source_text, node, inside_flow)) {
        return tagged;
    }
    if (has_properties) {
        return std::nullopt;
    }
    const bool quoted = is_quoted_style(scalar.style);
    if (quoted && scalar.core_type == YamlCoreType::String &&
        !scalar_extras(scalar).header_line.present() && !scalar_extras(scalar).body.present()) {
        if (const std::optional<std::string_view> inner = quoted_inner_text(value)) {
            if (quoted_text_may_be_plain(*inner, inside_flow)) {
                return std::string(*inner);
            }
        }
    }
    if (std::optional<std::string> restyled =
            choose_flow_scalar_style(source_text, node, inside_flow)) {
        return restyled;
    }
    if (!inside_flow || !plain || plain_safe_in_flow(value)) {
        return std::string(value);
    }
    return quote_scalar_text(value, true);
}

bool render_inline_scalar(std::string& output, const YamlEmitContext& context, std::uint32_t index,
                          bool inside_flow) {
    std::optional<std::string> text =
        render_inline_scalar_text(context.source->text, emit_node_at(context, index), inside_flow);
    if (!text) {
        return false;
    }
    output.append(*text);
    return true;
}

} // namespace tovrin
