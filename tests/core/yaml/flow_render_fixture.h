// A parsed YAML text ready to be written node by node: its source, its
// Document with the model (every node free to be formatted unless a test
// protects it) and an emit context over them, for tests of the collection
// and table writers.
#pragma once

#include "core/document/document.h"
#include "core/options.h"
#include "core/source.h"
#include "core/yaml/write/emit_context.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

struct FlowRenderText {
    explicit FlowRenderText(std::string_view text, FormatOptions options = FormatOptions{});
    FlowRenderText(const FlowRenderText&) = delete;
    FlowRenderText& operator=(const FlowRenderText&) = delete;

    // The root of the first document.
    std::uint32_t root() const;
    // Follows a path from the root: for a mapping, the value of the entry at
    // that position; for a sequence (block or flow), the item at it.
    std::uint32_t at(const std::vector<std::size_t>& path) const;
    YamlNode& node(std::uint32_t index);

    Source source;
    Document document;
    YamlEmitContext context;
};

} // namespace tovrin
