// Writes a JSON5 text as YAML, straight from its syntax tree: only the
// tokens and the tree are held, never a tree of values too. Strings always
// go out double-quoted; keys stay plain when they are IdentifierNames that no
// YAML reader, 1.1 or 1.2, would read as a boolean or null. The YAML formatter
// lays the text out afterwards, so only structure, scalars and comment lines
// matter here. Recursion follows the syntax tree, whose depth the reader
// bounds.
#include "json_to_yaml/json5_to_yaml.h"

#include "core/internal_error.h"
#include "json_to_yaml/json5_identifier.h"
#include "json_to_yaml/json5_reader.h"
#include "json_to_yaml/yaml_text_writers.h"

#include <unordered_set>

namespace tovrin {

namespace {

constexpr std::string_view kCommentLabel = "json5";

void write_lines(std::string& out, const std::vector<std::string>& lines, std::size_t indent) {
    for (const std::string& line : lines) {
        write_yaml_comment_line(out, line, indent, kCommentLabel);
    }
}

bool is_container(const Json5AstNode& node) {
    return node.kind == Json5AstKind::Array || node.kind == Json5AstKind::Object;
}

bool is_empty_container(const Json5AstNode& node) {
    return is_container(node) && node.item_count == 0;
}

std::string_view empty_container_text(const Json5AstNode& node) {
    return node.kind == Json5AstKind::Array ? "[]" : "{}";
}

// A scalar value in flow form.
void write_json5_scalar(std::string& out, const Json5Value& value) {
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
    case Json5Kind::Object:
        break;
    }
    internal_error("JSON5 containers are written from their syntax tree");
}

void write_json5_key(std::string& out, std::string_view key) {
    if (is_json5_identifier_name(key) && word_key_reads_as_string(key)) {
        out += key;
    } else {
        write_double_quoted_scalar(out, key);
    }
}

// A member's key and its ":" in block form, explicit when the key is long.
void write_block_key(std::string& out, std::string_view key, std::size_t indent) {
    const std::size_t key_start = out.size();
    write_json5_key(out, key);
    close_block_key(out, key_start, indent);
}

// The decoded keys of one object, checked for repeats as they are read.
struct Json5ObjectKeys {
    std::vector<std::string> keys; // reserved to the object's size: the views stay valid
    std::unordered_set<std::string_view> seen;
};

// Writes YAML straight from the syntax tree, reading each node as it is
// written, so that no value tree is ever held. Nodes are read in the order a
// whole value tree would be built, so the first error is the same. Every
// writer returns false once the reader has recorded an error.
class Json5YamlWriter {
public:
    // The root object's keys are also added to root_keys when it is given,
    // and one already there fails the write as a repeated key does.
    Json5YamlWriter(Json5NodeReader& reader, std::string& out,
                    std::unordered_set<std::string>* root_keys)
        : reader_(reader), out_(out), root_keys_(root_keys) {}

    // A node in flow form; for a container, the end of each of its items in
    // the output is added to item_ends when given.
    bool flow(std::size_t index, std::vector<std::size_t>* item_ends = nullptr) {
        const Json5AstNode& node = reader_.ast().nodes[index];
        if (!is_container(node)) {
            return flow_scalar(index);
        }
        return flow_container(node, index, item_ends);
    }

    bool flow_container(const Json5AstNode& node, std::size_t index,
                        std::vector<std::size_t>* item_ends) {
        if (node.kind == Json5AstKind::Array) {
            out_ += '[';
            for (std::size_t i = 0; i < node.item_count; ++i) {
                if (i > 0) {
                    out_ += ',';
                }
                if (!flow(item(node, i).value)) {
                    return false;
                }
                if (item_ends != nullptr) {
                    item_ends->push_back(out_.size());
                }
            }
            out_ += ']';
            return true;
        }
        if (node.kind == Json5AstKind::Object) {
            Json5ObjectKeys keys = start_keys(node);
            out_ += '{';
            for (std::size_t i = 0; i < node.item_count; ++i) {
                if (i > 0) {
                    out_ += ',';
                }
                if (!read_key(keys, item(node, i), index)) {
                    return false;
                }
                write_json5_key(out_, keys.keys.back());
                out_ += ": ";
                if (!flow(item(node, i).value)) {
                    return false;
                }
                if (item_ends != nullptr) {
                    item_ends->push_back(out_.size());
                }
            }
            out_ += '}';
            return true;
        }
        return false;
    }

    bool flow_scalar(std::size_t index) {
        Json5Value value;
        if (!reader_.convert(index, value)) {
            return false;
        }
        write_json5_scalar(out_, value);
        return true;
    }

    // A node in block form; for the root (at indent 0), the start of each of
    // its items in the output is added to item_starts when given.
    bool block(std::size_t index, std::size_t indent,
               std::vector<std::size_t>* item_starts = nullptr) {
        const Json5AstNode& node = reader_.ast().nodes[index];
        if (is_empty_container(node) || !is_container(node)) {
            return block_leaf(node, index, indent);
        }
        const std::string pad(indent, ' ');
        Json5ObjectKeys keys = start_keys(node);
        for (std::size_t i = 0; i < node.item_count; ++i) {
            const Json5AstItem& current = item(node, i);
            const Json5AstNode& child = reader_.ast().nodes[current.value];
            const bool is_member = node.kind == Json5AstKind::Object;
            if (item_starts != nullptr) {
                item_starts->push_back(out_.size());
            }
            if (is_member && !read_key(keys, current, index)) {
                return false;
            }
            lines_.clear();
            reader_.leading_lines(node, i, lines_);
            if (is_member) {
                reader_.key_lines(current, lines_);
            }
            write_lines(out_, lines_, indent);
            std::size_t trailing_indent = indent;
            if (is_empty_container(child)) {
                write_inner_lines(child, indent);
                out_ += pad;
                write_head(is_member, keys, indent);
                out_ += ' ';
                out_ += empty_container_text(child);
                out_ += '\n';
            } else if (is_container(child)) {
                out_ += pad;
                write_head(is_member, keys, indent);
                out_ += '\n';
                if (!block(current.value, indent + 2)) {
                    return false;
                }
                // A member's trailing comments stay with the mapping under
                // it; an element's with the sequence.
                trailing_indent = is_member ? indent + 2 : indent;
            } else {
                out_ += pad;
                write_head(is_member, keys, indent);
                out_ += ' ';
                if (!flow(current.value)) {
                    return false;
                }
                out_ += '\n';
            }
            lines_.clear();
            reader_.run_lines(current.after_value, lines_);
            write_lines(out_, lines_, trailing_indent);
        }
        write_inner_lines(node, indent);
        return true;
    }

    void write_run(const Json5Run& run) {
        lines_.clear();
        reader_.run_lines(run, lines_);
        write_lines(out_, lines_, 0);
    }

private:
    Json5NodeReader& reader_;
    std::string& out_;
    std::unordered_set<std::string>* root_keys_;
    std::vector<std::string> lines_; // scratch

    const Json5AstItem& item(const Json5AstNode& container, std::size_t i) const {
        return reader_.ast().items[container.first_item + i];
    }

    static Json5ObjectKeys start_keys(const Json5AstNode& node) {
        Json5ObjectKeys keys;
        if (node.kind == Json5AstKind::Object) {
            keys.keys.reserve(node.item_count);
        }
        return keys;
    }

    bool read_key(Json5ObjectKeys& keys, const Json5AstItem& member, std::size_t object) {
        std::string& key = keys.keys.emplace_back();
        if (!reader_.read_key(member, key) || !reader_.note_key(keys.seen, key, member)) {
            return false;
        }
        return root_keys_ == nullptr || object != reader_.ast().root ||
               root_keys_->insert(key).second;
    }

    // "- " less its space for an element, the key and ":" for a member.
    void write_head(bool is_member, const Json5ObjectKeys& keys, std::size_t indent) {
        if (is_member) {
            write_block_key(out_, keys.keys.back(), indent);
        } else {
            out_ += '-';
        }
    }

    void write_inner_lines(const Json5AstNode& container, std::size_t indent) {
        lines_.clear();
        reader_.inner_lines(container, lines_);
        write_lines(out_, lines_, indent);
    }

    // An empty container or a scalar on a line of its own.
    bool block_leaf(const Json5AstNode& node, std::size_t index, std::size_t indent) {
        if (is_empty_container(node)) {
            write_inner_lines(node, indent);
            out_.append(indent, ' ');
            out_ += empty_container_text(node);
            out_ += '\n';
            return true;
        }
        out_.append(indent, ' ');
        if (!flow(index)) {
            return false;
        }
        out_ += '\n';
        return true;
    }
};

} // namespace

namespace {

// The YAML text of a parsed text, in block form with its comment lines or in
// flow form; false when the reader fails or a root key is repeated.
bool write_json5_yaml(Json5NodeReader& reader, const Json5Syntax& syntax, bool block,
                      std::string& out, std::vector<std::size_t>* root_item_ends,
                      std::vector<std::size_t>* root_item_starts,
                      std::unordered_set<std::string>* root_keys) {
    Json5YamlWriter writer(reader, out, root_keys);
    bool written = true;
    if (block) {
        writer.write_run(syntax.ast.before);
        written = writer.block(syntax.ast.root, 0, root_item_starts);
        writer.write_run(syntax.ast.after);
    } else {
        written = writer.flow(syntax.ast.root, root_item_ends);
        out += '\n';
    }
    if (out.empty() || out.back() != '\n') {
        out += '\n';
    }
    return written;
}

} // namespace

Expected<std::string, Diagnostic> read_json5_text(std::string_view text,
                                                  std::vector<std::size_t>* root_item_ends,
                                                  std::vector<std::size_t>* root_item_starts) {
    Expected<Json5Syntax, Diagnostic> syntax = read_json5_syntax(text);
    if (!syntax) {
        return unexpected(std::move(syntax.error()));
    }
    Json5NodeReader reader(text, *syntax);
    std::string out;
    if (!write_json5_yaml(reader, *syntax, syntax->has_comments, out, root_item_ends,
                          root_item_starts, nullptr)) {
        return unexpected(std::move(*reader.error));
    }
    return out;
}

std::optional<std::string> read_json5_part(std::string_view text, bool block,
                                           std::unordered_set<std::string>& root_keys,
                                           std::vector<std::size_t>* root_item_ends,
                                           std::vector<std::size_t>* root_item_starts) {
    Expected<Json5Syntax, Diagnostic> syntax = read_json5_syntax(text);
    if (!syntax) {
        return std::nullopt;
    }
    Json5NodeReader reader(text, *syntax);
    std::string out;
    if (!write_json5_yaml(reader, *syntax, block, out, root_item_ends, root_item_starts,
                          &root_keys)) {
        return std::nullopt;
    }
    return out;
}

} // namespace tovrin
