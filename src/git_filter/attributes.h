// Attribute lines that assign the tovrin-md filter to paths: building them,
// appending them to an attributes file, recognising them and removing them.
#pragma once

#include "core/expected.h"
#include "git_filter/step_failure.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

inline constexpr std::string_view kFilterAttribute = "filter=tovrin-md";

// The lines of a text: split at "\n", a "\r" before it removed, no empty
// line after a last line break.
std::vector<std::string_view> split_attribute_lines(std::string_view text);

// The attribute lines (without line breaks) for the named paths: one per
// path, in order, its repository-relative pattern then " filter=tovrin-md";
// the default lines for *.md, *.qmd, *.Rmd and *.rmd when no path is named.
// A path must be a Markdown file inside the repository (relative paths are
// taken from the current directory) whose components hold no White_Space.
Expected<std::vector<std::string>, std::string>
filter_attribute_patterns(const std::filesystem::path& top,
                          const std::vector<std::filesystem::path>& paths);

// The gitattributes pattern that matches exactly the file at this
// repository-relative path: glob characters and a leading "#", "!" or "\""
// escaped with a backslash.
std::string attribute_pattern_for_path(std::string_view relative);

// Where new lines go. In Git the last line that matches a path wins, so
// lines put first give way to every line already in the file: a filter
// another line sets (an encrypting one) or unsets for some paths stays theirs.
enum class LinePlacement { Last, First };

// Adds to `file` each line it did not hold before, after its lines or before
// them, creating the file and its directories when needed; the file is not
// written when nothing is added. Returns the number of lines added.
Expected<std::size_t, std::string>
append_attribute_lines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                       LinePlacement placement = LinePlacement::Last);

// Passes when the shared ".gitattributes" of `top` has a line that names the
// filter.
StepFailure require_shared_filter_attributes(const std::filesystem::path& top);

// A pattern and exactly the token "filter=tovrin-md", between any White_Space.
bool is_filter_attribute_line(std::string_view line);

// A line that is not a comment and has "filter=tovrin-md" among its
// attributes, beside others or not.
bool is_naming_attribute_line(std::string_view line);

struct FilterLineRemoval {
    std::string text;        // the text without the filter lines
    std::size_t removed = 0; // how many lines were dropped
};

// Drops every filter line, keeping the other lines in order with "\n" line
// ends; the text is returned unchanged when nothing was dropped.
FilterLineRemoval remove_filter_lines(std::string_view text);

} // namespace tovrin
