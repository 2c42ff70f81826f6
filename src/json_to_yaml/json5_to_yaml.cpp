// Writes a Json5Document as YAML text. Strings always go out double-quoted;
// keys stay plain when they are IdentifierNames that no YAML reader, 1.1 or
// 1.2, would read as a boolean or null. The YAML formatter lays the text out afterwards, so only
// structure, scalars and comment lines matter here. Recursion follows the
// value tree, whose depth the reader bounds.
#include "json_to_yaml/json5_to_yaml.h"

#include "json_to_yaml/json5_identifier.h"
#include "json_to_yaml/json5_reader.h"
#include "json_to_yaml/yaml_text_writers.h"

namespace tovrin {

namespace {

constexpr std::string_view kCommentLabel = "json5";

void write_lines(std::string& out, const std::vector<std::string>& lines, std::size_t indent) {
    for (const std::string& line : lines) {
        write_yaml_comment_line(out, line, indent, kCommentLabel);
    }
}

bool is_container(const Json5Value& value) {
    return value.kind == Json5Kind::Array || value.kind == Json5Kind::Object;
}

bool is_empty_container(const Json5Value& value) {
    return (value.kind == Json5Kind::Array && value.elements.empty()) ||
           (value.kind == Json5Kind::Object && value.members.empty());
}

std::string_view empty_container_text(const Json5Value& value) {
    return value.kind == Json5Kind::Array ? "[]" : "{}";
}

} // namespace

Expected<std::string, Diagnostic> read_json5_text(std::string_view text) {
    Expected<Json5ReadResult, Diagnostic> read = parse_json5_document(text);
    if (!read) {
        return unexpected(std::move(read.error()));
    }
    std::string out;
    if (read->has_comments) {
        write_json5_document(out, read->document);
    } else {
        write_json5_flow(out, read->document.root);
        out += '\n';
    }
    if (out.empty() || out.back() != '\n') {
        out += '\n';
    }
    return out;
}

void write_json5_flow(std::string& out, const Json5Value& value) {
    switch (value.kind) {
    case Json5Kind::Null:
        out += "null";
        return;
    case Json5Kind::Bool:
        out += value.boolean ? "true" : "false";
        return;
    case Json5Kind::Number:
        out += value.text;
        return;
    case Json5Kind::String:
        write_double_quoted_scalar(out, value.text);
        return;
    case Json5Kind::Array:
        out += '[';
        for (std::size_t i = 0; i < value.elements.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            write_json5_flow(out, value.elements[i].value);
        }
        out += ']';
        return;
    case Json5Kind::Object:
        out += '{';
        for (std::size_t i = 0; i < value.members.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            write_json5_key(out, value.members[i].key);
            out += ": ";
            write_json5_flow(out, value.members[i].value);
        }
        out += '}';
        return;
    }
}

void write_json5_key(std::string& out, std::string_view key) {
    if (is_json5_identifier_name(key) && word_key_reads_as_string(key)) {
        out += key;
    } else {
        write_double_quoted_scalar(out, key);
    }
}

namespace {

// A member's key and its ":" in block form, explicit when the key is long.
void write_block_key(std::string& out, std::string_view key, std::size_t indent) {
    const std::size_t key_start = out.size();
    write_json5_key(out, key);
    close_block_key(out, key_start, indent);
}

} // namespace

void write_json5_block(std::string& out, const Json5Value& value, std::size_t indent) {
    const std::string pad(indent, ' ');
    if (value.kind == Json5Kind::Array && !value.elements.empty()) {
        for (const Json5Element& element : value.elements) {
            write_lines(out, element.leading_lines, indent);
            if (is_empty_container(element.value)) {
                write_lines(out, element.value.inner_lines, indent);
                out += pad;
                out += "- ";
                out += empty_container_text(element.value);
                out += '\n';
            } else if (is_container(element.value)) {
                out += pad;
                out += "-\n";
                write_json5_block(out, element.value, indent + 2);
            } else {
                out += pad;
                out += "- ";
                write_json5_flow(out, element.value);
                out += '\n';
            }
            write_lines(out, element.trailing_lines, indent);
        }
        write_lines(out, value.inner_lines, indent);
        return;
    }
    if (value.kind == Json5Kind::Object && !value.members.empty()) {
        for (const Json5Member& member : value.members) {
            write_lines(out, member.leading_lines, indent);
            if (is_empty_container(member.value)) {
                write_lines(out, member.value.inner_lines, indent);
                out += pad;
                write_block_key(out, member.key, indent);
                out += ' ';
                out += empty_container_text(member.value);
                out += '\n';
                write_lines(out, member.trailing_lines, indent);
            } else if (is_container(member.value)) {
                out += pad;
                write_block_key(out, member.key, indent);
                out += '\n';
                write_json5_block(out, member.value, indent + 2);
                write_lines(out, member.trailing_lines, indent + 2);
            } else {
                out += pad;
                write_block_key(out, member.key, indent);
                out += ' ';
                write_json5_flow(out, member.value);
                out += '\n';
                write_lines(out, member.trailing_lines, indent);
            }
        }
        write_lines(out, value.inner_lines, indent);
        return;
    }
    if (is_empty_container(value)) {
        write_lines(out, value.inner_lines, indent);
        out += pad;
        out += empty_container_text(value);
        out += '\n';
        return;
    }
    out += pad;
    write_json5_flow(out, value);
    out += '\n';
}

void write_json5_document(std::string& out, const Json5Document& document) {
    write_lines(out, document.leading_lines, 0);
    write_json5_block(out, document.root, 0);
    write_lines(out, document.trailing_lines, 0);
}

} // namespace tovrin
