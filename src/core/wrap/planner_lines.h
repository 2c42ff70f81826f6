// Line measures shared by the block planners: the block's lines, leading
// spaces (the space character only); blank lines are core/lines.h's.
#pragma once

#include "core/lines.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace tovrin {

// Every line of text, each with its own terminator.
std::vector<SourceLine> split_source_lines(std::string_view text);

// The number of space characters at the start of text.
std::size_t leading_spaces(std::string_view text);

} // namespace tovrin
