// A JSON5 text checked for every fault its reader refuses (the pre-scan,
// the tokenizer, the token pass, the parser, then keys and strings that do
// not decode and repeated keys), in one pass over the tokens as they are
// read, keeping none of them but the keys of the open objects: a long
// faulty text gets the whole read's error without its token list and
// syntax tree.
#pragma once

#include "core/diagnostic.h"

#include <optional>
#include <string_view>

namespace tovrin {

// The error read_json5_text gives for input, or nothing when it would
// give none. Errors have no path.
std::optional<Diagnostic> check_json5_text(std::string_view input);

} // namespace tovrin
