// Block sequences and the mappings that begin on an item line: the rules for
// one "- " item (what its value is and how the item is recorded), the loop
// over the items at one column, a sequence nested on an item line ("- - a"),
// and mappings whose first key, plain or explicit, stands after "- " (or
// after the "?" or ":" of an explicit entry).
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "core/yaml/plan_context.h"
#include "core/yaml/read/block_parser.h"

#include <cstdint>
#include <vector>

namespace tovrin {

// An item and the end of its value (zero-based, exclusive).
struct YamlItemRead {
    YamlSequenceItem item;
    std::uint64_t end = 0;
};

// The item whose "-" stands at `column` of the line at the cursor.
Expected<YamlItemRead, Diagnostic> parse_sequence_item(YamlPlanContext& context,
                                                       std::uint64_t column,
                                                       std::vector<YamlTriviaSpan> leading_trivia);

// The items at `column` from the line at the cursor on, built into one block
// sequence node spanning from `start`, with `node_trivia` as its leading
// trivia and `first_trivia` as its first item's, governed by `state`.
YamlNodeResult parse_sequence_items(YamlPlanContext& context, std::uint64_t column,
                                    std::uint64_t start, std::uint32_t state,
                                    std::vector<YamlTriviaSpan> node_trivia,
                                    std::vector<YamlTriviaSpan> first_trivia);

// A sequence whose first "-" stands at `column` inside the line at the
// cursor, after another indicator.
YamlNodeResult parse_block_sequence(YamlPlanContext& context, std::uint64_t column);

// A mapping whose first key begins at `key_column` on the line at the cursor,
// after the indicator at `indicator_column`; 0 when no mapping entry starts
// there.
YamlNodeResult parse_item_mapping(YamlPlanContext& context, std::uint64_t indicator_column,
                                  std::uint64_t key_column);

// The same for a first key written "? key"; 0 when no "?" stands there.
YamlNodeResult parse_item_explicit_mapping(YamlPlanContext& context, std::uint64_t indicator_column,
                                           std::uint64_t key_column);

} // namespace tovrin
