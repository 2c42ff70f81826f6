// Writes a JSON5 text as YAML text: one flow line when the input held no
// comment, block form with two spaces per level and the comment lines
// otherwise.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"

#include <string>
#include <string_view>

namespace tovrin {

// The YAML text for a JSON5 input text, always ending with a line feed, or the
// reader's error (without path).
Expected<std::string, Diagnostic> read_json5_text(std::string_view text);

} // namespace tovrin
