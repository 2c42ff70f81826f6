// Editor settings carried in the YAML front matter of R Markdown and Quarto
// documents: the keys wrap, canonical, footnotes and table-widths of the
// mapping at editor_options > markdown (or else editor > markdown). They are
// read from the YAML model of the front matter and handed to the document's
// directive tracker as a from-here fmt: markdown directive. Values that are
// not understood, and other keys, are ignored without a message.
#pragma once

#include "core/directives/directive.h"
#include "core/document/directive_state.h"
#include "core/document/document.h"
#include "core/document/yaml_model.h"
#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tovrin {

// A state overlay of which only the wrap mode and the table-widths,
// canonical and footnotes flags are ever set.
using EditorOptions = DirectiveState;

// The options of the front-matter Document (kind YAML, spans into `source`
// unless the Document holds its own source). None when it has no YAML model,
// when neither key path leads to a node, or when the node sets nothing.
std::optional<EditorOptions> front_matter_editor_options(const Source& source,
                                                         const Document& front_matter);

// Walks the key path from the root of the model's first document that has
// one. None when the path leads to no node; otherwise the options of the node
// (all unset when it is not a mapping).
std::optional<EditorOptions> read_editor_options(const Source& source, const YamlModel& model,
                                                 std::span<const std::string_view> key_path);

// The text of a scalar node (one-based index): its value trimmed of
// White_Space, one pair of matching surrounding quotes removed, trimmed
// again; no escape is decoded. None for any other kind or index 0.
std::optional<std::string_view> yaml_node_text(std::string_view text, const YamlNodeList& nodes,
                                               std::uint32_t index);

// One (key, value) pair of an options mapping, both as yaml_node_text gives
// them (a block entry without a key node gives its trimmed, unquoted key span).
struct EditorOptionPair {
    std::string_view key;
    std::string_view value;
};

// Steps through the entries of a block mapping from the first to the last,
// passing over entries whose key or value is not a scalar or that have no
// value.
struct FrontMatterEntries {
    std::string_view text;
    const YamlNodeList* nodes = nullptr;
    const std::vector<YamlMappingEntry>* entries = nullptr;
    std::size_t next = 0;
};
std::optional<EditorOptionPair> front_matter_entries_next(FrontMatterEntries& entries);

// The same over the entries of a flow mapping.
struct FrontMatterKeys {
    std::string_view text;
    const YamlNodeList* nodes = nullptr;
    const std::vector<YamlFlowEntry>* entries = nullptr;
    std::size_t next = 0;
};
std::optional<EditorOptionPair> front_matter_keys_next(FrontMatterKeys& keys);

// The fmt: markdown directive with scope from-here that carries the options;
// the parser pushes it to its tracker right after the front-matter block.
Directive editor_options_directive(const EditorOptions& options);

} // namespace tovrin
