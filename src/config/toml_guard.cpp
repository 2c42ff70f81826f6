// The guard walks the text once with the grammar of TOML, in the same places
// where toml++ decides what comes next, so that it knows what the library
// will take for a key, a value, a string or a comment. Wherever the library
// would look at a character outside ASCII that is not inside a string or a
// comment, the guard refuses the text first.
//
// On a syntax fault that is not one of its own, the guard stops looking and
// hands the text over: the library then reports that fault, and it never
// reads beyond the place where the guard stopped. When unsure whether the
// library would fault, the guard goes on instead; looking further is always
// safe, it can only report a later fault in place of the library's earlier
// one.
#include "config/toml_guard.h"

#include "core/ascii.h"
#include "core/utf8.h"

#include <algorithm>
#include <optional>

namespace tovrin {
namespace {

constexpr std::string_view kBareKeyMessage =
    "bare keys may only contain A-Z, a-z, 0-9, '_' and '-'";
constexpr std::string_view kNonAsciiMessage =
    "characters outside ASCII may only appear in strings and comments";
constexpr std::string_view kHexFloatMessage = "hexadecimal floats are not allowed";
constexpr std::string_view kNestingMessage = "keys and values may nest at most 64 levels deep";
constexpr std::string_view kEscapeMessage = "unknown escape sequence";
constexpr std::string_view kLineEndingBackslashMessage =
    "line-ending backslashes must be the last non-whitespace character on the line";
constexpr std::string_view kUtf8Message = "invalid UTF-8";

bool is_ascii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

bool is_bare_key_char(char c) {
    return is_ascii_alphanumeric(c) || c == '_' || c == '-';
}

// The ASCII characters that end a number, a date-time or a boolean for the
// library: white space (space, tab and the line-break characters from "\n"
// to "\r", vertical tab included), the closing brackets, the comma and the
// comment sign.
bool is_value_terminator(char c) {
    return is_c_locale_space(c) || c == ',' || c == ']' || c == '}' || c == '#';
}

// A value the library would read as a hexadecimal float: after an optional
// sign, "0x" and then a point or a binary exponent. Underscores are ignored,
// as the library ignores them when it chooses the kind of a value.
bool is_hex_float(std::string_view token) {
    std::string digits;
    for (char c : token) {
        if (c != '_') {
            digits += c;
        }
    }
    std::size_t start = !digits.empty() && (digits[0] == '+' || digits[0] == '-') ? 1 : 0;
    if (digits.size() < start + 2 || digits[start] != '0' ||
        (digits[start + 1] != 'x' && digits[start + 1] != 'X')) {
        return false;
    }
    return digits.find_first_of(".pP", start + 2) != std::string::npos;
}

// A value shaped like a date (ten characters with dashes at 4 and 7,
// underscores ignored); the library reads on through one space when a
// digit follows it, taking the rest as a time.
bool may_be_date(std::string_view token) {
    std::string chars;
    for (char c : token) {
        if (c != '_') {
            chars += c;
        }
    }
    return chars.size() == 10 && chars[4] == '-' && chars[7] == '-';
}

// "\u" and four hexadecimal digits, or "\U" and eight.
std::string escape_for(char32_t code_point) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    const bool small = code_point <= 0xFFFF;
    std::string escape = small ? "\\u" : "\\U";
    for (int shift = small ? 12 : 28; shift >= 0; shift -= 4) {
        escape += kHex[(code_point >> shift) & 0xF];
    }
    return escape;
}

// Replaces one character of the original text.
struct Edit {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string replacement;
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    Expected<GuardedToml, TomlRefusal> run() {
        document();
        if (refusal_) {
            return unexpected(std::move(*refusal_));
        }
        GuardedToml guarded;
        std::size_t copied = 0;
        for (const Edit& edit : edits_) {
            guarded.text.append(text_.substr(copied, edit.offset - copied));
            guarded.text += edit.replacement;
            copied = edit.offset + edit.length;
        }
        guarded.text.append(text_.substr(copied));
        guarded.rewrites = std::move(rewrites_);
        return guarded;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    TomlPosition here_;
    // Set when the guard has seen enough: a refusal, or a syntax fault that
    // the library reports itself.
    std::optional<TomlRefusal> refusal_;
    bool stopped_ = false;
    // Levels above the key-value pairs of the current table: the components
    // of its header, one more for an array of tables.
    std::size_t table_depth_ = 0;
    std::vector<Edit> edits_;
    std::vector<TomlRewrite> rewrites_;

    bool running() const { return !refusal_ && !stopped_; }
    bool at_end() const { return pos_ >= text_.size(); }
    char current() const { return text_[pos_]; }
    bool next_is(std::size_t ahead, char c) const {
        return pos_ + ahead < text_.size() && text_[pos_ + ahead] == c;
    }

    // Moves past one character (a whole UTF-8 sequence).
    void advance() {
        if (current() == '\n') {
            ++here_.line;
            here_.column = 1;
            ++pos_;
            return;
        }
        pos_ += decode_utf8_char(text_, pos_).length;
        ++here_.column;
    }

    void advance_by(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            advance();
        }
    }

    void refuse(std::string_view message) { refuse_at(message, here_); }
    void refuse_at(std::string_view message, TomlPosition position) {
        refusal_ = TomlRefusal{std::string(message), position};
    }
    // A syntax fault the library reports itself, at this character and
    // without reading further.
    void stop() { stopped_ = true; }

    // At a place where a key (or its next component) must start: the library
    // would take "+" and letters outside ASCII into a bare key; anything else
    // it refuses itself.
    void unexpected_in_key() {
        if (current() == '+' || !is_ascii(current())) {
            refuse(kBareKeyMessage);
        } else {
            stop();
        }
    }

    // At a place where the library expects white space, a comment or a line
    // break after something it has read: it classifies the character first,
    // which must not be one outside ASCII.
    void unexpected_after_value() {
        if (!is_ascii(current())) {
            refuse(kNonAsciiMessage);
        } else {
            stop();
        }
    }

    void skip_blanks() {
        while (!at_end() && is_space_or_tab(current())) {
            advance();
        }
    }

    // A line break: "\n" or "\r\n"; a carriage return alone is a fault.
    void line_break() {
        if (current() == '\r') {
            if (!next_is(1, '\n')) {
                stop();
                return;
            }
            advance();
        }
        advance();
    }

    // From "#" to the end of the line; the line break stays.
    void comment() {
        advance();
        while (!at_end() && current() != '\n') {
            if (current() == '\r' && !next_is(1, '\n')) {
                stop();
                return;
            }
            advance();
        }
    }

    // Blanks, line breaks and comments, as between the items of an array or
    // an inline table.
    void skip_space_and_comments() {
        while (running() && !at_end()) {
            const char c = current();
            if (is_space_or_tab(c)) {
                advance();
            } else if (c == '\n' || c == '\r') {
                line_break();
            } else if (c == '#') {
                comment();
            } else {
                return;
            }
        }
    }

    // After a key-value pair or a table header: blanks, then a comment, a
    // line break or the end.
    void end_of_line() {
        skip_blanks();
        if (at_end()) {
            return;
        }
        const char c = current();
        if (c == '#') {
            comment();
        } else if (c == '\n' || c == '\r') {
            line_break();
        } else {
            unexpected_after_value();
        }
    }

    void document() {
        // The library skips a byte-order mark without counting a column.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;
        }
        if (auto error = validate_utf8(text_)) {
            while (pos_ < error->valid_up_to) {
                advance();
            }
            refuse(kUtf8Message);
            return;
        }
        while (running() && !at_end()) {
            skip_blanks();
            if (at_end()) {
                return;
            }
            const char c = current();
            if (c == '\n' || c == '\r') {
                line_break();
            } else if (c == '#') {
                comment();
            } else if (c == '[') {
                header();
            } else if (is_bare_key_char(c) || is_quote(c)) {
                key_value(table_depth_);
                if (running()) {
                    end_of_line();
                }
            } else {
                unexpected_in_key();
            }
        }
    }

    // "[key]" or "[[key]]" and the rest of its line.
    void header() {
        const TomlPosition start = here_;
        advance();
        const bool array = !at_end() && current() == '[';
        if (array) {
            advance();
        }
        skip_blanks();
        if (at_end()) {
            return;
        }
        if (!is_bare_key_char(current()) && !is_quote(current())) {
            unexpected_in_key();
            return;
        }
        const std::size_t components = key(0);
        if (!running() || at_end()) {
            return;
        }
        for (int bracket = 0; bracket < (array ? 2 : 1); ++bracket) {
            if (at_end()) {
                return;
            }
            if (current() != ']') {
                stop();
                return;
            }
            advance();
        }
        // An array of tables is one level, each of its tables the next.
        table_depth_ = components + (array ? 1 : 0);
        if (table_depth_ > kTomlMaxNesting) {
            refuse_at(kNestingMessage, start);
            return;
        }
        end_of_line();
    }

    // A bare, quoted or dotted key whose components sit `base` levels down;
    // gives the number of components. Blanks after the key are consumed.
    std::size_t key(std::size_t base) {
        std::size_t components = 0;
        while (running()) {
            const TomlPosition start = here_;
            const char c = current();
            if (is_bare_key_char(c)) {
                while (!at_end() && is_bare_key_char(current())) {
                    advance();
                }
                if (!at_end() && (current() == '+' || !is_ascii(current()))) {
                    refuse(kBareKeyMessage);
                    return components;
                }
            } else if (is_quote(c)) {
                string();
                if (!running()) {
                    return components;
                }
            } else {
                unexpected_in_key();
                return components;
            }
            ++components;
            if (base + components > kTomlMaxNesting) {
                refuse_at(kNestingMessage, start);
                return components;
            }
            skip_blanks();
            if (at_end()) {
                return components;
            }
            if (!is_ascii(current())) {
                refuse(kBareKeyMessage);
                return components;
            }
            if (current() != '.') {
                return components;
            }
            advance();
            skip_blanks();
            if (at_end()) {
                return components;
            }
        }
        return components;
    }

    // "key = value" in a table whose pairs sit `base` levels down.
    void key_value(std::size_t base) {
        const std::size_t components = key(base);
        if (!running() || at_end()) {
            return;
        }
        if (current() != '=') {
            stop();
            return;
        }
        advance();
        skip_blanks();
        if (at_end()) {
            return;
        }
        value(base + components);
    }

    // A value at `depth` levels; its own depth is already checked.
    void value(std::size_t depth) {
        const char c = current();
        if (is_quote(c)) {
            string();
        } else if (c == '[') {
            array(depth);
        } else if (c == '{') {
            inline_table(depth);
        } else if (!is_ascii(c)) {
            refuse(kNonAsciiMessage);
        } else if (is_value_terminator(c)) {
            stop();
        } else {
            scalar();
        }
    }

    // Skips one token of a number, date-time, boolean or the like, up to a
    // terminator; the library reads such a token whole before it judges it.
    // Gives whether the token was wholly ASCII.
    bool token() {
        while (!at_end() && !is_value_terminator(current())) {
            if (!is_ascii(current())) {
                refuse(kNonAsciiMessage);
                return false;
            }
            advance();
        }
        return true;
    }

    // A number, date-time, boolean, inf or nan.
    void scalar() {
        const TomlPosition start = here_;
        const std::size_t begin = pos_;
        if (!token()) {
            return;
        }
        const std::string_view text = text_.substr(begin, pos_ - begin);
        if (is_hex_float(text)) {
            refuse_at(kHexFloatMessage, start);
            return;
        }
        // A date, a space and a time are one value. Looking for the time, the
        // library takes the space, the digit and then one more character
        // whatever it is, even a line break, before it stops at a terminator.
        if (may_be_date(text) && next_is(0, ' ') && pos_ + 1 < text_.size() &&
            is_ascii_digit(text_[pos_ + 1])) {
            advance_by(2);
            if (at_end()) {
                return;
            }
            if (!is_ascii(current())) {
                refuse(kNonAsciiMessage);
                return;
            }
            advance();
            token();
        }
    }

    // "[" values separated by commas "]", with a trailing comma allowed.
    void array(std::size_t depth) {
        advance();
        bool after_item = false;
        while (running()) {
            skip_space_and_comments();
            if (!running() || at_end()) {
                return;
            }
            const char c = current();
            if (c == ']') {
                advance();
                return;
            }
            if (!is_ascii(c)) {
                refuse(kNonAsciiMessage);
                return;
            }
            if (c == ',') {
                if (!after_item) {
                    stop();
                    return;
                }
                after_item = false;
                advance();
                continue;
            }
            if (after_item) {
                stop();
                return;
            }
            if (depth + 1 > kTomlMaxNesting) {
                refuse(kNestingMessage);
                return;
            }
            value(depth + 1);
            after_item = true;
        }
    }

    // "{" key-value pairs separated by commas "}"; as TOML 1.1 allows, with
    // line breaks, comments and a trailing comma.
    void inline_table(std::size_t depth) {
        advance();
        bool after_pair = false;
        while (running()) {
            skip_space_and_comments();
            if (!running() || at_end()) {
                return;
            }
            const char c = current();
            if (c == '}') {
                advance();
                return;
            }
            if (c == ',') {
                if (!after_pair) {
                    stop();
                    return;
                }
                after_pair = false;
                advance();
                continue;
            }
            if (!is_bare_key_char(c) && !is_quote(c)) {
                if (after_pair) {
                    unexpected_after_value();
                } else {
                    unexpected_in_key();
                }
                return;
            }
            if (after_pair) {
                stop();
                return;
            }
            key_value(depth);
            after_pair = true;
        }
    }

    // Moves past a run of three to five closing quotes and gives true, or
    // past a shorter run, which belongs to the string, and gives false.
    bool closing_quotes(char quote) {
        std::size_t run = 0;
        while (pos_ + run < text_.size() && text_[pos_ + run] == quote) {
            ++run;
        }
        advance_by(std::min<std::size_t>(run, 5));
        return run >= 3;
    }

    // A string of either kind, from its opening quote; its characters may be
    // anything but are read the way the library reads them.
    void string() {
        const char quote = current();
        if (next_is(1, quote) && next_is(2, quote)) {
            advance_by(3);
            if (quote == '"') {
                multi_line_basic_string();
            } else {
                multi_line_literal_string();
            }
            return;
        }
        advance();
        while (running() && !at_end()) {
            const char c = current();
            if (c == quote) {
                advance();
                return;
            }
            if (c == '\n' || c == '\r') {
                stop();
                return;
            }
            if (quote == '"' && c == '\\') {
                advance();
                if (at_end()) {
                    return;
                }
                if (current() == '\n' || current() == '\r') {
                    stop();
                    return;
                }
            }
            advance();
        }
    }

    void multi_line_literal_string() {
        while (!at_end()) {
            if (current() == '\'') {
                if (closing_quotes('\'')) {
                    return;
                }
            } else {
                advance();
            }
        }
    }

    // The library classifies the character after each backslash, and while
    // it trims white space after a line-ending backslash, each character it
    // meets: outside ASCII, the first is a fault and the second is written
    // as an escape.
    void multi_line_basic_string() {
        bool trimming = false;
        while (running() && !at_end()) {
            const char c = current();
            if (c == '"') {
                trimming = false;
                if (closing_quotes('"')) {
                    return;
                }
                continue;
            }
            if (c == '\\') {
                trimming = false;
                advance();
                if (at_end()) {
                    return;
                }
                const char escaped = current();
                if (!is_ascii(escaped)) {
                    refuse(kEscapeMessage);
                    return;
                }
                if (is_c_locale_space(escaped)) {
                    line_ending_backslash();
                    trimming = running();
                    continue;
                }
                advance();
                continue;
            }
            if (trimming) {
                if (is_space_or_tab(c) || c == '\n' || (c == '\r' && next_is(1, '\n'))) {
                    advance();
                    continue;
                }
                trimming = false;
                if (!is_ascii(c)) {
                    rewrite_as_escape();
                    continue;
                }
            }
            advance();
        }
    }

    // After a backslash followed by white space: blanks, then the line
    // break, which stays.
    void line_ending_backslash() {
        skip_blanks();
        if (at_end()) {
            return;
        }
        if (!is_ascii(current())) {
            refuse(kLineEndingBackslashMessage);
            return;
        }
        if (current() != '\n' && !(current() == '\r' && next_is(1, '\n'))) {
            stop();
        }
    }

    // Writes the current character as its \u or \U escape in the guarded
    // text, the same string value in a form the library reads safely.
    void rewrite_as_escape() {
        const DecodedChar decoded = decode_utf8_char(text_, pos_);
        std::string escape = escape_for(decoded.code_point);
        rewrites_.push_back(TomlRewrite{here_, escape.size() - 1});
        edits_.push_back(Edit{pos_, decoded.length, std::move(escape)});
        advance();
    }
};

} // namespace

Expected<GuardedToml, TomlRefusal> guard_toml_text(std::string_view text) {
    return Scanner(text).run();
}

TomlPosition original_toml_position(const GuardedToml& guarded, TomlPosition position) {
    // Escapes on the same line and before the position pushed it right; the
    // original positions of the escapes are recorded, so the guarded column
    // of each is its own plus the growth of those before it on its line.
    std::uint64_t growth = 0;
    for (const TomlRewrite& rewrite : guarded.rewrites) {
        if (rewrite.position.line != position.line) {
            continue;
        }
        const std::uint64_t start = rewrite.position.column + growth;
        if (position.column <= start) {
            break;
        }
        if (position.column <= start + rewrite.extra) {
            // Inside the escape: the character it stands for.
            return TomlPosition{position.line, rewrite.position.column};
        }
        growth += rewrite.extra;
    }
    return TomlPosition{position.line, position.column - growth};
}

} // namespace tovrin
