// The JSON5 parser. It recurses once per container, so the nesting limit
// bounds its depth; the items of a container are collected on a side stack
// and stored contiguously once the container is closed.
#include "json_to_yaml/json5_parser.h"

#include "json_to_yaml/json5_tokenizer.h"
#include "json_to_yaml/message_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

namespace {

// Turns a list of tokens into a tree whose nodes and items refer to tokens, and to each other, by
// index. The value is parsed between two runs of trivia; containers pass each item to
// finish_item(), which calls value() again, so nested input recurses. All methods share pos_,
// which only moves forward, and a failure is stored in error_ while an empty optional travels back
// up to run(). Apart from the parser, Json5TokenPass checks nesting and doubled signs one token at
// a time, without building a tree.
class Parser {
public:
    Parser(std::string_view text, const std::vector<Json5Token>& tokens,
           const std::vector<Json5Replacement>& replacements)
        : text_(text), tokens_(tokens), replacements_(replacements) {}

    Expected<Json5Ast, Json5SyntaxError> run() {
        ast_.before = skip_trivia();
        if (at_end()) {
            return unexpected(
                Json5SyntaxError{"Unexpected EOF. Was expecting value.", text_.size()});
        }
        const std::optional<std::size_t> root = value(0);
        if (!root) {
            // Each path that returns nothing has gone through fail(), so error_ is set here.
            return unexpected(std::move(*error_));
        }
        ast_.root = *root;
        ast_.after = skip_trivia();
        if (!at_end()) {
            const Json5Token& token = tokens_[pos_];
            return unexpected(Json5SyntaxError{"Unexpected " +
                                                   std::string(json5_token_kind_name(token.kind)) +
                                                   " token after value",
                                               token.start});
        }
        // Moves the tree out of the parser, so run() serves for one call.
        return std::move(ast_);
    }

private:
    std::string_view text_;
    // Tokens and replacements are held by reference and the text as a view, so all three must
    // outlive the parser.
    const std::vector<Json5Token>& tokens_;
    const std::vector<Json5Replacement>& replacements_;
    std::size_t pos_ = 0;
    Json5Ast ast_;
    // Items of the containers still open, innermost last. Each container remembers where its own
    // begin.
    std::vector<Json5AstItem> pending_items_;
    std::optional<Json5SyntaxError> error_;

    bool at_end() const { return pos_ >= tokens_.size(); }

    // Records the index of the first trivia token, or of the next other token when there is no
    // trivia.
    Json5Run skip_trivia() {
        const std::size_t begin = pos_;
        while (pos_ < tokens_.size() && is_json5_trivia(tokens_[pos_].kind)) {
            ++pos_;
        }
        return Json5Run{begin};
    }

    enum class ItemEnd : std::uint8_t { MoreFollow, Closed };

    // The rest of an object member or array element from its value on: the
    // value, its trivia, then "," (more items follow) or the container's
    // closer; the item is kept either way.
    std::optional<ItemEnd> finish_item(Json5AstItem item, std::size_t depth, Json5TokenKind closer,
                                       std::string_view expecting) {
        // Parsing the value may open and close whole containers, which add their own items to the
        // side stack and take them off again. This item is therefore pushed only afterwards.
        const std::optional<std::size_t> parsed = value(depth);
        if (!parsed) {
            return std::nullopt;
        }
        item.value = *parsed;
        item.after_value = skip_trivia();
        if (at_end()) {
            return fail("Unexpected EOF", text_.size());
        }
        const Json5TokenKind next = tokens_[pos_].kind;
        if (next == Json5TokenKind::Comma) {
            ++pos_;
            // Stops at the next item or the closer, where the loops in object() and array() expect
            // to be. This is what allows a trailing comma: for "[1,]" MoreFollow is returned, then
            // array() meets the bracket and closes with one item.
            skip_trivia();
            pending_items_.push_back(item);
            return ItemEnd::MoreFollow;
        }
        pending_items_.push_back(item);
        if (next == closer) {
            ++pos_;
            return ItemEnd::Closed;
        }
        return fail(std::string(expecting), tokens_[pos_].start);
    }

    // Returns nullopt_t because that converts to both kinds of optional used by the callers, so
    // storing the error and leaving the method take one statement.
    std::nullopt_t fail(std::string message, std::size_t offset) {
        error_ = Json5SyntaxError{std::move(message), offset};
        return std::nullopt;
    }

    std::string shown_text(const Json5Token& token) const {
        return message_text(json5_token_text(text_, token));
    }

    // Gives an index, not a reference, because the vector may move its nodes when children are
    // added.
    std::size_t add_node(Json5AstNode node) {
        ast_.nodes.push_back(node);
        return ast_.nodes.size() - 1;
    }

    // The value at the current token, which is not trivia and not the end.
    // `depth` is the number of containers around it.
    std::optional<std::size_t> value(std::size_t depth) {
        const Json5Token& token = tokens_[pos_];
        switch (token.kind) {
        case Json5TokenKind::LeftBrace:
        case Json5TokenKind::LeftBracket:
            // `depth` counts the containers around this one, so the outermost has 0 around it and
            // is level 1. The test comes before the recursion, which bounds the use of the call
            // stack.
            if (depth + 1 > kJson5MaxNesting) {
                return fail("nesting exceeds 256 levels", token.start);
            }
            return token.kind == Json5TokenKind::LeftBrace ? object(depth + 1) : array(depth + 1);
        case Json5TokenKind::Plus:
        case Json5TokenKind::Minus: {
            const std::size_t sign = pos_;
            if (sign + 1 >= tokens_.size()) {
                return fail("Unexpected EOF. Was expecting value.", text_.size());
            }
            // Looks at the token directly after the sign, without skipping trivia.
            const Json5Token& next = tokens_[sign + 1];
            if (next.kind == Json5TokenKind::Plus || next.kind == Json5TokenKind::Minus) {
                return fail("Only one unary operator is allowed", next.start);
            }
            if (!is_json5_number_kind(next.kind)) {
                return fail("Unary operations not allowed for value " + shown_text(next),
                            token.start);
            }
            ++pos_;
            // The next token is known to be a number, so this call goes one level deep and adds a
            // single node. For "-5" that node points to the token "5" and gets Minus as its sign.
            const std::optional<std::size_t> number = value(depth);
            if (number) {
                ast_.nodes[*number].sign = token.kind;
            }
            return number;
        }
        default:
            break;
        }
        // A starting value only: each case below sets the kind, and the default leaves with an
        // error.
        Json5AstKind kind = Json5AstKind::Null;
        switch (token.kind) {
        case Json5TokenKind::Integer:
            kind = Json5AstKind::Integer;
            break;
        case Json5TokenKind::Float:
            kind = Json5AstKind::Float;
            break;
        case Json5TokenKind::Exponent:
            kind = Json5AstKind::Exponent;
            break;
        case Json5TokenKind::Hexadecimal:
            kind = Json5AstKind::Hexadecimal;
            break;
        case Json5TokenKind::Infinity:
            kind = Json5AstKind::Infinity;
            break;
        case Json5TokenKind::NaN:
            kind = Json5AstKind::NaN;
            break;
        case Json5TokenKind::Null:
            kind = Json5AstKind::Null;
            break;
        case Json5TokenKind::True:
        case Json5TokenKind::False:
            kind = Json5AstKind::Boolean;
            break;
        case Json5TokenKind::DoubleQuotedString:
            kind = Json5AstKind::DoubleQuotedString;
            break;
        case Json5TokenKind::SingleQuotedString:
            kind = Json5AstKind::SingleQuotedString;
            break;
        default:
            return fail("Unexpected token of type " +
                            std::string(json5_token_kind_name(token.kind)) + ": " +
                            shown_text(token),
                        token.start);
        }
        Json5AstNode node;
        node.kind = kind;
        node.token = pos_;
        ++pos_;
        return add_node(node);
    }

    // Moves the items collected since `mark` into the tree, contiguously.
    void close_container(std::size_t node, std::size_t mark) {
        // Inner containers close first, so their items come earlier in the list. For "[1,[2,3]]"
        // the items of the inner array take places 0 and 1, and those of the outer array 2 and 3.
        ast_.nodes[node].first_item = ast_.items.size();
        ast_.nodes[node].item_count = pending_items_.size() - mark;
        ast_.items.insert(ast_.items.end(),
                          pending_items_.begin() + static_cast<std::ptrdiff_t>(mark),
                          pending_items_.end());
        // Leaves just the items of the enclosing containers, as they were when this one was
        // opened.
        pending_items_.resize(mark);
    }

    std::optional<std::size_t> object(std::size_t depth) {
        Json5AstNode opened;
        opened.kind = Json5AstKind::Object;
        opened.token = pos_;
        // The node is added before its children, so it has a lower index than they do; its item
        // range is filled in by close_container().
        const std::size_t node = add_node(opened);
        const std::size_t mark = pending_items_.size();
        ++pos_;
        skip_trivia();
        while (true) {
            // Reached after the opening brace and after each comma, so "{}" and a trailing comma
            // both end at the closing brace just below.
            if (at_end()) {
                return fail("Unexpected EOF. Was expecting MemberName at", text_.size());
            }
            const Json5Token& key = tokens_[pos_];
            if (key.kind == Json5TokenKind::RightBrace) {
                ++pos_;
                break;
            }
            if (key.kind != Json5TokenKind::Name &&
                key.kind != Json5TokenKind::DoubleQuotedString &&
                key.kind != Json5TokenKind::SingleQuotedString) {
                return fail("Invalid token for unquoted key (" +
                                std::to_string(map_json5_offset(key.end, replacements_)) + ", " +
                                shown_text(key) + ") at",
                            key.start);
            }
            Json5AstItem item;
            // The index of the key token is kept, but the trivia around the colon is skipped
            // without a record in the item.
            item.key_token = pos_;
            ++pos_;
            skip_trivia();
            if (at_end()) {
                return fail("Unexpected EOF", text_.size());
            }
            if (tokens_[pos_].kind != Json5TokenKind::Colon) {
                return fail("Expecting ':' delimiter", tokens_[pos_].start);
            }
            ++pos_;
            skip_trivia();
            if (at_end()) {
                return fail("Unexpected EOF. Was expecting value.", text_.size());
            }
            // Passes on this object's own depth, since that is the number of containers around the
            // member's value.
            const std::optional<ItemEnd> end = finish_item(item, depth, Json5TokenKind::RightBrace,
                                                           "Expecting '}' at end of object");
            if (!end) {
                return std::nullopt;
            }
            if (*end == ItemEnd::Closed) {
                break;
            }
        }
        close_container(node, mark);
        return node;
    }

    std::optional<std::size_t> array(std::size_t depth) {
        Json5AstNode opened;
        opened.kind = Json5AstKind::Array;
        opened.token = pos_;
        const std::size_t node = add_node(opened);
        const std::size_t mark = pending_items_.size();
        ++pos_;
        skip_trivia();
        while (true) {
            if (at_end()) {
                return fail("Unexpected EOF. Was expecting value.", text_.size());
            }
            if (tokens_[pos_].kind == Json5TokenKind::RightBracket) {
                ++pos_;
                break;
            }
            // An array item has no key, so key_token keeps its default. A second comma is not
            // taken as an empty element: "[1,,2]" reaches value() with a comma and fails there.
            Json5AstItem item;
            const std::optional<ItemEnd> end = finish_item(
                item, depth, Json5TokenKind::RightBracket, "Expecting ']' at end of array");
            if (!end) {
                return std::nullopt;
            }
            if (*end == ItemEnd::Closed) {
                break;
            }
        }
        close_container(node, mark);
        return node;
    }
};

} // namespace

// Keeps running state from token to token: the open brackets, whether a sign came just before, and
// whether there were comments. After the first error later tokens are ignored, so that error is
// the one kept.
void Json5TokenPass::take(const Json5Token& token) {
    if (error) {
        return;
    }
    switch (token.kind) {
    case Json5TokenKind::LeftBrace:
    case Json5TokenKind::LeftBracket:
        if (++depth > kJson5MaxNesting) {
            error = Json5SyntaxError{"nesting exceeds 256 levels", token.start};
        }
        after_sign = false;
        return;
    case Json5TokenKind::RightBrace:
    case Json5TokenKind::RightBracket:
        // A closer without an opener leaves the depth at 0. Matching the kinds of brackets is left
        // to the parser.
        depth -= depth > 0 ? 1 : 0;
        after_sign = false;
        return;
    case Json5TokenKind::BlockComment:
    case Json5TokenKind::LineComment:
        // Returns without clearing after_sign, so two signs with a comment between them still
        // count as doubled.
        has_comments = true;
        return;
    case Json5TokenKind::Plus:
    case Json5TokenKind::Minus:
        if (after_sign) {
            error = Json5SyntaxError{"Only one unary operator is allowed", token.start};
        }
        after_sign = true;
        return;
    default:
        after_sign = false;
        return;
    }
}

// The tree refers to tokens by index, so it has to be read together with the same `tokens` and
// `text`.
Expected<Json5Ast, Json5SyntaxError>
parse_json5_tokens(std::string_view text, const std::vector<Json5Token>& tokens,
                   const std::vector<Json5Replacement>& replacements) {
    return Parser(text, tokens, replacements).run();
}

} // namespace tovrin
