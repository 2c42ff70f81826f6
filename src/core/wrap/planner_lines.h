// Line measures shared by the block planners: the block's lines; leading
// spaces are core/ascii.h's, blank lines core/lines.h's.
#pragma once

#include "core/ascii.h"
#include "core/lines.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace tovrin {

// Every line of text, each with its own terminator.
std::vector<SourceLine> split_source_lines(std::string_view text);

// Whether a line holds only white space that is not blank to a Markdown
// reader (a form feed, a vertical tab, a no-break space): it is text to the
// reader, but filling would drop it and leave an empty line that ends the
// block, so the block is written as read.
bool holds_white_space_text_line(const std::vector<SourceLine>& lines);

} // namespace tovrin
