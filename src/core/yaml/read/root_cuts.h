// Where a YAML file whose root is one block mapping may be cut into stretches
// of whole root entries, each of which formats the same on its own as it does
// inside the file. The scan is cheap and conservative: it only cuts before a
// plain key at column 0 when no line before it can still be open (a quoted
// scalar or a flow collection that goes on over lines), and refuses files
// with anything whose effect reaches across entries (several documents,
// directives, a byte-order mark, fmt: comments).
#pragma once

#include "core/source.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrin {

// The offsets of the lines that start a new stretch, in order, each at least
// `stretch_bytes` after the start of the stretch before it (the first stretch
// starts at offset 0, which is not listed). Empty when the file cannot be
// cut at all.
std::vector<std::uint64_t> find_root_entry_cuts(const Source& source, std::uint64_t stretch_bytes);

// Whether the line's content is a plain key at column 0 made of letters,
// digits, "_", "-" and ".", followed by ":" and then a blank or the end.
bool is_plain_root_key_line(std::string_view content);

// Whether nothing the line opens goes on past its end: every quoted scalar
// that starts at a token closes on the line and is followed only by blanks
// and an indicator, a comment or the end, and every flow bracket closes on
// the line. Errs towards "open": a quote the parser would read as part of a
// plain scalar may count as open, never the other way round.
bool line_closes_what_it_opens(std::string_view content);

} // namespace tovrin
