// A big YAML file formatted a stretch of root entries at a time, so that the
// node model of the whole file is never held: each stretch is parsed,
// planned and written as a region of its own over the file's one Source, and
// its model is let go before the next one is read. The output is that of
// formatting the whole file, or the caller is told to do that instead.
#pragma once

#include "core/formatter_registry.h"
#include "core/options.h"
#include "core/source.h"

#include <optional>
#include <string>

namespace tovrin {

// The formatted text of a whole YAML file, formatted in stretches; nothing
// when the file is too small, cannot be cut, or a stretch does not stand on
// its own (an error included: the whole file then reports the error it
// finds). `options` are the run's options before the region entry has set
// the newline.
std::optional<std::string>
format_yaml_in_stretches(const Source& source, const FormatOptions& options, const Config& config,
                         const FormatterRegistry& registry, const YamlStretchLimits& limits);

} // namespace tovrin
