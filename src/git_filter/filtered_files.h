// The tracked Markdown files of a repository that the tovrin-md filter
// applies to.
#pragma once

#include "core/expected.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tovrin {

// Repository-relative, "/"-separated paths in Git's order: the tracked
// regular files (symbolic links and entries outside a sparse checkout left
// out) whose "filter" attribute is "tovrin-md". Paths are read
// NUL-separated, so names that Git would quote in its line form are listed
// as they are. Such a file whose name is not valid UTF-8 ("<path>: path is
// not valid UTF-8") or not Markdown ("<path>: unsupported Git filter path")
// ends the listing, since Git would run the filter on it; with
// `skipped_names`, a name that is not UTF-8 is left out and added there
// instead. The list may be empty. Any failed Git run ends the listing with
// its message.
Expected<std::vector<std::string>, std::string>
list_filtered_markdown_files(const std::filesystem::path& top,
                             std::vector<std::string>* skipped_names = nullptr);

// The tracked Markdown files (by name) whose "filter" attribute is set to
// another driver, set without a value, or unset ("-filter"): files the
// tovrin-md filter must leave to whoever chose that.
Expected<std::vector<std::string>, std::string>
list_markdown_files_with_own_filter(const std::filesystem::path& top);

} // namespace tovrin
