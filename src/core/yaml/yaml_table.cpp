// YAML tables (see the header).
#include "core/yaml/yaml_table.h"

#include "core/internal_error.h"

namespace tovrin {

// The parameters are unnamed because none is read; a call goes straight to internal_error and
// appends nothing to the output string.
bool emit_yaml_table(std::string&, YamlEmitContext&, std::uint32_t, std::uint64_t, std::uint8_t) {
    internal_error("emit_yaml_table not built yet");
}

bool render_table_row(std::string&, YamlEmitContext&, const std::vector<YamlTableRow>&,
                      const std::vector<YamlTableCell>&, std::uint64_t) {
    internal_error("render_table_row not built yet");
}

} // namespace tovrin
