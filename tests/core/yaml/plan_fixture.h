// The planner tests' way into a region: the region entry with planning on
// (no pass-through pre-scan), and lookups of one node by its kind and the
// start of its text, with its plan spelled by name.
#pragma once

#include "core/document/document.h"
#include "core/document/yaml_model.h"
#include "core/options.h"
#include "core/source.h"
#include "core/yaml/plan/widths.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin {

struct PlannedYaml {
    Source source;
    Document document;

    YamlModel& model() { return *document.yaml; }
    YamlMeasureContext measure() { return measure_context_for_emit(source, *document.yaml); }
    // The first node of the kind whose text starts with `start`: a scalar's
    // value, a flow collection's text, an alias, or any other node's span,
    // each trimmed. 0 when there is none.
    std::uint32_t find(YamlNodeKind kind, std::string_view start) const;
    // The plan of that node by name ("Default", "Verbatim", "Compact", ...),
    // or "no node".
    std::string plan_of(YamlNodeKind kind, std::string_view start) const;
};

// Parses and plans the whole text; a region that fails gives a model-less
// Document (the test then fails on its first lookup).
PlannedYaml plan_yaml_text(std::string text, FormatOptions options = FormatOptions{});

std::string render_plan_name(const RenderPlan& plan);

} // namespace tovrin
