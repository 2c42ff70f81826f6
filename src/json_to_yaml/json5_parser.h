// The JSON5 parser: turns the token list (trivia included) into a syntax
// tree whose nodes point at their tokens and keep, as ranges of trivia
// tokens, the whitespace-and-comment runs around keys, colons, values and
// commas.
#pragma once

#include "core/expected.h"
#include "json_to_yaml/json5_prescan.h"
#include "json_to_yaml/json5_tokens.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrin {

// The deepest nesting of arrays and objects that is read.
inline constexpr std::size_t kJson5MaxNesting = 256;

// A run of trivia tokens of the token list: from begin up to the first token
// that is not trivia (or the end of the list). Runs are always taken whole, so
// their end need not be stored. Items and nodes, a few per value of the input,
// store only the runs they cannot find from their tokens: the run after an
// opening bracket, a key or a colon begins at the next token, and the one
// after a value's comma is found from the run after the value.
struct Json5Run {
    std::size_t begin = 0;
};

enum class Json5AstKind : unsigned char {
    Object,
    Array,
    Integer,
    Float,
    Exponent,
    Null,
    Infinity,
    NaN,
    Hexadecimal,
    Boolean,
    DoubleQuotedString,
    SingleQuotedString,
};

struct Json5AstNode {
    Json5AstKind kind = Json5AstKind::Null;
    // A sign before a number: Plus, Minus, or Eof for none.
    Json5TokenKind sign = Json5TokenKind::Eof;
    std::size_t token = 0;      // the value's token; a container's opening bracket
    std::size_t first_item = 0; // containers: items [first_item, first_item + item_count)
    std::size_t item_count = 0; //   of Json5Ast::items, in source order
};

// An array element or an object member.
struct Json5AstItem {
    std::size_t key_token = 0; // members: a Name or a string token
    std::size_t value = 0;     // index in Json5Ast::nodes
    Json5Run after_value;
};

struct Json5Ast {
    std::vector<Json5AstNode> nodes;
    std::vector<Json5AstItem> items;
    Json5Run before;
    std::size_t root = 0;
    Json5Run after;
};

// The pass over the tokens, trivia included, that comes before parsing:
// it refuses nesting beyond the limit and a sign followed, across trivia
// only, by another sign, and notes whether any comment was seen. The first
// refusal stays.
struct Json5TokenPass {
    std::size_t depth = 0;
    bool after_sign = false;
    bool has_comments = false;
    std::optional<Json5SyntaxError> error;

    void take(const Json5Token& token);
};

// Parses the tokens of `text`, the input with `replacements` made. A sign
// must stand directly before a number token; keys are names and strings;
// nesting beyond kJson5MaxNesting is refused. Error offsets are in `text`,
// but an offset written into a message is mapped back to the input.
Expected<Json5Ast, Json5SyntaxError>
parse_json5_tokens(std::string_view text, const std::vector<Json5Token>& tokens,
                   const std::vector<Json5Replacement>& replacements);

} // namespace tovrin
