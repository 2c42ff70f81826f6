// Inline, compact and expanded renderings of YAML collections (see the
// header).
#include "core/yaml/flow_render.h"

#include "core/internal_error.h"

namespace tovrin {

bool render_node_inline(std::string&, YamlEmitContext&, std::uint32_t, bool) {
    internal_error("render_node_inline not built yet");
}

bool try_render_node_inline(std::string&, YamlEmitContext&, std::uint32_t) {
    internal_error("try_render_node_inline not built yet");
}

bool render_compact_collection(std::string&, YamlEmitContext&, std::uint32_t) {
    internal_error("render_compact_collection not built yet");
}

bool try_render_compact_item(std::string&, YamlEmitContext&, std::uint32_t) {
    internal_error("try_render_compact_item not built yet");
}

bool render_inline_entry(std::string&, YamlEmitContext&, Span, std::uint32_t) {
    internal_error("render_inline_entry not built yet");
}

bool expand_flow_collection(std::string&, YamlEmitContext&, std::uint32_t, std::uint64_t,
                            std::string_view, const FormatOptions&, FirstLinePrefix) {
    internal_error("expand_flow_collection not built yet");
}

bool try_expand_flow_collection(std::string&, YamlEmitContext&, std::uint32_t, std::uint64_t,
                                std::string_view, const FormatOptions&, FirstLinePrefix) {
    internal_error("try_expand_flow_collection not built yet");
}

void write_indent_or_text(std::string&, std::uint64_t, FirstLinePrefix&) {
    internal_error("write_indent_or_text not built yet");
}

std::string normalize_flow_value_text(std::string_view) {
    internal_error("normalize_flow_value_text not built yet");
}

std::string split_key_value_text(std::string_view) {
    internal_error("split_key_value_text not built yet");
}

bool starts_with_indicator(std::string_view) {
    internal_error("starts_with_indicator not built yet");
}

} // namespace tovrin
