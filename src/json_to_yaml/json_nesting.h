// The bracket-depth check run over a JSON or JSONC text before the reader
// sees it, so that no later step meets more nesting than it is built for.
#pragma once

#include "core/diagnostic.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovrin {

inline constexpr std::size_t kJsonMaxNesting = 256;

// Nothing when no more than 256 brackets are open at once; otherwise the error
// "invalid <label>: nesting exceeds 256 levels" (label "JSON" or "JSONC") at
// the first bracket too many. Lines end at LF, CR, CR LF, U+2028 and U+2029;
// line_offset is added to the line. Brackets in double-quoted strings and in
// comments do not count.
std::optional<Diagnostic> prescan_json_nesting(std::string_view text, std::string_view label,
                                               std::size_t line_offset);

} // namespace tovrin
