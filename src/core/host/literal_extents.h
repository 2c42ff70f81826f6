// Where the string literals of a Python or R file really lie, read the way
// the language reads them (quotes, escapes, comments, triple quotes, R raw
// strings) rather than line by line. The host-language parser asks it two
// questions the line-oriented reading cannot answer: does a line start
// inside a string literal (then its "#" is text, not a comment), and is a
// string that the line reading found one whole literal (else formatting it
// would rewrite code).
#pragma once

#include "core/host/host_language.h"
#include "core/source.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrin {

// The literals of the text in order: from the first prefix letter of a
// Python literal (the "r" of an R raw string, the quote of any other) to just
// after the closing delimiter, or to the end of the text when it never
// closes. One linear pass.
std::vector<ByteRange> host_literal_extents(std::string_view text, HostLanguage host);

// R's backticked names in order, each from its opening backtick to just
// after its closing one (to the end of the text when it never closes); none
// for Python. A name may span lines, and a line that starts inside one is
// part of the name, never a comment.
std::vector<ByteRange> host_quoted_name_extents(std::string_view text, HostLanguage host);

// Whether the offset lies strictly inside one of the literals (after its
// first byte, before its end).
bool offset_inside_literal(const std::vector<ByteRange>& literals, std::size_t offset);

// Whether the range is exactly one of the literals.
bool is_whole_literal(const std::vector<ByteRange>& literals, ByteRange range);

} // namespace tovrin
