// Plans of block collection entries in their parent's context.
#include "core/yaml/entry_plan.h"

#include "core/internal_error.h"
#include "core/yaml/plan_context.h"

namespace tovrin {

void plan_block_collection_entries(YamlPlanContext&, std::uint32_t, bool, std::uint64_t) {
    internal_error("plan_block_collection_entries not built yet");
}
std::optional<EntryPlan> plan_sequence_item(YamlPlanContext&, bool, std::uint32_t, bool,
                                            std::uint64_t, const FormatOptions&) {
    internal_error("plan_sequence_item not built yet");
}
std::optional<EntryPlan> plan_mapping_entry(YamlPlanContext&, Span, bool, std::uint32_t,
                                            std::uint64_t, const FormatOptions&) {
    internal_error("plan_mapping_entry not built yet");
}
void plan_entries_while_parsing(YamlPlanContext&, std::uint32_t) {
    internal_error("plan_entries_while_parsing not built yet");
}

} // namespace tovrin
