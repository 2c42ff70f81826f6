#include "core/yaml/read/scalar_value.h"

#include "core/ascii.h"
#include "core/yaml/read/flow_value.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/read/trivia.h"

#include <utility>

namespace tovrin {
namespace {

std::optional<std::string_view> range_of(std::string_view text, std::optional<ByteRange> range) {
    if (!range) {
        return std::nullopt;
    }
    return range_text(text, range->start, range->end);
}

Span span_of(std::optional<ByteRange> range) {
    return range ? new_span(range->start, range->end) : Span{};
}

// Whether the line at the index ends a scalar that may take following lines,
// for a line that is not blank.
bool ends_continuation(std::string_view content, YamlContinuation mode, std::uint64_t column,
                       std::uint64_t minimum_column) {
    const std::size_t first = skip_ascii_blanks(content, 0);
    if (first < content.size() && content[first] == '#') {
        return true;
    }
    if (document_marker_line(content).kind != DocumentMarkerKind::NotMarker ||
        is_yaml_directive_line(content)) {
        return true;
    }
    const std::size_t line_column = skip_bom_and_indent(content).content_column;
    if (mode == YamlContinuation::Deeper) {
        return line_column < minimum_column;
    }
    // A YAML reader continues a plain scalar on every line indented past the
    // node that holds it, even one left of the scalar's first line ("k:" over
    // "      aa" over "   bb" is "aa bb").
    if (line_column < minimum_column) {
        return true;
    }
    if (line_column > column) {
        return false;
    }
    // A "- " or "? " line at or left of the scalar's own column is more of
    // its text to a YAML reader ("a" over "-  r" is "a -  r"): inside a plain
    // scalar no indicator starts a node. A "key:" or ": " line there ends it;
    // such a text is not valid YAML, and the lines are kept as read.
    return find_mapping_colon(content, line_column).has_value() ||
           indicator_at(content, line_column, ':');
}

} // namespace

namespace {

// The payload of the value [value_start, value_end), which ends with no
// blank, split into `properties` and the trimmed `content` after them.
YamlScalar scalar_payload_of_split(std::string_view text, std::uint64_t value_start,
                                   std::uint64_t value_end, const NodeProperties& properties,
                                   const ByteRange& content,
                                   std::optional<ByteRange> trailing_comment) {
    const std::string_view content_text = range_text(text, content.start, content.end);
    YamlScalar scalar;
    if (content.start == content.end && (properties.tag || properties.anchor)) {
        // Properties alone: the value is the empty text just after them.
        scalar.value = new_span(properties.content.start, properties.content.start);
    } else {
        scalar.value = new_span(value_start, value_end);
    }
    set_scalar_tag(scalar, span_of(properties.tag));
    set_scalar_anchor(scalar, span_of(properties.anchor));
    set_scalar_trailing_comment(scalar, span_of(trailing_comment));
    if (!content_text.empty() && content_text.front() == '\'') {
        scalar.style = YamlScalarStyle::SingleQuoted;
    } else if (!content_text.empty() && content_text.front() == '"') {
        scalar.style = YamlScalarStyle::DoubleQuoted;
    }
    scalar.core_type = check_core_tag(content_text, range_of(text, properties.tag));
    return scalar;
}

} // namespace

YamlScalar yaml_scalar_payload(std::string_view text, std::uint64_t value_start,
                               std::uint64_t value_end, std::optional<ByteRange> trailing_comment) {
    // Blanks after the value on its last line are not part of it.
    while (value_end > value_start && is_ascii_whitespace(text[value_end - 1])) {
        --value_end;
    }
    const NodeProperties properties = split_node_properties(text, value_start, value_end);
    const ByteRange content = trim_span(text, properties.content.start, properties.content.end);
    return scalar_payload_of_split(text, value_start, value_end, properties, content,
                                   trailing_comment);
}

YamlNodeResult parse_scalar_value(YamlPlanContext& context, std::uint64_t minimum_column,
                                  std::vector<YamlTriviaSpan> pending) {
    const std::size_t line = context.cursor;
    const std::string_view content = yaml_line_content(context, line);
    const std::size_t line_start = yaml_line_start(context, line);
    const std::size_t column = skip_bom_and_indent(content).content_column;

    YamlNodeResult result = std::uint32_t{0};
    if (const std::optional<QuotedValueExtent> quoted =
            multiline_quoted_value_at(*context.source, line, context.limit, column, line_start)) {
        result = parse_multiline_quoted_scalar(context, *quoted);
    } else {
        YamlScalarExtent extent;
        extent.node_start = line_start;
        extent.node_end = yaml_line_end(context, line);
        extent.value_start = line_start + column;
        std::size_t value_end = content.size();
        if (const std::optional<std::size_t> comment = find_comment_start(content, column)) {
            value_end = value_end_before_comment(content, column, *comment);
            extent.trailing_comment = ByteRange{line_start + *comment, line_start + content.size()};
        }
        extent.value_end = line_start + value_end;
        context.cursor = line + 1;
        result = parse_multiline_scalar(context, extent, YamlContinuation::OwnColumn, column,
                                        minimum_column);
        // No entry parser reads a directive after a scalar on its own line,
        // not even after properties alone: it would govern nothing, and once
        // the empty value is written out the next run would refuse it.
        if (result && *result != 0 &&
            std::holds_alternative<YamlScalar>(context.model.nodes[*result - 1].payload)) {
            if (std::optional<Diagnostic> error =
                    reject_positioned_directive(context, extent.trailing_comment)) {
                return unexpected(std::move(*error));
            }
        }
    }
    if (result && *result != 0) {
        context.model.nodes[*result - 1].leading_trivia = store_yaml_trivia(context.model, pending);
    }
    return result;
}

YamlNodeResult parse_multiline_quoted_scalar(YamlPlanContext& context,
                                             const QuotedValueExtent& report) {
    if (std::optional<Diagnostic> error =
            reject_positioned_directive(context, report.trailing_comment)) {
        return unexpected(std::move(*error));
    }
    const std::uint32_t state = directive_state_for_target(context.tracker, context.document,
                                                           DirectiveTargetKind::YamlScalar);
    if (context.document.states[state].formatter) {
        return unexpected(embedded_formatter_target_error(context, state, report.value_start));
    }
    context.cursor = yaml_line_of_offset(context, report.node_end - 1) + 1;
    YamlScalar scalar = yaml_scalar_payload(context.source->text, report.value_start,
                                            report.value_end, report.trailing_comment);
    return push_yaml_node(
        context, new_yaml_node(std::move(scalar), report.node_start, report.node_end, {}, state));
}

YamlNodeResult parse_multiline_scalar(YamlPlanContext& context, const YamlScalarExtent& extent,
                                      YamlContinuation mode, std::uint64_t column,
                                      std::uint64_t minimum_column) {
    const std::string_view text = context.source->text;
    const NodeProperties properties =
        split_node_properties(text, extent.value_start, extent.value_end);
    const ByteRange content = trim_span(text, properties.content.start, properties.content.end);
    const std::string_view content_text = range_text(text, content.start, content.end);

    if (!content_text.empty()) {
        if (std::optional<Diagnostic> error =
                reject_positioned_directive(context, extent.trailing_comment)) {
            return unexpected(std::move(*error));
        }
        if (is_opening_bracket(content_text.front())) {
            // Only a bracket the flow helpers did not accept reaches here; the
            // flow builder keeps it as an opaque node or reports it.
            FlowCollectionExtent flow;
            flow.kind = extent.trailing_comment ? FlowExtentKind::ClosedWithComment
                                                : FlowExtentKind::Closed;
            if (extent.trailing_comment) {
                flow.comment = *extent.trailing_comment;
            }
            flow.node_start = extent.node_start;
            flow.node_end = extent.node_end;
            flow.value_start = extent.value_start;
            flow.value_end = extent.value_end;
            flow.collection_start = content.start;
            flow.collection_end = content.end;
            return parse_flow_collection(context, flow, {});
        }
    }

    const std::uint32_t state = directive_state_for_target(context.tracker, context.document,
                                                           DirectiveTargetKind::YamlScalar);
    if (context.document.states[state].formatter) {
        return unexpected(embedded_formatter_target_error(context, state, extent.value_start));
    }

    if (is_alias_value(content_text)) {
        if (std::optional<Diagnostic> error =
                markdown_target_error(context, state, content.start)) {
            return unexpected(std::move(*error));
        }
        YamlAlias alias;
        alias.alias = new_span(content.start, content.end);
        alias.trailing_comment = span_of(extent.trailing_comment);
        return push_yaml_node(context, new_yaml_node(std::move(alias), extent.node_start,
                                                     extent.node_end, {}, state));
    }

    std::uint64_t value_end = extent.value_end;
    std::uint64_t node_end = extent.node_end;
    if (mode != YamlContinuation::None && !content_text.empty() && !extent.trailing_comment &&
        !is_quote(content_text.front())) {
        std::optional<std::size_t> last_taken;
        for (std::size_t line = context.cursor; line < context.limit; ++line) {
            const std::string_view line_content = yaml_line_content(context, line);
            if (is_only_ascii_whitespace(line_content)) {
                continue;
            }
            if (ends_continuation(line_content, mode, column, minimum_column)) {
                break;
            }
            last_taken = line;
        }
        if (last_taken) {
            value_end = yaml_line_start(context, *last_taken) +
                        yaml_line_content(context, *last_taken).size();
            node_end = yaml_line_end(context, *last_taken);
            context.cursor = *last_taken + 1;
        }
    }

    YamlScalar scalar =
        yaml_scalar_payload(text, extent.value_start, value_end, extent.trailing_comment);
    return push_yaml_node(context,
                          new_yaml_node(std::move(scalar), extent.node_start, node_end, {}, state));
}

std::uint32_t parse_inline_value(YamlPlanContext& context, std::uint64_t start, std::uint64_t end) {
    const std::string_view text = context.source->text;
    const ByteRange trimmed = trim_span(text, start, end);
    if (trimmed.start == trimmed.end) {
        return 0;
    }
    const std::uint32_t state =
        directive_state_for_target(context.tracker, context.document, DirectiveTargetKind::None);
    // The text is split once: the flow parse is tried only where its own
    // split would find a bracket, and a scalar's payload is made of the same
    // split (the trimmed text ends with no blank).
    const NodeProperties properties = split_node_properties(text, trimmed.start, trimmed.end);
    const ByteRange content = trim_span(text, properties.content.start, properties.content.end);
    if (content.start != content.end && is_opening_bracket(text[content.start])) {
        if (const std::uint32_t flow =
                parse_inline_flow_collection(context, trimmed.start, trimmed.end, state)) {
            return flow;
        }
    }
    if (is_alias_value(range_text(text, content.start, content.end))) {
        YamlAlias alias;
        alias.alias = new_span(content.start, content.end);
        return append_yaml_node(context.model.nodes, new_yaml_node(std::move(alias), trimmed.start,
                                                                   trimmed.end, {}, state));
    }
    YamlScalar scalar = scalar_payload_of_split(text, trimmed.start, trimmed.end, properties,
                                                content, std::nullopt);
    // Left undecided: the planning pass plans keys after the parse.
    return append_yaml_node(context.model.nodes, new_yaml_node(std::move(scalar), trimmed.start,
                                                               trimmed.end, {}, state));
}

} // namespace tovrin
