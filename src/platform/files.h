// Whole-file reads and safe whole-file replacement.
#pragma once

#include "core/expected.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace tovrin {

// A file as it was when it was read, to tell before replacing it whether it
// is still that file: an edit saved meanwhile must not be overwritten.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{}; // the inode's change time, which no program can set back
    // False when an edit could leave both times as they were: they lie
    // within the last two seconds (coarser than the clock of any common file
    // system) or in the future, or the file system keeps no times. The bytes
    // then tell instead, where the caller keeps them.
    bool times_trusted = false;
    std::optional<std::string> bytes; // the bytes read, kept by the caller
};

// The file's bytes, or the system's description of why it could not be read.
// The stamp, when given, receives the file's state from before the read.
Expected<std::string, std::string> read_file_bytes(const std::filesystem::path& path,
                                                   FileStamp* stamp = nullptr);

// Whether the file at path, whose current state is `current`, is still the
// file that was read: the same device and inode and size, and either the same
// times or (where they cannot be trusted and the bytes were kept) the same
// bytes.
bool still_as_read(const std::filesystem::path& path, const struct stat& current,
                   const FileStamp& stamp);

// Replaces the file's content with text, safely: a batch of one file (see
// ReplacementBatch for how, and where the file is written in place instead).
// Returns the system's description of a failure.
std::optional<std::string> replace_file_contents(const std::filesystem::path& path,
                                                 std::string_view text);

// The system's description of an error number.
std::string system_error_text(int error_number);

} // namespace tovrin
