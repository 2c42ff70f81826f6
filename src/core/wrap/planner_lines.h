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

} // namespace tovrin
