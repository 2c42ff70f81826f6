// The inside of block collections: the entries of a block mapping (key, ":"
// and value), the items of a block sequence ("-" and value), a mapping that
// starts on a "- " line, and an entry with an explicit "? " key. Keys,
// properties, comments and line breaks are copied from the source; values are
// written by their plans, nested collections through node emission.
#pragma once

#include "core/document/yaml_model.h"
#include "core/source.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/emit_region.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin {

// What is written in front of a key: a text (such as "  - ") or, when the
// text is empty, a number of spaces.
struct YamlKeyPrefix {
    std::string text;
    std::uint64_t spaces = 0;
};

// Writes a key prefix: its text, or its number of spaces.
void append_spaces(std::string& output, const YamlKeyPrefix& prefix);

// A text split into its content and its final line break (CR LF, LF, CR or
// nothing).
struct SplitLineEnding {
    std::string_view content;
    std::string_view ending;
};
SplitLineEnding split_line_ending(std::string_view text);

// The text of a line from the explicit-key "?" before the one-based key start
// `offset` to the end of the line's content; nothing when no such "?" exists
// or the key start lies before the line's content.
std::optional<std::string_view> line_slice_at(const Source& source, std::uint64_t offset,
                                              std::size_t line_index);

// The entries of a block mapping at indentation I, values at I plus the
// indentation width.
YamlEmitStatus emit_block_mapping_entries(std::string& output, const YamlEmitContext& context,
                                          std::uint32_t mapping, std::uint64_t indentation,
                                          std::uint64_t& emitted_nodes);

// The items of a block sequence at indentation I.
YamlEmitStatus emit_block_sequence_items(std::string& output, const YamlEmitContext& context,
                                         std::uint32_t sequence, std::uint64_t indentation,
                                         std::uint64_t& emitted_nodes);

// One item of a block sequence at indentation I; its value's lines below the
// item line stand at the child indentation.
YamlEmitStatus emit_sequence_item(std::string& output, const YamlEmitContext& context,
                                  const YamlSequenceItem& item, std::uint64_t indentation,
                                  std::uint64_t child, std::uint64_t& emitted_nodes);

// One entry of a block mapping.
YamlEmitStatus emit_mapping_entry(std::string& output, const YamlEmitContext& context,
                                  const YamlMappingEntry& entry, bool write_leading_trivia,
                                  const YamlKeyPrefix& key_prefix, std::uint64_t value_indentation,
                                  std::uint64_t continuation_indentation,
                                  std::uint64_t& emitted_nodes);

// What follows the ":" of an entry.
YamlEmitStatus emit_entry_value(std::string& output, const YamlEmitContext& context,
                                const YamlMappingEntry& entry, std::uint32_t value,
                                std::uint64_t value_indentation,
                                std::uint64_t continuation_indentation,
                                std::uint64_t& emitted_nodes);

// An explicit-key entry: the "?" line, then the ":" line and the value.
YamlEmitStatus emit_explicit_entry(std::string& output, const YamlEmitContext& context,
                                   const YamlMappingEntry& entry, const YamlKeyPrefix& key_prefix,
                                   const YamlKeyPrefix& colon_prefix,
                                   std::uint64_t value_indentation,
                                   std::uint64_t continuation_indentation,
                                   std::uint64_t& emitted_nodes);

// A block mapping that starts on a "- " line, at item indentation I.
YamlEmitStatus emit_item_mapping(std::string& output, const YamlEmitContext& context,
                                 std::uint32_t mapping, const YamlSequenceItem& item,
                                 std::uint64_t indentation, std::uint64_t& emitted_nodes);

// A scalar written after "- " or after a key and ": ".
YamlEmitStatus emit_entry_scalar(std::string& output, const YamlEmitContext& context,
                                 std::uint32_t scalar, std::uint64_t continuation_indentation);

} // namespace tovrin
