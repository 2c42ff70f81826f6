// Whole-file reads and safe whole-file replacement.
#pragma once

#include "core/expected.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// The file's bytes, or the system's description of why it could not be read.
Expected<std::string, std::string> read_file_bytes(const std::filesystem::path& path);

// Replaces the file's content with text without ever leaving it truncated or
// half written: the text goes to a new file in the same directory, which then
// takes the old file's place in one rename. The permission bits (and, where
// allowed, the owner) stay; a symbolic link stays a link and its target is
// replaced. Returns the system's description of a failure.
std::optional<std::string> replace_file_contents(const std::filesystem::path& path,
                                                 std::string_view text);

// The system's description of an error number.
std::string system_error_text(int error_number);

} // namespace tovrin
