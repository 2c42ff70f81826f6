// The tokens of a JSON5 text, comments included, and the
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

// Byte offsets [start, end) in the text that was tokenized. A document holds
// about one token per few bytes, so the kind shares its word with the start:
// no text in memory comes near 2^56 bytes.
struct Json5Token {
    Json5TokenKind kind : 8 = Json5TokenKind::Eof;
    std::size_t start : 56 = 0;
    std::size_t end = 0;
};
static_assert(sizeof(Json5Token) == 16);

// The largest start a token can hold.
inline constexpr std::size_t kJson5MaxTokenStart = (std::size_t{1} << 56) - 1;

// A refusal of the tokenizer or parser, before "invalid JSON5: " is put in
// front and the offset is mapped back to the user's text.
struct Json5SyntaxError {
    std::string message;
    std::size_t offset = 0;
};

// "LeftBrace", "Name", "EOF" and so on.
std::string_view json5_token_kind_name(Json5TokenKind kind);

inline bool is_json5_comment(Json5TokenKind kind) {
    return kind == Json5TokenKind::LineComment || kind == Json5TokenKind::BlockComment;
}

// What stands between the tokens that carry structure and values: comments
// (the tokenizer keeps no whitespace).
inline bool is_json5_trivia(Json5TokenKind kind) {
    return is_json5_comment(kind);
}

// The kinds of a number's token.
inline bool is_json5_number_kind(Json5TokenKind kind) {
    switch (kind) {
    case Json5TokenKind::Integer:
    case Json5TokenKind::Float:
    case Json5TokenKind::Exponent:
    case Json5TokenKind::Infinity:
    case Json5TokenKind::NaN:
    case Json5TokenKind::Hexadecimal:
        return true;
    default:
        return false;
    }
}

// true, false, null, Infinity and NaN: words that are a key before a colon.
inline bool is_json5_keyword(Json5TokenKind kind) {
    switch (kind) {
    case Json5TokenKind::True:
    case Json5TokenKind::False:
    case Json5TokenKind::Null:
    case Json5TokenKind::Infinity:
    case Json5TokenKind::NaN:
        return true;
    default:
        return false;
    }
}

inline std::string_view json5_token_text(std::string_view text, const Json5Token& token) {
    return text.substr(token.start, token.end - token.start);
}

} // namespace tovrin
