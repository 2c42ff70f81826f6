// Line-level helpers for Markdown and YAML carried in the comment lines and
// strings of a Python or R file: the end of a text's last non-blank line, and
// the two ways of putting a prefix back before every line of formatted text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrin {

// The offset just after the line break of the last line whose content is not
// blank (Unicode White_Space); the text's length when that line has no break;
// 0 when no line is non-blank.
std::size_t last_nonblank_line_end(std::string_view text);

// Every line with non-empty content gets the prefix before it; empty lines
// keep only their break. An empty prefix leaves the text as it is.
std::string indent_nonblank_lines(std::string_view text, std::string_view prefix);

// Every line gets the prefix before it; an empty line gets the prefix without
// its trailing white space, so "# " puts a lone "#" on an empty line.
std::string prefix_all_lines(std::string_view text, std::string_view prefix);

} // namespace tovrin
