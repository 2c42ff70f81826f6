// Block mappings: the loop that reads every entry standing at one column into
// one block mapping node, and the readers of one entry, "key: value" or an
// explicit "? key" with its ": value" line. The entry reader decides which
// builder makes the value (a scalar on the key line that may continue, a
// quoted scalar over lines, a flow collection or collapse hint, a block
// scalar, or a node on the following lines) and records the entry's spans.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "core/yaml/plan_context.h"
#include "core/yaml/read/block_parser.h"

#include <cstdint>
#include <vector>

namespace tovrin {

// An entry and the end of its entry span (zero-based, exclusive).
struct YamlEntryRead {
    YamlMappingEntry entry;
    std::uint64_t end = 0;
};

using YamlEntryResult = Expected<YamlEntryRead, Diagnostic>;

// The block mapping whose first key line (a mapping colon or an explicit key
// at `column`) is at the cursor. `pending` becomes the node's leading trivia
// and the first entry's; `directive_target` asks for the state of a block
// mapping target (else the current state, leaving waiting directives).
YamlNodeResult parse_block_mapping(YamlPlanContext& context, std::uint64_t column,
                                   std::vector<YamlTriviaSpan> pending, bool directive_target);

// The same loop for a mapping whose first line is an explicit-key line.
YamlNodeResult parse_explicit_key_mapping(YamlPlanContext& context, std::uint64_t column,
                                          std::vector<YamlTriviaSpan> pending,
                                          bool directive_target);

// The "key: value" entry whose key starts at `column` of the line at the
// cursor; the line must have its mapping separator after the column.
YamlEntryResult parse_mapping_entry(YamlPlanContext& context, std::uint64_t column,
                                    std::vector<YamlTriviaSpan> leading_trivia);

// The explicit entry whose "?" stands at `column` of the line at the cursor.
YamlEntryResult parse_explicit_entry(YamlPlanContext& context, std::uint64_t column,
                                     std::vector<YamlTriviaSpan> leading_trivia);

// Makes a parsed node opaque, so that the entry or item holding it is
// written as read.
void keep_node_as_read(YamlPlanContext& context, std::uint32_t index);

// Keeps a tag or anchor written alone on a key, colon or item line for the
// value built from the following lines: a collection records them; any other
// value becomes an opaque node, so that its entry is written as read.
void keep_value_properties(YamlPlanContext& context, std::uint32_t value,
                           std::optional<ByteRange> tag, std::optional<ByteRange> anchor);

} // namespace tovrin
