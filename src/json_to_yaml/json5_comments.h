// Cuts the comments of a run of JSON5 whitespace and comments into comment
// lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// Appends the lines of every comment in the run: a line comment gives one
// line trimmed of Unicode White_Space; a block comment gives one line per
// source line, each without its margin (spaces, tabs, one "*").
void split_comment_lines(std::string_view run, std::vector<std::string>& lines);

} // namespace tovrin
