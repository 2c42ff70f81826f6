// The JSON and JSONC reader: a tokenizer that collects comments between
// tokens into groups, and a recursive-descent parser over its tokens whose
// depth is capped, so that no input can exhaust the stack even when the
// nesting pre-scan was not run. The first fault ends the read; its message is
// one of a fixed set of texts chosen by what stood where something else was
// expected.
#include "json_to_yaml/json_reader.h"

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "json_to_yaml/hex_digits.h"
#include "json_to_yaml/json5_identifier.h"
#include "json_to_yaml/json_nesting.h"
#include "json_to_yaml/message_text.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace tovrin {

// Turns a JSON or JSONC text into a flat value tree plus a lookup of comment groups by position.
// The reader holds one current token: each call to next() skips whitespace and comments, files the
// comments as a group, then reads a token, and the parse methods decide from that token and leave
// the following one current when they return. Values refer to each other by index into a single
// vector. With a visitor, finished items are handed out and cut off the end of that vector. A
// failing step records its error and returns false, which each caller passes up at once.
const JsonCommentGroup* JsonCommentMap::group_at(std::size_t position) const {
    // Binary search works because keys are appended in ascending order: a group holds at least one
    // comment, so its second key lies beyond its first, and the token after it ends later still.
    const auto found = std::lower_bound(keys.begin(), keys.end(), position,
                                        [](const std::pair<std::size_t, std::size_t>& key,
                                           std::size_t wanted) { return key.first < wanted; });
    if (found == keys.end() || found->first != position) {
        return nullptr;
    }
    // The pointer goes straight into the groups vector, so adding or clearing groups makes it
    // stale.
    return &groups[found->second];
}

namespace {

// End stands for the end of the text. Other is a character that fits no other kind; it becomes a
// token so that the parser can choose the message by where it stands.
enum class TokenKind {
    End,
    OpenBrace,
    CloseBrace,
    OpenBracket,
    CloseBracket,
    Colon,
    Comma,
    String,
    Number,
    Word,
    Other,
};

// A byte range [start, end) in the text, quotes included for a string. An End token has both set
// to the text's length.
struct Token {
    TokenKind kind = TokenKind::End;
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text; // String: decoded; Number, Word: as written
};

// Reads one text once: positions, the tree and the error carry over between methods, and read()
// moves the result out, so a second read() on the same object would not start afresh.
class Reader {
public:
    Reader(std::string_view text, JsonDialect dialect, const JsonItemVisitor* visit)
        : text_(text), dialect_(dialect), visit_(visit) {}

    Expected<JsonReadResult, JsonReadError> read() {
        // A text with nothing but whitespace and comments gives End here. That is no error: the
        // result goes back with has_value false and any comments collected.
        if (next() && token_.kind != TokenKind::End) {
            std::size_t root = 0;
            if (parse_value(0, root)) {
                // parse_value has already moved past the root, so the current token must be End.
                // For "01" the root is "0" and the error is placed at offset 1, where the second
                // number starts.
                if (token_.kind != TokenKind::End) {
                    fail("Text cannot contain more than one JSON value", token_.start);
                } else {
                    result_.has_value = true;
                    result_.tree.root = root;
                }
            }
        }
        if (error_) {
            locate(*error_);
            return unexpected(std::move(*error_));
        }
        return std::move(result_);
    }

private:
    // Returns false in every case so that a caller can write "return fail(...)". The first error
    // is kept, and its line and column are worked out just once, at the end of read().
    bool fail(std::string text, std::size_t offset) {
        if (!error_) {
            error_ = JsonReadError{};
            error_->text = std::move(text);
            error_->offset = offset;
        }
        return false;
    }

    // Lines end at line feeds only; columns count characters.
    void locate(JsonReadError& error) const {
        // Example: in "{\n  x" the word x is refused at offset 4. One line feed stands before it,
        // at offset 1, so the line is 2, the line starts at offset 2, and the column is 1 + 2 = 3.
        const std::size_t offset = std::min(error.offset, text_.size());
        const std::string_view before = text_.substr(0, offset);
        error.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        const std::size_t last_feed = before.rfind('\n');
        const std::size_t line_start = last_feed == std::string_view::npos ? 0 : last_feed + 1;
        error.column = 1 + count_utf8_chars(before.substr(line_start));
    }

    // Skips whitespace and comments up to the next token and reads it.
    bool next() {
        // Remembering the count before the skip lets record_comment_group tell this gap's comments
        // from earlier ones.
        const std::size_t first_comment = result_.comments.comments.size();
        if (!skip_trivia()) {
            return false;
        }
        // Clearing is needed because read_string appends to this text, and because parse_value and
        // parse_object may have moved it away.
        token_.text.clear();
        token_.start = pos_;
        // Must run before previous_end_ is updated, since the group's first key is the end of the
        // token before the comments.
        record_comment_group(first_comment);
        if (!read_token()) {
            return false;
        }
        token_.end = pos_;
        previous_end_ = pos_;
        return true;
    }

    // Stops at the first byte that is neither whitespace nor the start of a comment, or at the end
    // of the text. False means a fault was recorded, not that nothing was found. A lone slash
    // counts as the start of a token.
    bool skip_trivia() {
        const std::size_t n = text_.size();
        while (pos_ < n) {
            const unsigned char c = static_cast<unsigned char>(text_[pos_]);
            // The range from tab to carriage return also takes in line feed, vertical tab and form
            // feed.
            if (c == ' ' || (c >= '\t' && c <= '\r')) {
                ++pos_;
            } else if (c >= 0x80) {
                const DecodedChar decoded = decode_utf8_char(text_, pos_);
                if (!is_unicode_white_space(decoded.code_point)) {
                    return true;
                }
                pos_ += decoded.length;
            } else if (c == '/' && pos_ + 1 < n &&
                       (text_[pos_ + 1] == '/' || text_[pos_ + 1] == '*')) {
                if (dialect_ == JsonDialect::Strict) {
                    return fail("Comments are not allowed", pos_);
                }
                if (!read_comment()) {
                    return false;
                }
            } else {
                return true;
            }
        }
        return true;
    }

    // Expects pos_ at a slash whose next byte is a slash or a star, as skip_trivia has checked.
    // Leaves pos_ just past the comment.
    bool read_comment() {
        JsonComment comment;
        comment.start = pos_;
        if (text_[pos_ + 1] == '/') {
            comment.kind = JsonCommentKind::Line;
            std::size_t feed = text_.find('\n', pos_ + 2);
            if (feed == std::string_view::npos) {
                feed = text_.size();
            }
            std::size_t text_end = feed;
            // The carriage return of a CR LF pair belongs to the line end, not the comment. For
            // "//\r\n" the feed is at 3, the text end moves back to 2 and the comment text is
            // empty. A carriage return with no line feed after it stays in the text.
            if (feed < text_.size() && text_end > pos_ + 2 && text_[text_end - 1] == '\r') {
                --text_end;
            }
            comment.text = text_.substr(pos_ + 2, text_end - (pos_ + 2));
            // The line feed is left out of the comment's range and is skipped as whitespace
            // afterwards.
            comment.end = feed;
        } else {
            comment.kind = JsonCommentKind::Block;
            const std::size_t close = text_.find("*/", pos_ + 2);
            if (close == std::string_view::npos) {
                return fail("Unterminated comment block", pos_);
            }
            comment.text = text_.substr(pos_ + 2, close - (pos_ + 2));
            comment.end = close + 2;
        }
        pos_ = comment.end;
        result_.comments.comments.push_back(comment);
        return true;
    }

    // The comments read since first_comment stand between the previous token
    // and the one starting at pos_ (or the end of the text).
    void record_comment_group(std::size_t first_comment) {
        JsonCommentMap& map = result_.comments;
        const std::size_t count = map.comments.size() - first_comment;
        if (count == 0) {
            return;
        }
        const std::size_t group = map.groups.size();
        map.groups.push_back(JsonCommentGroup{first_comment, count});
        map.keys.emplace_back(previous_end_, group);
        map.keys.emplace_back(pos_, group);
    }

    // Expects trivia to be skipped already. On success pos_ stands just past the token, and next()
    // takes the token's end from there.
    bool read_token() {
        const std::size_t n = text_.size();
        if (pos_ >= n) {
            token_.kind = TokenKind::End;
            return true;
        }
        const char c = text_[pos_];
        switch (c) {
        case '{':
            return single(TokenKind::OpenBrace);
        case '}':
            return single(TokenKind::CloseBrace);
        case '[':
            return single(TokenKind::OpenBracket);
        case ']':
            return single(TokenKind::CloseBracket);
        case ':':
            return single(TokenKind::Colon);
        case ',':
            return single(TokenKind::Comma);
        case '"':
            return read_string();
        // Single quotes and a leading plus are refused here, before the parser sees a token, so
        // their messages are the same wherever they appear.
        case '\'':
            return fail("Single-quoted strings are not allowed", pos_);
        case '+':
            return fail("Unary plus on numbers is not allowed", pos_);
        default:
            break;
        }
        if (c == '-' || is_ascii_digit(c)) {
            return read_number();
        }
        if (starts_word(pos_)) {
            return read_word();
        }
        token_.kind = TokenKind::Other;
        // Takes a whole character, not one byte, so that the next token starts on a character
        // boundary.
        pos_ += static_cast<unsigned char>(c) < 0x80 ? 1 : decode_utf8_char(text_, pos_).length;
        return true;
    }

    bool single(TokenKind kind) {
        token_.kind = kind;
        ++pos_;
        return true;
    }

    // Words are read as JSON5 identifiers are, so that a misspelt literal
    // is reported whole.
    bool starts_word(std::size_t at) const {
        return is_json5_identifier_start(decode_utf8_char(text_, at).code_point);
    }

    // The length of the word character at `at`, or 0.
    std::size_t word_continue_length(std::size_t at) const {
        const DecodedChar decoded = decode_utf8_char(text_, at);
        return is_json5_identifier_part(decoded.code_point) ? decoded.length : 0;
    }

    // Stops at the first character that cannot continue an identifier. Digits can, so "true1" is
    // one word and is refused whole instead of reading as true followed by 1.
    bool read_word() {
        const std::size_t start = pos_;
        while (pos_ < text_.size()) {
            const std::size_t length = word_continue_length(pos_);
            if (length == 0) {
                break;
            }
            pos_ += length;
        }
        token_.kind = TokenKind::Word;
        token_.text.assign(text_.substr(start, pos_ - start));
        return true;
    }

    // The bounds check lets the number code look at pos_ even when it has reached the end of the
    // text.
    bool digit_at(std::size_t at) const { return at < text_.size() && is_ascii_digit(text_[at]); }

    void skip_digits() {
        while (digit_at(pos_)) {
            ++pos_;
        }
    }

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)? ; a leading zero
    // ends the number, so "01" reads as two values.
    bool read_number() {
        const std::size_t start = pos_;
        if (text_[pos_] == '-') {
            ++pos_;
            if (!digit_at(pos_)) {
                return fail("Expected digit following negative sign", pos_);
            }
        }
        // A digit is certain to stand here: read_token saw one, or the check after the minus sign
        // did.
        if (text_[pos_] == '0') {
            if (pos_ + 1 < text_.size() && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
                return fail("Hexadecimal numbers are not allowed", start);
            }
            ++pos_;
        } else {
            skip_digits();
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digit_at(pos_)) {
                return fail("Expected digit", pos_);
            }
            skip_digits();
        }
        // The message depends on whether a sign was read: "1e+" lacks a digit, while after "1e" a
        // plus, a minus or a digit could follow.
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
                ++pos_;
                if (!digit_at(pos_)) {
                    return fail("Expected digit", pos_);
                }
            } else if (!digit_at(pos_)) {
                return fail("Expected plus, minus, or digit in number literal", pos_);
            }
            skip_digits();
        }
        token_.kind = TokenKind::Number;
        // The number is kept as text and never converted, so a long or large one loses no digits
        // and cannot overflow.
        token_.text.assign(text_.substr(start, pos_ - start));
        return true;
    }

    // Four hex digits at `at`, or nothing.
    std::optional<unsigned> hex4_at(std::size_t at) const {
        if (at + 4 > text_.size()) {
            return std::nullopt;
        }
        unsigned value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::optional<unsigned> digit = hex_digit_value(text_[at + k]);
            if (!digit) {
                return std::nullopt;
            }
            // Each digit shifts the earlier ones up by four bits, so four digits give at most
            // 0xFFFF.
            value = value * 16 + *digit;
        }
        return value;
    }

    // Quotes the six bytes of the escape, backslash and u included. For a bad pair the caller
    // passes the first half, so the message shows that half alone.
    bool invalid_unicode_escape(std::size_t escape_start) {
        return fail("Invalid unicode escape sequence. '" +
                        std::string(text_.substr(escape_start, 6)) +
                        "' is not a valid UTF8 character",
                    escape_start);
    }

    // A \u escape at `at` (the backslash), a surrogate pair taken whole.
    bool read_unicode_escape(std::size_t at, std::string& out) {
        const std::optional<unsigned> first = hex4_at(at + 2);
        if (!first) {
            return fail("Expected four hex digits", at);
        }
        char32_t code_point = *first;
        std::size_t length = 6;
        // A low surrogate with no high one before it is not a character and has no UTF-8 form.
        if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
            return invalid_unicode_escape(at);
        }
        if (code_point >= 0xD800 && code_point <= 0xDBFF) {
            const std::size_t low_at = at + 6;
            // A high surrogate means something only together with a second escape directly behind
            // it, so any other continuation is refused at the first half.
            if (low_at + 1 >= text_.size() || text_[low_at] != '\\' || text_[low_at + 1] != 'u') {
                return invalid_unicode_escape(at);
            }
            const std::optional<unsigned> low = hex4_at(low_at + 2);
            if (!low) {
                return fail("Expected four hex digits", low_at);
            }
            if (*low < 0xDC00 || *low > 0xDFFF) {
                return invalid_unicode_escape(at);
            }
            code_point = 0x10000 + ((code_point - 0xD800) << 10) + (*low - 0xDC00);
            length = 12;
        }
        append_utf8(out, code_point);
        pos_ = at + length;
        return true;
    }

    // Copies the stretches between escapes in one go and decodes each escape into the token's
    // text. Unterminated strings are reported at the opening quote.
    bool read_string() {
        const std::size_t start = pos_;
        std::string& out = token_.text;
        ++pos_;
        while (true) {
            // Searching by byte is sound in UTF-8, where a quote or backslash byte never occurs
            // inside a longer character.
            const std::size_t stop = text_.find_first_of("\"\\", pos_);
            if (stop == std::string_view::npos) {
                return fail("Unterminated string literal", start);
            }
            out.append(text_.substr(pos_, stop - pos_));
            pos_ = stop;
            if (text_[pos_] == '"') {
                ++pos_;
                break;
            }
            // A backslash as the last byte has no escape character to look at, so this check must
            // come before the next read.
            if (pos_ + 1 >= text_.size()) {
                return fail("Unterminated string literal", start);
            }
            const char escape = text_[pos_ + 1];
            char decoded = 0;
            switch (escape) {
            case '"':
                decoded = '"';
                break;
            case '\\':
                decoded = '\\';
                break;
            case '/':
                decoded = '/';
                break;
            case 'b':
                decoded = '\b';
                break;
            case 'f':
                decoded = '\f';
                break;
            case 'n':
                decoded = '\n';
                break;
            case 'r':
                decoded = '\r';
                break;
            case 't':
                decoded = '\t';
                break;
            case 'u':
                if (!read_unicode_escape(pos_, out)) {
                    return false;
                }
                // read_unicode_escape has already appended the character and moved pos_, so the
                // shared two-byte step below must be skipped.
                continue;
            case '\'':
                return fail("Invalid escape in double quote string", pos_);
            default:
                return fail("Invalid escape", pos_);
            }
            out += decoded;
            pos_ += 2;
        }
        token_.kind = TokenKind::String;
        return true;
    }

    // Hands back an index, not a reference, because reading nested values appends to the same
    // vector and may move its storage. A container is added before its contents, so its index is
    // lower than theirs.
    std::size_t add_value(JsonValueKind kind, std::size_t start) {
        JsonValue value;
        value.kind = kind;
        value.start = start;
        result_.tree.values.push_back(std::move(value));
        return result_.tree.values.size() - 1;
    }

    // The error for a token that cannot start a value.
    bool refuse_as_value() {
        switch (token_.kind) {
        case TokenKind::CloseBrace:
            return fail("Unexpected close brace", token_.start);
        case TokenKind::CloseBracket:
            return fail("Unexpected close bracket", token_.start);
        case TokenKind::Colon:
            return fail("Unexpected colon", token_.start);
        case TokenKind::Comma:
            return fail("Unexpected comma", token_.start);
        case TokenKind::Word:
            return fail("Unexpected word", token_.start);
        // Other is what arrives here: callers deal with End before they ask for a value.
        default:
            return fail("Unexpected token", token_.start);
        }
    }

    // Tells a missing comma from a stray token. Any word counts, so "[1 foo]" is reported as a
    // missing comma, not as an unexpected word.
    bool starts_value(TokenKind kind) const {
        return kind == TokenKind::String || kind == TokenKind::Number || kind == TokenKind::Word ||
               kind == TokenKind::OpenBrace || kind == TokenKind::OpenBracket;
    }

    // Reads the value at the current token and moves past it.
    bool parse_value(std::size_t depth, std::size_t& index) {
        // This is a reference to the current token, not a copy: after next() it describes the
        // following one, so start and end must be stored first.
        const Token& token = token_;
        switch (token.kind) {
        case TokenKind::OpenBrace:
        case TokenKind::OpenBracket:
            // Depth is the number of containers already open. The 256th bracket arrives with depth
            // 255 and passes; the 257th arrives with 256 and is refused.
            if (depth >= kJsonMaxNesting) {
                return fail("Maximum nesting depth exceeded", token.start);
            }
            return token.kind == TokenKind::OpenBrace ? parse_object(depth + 1, index)
                                                      : parse_array(depth + 1, index);
        case TokenKind::String:
        case TokenKind::Number: {
            index = add_value(token.kind == TokenKind::String ? JsonValueKind::String
                                                              : JsonValueKind::Number,
                              token.start);
            // Holding a reference is fine here because next() adds no values to the tree.
            JsonValue& value = result_.tree.values[index];
            value.end = token.end;
            value.text = std::move(token_.text);
            return next();
        }
        case TokenKind::Word: {
            const bool is_true = token.text == "true";
            if (!is_true && token.text != "false" && token.text != "null") {
                return refuse_as_value();
            }
            index = add_value(token.text == "null" ? JsonValueKind::Null : JsonValueKind::Boolean,
                              token.start);
            JsonValue& value = result_.tree.values[index];
            value.end = token.end;
            value.boolean = is_true;
            return next();
        }
        default:
            return refuse_as_value();
        }
    }

    // Whether the items of a container at this depth go to the visitor:
    // those of the root, or those of the innermost member's value read in
    // parts.
    bool hands_over(std::size_t depth) const { return visit_ != nullptr && depth == parts_depth_; }

    // Gives an item to the visitor, then drops its values: they are the
    // last ones of the tree, from the item's own on. False when the visitor
    // stops the read.
    bool hand_over(const JsonProperty* property, std::size_t value) {
        // The token after the item is already current, so the comments passed include those
        // between the two. A visitor must set this hook, as calling an empty std::function throws.
        if (!visit_->item(result_.tree, result_.comments, property, value)) {
            return fail("Read stopped", token_.start);
        }
        // Example: with the root at index 0 and an item at 1 whose children are at 2 and 3,
        // shrinking to size 1 leaves the root, and the next item gets index 1 again.
        result_.tree.values.resize(value);
        if (visit_->drop_comments) {
            // Between two tokens: no group is being gathered.
            result_.comments.comments.clear();
            result_.comments.groups.clear();
            result_.comments.keys.clear();
        }
        return true;
    }

    // Reads a member's value, a collection the visitor asked for in parts,
    // then drops the collection's own value.
    // The same for an element of the root array (property null).
    bool parse_value_in_parts(std::size_t depth, const JsonProperty* property, std::size_t& value) {
        // Runs before the value is read, so a property passed here still has value 0, which is no
        // index to follow. A visitor with a descend hook needs both enter and leave set.
        if (!visit_->enter(result_.tree, result_.comments, property,
                           token_.kind == TokenKind::OpenBracket)) {
            return fail("Read stopped", token_.start);
        }
        // Raised by one so that hands_over matches the container about to be opened, and lowered
        // again before the result is tested, so that the outer container's remaining items go to
        // the visitor too.
        ++parts_depth_;
        const bool read = parse_value(depth, value);
        --parts_depth_;
        if (!read) {
            return false;
        }
        // The end must be fetched before the resize below drops the value that holds it.
        if (!visit_->leave(result_.tree.at(value).end)) {
            return fail("Read stopped", token_.start);
        }
        result_.tree.values.resize(value);
        return true;
    }

    // A member of an object whose items go to the visitor, its value a
    // collection the visitor reads in parts.
    bool read_in_parts(std::size_t depth) const {
        // The order of tests matters: descend is asked last, and just for an opening bracket of a
        // container whose items are handed over.
        return hands_over(depth) && visit_->descend &&
               (token_.kind == TokenKind::OpenBrace || token_.kind == TokenKind::OpenBracket) &&
               visit_->descend(token_.start);
    }

    // Starts at the opening brace and ends with the token after the closing one current. Each turn
    // of the loop begins at a name or at the closing brace.
    bool parse_object(std::size_t depth, std::size_t& index) {
        const std::size_t open = token_.start;
        index = add_value(JsonValueKind::Object, open);
        std::unordered_set<std::string> names;
        std::optional<std::size_t> comma; // the comma just read, if any
        if (!next()) {
            return false;
        }
        while (true) {
            switch (token_.kind) {
            case TokenKind::End:
                return fail("Unterminated object", open);
            case TokenKind::CloseBrace:
                // The comma's own position is reported: in {"a":1,} that is offset 6, not the
                // brace at 7. It is unset for an empty object and after a member without a comma.
                if (comma && dialect_ == JsonDialect::Strict) {
                    return fail("Trailing commas are not allowed", *comma);
                }
                // Looked up again by index, since the members read in between may have moved the
                // vector's storage.
                result_.tree.values[index].end = token_.end;
                return next();
            case TokenKind::String:
                break;
            case TokenKind::Comma:
                return fail("Unexpected comma", token_.start);
            case TokenKind::Number:
            case TokenKind::Word:
                return fail("Expected string for object property", token_.start);
            case TokenKind::Colon:
                return fail("Unexpected colon", token_.start);
            case TokenKind::CloseBracket:
                return fail("Unexpected close bracket", token_.start);
            default:
                return fail("Unexpected token in object", token_.start);
            }
            JsonProperty property;
            property.name = std::move(token_.text);
            property.name_start = token_.start;
            property.name_end = token_.end;
            // Two equal keys would make a YAML mapping that readers refuse.
            if (!names.insert(property.name).second) {
                return fail("duplicate key in JSON object: " + message_text(property.name),
                            property.name_start);
            }
            if (!next()) {
                return false;
            }
            if (token_.kind != TokenKind::Colon) {
                return fail("Expected colon after the string or word in object property",
                            token_.start);
            }
            if (!next()) {
                return false;
            }
            // These three mean that the value is absent. Other unsuitable tokens go on to
            // parse_value, which names them in its own message.
            if (token_.kind == TokenKind::End || token_.kind == TokenKind::CloseBrace ||
                token_.kind == TokenKind::Comma) {
                return fail("Expected value after colon in object property", token_.start);
            }
            if (read_in_parts(depth)) {
                if (!parse_value_in_parts(depth, &property, property.value)) {
                    return false;
                }
            } else if (!parse_value(depth, property.value)) {
                return false;
            } else if (hands_over(depth)) {
                if (!hand_over(&property, property.value)) {
                    return false;
                }
            } else {
                result_.tree.values[index].properties.push_back(std::move(property));
            }
            comma.reset();
            switch (token_.kind) {
            case TokenKind::Comma:
                comma = token_.start;
                if (!next()) {
                    return false;
                }
                break;
            // Left for the top of the loop, which closes the object; with comma reset it is not
            // taken for a trailing comma.
            case TokenKind::CloseBrace:
                break;
            case TokenKind::End:
                return fail("Unterminated object", open);
            case TokenKind::CloseBracket:
                return fail("Unexpected close bracket", token_.start);
            case TokenKind::Colon:
                return fail("Unexpected colon", token_.start);
            default:
                if (starts_value(token_.kind)) {
                    return fail("Expected comma", token_.start);
                }
                return fail("Unexpected token in object", token_.start);
            }
        }
    }

    // Works like parse_object, without names. A comma where an element should stand, as in "[,]"
    // or "[1,,2]", reaches parse_value and is refused there as unexpected.
    bool parse_array(std::size_t depth, std::size_t& index) {
        const std::size_t open = token_.start;
        index = add_value(JsonValueKind::Array, open);
        std::optional<std::size_t> comma;
        if (!next()) {
            return false;
        }
        while (true) {
            switch (token_.kind) {
            case TokenKind::End:
                return fail("Unterminated array", open);
            case TokenKind::CloseBracket:
                if (comma && dialect_ == JsonDialect::Strict) {
                    return fail("Trailing commas are not allowed", *comma);
                }
                result_.tree.values[index].end = token_.end;
                return next();
            default:
                break;
            }
            std::size_t element = 0;
            // Only the root array's elements may be read in parts.
            if (depth == 1 && visit_ != nullptr && visit_->descend_elements &&
                read_in_parts(depth)) {
                if (!parse_value_in_parts(depth, nullptr, element)) {
                    return false;
                }
            } else if (!parse_value(depth, element)) {
                return false;
            } else if (hands_over(depth)) {
                if (!hand_over(nullptr, element)) {
                    return false;
                }
            } else {
                // Reached when the items are not handed over; otherwise the array keeps no list,
                // as the indices would point at dropped values.
                result_.tree.values[index].elements.push_back(element);
            }
            comma.reset();
            switch (token_.kind) {
            case TokenKind::Comma:
                comma = token_.start;
                if (!next()) {
                    return false;
                }
                break;
            case TokenKind::CloseBracket:
                break;
            case TokenKind::End:
                return fail("Unterminated array", open);
            case TokenKind::CloseBrace:
                return fail("Unexpected close brace", token_.start);
            case TokenKind::Colon:
                return fail("Unexpected colon", token_.start);
            default:
                if (starts_value(token_.kind)) {
                    return fail("Expected comma", token_.start);
                }
                return fail("Unexpected token", token_.start);
            }
        }
    }

    // Not a copy: comment texts in the result are views into the same bytes.
    std::string_view text_;
    JsonDialect dialect_;
    // Null when there is no visitor, in which case the whole tree is kept. The pointer is not
    // owned and must stay valid until read() returns.
    const JsonItemVisitor* visit_;
    // The depth of the container whose items go to the visitor: the root's,
    // or that of the innermost member read in parts.
    std::size_t parts_depth_ = 1;
    std::size_t pos_ = 0;
    // End of the last token read, 0 before the first one, so comments at the head of the text are
    // keyed at 0.
    std::size_t previous_end_ = 0;
    Token token_;
    JsonReadResult result_;
    // Set by the first fault. Its presence, not the parse methods' return values, decides in
    // read() whether the outcome is an error.
    std::optional<JsonReadError> error_;
};

} // namespace

Expected<JsonReadResult, JsonReadError> read_json(std::string_view text, JsonDialect dialect,
                                                  const JsonItemVisitor* visit) {
    return Reader(text, dialect, visit).read();
}

} // namespace tovrin
