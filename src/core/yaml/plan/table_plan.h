// Whether a block sequence under fmt: table can be written as aligned rows:
// every item a flow mapping with braces (or, for fmt: compact table, also a
// block mapping) whose cells all have inline widths.
#pragma once

#include "core/document/directive_state.h"
#include "core/document/yaml_model.h"

#include <vector>

namespace tovrin {

struct YamlMeasureContext;

// table_form is the state's table byte: No for fmt: table, Yes for
// fmt: compact table.
bool plan_yaml_table(const YamlMeasureContext& context, const std::vector<YamlSequenceItem>& items,
                     TriState table_form);

} // namespace tovrin
