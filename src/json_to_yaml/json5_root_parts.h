// A long JSON5 text whose root is an array or an object, read a part of its
// root items at a time, so that no token list or syntax tree of the whole
// text is ever held: a first pass tokenizes the whole text keeping only where
// a part may end (after a comma between root items), then each part, framed
// by the root's brackets, is read on its own and its YAML text joined to the
// others'. A fault anywhere leaves the text to the whole read, which reports
// it as it always has.
#pragma once

#include "json_to_yaml/root_item_batches.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// The YAML text read_json5_text writes, with where its root items stand.
struct Json5PartsYaml {
    std::string yaml;
    std::vector<std::size_t> item_ends;     // in flow form: where each comma or the bracket stands
    std::vector<std::size_t> item_starts;   // in block form: where each item's lines start
    std::vector<RootMemberCut> member_cuts; // in a member cut in parts
};

// The YAML text of a text cut into parts of at least part_bytes; nothing
// when the text has a fault, its root is no array or object, or it holds
// no place to cut.
std::optional<Json5PartsYaml> read_json5_text_in_parts(std::string_view input,
                                                       std::size_t part_bytes);

} // namespace tovrin
