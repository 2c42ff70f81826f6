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

// Replaces the file's content with text. Normally the text goes to a new file
// in the same directory, flushed to disk, which then takes the old file's
// place in one rename (and the directory is flushed), so the file is never
// seen truncated or half written, even after a crash. Where a rename would do
// harm or cannot work (a file with several hard links, one the writer does not
// own or whose group it cannot keep, a directory it may not write or a sticky
// one, a name too long for the temporary name) the file is rewritten in place
// through its own descriptor instead. The permission bits and the owner stay;
// a symbolic link stays a link and its target is written. A file the user may
// not write is refused. Returns the system's description of a failure.
std::optional<std::string> replace_file_contents(const std::filesystem::path& path,
                                                 std::string_view text);

// The system's description of an error number.
std::string system_error_text(int error_number);

} // namespace tovrin
