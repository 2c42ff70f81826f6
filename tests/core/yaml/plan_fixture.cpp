/*
 * Plans YAML text for the tests and finds nodes in the result without hard-coded indexes. The text
 * is stored in the returned object before formatting, because node spans are later resolved
 * against that same source. Lookups scan nodes in storage order and return a 1-based index,
 * leaving 0 for "not found". Failures are recorded without stopping the test, so callers must
 * check for 0 before going on.
 */
#include "plan_fixture.h"

#include "core/ascii.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/region.h"
#include "support/yaml_markdown_mode.h"

#include <gtest/gtest.h>

namespace tovrin {

std::uint32_t PlannedYaml::find(YamlNodeKind kind, std::string_view start) const {
    if (!document.yaml) {
        ADD_FAILURE() << "the region has no model";
        return 0;
    }
    const YamlNodeList& nodes = document.yaml->nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A node without a span compares as empty text, so it can match only an empty `start`.
        const Span span = yaml_protected_text_span(nodes[i]);
        const std::string_view text = span.present()
                                          ? trim_ascii_whitespace(span_text(source.text, span))
                                          : std::string_view{};
        if (yaml_node_kind(nodes[i]) == kind && text.substr(0, start.size()) == start) {
            // Callers subtract 1 to index the node list.
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    return 0;
}

std::string PlannedYaml::plan_of(YamlNodeKind kind, std::string_view start) const {
    const std::uint32_t index = find(kind, start);
    return index == 0 ? "no node" : render_plan_name(document.yaml->nodes[index - 1].plan);
}

PlannedYaml plan_yaml_text(std::string text, FormatOptions options) {
    PlannedYaml planned;
    planned.source = source_from_text(std::move(text));
    Expected<Document, Diagnostic> document =
        format_yaml_region(planned.source, 0, planned.source.text.size(), options, default_config(),
                           testing::with_markdown(YamlFormatMode{0, true, false, true}));
    if (document) {
        planned.document = std::move(*document);
    } else {
        // Non-fatal: the caller still receives the source with an empty document, and find then
        // reports the absent model and returns 0.
        ADD_FAILURE() << "error " << document.error().line << ":" << document.error().column << ": "
                      << document.error().message;
    }
    return planned;
}

std::string render_plan_name(const RenderPlan& plan) {
    switch (plan.kind) {
    case RenderPlanKind::Default:
        return "Default";
    case RenderPlanKind::Verbatim:
        return "Verbatim";
    case RenderPlanKind::NestedDocument:
        return "NestedDocument";
    case RenderPlanKind::EmbeddedFormatter:
        return "EmbeddedFormatter";
    // Only a rendered plan is named by its style, so it alone leaves this switch for the next one;
    // the other kinds ignore the style.
    case RenderPlanKind::Rendered:
        break;
    }
    switch (plan.style) {
    case RenderStyle::Table:
        return "Table";
    case RenderStyle::Compact:
        return "Compact";
    case RenderStyle::InlineFlow:
        return "InlineFlow";
    case RenderStyle::ExpandedFlow:
        return "ExpandedFlow";
    case RenderStyle::EmptyMarkdownScalar:
        return "EmptyMarkdownScalar";
    case RenderStyle::MarkdownScalar:
        return "MarkdownScalar";
    case RenderStyle::RenderedScalar:
        return "RenderedScalar";
    }
    return "unknown";
}

} // namespace tovrin
