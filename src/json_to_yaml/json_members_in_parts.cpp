// Every member that is a collection, at any depth under members, is read in
// parts here, so that no tree of it is built; its size is that of the items
// inside it. The members holding a big one are big too, so a member found
// small once it ends is the last one kept, and is dropped.
#include "json_to_yaml/json_members_in_parts.h"

#include <algorithm>

namespace tovrin {

bool JsonMembersInParts::contains(std::size_t start) const {
    return std::binary_search(starts.begin(), starts.end(), start);
}

Expected<JsonMembersInParts, JsonReadError> find_json_members_in_parts(std::string_view text,
                                                                       JsonDialect dialect,
                                                                       std::size_t min_bytes,
                                                                       bool elements) {
    std::vector<std::size_t> bytes;        // of each member kept, as starts
    std::vector<std::size_t> open_members; // indices of the members being read
    JsonMembersInParts found;
    JsonItemVisitor measure;
    measure.drop_comments = true;
    measure.item = [&](const JsonTree& tree, const JsonCommentMap&, const JsonProperty*,
                       std::size_t value) {
        if (!open_members.empty()) {
            bytes[open_members.back()] += tree.at(value).end - tree.at(value).start;
        }
        return true;
    };
    measure.descend = [&](std::size_t start) {
        open_members.push_back(bytes.size());
        found.starts.push_back(start);
        bytes.push_back(0);
        return true;
    };
    measure.descend_elements = elements;
    measure.enter = [](const JsonTree&, const JsonCommentMap&, const JsonProperty*, bool) {
        return true;
    };
    measure.leave = [&](std::size_t) {
        const std::size_t size = bytes[open_members.back()];
        open_members.pop_back();
        if (!open_members.empty()) {
            bytes[open_members.back()] += size;
        }
        if (size < min_bytes) {
            found.starts.pop_back();
            bytes.pop_back();
        }
        return true;
    };
    auto read = read_json(text, dialect, &measure);
    if (!read) {
        return unexpected(std::move(read.error()));
    }
    found.read = std::move(*read);
    return found;
}

} // namespace tovrin
