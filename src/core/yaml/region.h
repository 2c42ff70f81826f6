// The one entry through which any YAML text is formatted: a byte range of a
// Source (a YAML file, front matter, a YAML code block, chunk options, YAML
// in a host-language string) becomes a Document of kind YAML. The entry
// decides whether the region is formatted at all (a region using YAML
// outside the supported subset, without fmt: comments, is written exactly as
// read), runs the block parser over its lines with the fmt: comments between
// them, reports directives left open, lays file-scope settings over every
// node and finishes the document records.
#pragma once

#include "core/diagnostic.h"
#include "core/document/document.h"
#include "core/expected.h"
#include "core/options.h"
#include "core/source.h"
#include "core/yaml/plan_context.h"

#include <cstdint>

namespace tovrin {

// The Document of the region source.text[start, end), or its one error. The
// caller's options get the newline of the source's dominant line ending.
Expected<Document, Diagnostic> format_yaml_region(const Source& source, std::uint64_t start,
                                                  std::uint64_t end, FormatOptions& options,
                                                  const Config& config, YamlFormatMode mode);

// Sets the three planned_rendered counters of the context's Document from
// the nodes' render plans.
void count_render_plans(YamlPlanContext& context);

} // namespace tovrin
