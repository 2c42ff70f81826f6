// Arguments arrive as raw bytes; wherever one is tested for a leading dash or
// shown in a message, this lossy text is used instead.
#pragma once

#include <string>
#include <string_view>

namespace tovrin::cli {

// The bytes with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy_text(std::string_view bytes);

// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

} // namespace tovrin::cli
