// The table test of fmt: table sequences.
#include "core/yaml/table_plan.h"

#include "core/internal_error.h"
#include "core/yaml/widths.h"

namespace tovrin {

bool plan_yaml_table(const YamlMeasureContext&, const std::vector<YamlSequenceItem>&, TriState) {
    internal_error("plan_yaml_table not built yet");
}

} // namespace tovrin
