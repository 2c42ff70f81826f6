// A readable text dump of a YAML region's parse, shared by the YAML tests: one
// line per node in index order (kind, spans as offset and text, payload,
// state index) with its leading trivia, entries and items indented below it,
// then the document records and the trailing trivia. Tests compare dumps
// against the expected text, so that a fault anywhere in the model shows as
// a readable difference.
#pragma once

#include "core/document/directive_state.h"
#include "core/document/yaml_model.h"
#include "core/source.h"

#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// A span as `@start"text"` (zero-based start, text with \n, \r, \t escaped),
// or `-` when absent.
std::string dump_yaml_span(std::string_view text, Span span);

// One node's line, with its trivia, entries or items below it (no trailing
// line break on the last line).
std::string dump_yaml_node(std::string_view text, const YamlModel& model, std::uint32_t index);

// Every node, then "doc ..." lines and a "trailing ..." line per trailing
// trivia; each line ends with "\n".
std::string dump_yaml_model(std::string_view text, const YamlModel& model);

// One line per state, "state N:" and the settings it holds: "skip",
// "markdown", "table", "compact", "formatter=name", "pairs=K" (the count of
// delimiter pairs), each tri-state as name=yes or name=no when set.
std::string dump_directive_states(const std::vector<DirectiveState>& states);

} // namespace tovrin
