// The YAML parser tests' way into a region: the region entry without the
// pass-through pre-scan and without planning, over a whole text, giving the
// dump of its model (see model_dump.h) or the error's position and message.
#pragma once

#include "core/diagnostic.h"
#include "core/document.h"
#include "core/expected.h"
#include "core/options.h"

#include <string>
#include <string_view>

namespace tovrin {

// The parse of the whole text: its Document, or the one error.
Expected<Document, Diagnostic> parse_yaml_text(std::string_view text,
                                               const Config& config = default_config());

// The dump of the parse, or "error L:C: message".
std::string parse_yaml_dump(std::string_view text, const Config& config = default_config());

} // namespace tovrin
