// How roxygen2 reads a block of "#'" comment lines: a line whose text starts
// with "@" and a tag name opens a tag, which runs to the next such line. The
// text of most tags is Markdown, but that of a few (examples, usage, raw Rd)
// is R code or Rd written as it stands, read line by line.
#pragma once

#include <optional>
#include <string_view>

namespace tovrin {

// The tag name of a roxygen line's text (the line without its "#'" marker):
// after leading blanks, "@" followed by an ASCII letter and then letters,
// digits or underscores. Nothing for any other text, "@@" (an escaped "@")
// included.
std::optional<std::string_view> roxygen_tag_name(std::string_view text);

// Whether the tag's text is code kept line by line rather than Markdown.
bool is_roxygen_code_tag(std::string_view name);

// Whether a comment marker is the roxygen one: "#'" after indentation.
bool is_roxygen_marker(std::string_view marker);

// Whether some line of the text after its first opens a roxygen tag: text
// that filling moved to the start of such a line would be read as a tag.
bool later_line_opens_roxygen_tag(std::string_view text);

} // namespace tovrin
