// Plans of the entries of block collections in their parent's context: a
// child collection written on one line after "- " or "key: " must fit in the
// room left there, a flow collection that does not fit may be expanded to
// block form, and a block scalar moved to a new indentation must be safe to
// re-indent. Runs top-down after the planning pass and, without recursion,
// right after the parser appends each block collection.
#pragma once

#include "core/document/yaml_model.h"
#include "core/options.h"
#include "core/source.h"

#include <cstdint>
#include <optional>

namespace tovrin {

struct YamlPlanContext;

// A new plan for one node, which the caller stores.
struct EntryPlan {
    std::uint32_t node = 0;
    RenderPlan plan;
};

// Plans the entries of a block collection and recurses into them, top-down.
// The collection sits at `indent` when use_given_indent, else at its own column.
void plan_block_collection_entries(YamlPlanContext& context, std::uint32_t index,
                                   bool use_given_indent, std::uint64_t indent);

// The plan of one sequence item at indentation `indent`; nothing for no change.
std::optional<EntryPlan> plan_sequence_item(YamlPlanContext& context, bool has_item_comment,
                                            std::uint32_t item, bool inline_value,
                                            std::uint64_t indent, const FormatOptions& options);

// Right after the parser appends a block collection: its entries planned at
// its own column, without recursion. Does nothing unless the context plans
// while parsing.
void plan_entries_while_parsing(YamlPlanContext& context, std::uint32_t index);

} // namespace tovrin
