// Reads a JSON5 text: pre-scan of line separators, tokenizing, the token pass
// (nesting limit, signs, keyword keys) and parsing into a syntax tree; then
// the reading of its nodes, with string and identifier decoding, number
// normalisation and comment lines, either into a whole Json5Document or node
// by node for a writer that never builds one. Every error is one Diagnostic
// without path, its position mapped back to the text the user gave.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "json_to_yaml/json5_document.h"
#include "json_to_yaml/json5_parser.h"
#include "json_to_yaml/json5_prescan.h"
#include "json_to_yaml/json5_tokens.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tovrin {

// A parsed text: the syntax tree and the tokens it points at.
struct Json5Syntax {
    std::vector<Json5Replacement> replacements;
    std::string replaced; // the input with the replacements made, when there are any
    std::vector<Json5Token> tokens;
    Json5Ast ast;
    bool has_comments = false; // any comment token anywhere in the input

    // The text the tokens index: the input, or its copy with replacements.
    std::string_view text(std::string_view input) const {
        return replacements.empty() ? input : std::string_view(replaced);
    }
};

Expected<Json5Syntax, Diagnostic> read_json5_syntax(std::string_view input);

// Reads the values, keys and comment lines of a syntax tree. A failed read
// returns false and leaves its Diagnostic in `error`.
class Json5NodeReader {
public:
    // Both must outlive the reader.
    Json5NodeReader(std::string_view input, const Json5Syntax& syntax);

    std::optional<Diagnostic> error;

    const Json5Ast& ast() const { return ast_; }

    // The comment lines of a run of trivia, appended.
    void run_lines(const Json5Run& run, std::vector<std::string>& lines) const;
    // The comment lines before a container's item: after its opening bracket
    // for the first, after the previous item's comma for the others.
    void leading_lines(const Json5AstNode& container, std::size_t item,
                       std::vector<std::string>& lines) const;
    // The comment lines between a member's key and its value, around the
    // colon.
    void key_lines(const Json5AstItem& member, std::vector<std::string>& lines) const;
    // The comment lines after a container's last comma, or between the
    // brackets of an empty one.
    void inner_lines(const Json5AstNode& container, std::vector<std::string>& lines) const;

    // The value of a node, containers whole.
    bool convert(std::size_t index, Json5Value& out);
    // A member's decoded key.
    bool read_key(const Json5AstItem& item, std::string& key);
    // Adds a key to those seen in its object; fails when it is there already.
    // The set keeps views: the keys must stay put while it is used.
    bool note_key(std::unordered_set<std::string_view>& seen, std::string_view key,
                  const Json5AstItem& item);

private:
    std::string_view input_;
    std::string_view text_;
    const std::vector<Json5Token>& tokens_;
    const std::vector<Json5Replacement>& replacements_;
    const Json5Ast& ast_;

    // The first token past a run.
    std::size_t past_run(const Json5Run& run) const;
    bool fail(const Json5SyntaxError& syntax_error);
    static std::string number_text(const Json5AstNode& node, std::string_view written);
    bool convert_array(const Json5AstNode& node, Json5Value& out);
    bool convert_object(const Json5AstNode& node, Json5Value& out);
};

struct Json5ReadResult {
    Json5Document document;
    bool has_comments = false; // any comment token anywhere in the input
};

// The whole value tree of a text.
Expected<Json5ReadResult, Diagnostic> parse_json5_document(std::string_view text);

} // namespace tovrin
