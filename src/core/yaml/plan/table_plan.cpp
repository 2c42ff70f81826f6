// The table test of fmt: table sequences: a sequence becomes aligned rows
// only when every item is a mapping whose every cell can be written on one
// line; a single item that cannot makes the whole sequence stay as written.
#include "core/yaml/plan/table_plan.h"

#include "core/yaml/plan/widths.h"

namespace tovrin {

namespace {

bool flow_row_fits(const YamlMeasureContext& context, const YamlFlowMapping& mapping) {
    if (!mapping.braces || mapping.has_trivia || mapping.tag.present() ||
        mapping.anchor.present() || mapping.entries.empty()) {
        return false;
    }
    for (const YamlFlowEntry& entry : mapping.entries) {
        if (entry.explicit_key || entry.value == 0 ||
            !table_cell_width(context, Span{}, entry.key, entry.value)) {
            return false;
        }
    }
    return true;
}

bool block_row_fits(const YamlMeasureContext& context, const YamlBlockMapping& mapping) {
    if (mapping.tag.present() || mapping.anchor.present() || mapping.entries.empty()) {
        return false;
    }
    for (const YamlMappingEntry& entry : mapping.entries) {
        if (entry.explicit_key || !entry.leading_trivia.empty() ||
            entry.trailing_comment.present() || entry.value == 0 ||
            yaml_node_protected(context, entry.value) ||
            !table_cell_width(context, entry.key_span, entry.key, entry.value)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool plan_yaml_table(const YamlMeasureContext& context, const std::vector<YamlSequenceItem>& items,
                     TriState table_form) {
    if (items.empty()) {
        return false;
    }
    for (const YamlSequenceItem& item : items) {
        if (item.value == 0 || yaml_node_protected(context, item.value)) {
            return false;
        }
        const YamlNode& node = measured_node(context, item.value);
        if (const auto* flow = yaml_flow_mapping_if(node)) {
            if (!flow_row_fits(context, *flow)) {
                return false;
            }
        } else if (const auto* block = yaml_block_mapping_if(node)) {
            if (table_form != TriState::Yes || !block_row_fits(context, *block)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

} // namespace tovrin
