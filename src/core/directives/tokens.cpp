/*
 * Splits directive text into words, turns option values into booleans and scopes, looks for
 * template expressions and strips line prefixes. tokenize_directive drives the splitting: it skips
 * white space, picks the quoted or unquoted reader by the first byte, and lets that reader move
 * the shared offset past its word until the text ends. Syntax errors come back as message strings,
 * and the first bad word discards the words read before it. Nothing is kept between calls, and
 * tokens own their text.
 */
#include "core/directives/tokens.h"

#include "core/lines.h"
#include "core/unicode.h"
#include "core/utf8.h"

#include <optional>

namespace tovrin {
namespace {

constexpr std::string_view kQuotingError = "invalid fmt directive quoting";

// The length is set whatever the answer, because read_unquoted_token steps over a character that
// is not white space by it. The offset must lie inside the text; callers test that first.
bool white_space_at(std::string_view text, std::size_t offset, std::size_t& length) {
    const DecodedChar c = decode_utf8_char(text, offset);
    length = c.length;
    return is_unicode_white_space(c.code_point);
}

std::size_t skip_white_space(std::string_view text, std::size_t offset) {
    std::size_t length = 0;
    while (offset < text.size() && white_space_at(text, offset, length)) {
        offset += length;
    }
    return offset;
}

char escaped_char(char c) {
    switch (c) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return c;
    }
}

// Reads the quoted token whose opening quote is at offset; on success the
// offset is left just after the closing quote.
Expected<DirectiveToken, std::string> read_quoted_token(std::string_view text,
                                                        std::size_t& offset) {
    // The token counts as quoted from the start, so "" gives an empty token rather than no token.
    DirectiveToken token{"", true};
    std::size_t at = offset + 1;
    while (true) {
        if (at >= text.size()) {
            return unexpected(std::string(kQuotingError));
        }
        const char c = text[at];
        if (c == '"') {
            ++at;
            break;
        }
        if (c == '\\') {
            ++at;
            if (at >= text.size()) {
                return unexpected(std::string(kQuotingError));
            }
            // Any character other than n, r and t stands for itself; it may be
            // several bytes long, so copy it whole.
            const std::size_t length = decode_utf8_char(text, at).length;
            if (length == 1) {
                token.text.push_back(escaped_char(text[at]));
            } else {
                token.text.append(text.substr(at, length));
            }
            at += length;
            continue;
        }
        // Copying single bytes is enough here: in UTF-8 every byte of a longer character is 0x80
        // or above, so none can be taken for a quote or a backslash.
        token.text.push_back(c);
        ++at;
    }
    std::size_t length = 0;
    // A closing quote must end the word: "a" b gives two tokens, while "a"b is an error.
    if (at < text.size() && !white_space_at(text, at, length)) {
        return unexpected(std::string(kQuotingError));
    }
    offset = at;
    return token;
}

// Called only on a character that is neither white space nor a quote, so it takes at least one
// character and the caller's loop moves on. Backslashes are plain text here, and a quote inside
// the word is an error, as in wrap="72".
Expected<DirectiveToken, std::string> read_unquoted_token(std::string_view text,
                                                          std::size_t& offset) {
    const std::size_t start = offset;
    std::size_t length = 0;
    while (offset < text.size() && !white_space_at(text, offset, length)) {
        if (text[offset] == '"') {
            return unexpected(std::string(kQuotingError));
        }
        offset += length;
    }
    return DirectiveToken{std::string(text.substr(start, offset - start)), false};
}

} // namespace

Expected<std::vector<DirectiveToken>, std::string> tokenize_directive(std::string_view text) {
    std::vector<DirectiveToken> tokens;
    std::size_t offset = skip_white_space(text, 0);
    while (offset < text.size()) {
        auto token = text[offset] == '"' ? read_quoted_token(text, offset)
                                         : read_unquoted_token(text, offset);
        if (!token) {
            return unexpected(std::move(token.error()));
        }
        tokens.push_back(std::move(*token));
        offset = skip_white_space(text, offset);
    }
    return tokens;
}

Expected<bool, std::string> parse_directive_bool(std::string_view value, std::string_view name) {
    if (value == "1" || value == "yes" || value == "true") {
        return true;
    }
    if (value == "0" || value == "no" || value == "false") {
        return false;
    }
    return unexpected("invalid fmt: " + std::string(name) + " option");
}

Expected<DirectiveScope, std::string> parse_directive_scope(std::string_view value) {
    if (value == "next") {
        return DirectiveScope::Next;
    }
    if (value == "from-here") {
        return DirectiveScope::FromHere;
    }
    if (value == "file") {
        return DirectiveScope::File;
    }
    return unexpected("invalid fmt directive scope: " + std::string(value));
}

bool contains_template_expression(std::string_view text, const DelimiterPair& pair) {
    const std::string_view open = pair.open;
    const std::string_view close = pair.close;
    if (open.empty() || close.empty() || text.empty()) {
        return false;
    }
    const bool shortcodes_possible = open == "{{" && close == "}}";
    std::size_t open_at = text.find(open);
    while (open_at != std::string_view::npos) {
        const std::size_t after_open = open_at + open.size();
        const std::size_t close_at = text.find(close, after_open);
        // With no close after this open there is none after a later one either, so the search can
        // end.
        if (close_at == std::string_view::npos) {
            return false;
        }
        if (!shortcodes_possible) {
            return true;
        }
        // "{{<" / "{{%" paired with ">}}" / "%}}" is a shortcode, not an
        // expression; the marks need not match each other. The close was
        // found at or after after_open, so both reads stay inside the text.
        const char first_inside = text[after_open];
        const char last_inside = text[close_at - 1];
        // For "{{< a >}} {{ x }}" the first close is at 7, with '<' at 2 and '>' at 6, so it is
        // skipped; the search resumes at 9, finds the open at 10, and the space at 12 makes it an
        // expression.
        const bool shortcode = (first_inside == '<' || first_inside == '%') &&
                               (last_inside == '>' || last_inside == '%');
        if (!shortcode) {
            return true;
        }
        // Resuming after the close means that an open text inside a shortcode is not considered.
        open_at = text.find(open, close_at + close.size());
    }
    return false;
}

std::string strip_line_prefix(std::string_view text, std::string_view prefix) {
    if (prefix.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        std::string_view content = line->content;
        // Only one prefix goes: with "# ", the line "# # a" becomes "# a".
        if (content.starts_with(prefix)) {
            content.remove_prefix(prefix.size());
        }
        out.append(content);
        out.append(line->terminator);
    }
    return out;
}

} // namespace tovrin
