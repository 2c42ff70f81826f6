/*
 * Parses a text into a YAML model and points an emit context at it, so that a test can pick a node
 * by path and hand its index to a writer. Node indexes count from 1, and 0 stands for no node.
 */
#include "core/yaml/flow_render_fixture.h"

#include "core/yaml/region.h"
#include "support/yaml_markdown_mode.h"

#include <variant>

#include <gtest/gtest.h>

namespace tovrin {

FlowRenderText::FlowRenderText(std::string_view text, FormatOptions options)
    : source(source_from_text(std::string(text))) {
    // The parse works on its own copy, so the context below gets the options just as the caller
    // gave them.
    FormatOptions region_options = options;
    Expected<Document, Diagnostic> parsed =
        format_yaml_region(source, 0, source.text.size(), region_options, default_config(),
                           testing::with_markdown(YamlFormatMode{0, false, false, false}));
    if (!parsed) {
        ADD_FAILURE() << "parse failed: " << parsed.error().message;
        return;
    }
    document = std::move(*parsed);
    if (!document.yaml) {
        ADD_FAILURE() << "no model for " << text;
        return;
    }
    // Clears what the parse protected; a test that needs a protected node sets it afterwards
    // through node().
    for (YamlNode& record : document.yaml->nodes) {
        record.protection = YamlProtection::Free;
    }
    // The context points into this object's own members, so it is filled after the document has
    // been moved into place.
    context.options = options;
    context.source = &source;
    context.document = &document;
    context.model = &*document.yaml;
    context.registry = nullptr;
}

std::uint32_t FlowRenderText::root() const {
    if (!document.yaml || document.yaml->documents.empty()) {
        return 0;
    }
    return document.yaml->documents.front().root;
}

// Index 0 wraps around in the subtraction, and at() then throws.
YamlNode& FlowRenderText::node(std::uint32_t index) {
    return document.yaml->nodes.at(index - 1);
}

// For "k: [aa, bb]" the path {0, 1} goes from the root mapping to the value of entry 0, then to
// item 1, "bb". An empty path gives the root.
std::uint32_t FlowRenderText::at(const std::vector<std::size_t>& path) const {
    std::uint32_t index = root();
    for (const std::size_t step : path) {
        const YamlNode& node = document.yaml->nodes.at(index - 1);
        if (const auto* mapping = yaml_block_mapping_if(node)) {
            index = mapping->entries.at(step).value;
        } else if (const auto* sequence = yaml_block_sequence_if(node)) {
            index = sequence->items.at(step).value;
        } else if (const auto* flow_sequence = yaml_flow_sequence_if(node)) {
            index = flow_sequence->items.at(step);
        } else if (const auto* flow_mapping = yaml_flow_mapping_if(node)) {
            index = flow_mapping->entries.at(step).value;
        } else {
            ADD_FAILURE() << "path step into a node without children";
            return 0;
        }
    }
    return index;
}

} // namespace tovrin
