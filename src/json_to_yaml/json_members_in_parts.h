// Which members of a large JSON or JSONC document are read in parts: the
// collections, under chains of object members from the root, whose items
// add up to enough bytes to fill runs of their own, and the record of a
// place inside such a member where a run of the YAML text may start.
#pragma once

#include "core/expected.h"
#include "json_to_yaml/json_reader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// A place inside a root member's collection (a wrapper object around one
// long list, or such wrappers nested) where a run of its items may start:
// in a flow text the comma before the run's first item, in a block text the
// start of its lines. head is what opens the member there: in a flow text
// its key as written, up to and with its bracket, in a block text the lines
// of its key and of the keys it is inside, its items at indent, elements
// when array is set, members otherwise.
struct RootMemberCut {
    std::size_t at = 0;
    std::string head;
    std::size_t indent = 2;
    bool array = true;
};

// The result of a read that handed every root item over and dropped it, and
// where the opening bracket of each collection worth reading in parts
// stands, ascending: a member's value, of the root or of such a member,
// whose items hold at least min_bytes, and with elements, an object
// element of a root array that does.
struct JsonMembersInParts {
    JsonReadResult read;
    std::vector<std::size_t> starts;

    // Whether the collection whose bracket stands at start is one.
    bool contains(std::size_t start) const;
};

Expected<JsonMembersInParts, JsonReadError> find_json_members_in_parts(std::string_view text,
                                                                       JsonDialect dialect,
                                                                       std::size_t min_bytes,
                                                                       bool elements = false);

} // namespace tovrin
