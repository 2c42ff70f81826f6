// Reading the text of a tovrin.toml file into a Config, with one message for
// the first fault found.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "core/options.h"

#include <string_view>

namespace tovrin {

// The Config that the text describes, starting from the defaults, with
// `config_dir` absent; or one error at line 1, column 1 without a path. Checks
// run in a fixed order and keys of a table are visited in byte order, so the
// same faulty text always gives the same message.
Expected<Config, Diagnostic> parse_config_text(std::string_view text);

} // namespace tovrin
