// The tokens of a JSON5 text, whitespace and comments included, and the
// error that the tokenizer and parser report: a message and a byte offset in
// the text they read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrin {

enum class Json5TokenKind : unsigned char {
    LeftBrace,
    RightBrace,
    LeftBracket,
    RightBracket,
    Comma,
    Colon,
    Name,
    SingleQuotedString,
    DoubleQuotedString,
    BlockComment,
    LineComment,
    Whitespace,
    True,
    False,
    Null,
    Integer,
    Float,
    Infinity,
    NaN,
    Exponent,
    Hexadecimal,
    Plus,
    Minus,
    Eof,
};

struct Json5Token {
    Json5TokenKind kind = Json5TokenKind::Eof;
    std::size_t start = 0; // byte offsets in the text that was tokenized
    std::size_t end = 0;
};

// A refusal of the tokenizer or parser, before "invalid JSON5: " is put in
// front and the offset is mapped back to the user's text.
struct Json5SyntaxError {
    std::string message;
    std::size_t offset = 0;
};

// "LeftBrace", "Name", "EOF" and so on.
std::string_view json5_token_kind_name(Json5TokenKind kind);

inline bool is_json5_trivia(Json5TokenKind kind) {
    return kind == Json5TokenKind::Whitespace || kind == Json5TokenKind::LineComment ||
           kind == Json5TokenKind::BlockComment;
}

inline bool is_json5_comment(Json5TokenKind kind) {
    return kind == Json5TokenKind::LineComment || kind == Json5TokenKind::BlockComment;
}

inline std::string_view json5_token_text(std::string_view text, const Json5Token& token) {
    return text.substr(token.start, token.end - token.start);
}

} // namespace tovrin
