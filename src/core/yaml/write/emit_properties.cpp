// Tags and anchors copied from the source into the output.
#include "core/yaml/write/emit_properties.h"

#include "core/ascii.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"

#include <algorithm>
#include <array>

namespace tovrin {
namespace {

// Copies the tags and anchors of nodes from the source text, in the order they stand there. Block
// and flow collections are first reduced to one record of tag, anchor and mapping flag, so that a
// tag which only names the collection's own kind can be recognised and left out. Scalars instead
// keep the written text in front of their content, and fall back to the recorded spans when that
// text is empty.
struct CollectionProperties {
    Span tag;
    Span anchor;
    bool is_mapping = false;
};

std::optional<CollectionProperties> collection_properties(const YamlNode& node) {
    switch (yaml_node_kind(node)) {
    case YamlNodeKind::BlockSequence: {
        const auto& sequence = yaml_block_sequence(node);
        return CollectionProperties{sequence.tag, sequence.anchor, false};
    }
    case YamlNodeKind::BlockMapping: {
        const auto& mapping = yaml_block_mapping(node);
        return CollectionProperties{mapping.tag, mapping.anchor, true};
    }
    case YamlNodeKind::FlowSequence: {
        const auto& sequence = yaml_flow_sequence(node);
        return CollectionProperties{sequence.tag, sequence.anchor, false};
    }
    case YamlNodeKind::FlowMapping: {
        const auto& mapping = yaml_flow_mapping(node);
        return CollectionProperties{mapping.tag, mapping.anchor, true};
    }
    default:
        return std::nullopt;
    }
}

// The match is on the exact text: "!!seq" on a mapping is a foreign tag, which
// write_node_properties keeps and write_inline_properties refuses.
bool is_own_kind_tag(const Source& source, Span tag, bool is_mapping) {
    return source_span_text(tag, source) == (is_mapping ? "!!map" : "!!seq");
}

// The present spans of the two, in source order.
std::array<Span, 2> in_source_order(Span tag, Span anchor) {
    // Only two present spans can need swapping. An absent span stays in the array, so callers test
    // present() before copying.
    if (tag.present() && anchor.present() && anchor.start < tag.start) {
        return {anchor, tag};
    }
    return {tag, anchor};
}

} // namespace

void write_node_properties(std::string& output, const Source& source, const YamlNode& node) {
    const auto properties = collection_properties(node);
    if (!properties) {
        return;
    }
    // Without the own tag only the anchor can remain, so "&a !!map" on a mapping gives " &a".
    if (properties->tag.present() &&
        is_own_kind_tag(source, properties->tag, properties->is_mapping)) {
        if (properties->anchor.present()) {
            output += ' ';
            output += source_span_text(properties->anchor, source);
        }
        return;
    }
    for (const Span span : in_source_order(properties->tag, properties->anchor)) {
        if (span.present()) {
            output += ' ';
            output += source_span_text(span, source);
        }
    }
}

bool write_inline_properties(std::string& output, const Source& source, bool is_mapping, Span tag,
                             Span anchor) {
    // The refusal comes before the first append, so the caller has nothing to take back.
    if (tag.present() && !is_own_kind_tag(source, tag, is_mapping)) {
        return false;
    }
    if (anchor.present()) {
        output += source_span_text(anchor, source);
        output += ' ';
    }
    return true;
}

std::string scalar_properties_text(const Source& source, const YamlNode& scalar,
                                   std::uint64_t content_start) {
    const auto* payload = std::get_if<YamlScalar>(&scalar.payload);
    if (payload == nullptr) {
        return {};
    }
    // For "!!str &a x" at offset 10 the content starts at 19, and the slice between them trims to
    // "!!str &a" with its inner spacing kept.
    if (payload->value.present() && content_start > payload->value.begin_offset()) {
        const std::string_view written = trim_ascii_whitespace(
            range_text(source.text, payload->value.begin_offset(), content_start));
        if (!written.empty()) {
            return std::string(written);
        }
    }
    std::string text;
    for (const Span span :
         in_source_order(scalar_extras(*payload).tag, scalar_extras(*payload).anchor)) {
        if (span.present()) {
            if (!text.empty()) {
                text += ' ';
            }
            text += source_span_text(span, source);
        }
    }
    return text;
}

std::string render_scalar_text(const Source& source, const YamlNode& scalar,
                               std::string_view text) {
    // Zero stands for a scalar without a value span. The slice before the content is then skipped
    // and the tag and anchor spans are used.
    std::uint64_t content_start = 0;
    if (const auto* payload = std::get_if<YamlScalar>(&scalar.payload);
        payload != nullptr && payload->value.present()) {
        content_start = split_node_properties_in_span(source.text, payload->value).content.start;
    }
    std::string properties = scalar_properties_text(source, scalar, content_start);
    if (properties.empty()) {
        return std::string(text);
    }
    properties += ' ';
    properties += text;
    return properties;
}

} // namespace tovrin
