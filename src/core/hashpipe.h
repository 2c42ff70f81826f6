// The chunk-option header of a code chunk: its leading "#|" (or "#@")
// comment lines, which are YAML of their own and are kept apart from the
// code handed to an outside formatter.
#pragma once

#include <string_view>

namespace tovrin {

// The leading lines of text that begin, after white space, with "#|" or "#@"
// (each with its line break), and what follows them.
struct HashpipeSplit {
    std::string_view header;
    std::string_view rest;
};

HashpipeSplit split_hashpipe_header(std::string_view text);

} // namespace tovrin
