// A JSON5 text checked for every fault its reader refuses before it reads
// any value (the pre-scan, the tokenizer, the token pass and the parser),
// in one pass over the tokens as they are read, keeping none of them: a
// long faulty text gets the whole read's error without its token list and
// syntax tree.
#pragma once

#include "core/diagnostic.h"

#include <optional>
#include <string_view>

namespace tovrin {

// The error read_json5_syntax gives for input, or nothing when it would
// give none. Errors have no path.
std::optional<Diagnostic> check_json5_syntax(std::string_view input);

} // namespace tovrin
