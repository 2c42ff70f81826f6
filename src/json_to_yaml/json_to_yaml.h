// JSON, JSON Lines records and JSONC written as YAML text: flow form on one
// line for a value without comments, block form with "#" comment lines for
// JSONC that holds comments.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "json_to_yaml/json_members_in_parts.h"
#include "json_to_yaml/json_reader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// The error of a reader's fault: "invalid <label>: " and its text, at its
// line (line_offset added) and column. Label "JSON" or "JSONC".
Diagnostic reader_error(const JsonReadError& error, std::string_view label,
                        std::size_t line_offset);

// Reads one strict JSON value (a whole file, or one JSON Lines record whose
// zero-based line number is line_offset). Errors have no path.
Expected<JsonTree, Diagnostic> parse_json_value(std::string_view text, std::size_t line_offset);

// The YAML text of a JSONC text (ending with a line feed), or its error
// without path. A text with comments is read a root item at a time, its
// tree and comments let go as each item is written; when root_item_starts
// is given, the start of each root item's lines in the YAML text, its
// comment lines first, is added to it. When member_cuts is given too, a
// member whose items hold at least twice part_bytes is read a part at a
// time as well (and so are such members inside it), and a place inside it
// where a run may start is added to member_cuts once part_bytes of text
// have passed since the last.
Expected<std::string, Diagnostic>
read_jsonc_text(std::string_view text, std::vector<std::size_t>* root_item_starts = nullptr,
                std::vector<RootMemberCut>* member_cuts = nullptr, std::size_t part_bytes = 0);

// Whether a JSONC text holds a comment: "//" or "/*" outside strings (exact
// for a text the reader takes).
bool holds_jsonc_comment(std::string_view text);

// Appends the flow form of a value, without spaces: {"a":[1,true]}.
void write_json_flow(std::string& out, const JsonTree& tree, std::size_t value);
inline void write_json_flow(std::string& out, const JsonTree& tree) {
    write_json_flow(out, tree, tree.root);
}

// Which comments of one JSONC document have been written: every comment that
// ends at or before last_written_end has.
struct JsoncCommentCursor {
    const JsonCommentMap* map = nullptr;
    std::size_t last_written_end = 0;
};

// Appends, as comment lines at indent, the comments of the group keyed at
// position that were not written before.
void write_jsonc_comments(JsoncCommentCursor& cursor, std::string& out, std::size_t position,
                          std::size_t indent);

// Appends one object member, or one array element, in block form with its
// comments: the key or "-" at indent, the value after it or on the lines
// below.
void write_jsonc_member(std::string& out, const JsonTree& tree, const JsonProperty& property,
                        std::size_t indent, JsoncCommentCursor& cursor);
void write_jsonc_element(std::string& out, const JsonTree& tree, std::size_t index,
                         std::size_t indent, JsoncCommentCursor& cursor);

// Appends the block form of a value with its comments.
void write_jsonc_block(std::string& out, const JsonTree& tree, std::size_t value,
                       std::size_t indent, JsoncCommentCursor& cursor);

} // namespace tovrin
