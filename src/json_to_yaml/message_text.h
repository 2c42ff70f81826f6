// Text from the user's input shown inside a diagnostic: one line, short, and
// safe to print on a terminal, whatever the input held.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrin {

// At most this many bytes of the source text are shown; the cut falls on a
// character boundary and is marked with "...".
inline constexpr std::size_t kMessageTextLimit = 40;

// The source text (valid UTF-8) for a message: control characters (C0, DEL,
// C1) and U+2028/U+2029 written as a backslash, "u" and four hex digits, so
// that the message stays on one line and sends no control sequence.
std::string message_text(std::string_view source);

} // namespace tovrin
