// The patterns of one ignore file, matched against paths relative to the
// directory the file applies to: the last pattern that matches decides.
#pragma once

#include "workspace/ignore_pattern.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

enum class IgnoreVerdict {
    None,    // no pattern matches
    Ignore,  // the last matching pattern excludes the path
    Include, // the last matching pattern is a negation: the path is kept
};

struct IgnoreFile {
    std::vector<IgnorePattern> patterns;
};

// An ignore file with the problems met while reading it. A pattern that does
// not compile is left out and reported; the others still apply.
struct LoadedIgnoreFile {
    std::optional<IgnoreFile> file; // absent when there is no such file
    std::vector<std::string> problems;
};

// Reads the text of an ignore file, one pattern per line, after a UTF-8
// byte-order mark if there is one; `origin` names the file in problem
// descriptions.
LoadedIgnoreFile parse_ignore_file(std::string_view text, std::string_view origin);

// Reads the ignore file at path. A path where nothing exists, or something
// other than a regular file, gives no file and no problem; a file that cannot
// be read gives a problem.
LoadedIgnoreFile load_ignore_file(const std::filesystem::path& path);

IgnoreVerdict match_ignore_file(const IgnoreFile& file, std::string_view relative_path,
                                bool is_directory);

} // namespace tovrin
