// A JSON and JSONC reader that keeps what the YAML projection needs and
// common readers drop: the byte range of every value and property name, each
// number's text as written, and the comments grouped by the tokens around
// them.
#pragma once

#include "core/expected.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrin {

enum class JsonValueKind : std::uint8_t {
    String,
    Number,
    Boolean,
    Null,
    Object,
    Array,
};

struct JsonProperty {
    std::string name; // decoded
    std::size_t name_start = 0;
    std::size_t name_end = 0;
    std::size_t value = 0; // index into JsonTree::values
};

// One value. Byte range [start, end) in the text read; containers span from
// their opening to their closing bracket.
struct JsonValue {
    JsonValueKind kind = JsonValueKind::Null;
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;                     // String: decoded; Number: as written
    bool boolean = false;                 // Boolean
    std::vector<JsonProperty> properties; // Object, in source order
    std::vector<std::size_t> elements;    // Array: indices into JsonTree::values
};

struct JsonTree {
    std::vector<JsonValue> values;
    std::size_t root = 0;

    const JsonValue& at(std::size_t index) const { return values[index]; }
    const JsonValue& root_value() const { return values[root]; }
};

enum class JsonCommentKind : std::uint8_t { Line, Block };

struct JsonComment {
    JsonCommentKind kind = JsonCommentKind::Line;
    std::string_view text; // without delimiters; points into the text read
    std::size_t start = 0;
    std::size_t end = 0;
};

// The comments standing together between two tokens, comments[first] to
// comments[first + count - 1].
struct JsonCommentGroup {
    std::size_t first = 0;
    std::size_t count = 0;
};

// Comment groups reachable by two keys each: the end of the token before them
// (0 at the start of the text) and the start of the token after them (the
// text's length after the last token).
struct JsonCommentMap {
    std::vector<JsonComment> comments;
    std::vector<JsonCommentGroup> groups;
    std::vector<std::pair<std::size_t, std::size_t>> keys; // (position, group), ascending

    bool empty() const { return comments.empty(); }
    // The group keyed at position, or nullptr.
    const JsonCommentGroup* group_at(std::size_t position) const;
};

enum class JsonDialect : std::uint8_t {
    Strict, // every relaxation refused, comments not collected
    Jsonc,  // comments and trailing commas allowed, comments collected
};

struct JsonReadError {
    std::string text;       // the reader's message for this kind of fault
    std::size_t offset = 0; // byte where the error starts
    std::size_t line = 1;   // 1 + line feeds before offset
    std::size_t column = 1; // 1 + characters since the last line feed
};

struct JsonReadResult {
    bool has_value = false; // false when the text holds only whitespace and comments
    JsonTree tree;
    JsonCommentMap comments; // Jsonc only
};

// Receives the items of the root array or object as soon as they are read,
// so that the reader holds one item at a time: each root item's values are
// dropped from the tree once `item` returns, and the root keeps no list of
// its items. `item` also sees the comments read so far, up to the token
// after the item; with drop_comments they are dropped once it returns, so
// that the comment map too holds one item's comments at a time (every later
// lookup passes over comments that end before what a writer has written).
// A member of an object whose items are handed over (the root, or a member
// read in parts), whose value is a collection that `descend` names by the
// offset of its opening bracket, is handed over in parts instead: `enter`
// with its property (and the comments read so far) once its value's bracket
// is read, then `item` for each
// item of that value (dropped in turn, and read in parts again where
// `descend` says so), then `leave`. With descend_elements, an element of a
// root array is asked for and read in parts the same way, `enter` then
// given no property. Any hook returning false stops the read; the result is
// then of no use.
struct JsonItemVisitor {
    std::function<bool(const JsonTree& tree, const JsonCommentMap& comments,
                       const JsonProperty* property, std::size_t value)>
        item;
    bool drop_comments = false;
    std::function<bool(std::size_t start)> descend; // may be empty: never
    bool descend_elements = false;
    std::function<bool(const JsonTree& tree, const JsonCommentMap& comments,
                       const JsonProperty* property, bool array)>
        enter;
    std::function<bool(std::size_t end)> leave; // end: past the value's closing bracket
};

// Reads one value from valid UTF-8 text. Whitespace between tokens is any
// character with the Unicode White_Space property. An object holding the same
// key twice is refused at the second key ("duplicate key in JSON object: "
// and the key). Nesting deeper than 256 levels is
// refused ("Maximum nesting depth exceeded"). Comment texts point into text,
// which must outlive the result. With a visitor, the root's items go to it
// instead of into the tree.
Expected<JsonReadResult, JsonReadError> read_json(std::string_view text, JsonDialect dialect,
                                                  const JsonItemVisitor* visit = nullptr);

} // namespace tovrin
