// Interactive Python sessions in the Markdown of a Python string: a line
// starting with ">>>" (after blanks), its "..." continuation lines and the
// expected output below them, up to a blank line. Python's doctest and the
// documentation tools read them line by line, so they stay as written; to a
// Markdown reader the same lines would be nested block quotes.
#pragma once

#include "core/source.h"

#include <cstddef>
#include <string_view>

namespace tovrin {

// Whether the line opens a session: ">>>" after spaces and TABs.
bool opens_doctest_session(std::string_view line);

// The line after the session that starts at `line`: the first blank line
// below it, or `limit`.
std::size_t doctest_session_end(const Source& source, std::size_t line, std::size_t limit);

// Whether some line of [from, to) opens a session.
bool holds_doctest_session(const Source& source, std::size_t from, std::size_t to);

} // namespace tovrin
