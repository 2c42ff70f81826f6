// Whole-file reads and writes of the small text files the git-filter
// commands touch (attributes files, working-tree Markdown files), telling a
// missing file apart from one that cannot be read. Neither follows a
// symbolic link at the file's own name: what such a link leads to may lie
// outside the repository.
#pragma once

#include "core/expected.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

struct TextFileError {
    bool missing = false; // the file does not exist
    std::string reason;   // the system's reason, or why the bytes are not UTF-8
};

// The file's text, which must be valid UTF-8. A symbolic link is refused,
// not followed.
Expected<std::string, TextFileError> read_text_file(const std::filesystem::path& path);

// Replaces the file's content with text, creating the file when it does not
// exist. A symbolic link is refused, never written through. Returns the
// reason for a failure.
std::optional<std::string> write_text_file(const std::filesystem::path& path,
                                           std::string_view text);

// Removes the file; a file that is already missing is fine.
std::optional<std::string> remove_text_file(const std::filesystem::path& path);

} // namespace tovrin
