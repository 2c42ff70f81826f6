#include "core/yaml/read/block_scalar.h"

#include "core/internal_error.h"
#include "core/source.h"
#include "core/yaml/plan/markdown_scalar.h"
#include "core/yaml/plan/region_states.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/read/trivia.h"

#include <utility>

namespace tovrin {

namespace {

// An error of the Markdown read from a block scalar's body, moved from the
// body's own text to where that text stands in the region: the body's first
// line down, and the removed indentation right on a line that had it.
Diagnostic body_error_in_region(const Source& region, Diagnostic error, const Source& body,
                                std::uint64_t body_start, std::uint64_t body_column) {
    const std::uint64_t first_line = line_column_at(region, body_start).line;
    if (error.line >= 1 && error.line <= body.lines.size()) {
        const std::size_t region_line = first_line - 1 + (error.line - 1);
        const std::size_t body_length = line_content_text(body, error.line - 1).size();
        if (region_line < region.lines.size() &&
            line_content_text(region, region_line).size() >= body_length + body_column) {
            error.column += body_column;
        }
    }
    error.line += first_line - 1;
    return error;
}

} // namespace

YamlNodeResult parse_block_scalar(YamlPlanContext& context, const BlockScalarHeader& header) {
    if (std::optional<Diagnostic> error =
            reject_positioned_directive(context, header.trailing_comment)) {
        return unexpected(std::move(*error));
    }
    const std::uint32_t state_index = directive_state_for_target(context.tracker, context.document,
                                                                 DirectiveTargetKind::YamlScalar);
    const std::string_view text = context.source->text;
    const NodeProperties properties =
        split_node_properties(text, header.header_text_start, header.header_text_end);

    bool markdown = context.document.states[state_index].markdown == TriState::Yes;
    if (properties.tag) {
        const std::string_view tag = range_text(text, properties.tag->start, properties.tag->end);
        markdown = markdown || tag == "!md" || tag == "!markdown";
    }
    const bool folded =
        properties.content.start < properties.content.end && text[properties.content.start] == '>';
    if (folded && context.document.states[state_index].formatter) {
        return unexpected(
            embedded_formatter_target_error(context, state_index, header.header_text_start));
    }

    std::optional<std::uint32_t> nested_document;
    const YamlBlockScalarHeader indicators{header.indent_column, header.chomping,
                                           header.explicit_indent, header.indent_digit};
    const std::string_view body_text = range_text(text, header.body_start, header.body_end);
    // The Markdown is the body without its indentation, in a Source of its
    // own: read in place, a body at column 4 would be indented code. A body
    // that reaches past the scalar's value (a comment line left of the body
    // column) has none: the scalar is then an ordinary one, written as read.
    std::optional<std::string> markdown_text;
    if (markdown) {
        markdown_text = markdown_block_scalar_text(body_text, indicators);
    }
    if (markdown_text && !markdown_text->empty() && markdown_text->back() != '\n' &&
        markdown_text->back() != '\r') {
        // A body that ends the file without a line break is written with the
        // header's line ending after it; read with that ending, its lines
        // are filled with the line ending they get on the next run.
        markdown_text->append(
            line_terminator_of(text, new_span(header.header_line_start, header.header_line_end)));
    }
    if (markdown_text) {
        const FormatOptions options =
            markdown_options_for_state(context.options, context.document.states[state_index]);
        Source body = source_from_text(std::move(*markdown_text));
        Expected<Document, Diagnostic> parsed = yaml_markdown_formatter(context).parse(
            body, 0, body.text.size(), options, *context.config,
            context.plan_while_parsing ? 0 : 2);
        if (!parsed) {
            // The error stands where the body stands in the region.
            return unexpected(body_error_in_region(
                *context.source, std::move(parsed.error()), body, header.body_start,
                block_scalar_body_column(body_text, indicators).value_or(0)));
        }
        parsed->source = std::move(body);
        internal_check(context.document.children.size() < 4294967295U,
                       "nested document count exceeded u32::MAX");
        nested_document = static_cast<std::uint32_t>(context.document.children.size());
        context.document.children.push_back(std::move(*parsed));
    }

    context.cursor = yaml_line_of_offset(context, header.node_end - 1) + 1;

    YamlScalar scalar;
    scalar.value = new_span(header.header_text_start, header.header_text_end);
    YamlScalarExtras& extras = edit_scalar_extras(scalar);
    extras.nested_document = nested_document;
    extras.header = YamlBlockScalarHeader{header.indent_column, header.chomping,
                                          header.explicit_indent, header.indent_digit};
    extras.header_line = new_span(header.header_line_start, header.header_line_end);
    extras.body = new_span(header.body_start, header.body_end);
    if (properties.tag) {
        extras.tag = new_span(properties.tag->start, properties.tag->end);
    }
    if (properties.anchor) {
        extras.anchor = new_span(properties.anchor->start, properties.anchor->end);
    }
    if (header.trailing_comment) {
        extras.trailing_comment =
            new_span(header.trailing_comment->start, header.trailing_comment->end);
    }
    scalar.style = folded ? YamlScalarStyle::Folded : YamlScalarStyle::Literal;
    scalar.core_type = YamlCoreType::String;
    return push_yaml_node(context, new_yaml_node(std::move(scalar), header.node_start,
                                                 header.node_end, {}, state_index));
}

} // namespace tovrin
