// JSON and JSONC values written as YAML text. Strict JSON and JSONC without
// comments become one flow line; JSONC with comments becomes block text, two
// spaces per level, each comment a "#" line near where it stood. The YAML
// formatter lays the text out afterwards, so only structure, scalar texts and
// comment lines matter here.
#include "json_to_yaml/json_to_yaml.h"

#include "json_to_yaml/comment_lines.h"
#include "json_to_yaml/json_members_in_parts.h"
#include "json_to_yaml/json_nesting.h"
#include "json_to_yaml/line_breaks.h"
#include "json_to_yaml/yaml_text_writers.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tovrin {

namespace {

Diagnostic error_at(std::string message, std::size_t line, std::size_t column) {
    Diagnostic diagnostic;
    diagnostic.message = std::move(message);
    diagnostic.line = std::max<std::size_t>(line, 1);
    diagnostic.column = std::max<std::size_t>(column, 1);
    return diagnostic;
}

Diagnostic no_value_error(std::string_view label, std::size_t line_offset) {
    return error_at("invalid " + std::string(label) + ": expected a JSON value", line_offset + 1,
                    1);
}

enum class NormaliseState { Normal, String, LineComment, BlockComment };

// A lone carriage return, U+2028 or U+2029 inside a comment becomes one line
// feed, so that the reader (which ends lines at line feeds only) sees where a
// line comment stops and every later position counts the same lines. The
// text is copied only when something is replaced; `storage` then holds it.
std::string_view normalise_comment_line_breaks(std::string_view text, std::string& storage) {
    if (text.find_first_of("\r\xE2") == std::string_view::npos) {
        return text;
    }
    bool copied = false;
    std::size_t pending = 0; // start of the bytes not yet copied
    auto replace = [&](std::size_t at, std::size_t length) {
        if (!copied) {
            storage.reserve(text.size());
            copied = true;
        }
        storage.append(text.substr(pending, at - pending));
        storage += '\n';
        pending = at + length;
    };
    NormaliseState state = NormaliseState::Normal;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        switch (state) {
        case NormaliseState::Normal:
            if (c == '"') {
                state = NormaliseState::String;
            } else if (c == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '*')) {
                state =
                    text[i + 1] == '/' ? NormaliseState::LineComment : NormaliseState::BlockComment;
                ++i;
            }
            ++i;
            break;
        case NormaliseState::String:
            if (c == '"') {
                state = NormaliseState::Normal;
            } else if (c == '\\' && i + 1 < n) {
                ++i; // the escaped byte; a multi-byte character's rest is inert here
            }
            ++i;
            break;
        case NormaliseState::LineComment:
            if (c == '\n') {
                state = NormaliseState::Normal;
                ++i;
            } else if (c == '\r') {
                if (i + 1 < n && text[i + 1] == '\n') {
                    i += 2;
                } else {
                    replace(i, 1);
                    ++i;
                }
                state = NormaliseState::Normal;
            } else if (starts_line_separator(text, i)) {
                replace(i, 3);
                i += 3;
                state = NormaliseState::Normal;
            } else {
                ++i;
            }
            break;
        case NormaliseState::BlockComment:
            if (c == '*' && i + 1 < n && text[i + 1] == '/') {
                state = NormaliseState::Normal;
                i += 2;
            } else if (c == '\r') {
                if (i + 1 < n && text[i + 1] == '\n') {
                    i += 2;
                } else {
                    replace(i, 1);
                    ++i;
                }
            } else if (starts_line_separator(text, i)) {
                replace(i, 3);
                i += 3;
            } else {
                ++i;
            }
            break;
        }
    }
    if (!copied) {
        return text;
    }
    storage.append(text.substr(pending));
    return storage;
}

// A key is written plain only when no YAML reader could take it for anything
// but a string.
bool is_plain_key(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!letter(name[0]) && name[0] != '_') {
        return false;
    }
    for (const char c : name) {
        if (!letter(c) && !digit(c) && c != '_' && c != '-') {
            return false;
        }
    }
    return word_key_reads_as_string(name);
}

void write_key(std::string& out, std::string_view name) {
    if (is_plain_key(name)) {
        out += name;
    } else {
        write_double_quoted_scalar(out, name);
    }
}

bool is_empty_container(const JsonValue& value) {
    return (value.kind == JsonValueKind::Object && value.properties.empty()) ||
           (value.kind == JsonValueKind::Array && value.elements.empty());
}

bool is_written_in_flow(const JsonValue& value) {
    return (value.kind != JsonValueKind::Object && value.kind != JsonValueKind::Array) ||
           is_empty_container(value);
}

void write_block_comment(std::string& out, std::string_view text, std::size_t indent) {
    std::vector<std::string_view> lines;
    split_block_comment_lines(text, lines);
    for (const std::string_view line : lines) {
        write_yaml_comment_line(out, line, indent, "jsonc");
    }
}

} // namespace

Diagnostic reader_error(const JsonReadError& error, std::string_view label,
                        std::size_t line_offset) {
    return error_at("invalid " + std::string(label) + ": " + error.text, line_offset + error.line,
                    error.column);
}

Expected<JsonTree, Diagnostic> parse_json_value(std::string_view text, std::size_t line_offset) {
    if (std::optional<Diagnostic> nesting = prescan_json_nesting(text, "JSON", line_offset)) {
        return unexpected(std::move(*nesting));
    }
    Expected<JsonReadResult, JsonReadError> read = read_json(text, JsonDialect::Strict);
    if (!read) {
        return unexpected(reader_error(read.error(), "JSON", line_offset));
    }
    if (!read->has_value) {
        return unexpected(no_value_error("JSON", line_offset));
    }
    return std::move(read->tree);
}

bool holds_jsonc_comment(std::string_view text) {
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
            return true;
        }
    }
    return false;
}

namespace {

// Whether the last line of a text ending with a line feed is a comment line.
bool ends_with_comment_line(std::string_view text) {
    const std::size_t start = text.size() < 2 ? 0 : text.rfind('\n', text.size() - 2) + 1;
    const std::size_t first = text.find_first_not_of(' ', start);
    return first != std::string_view::npos && text[first] == '#';
}

// A member read in parts by the JSONC block writer: what its runs open
// with, where its items go, and whether the comments after its bracket are
// written.
struct JsoncMemberLevel {
    std::string head; // its key lines and those of the members it is inside
    std::size_t indent = 0;
    std::size_t start = 0; // its bracket
    bool array = false;
    bool begun = false;
};

} // namespace

Expected<std::string, Diagnostic> read_jsonc_text(std::string_view input,
                                                  std::vector<std::size_t>* root_item_starts,
                                                  std::vector<RootMemberCut>* member_cuts,
                                                  std::size_t part_bytes) {
    std::string storage;
    const std::string_view text = normalise_comment_line_breaks(input, storage);
    if (std::optional<Diagnostic> nesting = prescan_json_nesting(text, "JSONC", 0)) {
        return unexpected(std::move(*nesting));
    }
    const bool commented = holds_jsonc_comment(text);
    // The members big enough to fill runs of their own are read in parts;
    // a fault is left to the read below.
    std::optional<JsonMembersInParts> in_parts;
    if (commented && root_item_starts != nullptr && member_cuts != nullptr && part_bytes > 0 &&
        text.size() / 2 >= part_bytes) {
        auto found = find_json_members_in_parts(text, JsonDialect::Jsonc, 2 * part_bytes, true);
        if (found && !found->starts.empty()) {
            found->read = JsonReadResult{};
            in_parts = std::move(*found);
        }
    }
    // With comments, the block text of each root item is written as soon as
    // it is read, the comments before the root and after its bracket with
    // the first one.
    std::string out;
    JsoncCommentCursor cursor;
    bool root_begun = false;
    std::vector<JsoncMemberLevel> levels;
    std::size_t last_cut = 0; // where the last root item or cut starts
    auto begin_item = [&](const JsonTree& tree, const JsonCommentMap& comments) {
        cursor.map = &comments;
        if (!root_begun) {
            out.reserve(text.size() + 1);
            const JsonValue& root = tree.values.front(); // the first value read
            write_jsonc_comments(cursor, out, root.start, 0);
            write_jsonc_comments(cursor, out, root.start + 1, 0);
            root_begun = true;
        }
        if (levels.empty()) {
            if (root_item_starts != nullptr) {
                root_item_starts->push_back(out.size());
            }
            last_cut = out.size();
            return std::size_t{0};
        }
        JsoncMemberLevel& level = levels.back();
        if (!level.begun) {
            write_jsonc_comments(cursor, out, level.start + 1, level.indent);
            level.begun = true;
        }
        // A comment line that ends a run is laid out as the last line of
        // a document, not beside the item after it: no run starts there.
        if (out.size() - last_cut >= part_bytes && !ends_with_comment_line(out)) {
            member_cuts->push_back({out.size(), level.head, level.indent, level.array});
            last_cut = out.size();
        }
        return level.indent;
    };
    JsonItemVisitor write_item;
    write_item.drop_comments = true;
    write_item.item = [&](const JsonTree& tree, const JsonCommentMap& comments,
                          const JsonProperty* property, std::size_t value) {
        const std::size_t indent = begin_item(tree, comments);
        if (property != nullptr) {
            write_jsonc_member(out, tree, *property, indent, cursor);
        } else {
            write_jsonc_element(out, tree, value, indent, cursor);
        }
        return true;
    };
    // A member read in parts is written as write_jsonc_member writes it:
    // its comments and key line on entering, its items as they come, the
    // comments before and after its closing bracket on leaving.
    // So is an object element of a root array, as write_jsonc_element
    // writes it: its comments and "-" line on entering.
    std::size_t entered_start = 0;
    write_item.descend_elements = true;
    write_item.descend = [&](std::size_t start) {
        entered_start = start;
        return in_parts && in_parts->contains(start) && (!levels.empty() || text[start] == '{');
    };
    write_item.enter = [&](const JsonTree& tree, const JsonCommentMap& comments,
                           const JsonProperty* property, bool array) {
        const std::size_t indent = begin_item(tree, comments);
        if (property != nullptr) {
            write_jsonc_comments(cursor, out, property->name_start, indent);
            write_jsonc_comments(cursor, out, property->name_end, indent);
        }
        write_jsonc_comments(cursor, out, entered_start, indent);
        const std::size_t line_start = out.size();
        out.append(indent, ' ');
        if (property != nullptr) {
            const std::size_t key_start = out.size();
            write_key(out, property->name);
            close_block_key(out, key_start, indent);
        } else {
            out += '-';
        }
        out += '\n';
        std::string head = levels.empty() ? std::string() : levels.back().head;
        head.append(out, line_start);
        levels.push_back({std::move(head), indent + 2, entered_start, array, false});
        return true;
    };
    write_item.leave = [&](std::size_t end) {
        write_jsonc_comments(cursor, out, end - 1, levels.back().indent);
        levels.pop_back();
        write_jsonc_comments(cursor, out, end, levels.empty() ? 0 : levels.back().indent);
        return true;
    };
    Expected<JsonReadResult, JsonReadError> read =
        read_json(text, JsonDialect::Jsonc, commented ? &write_item : nullptr);
    if (!read) {
        return unexpected(reader_error(read.error(), "JSONC", 0));
    }
    if (!read->has_value) {
        return unexpected(no_value_error("JSONC", 0));
    }
    const JsonTree& tree = read->tree;
    if (!commented) {
        write_json_flow(out, tree);
        out += '\n';
        return out;
    }
    cursor.map = &read->comments;
    const JsonValue& root = tree.root_value();
    if (root_begun) {
        write_jsonc_comments(cursor, out, root.end - 1, 0);
    } else {
        write_jsonc_comments(cursor, out, root.start, 0);
        write_jsonc_block(out, tree, tree.root, 0, cursor);
    }
    write_jsonc_comments(cursor, out, root.end, 0);
    return out;
}

void write_json_flow(std::string& out, const JsonTree& tree, std::size_t index) {
    const JsonValue& value = tree.at(index);
    switch (value.kind) {
    case JsonValueKind::String:
        write_double_quoted_scalar(out, value.text);
        return;
    case JsonValueKind::Number:
        out += value.text;
        return;
    case JsonValueKind::Boolean:
        out += value.boolean ? "true" : "false";
        return;
    case JsonValueKind::Null:
        out += "null";
        return;
    case JsonValueKind::Object: {
        out += '{';
        bool first = true;
        for (const JsonProperty& property : value.properties) {
            if (!first) {
                out += ',';
            }
            first = false;
            write_double_quoted_scalar(out, property.name);
            out += ':';
            write_json_flow(out, tree, property.value);
        }
        out += '}';
        return;
    }
    case JsonValueKind::Array: {
        out += '[';
        bool first = true;
        for (const std::size_t element : value.elements) {
            if (!first) {
                out += ',';
            }
            first = false;
            write_json_flow(out, tree, element);
        }
        out += ']';
        return;
    }
    }
}

void write_jsonc_comments(JsoncCommentCursor& cursor, std::string& out, std::size_t position,
                          std::size_t indent) {
    if (cursor.map == nullptr || cursor.map->empty()) {
        return;
    }
    const JsonCommentGroup* group = cursor.map->group_at(position);
    if (group == nullptr) {
        return;
    }
    for (std::size_t k = group->first; k < group->first + group->count; ++k) {
        const JsonComment& comment = cursor.map->comments[k];
        if (comment.end <= cursor.last_written_end) {
            continue;
        }
        cursor.last_written_end = comment.end;
        if (!out.empty() && out.back() != '\n') {
            out += '\n';
        }
        if (comment.kind == JsonCommentKind::Line) {
            write_yaml_comment_line(out, comment.text, indent, "jsonc");
        } else {
            write_block_comment(out, comment.text, indent);
        }
    }
}

namespace {

// The comments a member or element carries before its own line: around a
// property name and colon, at the value's start, and inside empty brackets.
void write_leading_comments(JsoncCommentCursor& cursor, std::string& out, const JsonValue& value,
                            std::size_t indent) {
    write_jsonc_comments(cursor, out, value.start, indent);
    if (is_empty_container(value)) {
        write_jsonc_comments(cursor, out, value.start + 1, indent);
        write_jsonc_comments(cursor, out, value.end - 1, indent);
    }
}

// After "key:" or "-": the value on the same line in flow form, or on the
// lines below in block form.
void write_member_value(std::string& out, const JsonTree& tree, std::size_t index,
                        std::size_t indent, JsoncCommentCursor& cursor) {
    if (is_written_in_flow(tree.at(index))) {
        out += ' ';
        write_json_flow(out, tree, index);
        out += '\n';
    } else {
        out += '\n';
        write_jsonc_block(out, tree, index, indent + 2, cursor);
    }
}

} // namespace

void write_jsonc_member(std::string& out, const JsonTree& tree, const JsonProperty& property,
                        std::size_t indent, JsoncCommentCursor& cursor) {
    const JsonValue& member = tree.at(property.value);
    write_jsonc_comments(cursor, out, property.name_start, indent);
    write_jsonc_comments(cursor, out, property.name_end, indent);
    write_leading_comments(cursor, out, member, indent);
    out.append(indent, ' ');
    const std::size_t key_start = out.size();
    write_key(out, property.name);
    close_block_key(out, key_start, indent);
    write_member_value(out, tree, property.value, indent, cursor);
    write_jsonc_comments(cursor, out, member.end, indent);
}

void write_jsonc_element(std::string& out, const JsonTree& tree, std::size_t index,
                         std::size_t indent, JsoncCommentCursor& cursor) {
    const JsonValue& element = tree.at(index);
    write_leading_comments(cursor, out, element, indent);
    out.append(indent, ' ');
    out += '-';
    write_member_value(out, tree, index, indent, cursor);
    write_jsonc_comments(cursor, out, element.end, indent);
}

void write_jsonc_block(std::string& out, const JsonTree& tree, std::size_t index,
                       std::size_t indent, JsoncCommentCursor& cursor) {
    const JsonValue& value = tree.at(index);
    switch (value.kind) {
    case JsonValueKind::Object:
        write_jsonc_comments(cursor, out, value.start + 1, indent);
        for (const JsonProperty& property : value.properties) {
            write_jsonc_member(out, tree, property, indent, cursor);
        }
        if (value.properties.empty()) {
            out.append(indent, ' ');
            out += "{}\n";
        }
        write_jsonc_comments(cursor, out, value.end - 1, indent);
        return;
    case JsonValueKind::Array:
        write_jsonc_comments(cursor, out, value.start + 1, indent);
        for (const std::size_t element_index : value.elements) {
            write_jsonc_element(out, tree, element_index, indent, cursor);
        }
        if (value.elements.empty()) {
            out.append(indent, ' ');
            out += "[]\n";
        }
        write_jsonc_comments(cursor, out, value.end - 1, indent);
        return;
    default:
        out.append(indent, ' ');
        write_json_flow(out, tree, index);
        out += '\n';
        return;
    }
}

} // namespace tovrin
