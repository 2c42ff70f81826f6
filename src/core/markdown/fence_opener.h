// The tidied form of a code-fence opener line: uniform spacing between the
// fence and its info string, attribute blocks without repeated classes, and
// R Markdown or Quarto chunk headers that make the line longer than the wrap
// column rewritten as a short header followed by one "#| key: value" option
// line per option. The block parser stores the result with the block and the
// output writes it in place of the line as read.
#pragma once

#include "core/options.h"
#include "core/source.h"

#include <cstddef>
#include <optional>
#include <string>

namespace tovrin {

// The text that replaces the whole opener line at line_index, terminator
// included (it may span several lines), or nothing when the line stays
// exactly as written. normalize_spacing allows joining the words of a plain
// info string with single spaces; only the wrap mode of options is read.
std::optional<std::string> normalize_fence_opener(const Source& source, std::size_t line_index,
                                                  bool normalize_spacing,
                                                  const FormatOptions& options);

} // namespace tovrin
