// The standard streams: unbuffered whole writes, terminal detection and
// reading all of standard input.
#pragma once

#include "core/expected.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

enum class StdStream : std::uint8_t { Out, Err };

// Writes all of text; the system's description of a failure.
std::optional<std::string> write_stream(StdStream stream, std::string_view text);

// Writes all of text; a failure is a broken invariant of the run
// ("failed printing to stdout: ..."), since the results are lost.
void print_or_die(StdStream stream, std::string_view text);

bool stream_is_terminal(StdStream stream);

// All of standard input as bytes, or the system's description of a failure.
Expected<std::string, std::string> read_all_stdin();

} // namespace tovrin
