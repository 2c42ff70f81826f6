// Protection and the render plan of one node, the scalar plans with the
// block-scalar re-indentation check, and the planning pass over a region.
#include "core/yaml/plan/render_plan.h"

#include "core/ascii.h"
#include "core/byte_search.h"
#include "core/directives/scope_options.h"
#include "core/internal_error.h"
#include "core/saturating.h"
#include "core/yaml/plan/entry_plan.h"
#include "core/yaml/plan/markdown_scalar.h"
#include "core/yaml/plan/table_plan.h"
#include "core/yaml/plan/typing.h"
#include "core/yaml/plan/verbatim_layout.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/plan_context.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/write/emit_region.h"
#include "core/yaml/write/scalar_emit.h"
#include "core/yaml/write/scalar_rewrite.h"

namespace tovrin {

namespace {

// Whether the Markdown text of a flow scalar can become the body of a "|"
// block with the same value. A multi-line plain scalar whose span holds a
// comment would take the comment into its text; a control character, a
// byte-order mark or a noncharacter cannot stand raw in a block body, nor a
// line or paragraph separator, which YAML 1.1 readers take as a line break.
bool markdown_text_fits_literal_block(std::string_view source_text, const YamlScalar& scalar,
                                      const ByteRange& content, std::string_view text) {
    if (has_non_printable_char(text) || has_unicode_line_separator(text)) {
        return false;
    }
    if (scalar.style != YamlScalarStyle::Plain) {
        return true;
    }
    // Inside a plain scalar a "#" after white space always starts a comment.
    const std::string_view written = range_text(source_text, content.start, content.end);
    if (find_either_byte(written, '\r', '\n') == std::string_view::npos) {
        return true;
    }
    for (std::size_t at = written.find('#'); at != std::string_view::npos;
         at = written.find('#', at + 1)) {
        if (at > 0 && (written[at - 1] == ' ' || written[at - 1] == '\t' ||
                       written[at - 1] == '\n' || written[at - 1] == '\r')) {
            return false;
        }
    }
    return true;
}

bool is_markdown_tag(std::string_view tag) {
    return tag == "!md" || tag == "!markdown";
}

// Whether the text holds some pair's opening text and, after its first
// occurrence, the closing text.
bool holds_template_expression(std::string_view text, const std::vector<DelimiterPair>& pairs) {
    if (!contains_template_delimiter(text, pairs)) {
        return false;
    }
    for (const DelimiterPair& pair : pairs) {
        if (pair.open.empty() || pair.close.empty()) {
            continue;
        }
        const std::size_t open = text.find(pair.open);
        if (open != std::string_view::npos &&
            text.find(pair.close, open + pair.open.size()) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Whether a plain scalar over several lines holds a line that a YAML reader
// would not take as plain text once the lines are laid out anew: one with
// ": " or " #" in it, or ending with ":". The line grammar here reads such a
// line as a continuation (its first ":" is not followed by a blank, as in
// "knitr:::html_vignette:"), but written after its key it would read as a
// nested mapping or a comment.
bool plain_lines_unsafe(std::string_view value) {
    if (find_either_byte(value, '\r', '\n') == std::string_view::npos) {
        return false;
    }
    std::size_t at = 0;
    while (at <= value.size()) {
        std::size_t end = find_either_byte(value, '\r', '\n', at);
        if (end == std::string_view::npos) {
            end = value.size();
        }
        const std::string_view line = trim_ascii_whitespace(value.substr(at, end - at));
        if (line.find(": ") != std::string_view::npos ||
            line.find(" #") != std::string_view::npos || (!line.empty() && line.back() == ':')) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

// The plan of a block sequence or mapping in its own context.
RenderPlan block_collection_plan(YamlPlanContext& context, std::uint32_t index, bool compact,
                                 const DirectiveState& state) {
    const YamlMeasureContext measure = measure_context_for_plan(context);
    const YamlNode& node = context.model.nodes[index - 1];
    const std::uint64_t available =
        saturating_sub(context.options.line_width, source_indent_of(measure, index));
    // A compact rendering refuses a collection with leading trivia (it has
    // no place for a comment or a blank line above its first entry).
    const auto fits = [&]() {
        const std::optional<std::uint64_t> width = collection_inline_width(measure, index);
        return node.leading_trivia.empty() && width && *width <= available;
    };
    Span hint;
    if (const auto* sequence = yaml_block_sequence_if(node)) {
        hint = sequence->collapse_hint;
        if (!hint.present() && state.table != TriState::Unset) {
            return plan_yaml_table(measure, sequence->items, state.table)
                       ? rendered_plan(RenderStyle::Table)
                       : plan_of(RenderPlanKind::Verbatim);
        }
    } else {
        hint = yaml_block_mapping(node).collapse_hint;
    }
    if (hint.present()) {
        return fits() ? rendered_plan(RenderStyle::Compact) : plan_of(RenderPlanKind::Verbatim);
    }
    if (compact && fits()) {
        return rendered_plan(RenderStyle::Compact);
    }
    return plan_of(RenderPlanKind::Default);
}

// The plan of a flow sequence or mapping in its own context.
RenderPlan flow_collection_plan(YamlPlanContext& context, std::uint32_t index, bool compact,
                                const DirectiveState& state) {
    if (state.table != TriState::Unset) {
        return plan_of(RenderPlanKind::Verbatim);
    }
    const YamlMeasureContext measure = measure_context_for_plan(context);
    const bool multi_line =
        flow_node_spans_lines(*context.source, context.model.nodes[index - 1], compact);
    const RenderPlan no_width =
        plan_of(multi_line ? RenderPlanKind::Verbatim : RenderPlanKind::Default);
    const std::optional<std::uint64_t> width = value_width_cached(measure, index);
    if (!width) {
        return no_width;
    }
    const std::uint64_t indent = source_indent_of(measure, index);
    const std::uint64_t line_width = context.options.line_width;
    if (indent + *width <= line_width && !multi_line) {
        return rendered_plan(RenderStyle::InlineFlow);
    }
    const YamlNode& node = context.model.nodes[index - 1];
    const Span comment = yaml_node_kind(node) == YamlNodeKind::FlowSequence
                             ? yaml_flow_sequence(node).trailing_comment
                             : yaml_flow_mapping(node).trailing_comment;
    if (comment.present()) {
        // A one-line collection with a comment after it stays on its line.
        return multi_line ? plan_of(RenderPlanKind::Verbatim)
                          : rendered_plan(RenderStyle::InlineFlow);
    }
    if (block_expansion_fits(measure, index, indent, line_width, context.options.indent_width)) {
        return rendered_plan(RenderStyle::ExpandedFlow);
    }
    if (multi_line) {
        return plan_of(RenderPlanKind::Verbatim);
    }
    // A TAB keeps a collection from being expanded, but the one-line form
    // would drop it, and the next run would then expand the collection: a
    // collection too wide for its line with a TAB inside is written as read.
    if (flow_text_has_tab(*context.source, node)) {
        return plan_of(RenderPlanKind::Default);
    }
    return rendered_plan(RenderStyle::InlineFlow);
}

} // namespace

bool is_directive_protected(std::string_view source_text, const std::vector<DirectiveState>& states,
                            const YamlNode& node, bool search_template_delimiters) {
    internal_check(node.state < states.size(), "YAML node state index out of range");
    const DirectiveState& state = states[node.state];
    if (state.skip != TriState::No) {
        return true;
    }
    const YamlNodeKind kind = yaml_node_kind(node);
    if (search_template_delimiters &&
        (kind == YamlNodeKind::Scalar || kind == YamlNodeKind::FlowSequence ||
         kind == YamlNodeKind::FlowMapping || kind == YamlNodeKind::Opaque) &&
        holds_template_expression(optional_span_text(source_text, node.span), state.delimiters)) {
        return true;
    }
    if (const auto* scalar = std::get_if<YamlScalar>(&node.payload)) {
        if (span_empty(scalar->value) &&
            (scalar_extras(*scalar).tag.present() || scalar_extras(*scalar).anchor.present())) {
            return state.markdown == TriState::No &&
                   !is_markdown_tag(optional_span_text(source_text, scalar_extras(*scalar).tag));
        }
    }
    return false;
}

void store_render_plan(YamlPlanContext& context, std::uint32_t index, RenderPlan plan) {
    internal_check(index >= 1 && index <= context.model.nodes.size(),
                   "YAML node index out of range");
    context.model.nodes[index - 1].plan = plan;
    if (plan.kind == RenderPlanKind::NestedDocument ||
        plan_is_rendered(plan, RenderStyle::MarkdownScalar)) {
        context.document.has_markdown_plans = true;
    }
}

void choose_render_plan(YamlPlanContext& context, std::uint32_t index) {
    internal_check(index >= 1 && index <= context.model.nodes.size(),
                   "YAML node index out of range");
    const std::string_view source = context.source->text;
    {
        YamlNode& node = context.model.nodes[index - 1];
        if (node.protection == YamlProtection::Undecided) {
            const bool search = state_has_own_delimiters(context, node.state);
            node.protection = is_directive_protected(source, context.document.states, node, search)
                                  ? YamlProtection::Protected
                                  : YamlProtection::Free;
        }
        if (node.protection == YamlProtection::Protected) {
            store_render_plan(context, index, plan_of(RenderPlanKind::Verbatim));
            return;
        }
    }
    const YamlNode& node = context.model.nodes[index - 1];
    const DirectiveState& state = context.document.states[node.state];
    const bool compact =
        state.compact != TriState::Unset ? state.compact == TriState::Yes : context.options.compact;
    RenderPlan plan = plan_of(RenderPlanKind::Default);
    switch (yaml_node_kind(node)) {
    case YamlNodeKind::Scalar:
        plan = choose_scalar_plan(source, node, state.formatter.has_value(), state.markdown,
                                  context.options.indent_width,
                                  context.options.skip_embedded_formatters, false, 0);
        break;
    case YamlNodeKind::BlockSequence:
    case YamlNodeKind::BlockMapping:
        plan = block_collection_plan(context, index, compact, state);
        break;
    case YamlNodeKind::FlowSequence:
    case YamlNodeKind::FlowMapping:
        plan = flow_collection_plan(context, index, compact, state);
        break;
    default:
        break;
    }
    store_render_plan(context, index, plan);
    if (plan_is_rendered(plan, RenderStyle::MarkdownScalar)) {
        plan_markdown_scalar(*context.source, context.model.nodes[index - 1],
                             markdown_scalar_options(context.options, state), state.delimiters,
                             yaml_markdown_formatter(context).format);
    }
}

FormatOptions markdown_scalar_options(const FormatOptions& options, const DirectiveState& state) {
    return options_with_state_compact(markdown_options_for_state(options, state), state);
}

RenderPlan choose_scalar_plan(std::string_view source_text, const YamlNode& node,
                              bool embedded_formatter_named, TriState markdown,
                              std::uint64_t indent_width, bool skip_embedded_formatters,
                              bool check_reindent, std::uint64_t target_indent) {
    const auto& scalar = std::get<YamlScalar>(node.payload);
    const bool is_markdown =
        is_markdown_tag(optional_span_text(source_text, scalar_extras(scalar).tag)) ||
        markdown == TriState::Yes;
    const bool block = scalar_extras(scalar).body.present();
    if (is_markdown && span_empty(scalar.value)) {
        return rendered_plan(RenderStyle::EmptyMarkdownScalar);
    }
    if (!block) {
        if (is_markdown) {
            // Markdown needs the scalar's text; a quoted value that does not
            // decode has none and is written as an ordinary scalar.
            const NodeProperties properties =
                split_node_properties_in_span(source_text, scalar.value);
            const std::optional<std::string> text = markdown_scalar_text(
                source_text, properties.content.start, properties.content.end, scalar.style);
            return rendered_plan(text && markdown_text_fits_literal_block(source_text, scalar,
                                                                          properties.content, *text)
                                     ? RenderStyle::MarkdownScalar
                                     : RenderStyle::RenderedScalar);
        }
        if (scalar.style == YamlScalarStyle::Plain &&
            plain_lines_unsafe(optional_span_text(source_text, scalar.value))) {
            return plan_of(RenderPlanKind::Verbatim);
        }
        if (!span_empty(scalar.value) || scalar_extras(scalar).tag.present() ||
            scalar_extras(scalar).anchor.present()) {
            return rendered_plan(RenderStyle::RenderedScalar);
        }
        return plan_of(RenderPlanKind::Default);
    }
    if (is_markdown && span_empty(scalar_extras(scalar).body)) {
        return rendered_plan(RenderStyle::EmptyMarkdownScalar);
    }
    if (embedded_formatter_named) {
        return plan_of(skip_embedded_formatters ? RenderPlanKind::Verbatim
                                                : RenderPlanKind::EmbeddedFormatter);
    }
    if (scalar_extras(scalar).nested_document) {
        // A comment line after the body keeps its source column; were the
        // key moved left, the comment could stand where a reader no longer
        // takes it for one. The scalar and its parents keep their layout.
        if (comment_line_follows_at(source_text, node, 1)) {
            return plan_of(RenderPlanKind::Verbatim);
        }
        return RenderPlan{RenderPlanKind::NestedDocument, RenderStyle::Table,
                          *scalar_extras(scalar).nested_document};
    }
    if (!check_reindent ||
        block_scalar_reindent_safe(source_text, node, indent_width, target_indent)) {
        return rendered_plan(RenderStyle::RenderedScalar);
    }
    return plan_of(RenderPlanKind::Verbatim);
}

bool block_scalar_reindent_safe(std::string_view source_text, const YamlNode& node,
                                std::uint64_t indent_width, std::uint64_t target_indent) {
    const auto& scalar = std::get<YamlScalar>(node.payload);
    const std::string_view body = optional_span_text(source_text, scalar_extras(scalar).body);
    const bool explicit_indent =
        scalar_extras(scalar).header && scalar_extras(scalar).header->explicit_indent;
    std::uint64_t current = 0;
    std::uint64_t target = target_indent;
    if (explicit_indent) {
        current = scalar_extras(scalar).header->indent_column +
                  scalar_extras(scalar).header->indent_digit;
        target = saturating_sub(target_indent, indent_width) +
                 scalar_extras(scalar).header->indent_digit;
    } else {
        const std::optional<std::uint64_t> first = first_content_line_indent(body);
        if (!first) {
            return true;
        }
        current = *first;
    }
    if (current == target) {
        return true;
    }
    bool seen_content = false;
    std::size_t at = 0;
    while (at < body.size()) {
        std::size_t end = find_either_byte(body, '\r', '\n', at);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        const std::string_view line = body.substr(at, end - at);
        at = end + 1;
        if (line.empty()) {
            continue;
        }
        std::uint64_t spaces = 0;
        while (spaces < line.size() && line[spaces] == ' ') {
            ++spaces;
        }
        const bool blank = trim_ascii_whitespace(line).empty();
        if (blank) {
            // A blank line deeper than the content before the first content
            // line would set the indentation once the body moves.
            if (!seen_content && !explicit_indent && spaces > current) {
                return false;
            }
            continue;
        }
        seen_content = true;
        if (spaces < current) {
            return false;
        }
    }
    return true;
}

FormatOptions options_with_state_compact(const FormatOptions& options,
                                         const DirectiveState& state) {
    FormatOptions effective = options;
    if (state.compact != TriState::Unset) {
        effective.compact = state.compact == TriState::Yes;
    }
    return effective;
}

void plan_yaml_document(YamlPlanContext& context, bool full) {
    const std::size_t count = context.model.nodes.size();
    if (full) {
        for (YamlNode& node : context.model.nodes) {
            node.value_width = YAML_WIDTH_CACHE_EMPTY;
            node.flow_item_width = YAML_WIDTH_CACHE_EMPTY;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (full || context.model.nodes[i].protection == YamlProtection::Undecided) {
            choose_render_plan(context, static_cast<std::uint32_t>(i + 1));
        }
    }
    for (std::size_t i = 0; i < context.model.documents.size(); ++i) {
        const std::uint32_t root = context.model.documents[i].root;
        if (root != 0) {
            plan_block_collection_entries(context, root, false, 0);
        }
    }
    keep_verbatim_layouts(context);
}

} // namespace tovrin
