// Tags and anchors in output. Properties are never rebuilt from a model: the
// writers here copy their source text, in source order. A tag that merely
// states a collection's own kind ("!!seq" on a sequence, "!!map" on a
// mapping) is dropped by the collection writers.
#pragma once

#include "core/document/yaml_model.h"
#include "core/source.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin {

// In front of a block collection that continues on the next line: one space
// before each property in source order; a collection's own tag is dropped
// (its anchor stays). Nothing for scalars, aliases, empty and opaque nodes.
void write_node_properties(std::string& output, const Source& source, const YamlNode& node);

// Just before "[" or "{" of an inline collection: false, with nothing
// written, when the tag is not exactly the kind's own tag; otherwise true,
// after the anchor and one space when there is an anchor.
bool write_inline_properties(std::string& output, const Source& source, bool is_mapping, Span tag,
                             Span anchor);

// The properties of a scalar as one text: what stands in its value span
// before the content start (a zero-based offset), trimmed; when
// that is empty, the tag and anchor texts in source order joined by one
// space; empty when there are none.
std::string scalar_properties_text(const Source& source, const YamlNode& scalar,
                                   std::uint64_t content_start);

// The scalar's properties, one space and the text; the text alone when the
// scalar has none.
std::string render_scalar_text(const Source& source, const YamlNode& scalar, std::string_view text);

} // namespace tovrin
