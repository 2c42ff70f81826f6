// The parser's grammar run as a state machine over the tokens that carry
// structure, with an explicit stack, so that the first fault it meets, and
// its message, are the recursive parser's. Trivia play no part there: a
// sign is moved past them before parsing, and a keyword is a key when the
// next token that is no trivia is a colon, which one token of lookahead
// settles. A fault of the tokenizer anywhere comes before one of the token
// pass, which comes before one of the parser, which comes before one of the
// values (read in the order of the text), as the whole read runs them.
#include "json_to_yaml/json5_text_check.h"

#include "json_to_yaml/json5_decode.h"
#include "json_to_yaml/json5_parser.h"
#include "json_to_yaml/json5_prescan.h"
#include "json_to_yaml/json5_tokenizer.h"
#include "json_to_yaml/message_text.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace tovrin {

namespace {

bool is_scalar_kind(Json5TokenKind kind) {
    switch (kind) {
    case Json5TokenKind::Null:
    case Json5TokenKind::True:
    case Json5TokenKind::False:
    case Json5TokenKind::DoubleQuotedString:
    case Json5TokenKind::SingleQuotedString:
        return true;
    default:
        return is_json5_number_kind(kind);
    }
}

// What the parser expects next inside an open collection.
enum class Expect : std::uint8_t {
    KeyOrClose,   // after "{" or a member's comma
    Colon,        // after a key
    MemberValue,  // after a colon
    CommaOrBrace, // after a member's value
    ValueOrClose, // after "[" or an element's comma
    CommaOrBracket,
};

class StreamParser {
public:
    StreamParser(std::string_view text, const std::vector<Json5Replacement>& replacements)
        : text_(text), replacements_(replacements) {}

    std::optional<Json5SyntaxError> error;
    // The first fault of reading the values (a key or string that does not
    // decode, a repeated key), which counts only when the syntax holds.
    std::optional<Json5SyntaxError> value_error;

    // A token, trivia left out; it is parsed once the next one is known.
    void take(const Json5Token& token) {
        if (held_) {
            Json5Token current = *held_;
            if (is_json5_keyword(current.kind) && token.kind == Json5TokenKind::Colon) {
                current.kind = Json5TokenKind::Name;
            }
            parse(current);
        }
        held_ = token;
    }

    void finish() {
        if (held_) {
            parse(*held_);
            held_.reset();
        }
        if (error || root_done_) {
            return;
        }
        if (stack_.empty() || sign_) {
            fail("Unexpected EOF. Was expecting value.", text_.size());
            return;
        }
        switch (stack_.back()) {
        case Expect::KeyOrClose:
            fail("Unexpected EOF. Was expecting MemberName at", text_.size());
            return;
        case Expect::MemberValue:
        case Expect::ValueOrClose:
            fail("Unexpected EOF. Was expecting value.", text_.size());
            return;
        case Expect::Colon:
        case Expect::CommaOrBrace:
        case Expect::CommaOrBracket:
            fail("Unexpected EOF", text_.size());
            return;
        }
    }

private:
    std::string_view text_;
    const std::vector<Json5Replacement>& replacements_;
    std::optional<Json5Token> held_;
    std::vector<Expect> stack_;                         // one entry per open collection
    std::vector<std::unordered_set<std::string>> keys_; // each open collection's keys
    std::optional<Json5Token> sign_;
    bool root_done_ = false;

    void fail(std::string message, std::size_t offset) {
        error = Json5SyntaxError{std::move(message), offset};
    }

    std::string shown_text(const Json5Token& token) const {
        return message_text(json5_token_text(text_, token));
    }

    void parse(const Json5Token& token) {
        if (error) {
            return;
        }
        if (root_done_) {
            fail("Unexpected " + std::string(json5_token_kind_name(token.kind)) +
                     " token after value",
                 token.start);
            return;
        }
        if (stack_.empty() || sign_) {
            value(token);
            return;
        }
        switch (stack_.back()) {
        case Expect::KeyOrClose:
            if (token.kind == Json5TokenKind::RightBrace) {
                close();
            } else if (token.kind == Json5TokenKind::Name ||
                       token.kind == Json5TokenKind::DoubleQuotedString ||
                       token.kind == Json5TokenKind::SingleQuotedString) {
                stack_.back() = Expect::Colon;
                note_key(token);
            } else {
                fail("Invalid token for unquoted key (" +
                         std::to_string(map_json5_offset(token.end, replacements_)) + ", " +
                         shown_text(token) + ") at",
                     token.start);
            }
            return;
        case Expect::Colon:
            if (token.kind != Json5TokenKind::Colon) {
                fail("Expecting ':' delimiter", token.start);
                return;
            }
            stack_.back() = Expect::MemberValue;
            return;
        case Expect::MemberValue:
            value(token);
            return;
        case Expect::ValueOrClose:
            if (token.kind == Json5TokenKind::RightBracket) {
                close();
            } else {
                value(token);
            }
            return;
        case Expect::CommaOrBrace:
        case Expect::CommaOrBracket: {
            const bool object = stack_.back() == Expect::CommaOrBrace;
            if (token.kind == Json5TokenKind::Comma) {
                stack_.back() = object ? Expect::KeyOrClose : Expect::ValueOrClose;
            } else if (token.kind ==
                       (object ? Json5TokenKind::RightBrace : Json5TokenKind::RightBracket)) {
                close();
            } else {
                fail(object ? "Expecting '}' at end of object" : "Expecting ']' at end of array",
                     token.start);
            }
            return;
        }
        }
    }

    // A token where a value starts, or the number after a sign.
    void value(const Json5Token& token) {
        if (sign_) {
            const Json5Token sign = *sign_;
            sign_.reset();
            if (token.kind == Json5TokenKind::Plus || token.kind == Json5TokenKind::Minus) {
                fail("Only one unary operator is allowed", token.start);
            } else if (!is_json5_number_kind(token.kind)) {
                fail("Unary operations not allowed for value " + shown_text(token), sign.start);
            } else {
                value_done();
            }
            return;
        }
        switch (token.kind) {
        case Json5TokenKind::LeftBrace:
        case Json5TokenKind::LeftBracket:
            if (stack_.size() + 1 > kJson5MaxNesting) {
                fail("nesting exceeds 256 levels", token.start);
                return;
            }
            stack_.push_back(token.kind == Json5TokenKind::LeftBrace ? Expect::KeyOrClose
                                                                     : Expect::ValueOrClose);
            keys_.emplace_back();
            return;
        case Json5TokenKind::Plus:
        case Json5TokenKind::Minus:
            sign_ = token;
            return;
        default:
            break;
        }
        if (!value_error && (token.kind == Json5TokenKind::DoubleQuotedString ||
                             token.kind == Json5TokenKind::SingleQuotedString)) {
            const std::string_view written = json5_token_text(text_, token);
            auto decoded =
                decode_json5_string(written.substr(1, written.size() - 2), token.start + 1);
            if (!decoded) {
                value_error = std::move(decoded.error());
            }
        }
        if (!is_scalar_kind(token.kind)) {
            fail("Unexpected token of type " + std::string(json5_token_kind_name(token.kind)) +
                     ": " + shown_text(token),
                 token.start);
            return;
        }
        value_done();
    }

    void close() {
        stack_.pop_back();
        keys_.pop_back();
        value_done();
    }

    // Decodes a key as the reader does and adds it to its object's.
    void note_key(const Json5Token& token) {
        if (value_error) {
            return;
        }
        Expected<std::string, Json5SyntaxError> key = decode_json5_key(text_, token);
        if (!key) {
            value_error = std::move(key.error());
        } else if (!keys_.back().insert(*key).second) {
            value_error = Json5SyntaxError{"duplicate key in JSON object: " + message_text(*key),
                                           token.start};
        }
    }

    void value_done() {
        if (stack_.empty()) {
            root_done_ = true;
            return;
        }
        stack_.back() =
            stack_.back() == Expect::MemberValue ? Expect::CommaOrBrace : Expect::CommaOrBracket;
    }
};

} // namespace

std::optional<Diagnostic> check_json5_text(std::string_view input) {
    Expected<std::vector<Json5Replacement>, Diagnostic> replacements = prescan_json5(input);
    if (!replacements) {
        return std::move(replacements.error());
    }
    std::string replaced;
    const std::string_view text = json5_tokenizer_text(input, *replacements, replaced);
    Json5TokenPass pass;
    StreamParser parser(text, *replacements);
    std::optional<Json5SyntaxError> tokenizing =
        tokenize_json5_each(text, [&](const Json5Token& token) {
            pass.take(token);
            if (!is_json5_trivia(token.kind)) {
                parser.take(token);
            }
        });
    if (tokenizing) {
        return json5_error_owned(input, *replacements, tokenizing->offset,
                                 std::move(tokenizing->message));
    }
    if (pass.error) {
        return json5_error_mapped(input, *replacements, pass.error->offset, pass.error->message);
    }
    parser.finish();
    if (parser.error) {
        return json5_error_owned(input, *replacements, parser.error->offset,
                                 std::move(parser.error->message));
    }
    if (parser.value_error) {
        return json5_error_mapped(input, *replacements, parser.value_error->offset,
                                  parser.value_error->message);
    }
    return std::nullopt;
}

} // namespace tovrin
