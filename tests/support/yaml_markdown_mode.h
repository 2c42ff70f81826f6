// Test helper for the YAML formatter: a mode that carries the Markdown
// formatter, as every caller outside the tests hands it in.
#pragma once

#include "core/markdown/yaml_child.h"
#include "core/yaml/plan_context.h"

namespace tovrin::testing {

inline YamlFormatMode with_markdown(YamlFormatMode mode) {
    mode.markdown = markdown_for_yaml();
    return mode;
}

} // namespace tovrin::testing
