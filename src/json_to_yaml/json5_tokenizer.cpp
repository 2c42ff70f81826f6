// The JSON5 tokenizer. Whitespace is every Unicode White_Space character and
// U+FEFF; line comments end before a line feed, carriage return, U+2028 or
// U+2029; a block comment token runs through its "*/".
#include "json_to_yaml/json5_tokenizer.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "json_to_yaml/hex_digits.h"
#include "json_to_yaml/json5_identifier.h"
#include "json_to_yaml/line_breaks.h"
#include "json_to_yaml/message_text.h"

#include <optional>
#include <string>

namespace tovrin {

// Has no default case, so a compiler that warns about unhandled enumerators can point at a newly
// added kind. The names are fixed text, so the view returned stays valid for the whole run.
std::string_view json5_token_kind_name(Json5TokenKind kind) {
    switch (kind) {
    case Json5TokenKind::LeftBrace:
        return "LeftBrace";
    case Json5TokenKind::RightBrace:
        return "RightBrace";
    case Json5TokenKind::LeftBracket:
        return "LeftBracket";
    case Json5TokenKind::RightBracket:
        return "RightBracket";
    case Json5TokenKind::Comma:
        return "Comma";
    case Json5TokenKind::Colon:
        return "Colon";
    case Json5TokenKind::Name:
        return "Name";
    case Json5TokenKind::SingleQuotedString:
        return "SingleQuotedString";
    case Json5TokenKind::DoubleQuotedString:
        return "DoubleQuotedString";
    case Json5TokenKind::BlockComment:
        return "BlockComment";
    case Json5TokenKind::LineComment:
        return "LineComment";
    case Json5TokenKind::True:
        return "True";
    case Json5TokenKind::False:
        return "False";
    case Json5TokenKind::Null:
        return "Null";
    case Json5TokenKind::Integer:
        return "Integer";
    case Json5TokenKind::Float:
        return "Float";
    case Json5TokenKind::Infinity:
        return "Infinity";
    case Json5TokenKind::NaN:
        return "NaN";
    case Json5TokenKind::Exponent:
        return "Exponent";
    case Json5TokenKind::Hexadecimal:
        return "Hexadecimal";
    case Json5TokenKind::Plus:
        return "Plus";
    case Json5TokenKind::Minus:
        return "Minus";
    case Json5TokenKind::Eof:
        return "EOF";
    }
    // Reached only by a value that is none of the enumerators, since each of them returns above.
    return "EOF";
}

// Decodes the whole character at the offset, so a multi-byte one is shown complete and not as its
// first byte. An offset at or past the end gives just the two quotes.
std::string json5_quoted_char(std::string_view text, std::size_t offset) {
    std::string out = "'";
    if (offset < text.size()) {
        out += message_text(text.substr(offset, decode_utf8_char(text, offset).length));
    }
    out += "'";
    return out;
}

namespace {

// U+FEFF, the byte order mark, lacks the Unicode White_Space property, so it is tested by itself.
bool is_json5_whitespace(char32_t c) {
    return is_unicode_white_space(c) || c == 0xFEFF;
}

// A single pass over the text: run() calls token_at() at each position, which picks a reader by
// the first character, and that reader ends in push() or fail(). Readers return the offset to go
// on from; an error travels through error_ and not through the return value.
class Tokenizer {
public:
    // Each token goes to each_token when it is given, else into the list.
    Tokenizer(std::string_view text, const Json5TokenVisitor* each_token)
        : text_(text), each_token_(each_token) {}

    // No Eof token is pushed, so an empty text gives an empty list. With a visitor the list also
    // stays empty, and tokens handed over before an error are not taken back. The list is moved
    // out at the end, so one Tokenizer serves one run.
    Expected<std::vector<Json5Token>, Json5SyntaxError> run() {
        std::size_t at = 0;
        while (at < text_.size()) {
            const std::size_t next = token_at(at);
            // Must be tested after each token: fail() returns the text's size, which would
            // otherwise end the loop as if the whole text had been read.
            if (error_) {
                return unexpected(std::move(*error_));
            }
            at = next;
        }
        return std::move(tokens_);
    }

private:
    std::string_view text_;
    // Not owned; it may be null, and otherwise must stay valid until run() returns.
    const Json5TokenVisitor* each_token_;
    std::vector<Json5Token> tokens_;
    std::optional<Json5SyntaxError> error_;

    // Lookahead that may go past the end, where it gives NUL, which matches no character the
    // callers look for. A real NUL in the text reads the same, so code that must tell the two
    // apart compares the offset with the size.
    char byte(std::size_t at) const { return at < text_.size() ? text_[at] : '\0'; }

    // Records the error and returns the end of the text, so a reader can write "return fail(...)"
    // where it would return the next offset.
    std::size_t fail(std::string message, std::size_t offset) {
        error_ = Json5SyntaxError{std::move(message), offset};
        return text_.size();
    }

    std::size_t push(Json5TokenKind kind, std::size_t start, std::size_t end) {
        // The start is stored in a 56-bit field of the token; a larger one would lose its top bits
        // and point at the wrong place.
        internal_check(start <= kJson5MaxTokenStart, "JSON5 texts are shorter than 2^56 bytes");
        const Json5Token token{kind, start & kJson5MaxTokenStart, end};
        if (each_token_ != nullptr) {
            (*each_token_)(token);
        } else {
            tokens_.push_back(token);
        }
        return end;
    }

    // Reads the token at `at` and returns where the next one starts.
    std::size_t token_at(std::size_t at) {
        const char c = text_[at];
        // Testing single bytes is enough for these characters, as no byte of a multi-byte UTF-8
        // character is in the ASCII range. Signs are tokens of their own: "-5" gives Minus, then
        // Integer.
        switch (c) {
        case '{':
            return push(Json5TokenKind::LeftBrace, at, at + 1);
        case '}':
            return push(Json5TokenKind::RightBrace, at, at + 1);
        case '[':
            return push(Json5TokenKind::LeftBracket, at, at + 1);
        case ']':
            return push(Json5TokenKind::RightBracket, at, at + 1);
        case ',':
            return push(Json5TokenKind::Comma, at, at + 1);
        case ':':
            return push(Json5TokenKind::Colon, at, at + 1);
        case '+':
            return push(Json5TokenKind::Plus, at, at + 1);
        case '-':
            return push(Json5TokenKind::Minus, at, at + 1);
        case '/':
            return comment(at);
        case '"':
        case '\'':
            return string(at);
        default:
            break;
        }
        // A dot can open a number, as in ".5"; number() refuses one with no digit after it.
        if (is_ascii_digit(c) || c == '.') {
            return number(at);
        }
        const DecodedChar decoded = decode_utf8_char(text_, at);
        if (is_json5_whitespace(decoded.code_point)) {
            std::size_t end = at + decoded.length;
            while (end < text_.size()) {
                const DecodedChar next = decode_utf8_char(text_, end);
                if (!is_json5_whitespace(next.code_point)) {
                    break;
                }
                end += next.length;
            }
            return end; // whitespace separates tokens and is no token itself
        }
        if (c == '\\' || is_json5_identifier_start(decoded.code_point)) {
            return name(at);
        }
        return fail("Invalid character " + json5_quoted_char(text_, at), at);
    }

    std::size_t comment(std::size_t at) {
        if (at + 1 >= text_.size()) {
            return fail("Unexpected EOF", text_.size());
        }
        if (text_[at + 1] == '/') {
            std::size_t end = at + 2;
            // The line break is left out of the token and skipped as whitespace by the next
            // token_at(). A comment that runs to the end of the text is accepted as well.
            while (end < text_.size()) {
                const char b = text_[end];
                if (b == '\n' || b == '\r') {
                    break;
                }
                if (starts_line_separator(text_, end)) {
                    break;
                }
                ++end;
            }
            return push(Json5TokenKind::LineComment, at, end);
        }
        if (text_[at + 1] == '*') {
            const std::size_t close = text_.find("*/", at + 2);
            if (close == std::string_view::npos) {
                return fail("Unexpected end of input while processing block comment", at);
            }
            return push(Json5TokenKind::BlockComment, at, close + 2);
        }
        return fail("unexpected token '/'", at);
    }

    // The token includes both quotes: 'a' at offset 0 spans [0, 3). What an escape means is not
    // checked, only how far it reaches.
    std::size_t string(std::size_t at) {
        const char quote = text_[at];
        std::size_t end = at + 1;
        while (true) {
            if (end >= text_.size()) {
                return fail("Unterminated string starting at", at);
            }
            const char b = text_[end];
            // Only the quote that opened the string closes it; the other kind is plain content.
            if (b == quote) {
                return push(quote == '"' ? Json5TokenKind::DoubleQuotedString
                                         : Json5TokenKind::SingleQuotedString,
                            at, end + 1);
            }
            if (b == '\\') {
                if (end + 1 >= text_.size()) {
                    return fail("Unterminated string starting at", at);
                }
                // The escaped byte is skipped; the bytes after a multi-byte
                // character's first one are never quotes or backslashes.
                const bool crlf = text_[end + 1] == '\r' && byte(end + 2) == '\n';
                // A backslash before CR LF skips all three bytes. Skipping two would leave the
                // line feed to be refused below as a bare line break.
                end += crlf ? std::size_t{3} : std::size_t{2};
                continue;
            }
            // Only unescaped breaks get here, as escaped ones were skipped above. U+2028 and
            // U+2029 are not tested for, so they may stand in a string as they are.
            if (b == '\n' || b == '\r') {
                return fail("Unexpected line terminator without continuation in string literal at",
                            end);
            }
            ++end;
        }
    }

    std::size_t number(std::size_t at) {
        if (text_[at] == '0' && (byte(at + 1) == 'x' || byte(at + 1) == 'X')) {
            std::size_t end = at + 2;
            while (is_hex_digit(byte(end))) {
                ++end;
            }
            // No digit was read, as in "0x" or "0xg".
            if (end == at + 2) {
                return fail("Expected at least one digit in hexadecimal literal", at);
            }
            if (end < text_.size() && continues_literal(end)) {
                return fail("Invalid hexadecimal character " + json5_quoted_char(text_, end) +
                                " in literal starting at",
                            at);
            }
            return push(Json5TokenKind::Hexadecimal, at, end);
        }
        // A zero directly before another digit is refused, as in "01"; "0" and "0.5" pass.
        // Hexadecimal was handled before this.
        if (text_[at] == '0' && is_ascii_digit(byte(at + 1))) {
            return fail("Octal literals are forbidden", at);
        }
        std::size_t end = at;
        // Reads nothing when the number opens with a dot.
        while (is_ascii_digit(byte(end))) {
            ++end;
        }
        bool has_dot = false;
        if (byte(end) == '.') {
            has_dot = true;
            ++end;
            const std::size_t fraction = end;
            while (is_ascii_digit(byte(end))) {
                ++end;
            }
            // Digits may be missing on one side of the dot but not on both: "5." and ".5" are
            // Float, "." is refused.
            if (text_[at] == '.' && end == fraction) {
                if (end >= text_.size()) {
                    return fail("Lone decimal is an invalid literal", at);
                }
                return fail("Lone decimal is an invalid number literal", at);
            }
        }
        // A second dot, as in "1.2.3", is reported at its own offset, here 3.
        if (byte(end) == '.') {
            return fail("Invalid number literal (unexpected decimal)", end);
        }
        // Without this, "1+2" would come out as three tokens, Integer, Plus and Integer.
        if (byte(end) == '+' || byte(end) == '-') {
            return fail("Unary within number literal only allowed after exponent part", end);
        }
        bool has_exponent = false;
        if (byte(end) == 'e' || byte(end) == 'E') {
            has_exponent = true;
            ++end;
            if (byte(end) == '+' || byte(end) == '-') {
                ++end;
            }
            // The message names the character before the gap: for "1e+" that is the plus sign, for
            // "1e" the e. The offset is the one after it.
            if (!is_ascii_digit(byte(end))) {
                return fail("Invalid number literal (missing digit after " +
                                json5_quoted_char(text_, end - 1) + ")",
                            end);
            }
            while (is_ascii_digit(byte(end))) {
                ++end;
            }
            if (byte(end) == '.') {
                return fail("Invalid exponent literal (float exponents forbidden) at", end);
            }
            if (byte(end) == 'e' || byte(end) == 'E') {
                return fail("Invalid number literal (only one exponent part is allowed)", end);
            }
        }
        // A number must not run straight into a name: "12px" is refused at the p, while "12," ends
        // at the comma. The size is compared first because continues_literal() reads its byte
        // unchecked.
        if (end < text_.size() && continues_literal(end)) {
            return fail("Invalid character " + json5_quoted_char(text_, end), end);
        }
        // An exponent outranks a dot, so "1.5e3" is Exponent and not Float.
        const Json5TokenKind kind = has_exponent ? Json5TokenKind::Exponent
                                    : has_dot    ? Json5TokenKind::Float
                                                 : Json5TokenKind::Integer;
        return push(kind, at, end);
    }

    // True when the character at `at` would glue onto a literal before it.
    bool continues_literal(std::size_t at) const {
        // A backslash could open an escaped name character. The dot matters after a hexadecimal
        // literal, as in "0x1.5"; number() has already refused one after a decimal literal.
        if (text_[at] == '\\' || text_[at] == '.') {
            return true;
        }
        return is_json5_identifier_part(decode_utf8_char(text_, at).code_point);
    }

    // The token covers the name as written, escapes included. token_at() calls this only at a
    // backslash or an identifier start, so a name that passes is never empty.
    std::size_t name(std::size_t at) {
        std::size_t end = at;
        bool first = true;
        while (end < text_.size()) {
            if (text_[end] == '\\') {
                if (byte(end + 1) != 'u') {
                    return fail(first ? "Invalid identifier start" : "Invalid unquoted key1", end);
                }
                // An escape takes six bytes: the backslash, the u and four hexadecimal digits.
                if (end + 6 > text_.size()) {
                    return fail("Incomplete unicode escape", end);
                }
                char32_t value = 0;
                for (std::size_t i = end + 2; i < end + 6; ++i) {
                    const std::optional<unsigned> digit = hex_digit_value(text_[i]);
                    if (!digit) {
                        return fail("Invalid hex digit " + json5_quoted_char(text_, i) +
                                        " in unicode escape",
                                    end);
                    }
                    value = value * 16 + *digit;
                }
                const std::string digits(text_.substr(end + 2, 4));
                // Each escape is judged alone, so a surrogate pair is not joined; a character
                // above U+FFFF can stand in a name only unescaped.
                if (value >= 0xD800 && value <= 0xDFFF) {
                    return fail("invalid unicode escape value: \\u" + digits, end);
                }
                if (first && !is_json5_identifier_start(value)) {
                    return fail(
                        "Illegal identifier start from unicode escape sequence: \\u" + digits, end);
                }
                if (!first && !is_json5_identifier_part(value)) {
                    return fail("invalid unicode escape: \\u" + digits, end);
                }
                end += 6;
            } else {
                const DecodedChar decoded = decode_utf8_char(text_, end);
                if (!(first ? is_json5_identifier_start(decoded.code_point)
                            : is_json5_identifier_part(decoded.code_point))) {
                    // Not an error here: the name ends and the next token_at() judges this
                    // character.
                    break;
                }
                end += decoded.length;
            }
            first = false;
        }
        const std::string_view word = text_.substr(at, end - at);
        Json5TokenKind kind = Json5TokenKind::Name;
        if (word == "true") {
            kind = Json5TokenKind::True;
        } else if (word == "false") {
            kind = Json5TokenKind::False;
        } else if (word == "null") {
            kind = Json5TokenKind::Null;
        } else if (word == "Infinity") {
            kind = Json5TokenKind::Infinity;
        } else if (word == "NaN") {
            kind = Json5TokenKind::NaN;
        }
        return push(kind, at, end);
    }
};

} // namespace

// The tokens hold offsets only, so the caller needs the same text to read what they cover.
Expected<std::vector<Json5Token>, Json5SyntaxError> tokenize_json5(std::string_view text) {
    return Tokenizer(text, nullptr).run();
}

// The visitor may have received tokens by the time an error is returned, so the caller must be
// ready to drop what it built from them.
std::optional<Json5SyntaxError> tokenize_json5_each(std::string_view text,
                                                    const Json5TokenVisitor& each_token) {
    auto tokenized = Tokenizer(text, &each_token).run();
    if (!tokenized) {
        return std::move(tokenized.error());
    }
    return std::nullopt;
}

} // namespace tovrin
