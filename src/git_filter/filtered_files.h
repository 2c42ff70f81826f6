// The tracked Markdown files of a repository that the tovrin-md filter
// applies to.
#pragma once

#include "core/expected.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tovrin {

// Repository-relative, "/"-separated paths in Git's order: the tracked
// regular files (symbolic links left out) whose names are Markdown and whose
// "filter" attribute is "tovrin-md". Paths are read NUL-separated, so names
// that Git would quote in its line form are listed as they are. The list may
// be empty. Any failed Git run ends the listing with its message.
Expected<std::vector<std::string>, std::string>
list_filtered_markdown_files(const std::filesystem::path& top);

} // namespace tovrin
