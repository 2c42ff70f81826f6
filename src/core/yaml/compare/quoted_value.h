// The value of a quoted scalar as a YAML reader gets it, line folding
// included, for the equivalence check. The formatter may re-indent a quoted
// scalar written over several lines, so its value has to be read the way a
// reader reads it: trailing and leading white space of each line dropped, one
// line break a space, each empty line a line feed, an escaped line break
// nothing. Every escape of YAML is read, so that a value the formatter kept
// is never taken for one it cannot prove.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// The value of a single-quoted or double-quoted scalar given with both
// quotes, or nothing when the text is not one valid quoted scalar (a quote
// that ends it early, an unknown escape, a hex escape that names no
// character).
std::optional<std::string> read_quoted_scalar_value(std::string_view text);

} // namespace tovrin
