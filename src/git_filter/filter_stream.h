// The clean and smudge commands that Git runs as the tovrin-md filter
// driver: one Markdown text from standard input to standard output.
#pragma once

#include "core/wrap_mode.h"

#include <cstdint>
#include <filesystem>

namespace tovrin {

// Formats standard input as the Markdown file `path` with the filter's fixed
// options and the given wrap mode (sentence for clean, a column for smudge)
// and returns the exit status. A path that is not Markdown is refused before
// standard input is read.
std::uint8_t run_git_filter_stream(const std::filesystem::path& path, WrapMode wrap);

} // namespace tovrin
