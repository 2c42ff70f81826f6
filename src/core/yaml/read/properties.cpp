/*
 * Splits the leading "!" and "&" tokens off a YAML node's text, decodes quoted scalars and decides
 * which core type a value has under its tag. Splitting works on byte offsets into the caller's
 * text, while decoding builds a new string. The type check joins the parts: an untagged value goes
 * to the plain-scalar classifier, and a value under one of four known tags is unquoted if needed
 * and then tested against that tag's grammar. Failed decoding gives an empty optional, never a
 * partial text. Nothing is kept between calls.
 */
#include "core/yaml/read/properties.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/utf8.h"
#include "core/yaml/plan/typing.h"
#include "core/yaml/read/lex.h"

namespace tovrin {
namespace {

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The inner text of a single-quoted scalar: "''" stands for one quote, a lone
// quote cannot stand inside.
std::optional<std::string> decode_single_quoted(std::string_view inner, QuotedScalarMode mode) {
    std::string value;
    value.reserve(inner.size());
    for (std::size_t at = 0; at < inner.size(); ++at) {
        const char c = inner[at];
        if (c == '\'') {
            if (at + 1 >= inner.size() || inner[at + 1] != '\'') {
                return std::nullopt;
            }
            // Steps over the second quote while c still holds the first, so the push below adds
            // exactly one: "it''s" becomes "it's".
            ++at;
        } else if ((c == '\n' || c == '\r') && mode == QuotedScalarMode::StrictSingleQuoted) {
            // In any other mode a line break is copied into the value as it stands, without
            // folding.
            return std::nullopt;
        }
        value.push_back(c);
    }
    return value;
}

// The value of a one-character escape, or -1 when the character names none.
int simple_escape_value(char c) {
    switch (c) {
    case '\t':
    case 't':
        return '\t';
    // Zero is a valid result, which is why failure is -1 and the caller tests for >= 0.
    case '0':
        return 0;
    case 'a':
        return 7;
    case 'b':
        return 8;
    case 'e':
        return 27;
    case 'f':
        return 12;
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 'v':
        return 11;
    case '"':
    case '/':
    case '\\':
        return c;
    // The characters x, u, U and the line breaks end up here too; the caller handles them after
    // this lookup fails.
    default:
        return -1;
    }
}

// The inner text of a double-quoted scalar with its escapes resolved.
std::optional<std::string> decode_double_quoted(std::string_view inner) {
    std::string value;
    value.reserve(inner.size());
    std::size_t at = 0;
    while (at < inner.size()) {
        const char c = inner[at];
        // A raw line break needs folding, which is not done here; a quote
        // that is not escaped would have closed the scalar.
        if (c == '\n' || c == '\r' || c == '"') {
            return std::nullopt;
        }
        if (c != '\\') {
            value.push_back(c);
            ++at;
            continue;
        }
        // A backslash at the very end means the quote taken as the closing one was in fact
        // escaped.
        if (at + 1 >= inner.size()) {
            return std::nullopt;
        }
        const char escaped = inner[at + 1];
        // From here on, the position is past both the backslash and its character, where hex
        // digits or the rest of a line break begin.
        at += 2;
        if (const int simple = simple_escape_value(escaped); simple >= 0) {
            value.push_back(static_cast<char>(simple));
            continue;
        }
        if (escaped == '\n' || escaped == '\r') {
            // An escaped line break joins the lines: the break (CR LF counts
            // as one) and the next line's leading spaces and TABs go.
            if (escaped == '\r' && at < inner.size() && inner[at] == '\n') {
                ++at;
            }
            // Blanks before the backslash are already in the value and stay. A second line break
            // stops this loop and is then refused as a raw one.
            while (at < inner.size() && (inner[at] == ' ' || inner[at] == '\t')) {
                ++at;
            }
            continue;
        }
        std::size_t digits = 0;
        if (escaped == 'x') {
            digits = 2;
        } else if (escaped == 'u') {
            digits = 4;
        } else if (escaped == 'U') {
            digits = 8;
        } else {
            return std::nullopt;
        }
        // Exactly this many digits are read, so "\x414" gives "A" followed by an ordinary "4".
        const std::optional<char32_t> code = decode_hex_escape(inner.substr(at), digits);
        if (!code) {
            return std::nullopt;
        }
        // The digits name a code point, not a byte: "\xE9" is passed on as U+00E9.
        append_utf8(value, *code);
        at += digits;
    }
    return value;
}

// An optional sign followed by decimal digits with single underscores.
bool is_signed_decimal_digits(std::string_view text) {
    // One sign at most is removed. A lone "+" leaves an empty text and "+-1" leaves "-1", and the
    // digit test refuses both.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    return is_decimal_digits(text);
}

// The decimal numbers "!!float" accepts: every float of the core schema and
// the plain integers. Each of them reads as a double (one too large for it
// reads as infinity), so the grammar alone decides.
bool is_core_float_text(std::string_view text) {
    return is_signed_decimal_digits(text) || parse_float_text(text);
}

// The caller admits four tag names only, so the last return stands for "!!float". Other means that
// the text does not fit its tag.
YamlCoreType core_type_of_tagged_text(std::string_view tag, std::string_view text) {
    if (tag == "!!int") {
        return is_signed_decimal_digits(text) ? YamlCoreType::Int : YamlCoreType::Other;
    }
    if (tag == "!!bool") {
        return is_bool_text(text).matches ? YamlCoreType::Bool : YamlCoreType::Other;
    }
    if (tag == "!!null") {
        // Unlike an untagged plain scalar, an empty text is no null here.
        return (!text.empty() && null_text(text)) ? YamlCoreType::Null : YamlCoreType::Other;
    }
    return is_core_float_text(text) ? YamlCoreType::Float : YamlCoreType::Other;
}

} // namespace

NodeProperties split_node_properties(std::string_view text, std::size_t start, std::size_t end) {
    internal_check(start <= end && end <= text.size(), "node properties range out of bounds");
    NodeProperties result;
    // The early returns rely on this default: the whole range is content, with no tag or anchor.
    result.content = ByteRange{start, end};
    if (start == end) {
        return result;
    }
    const char first = text[start];
    // With no blank at either end and no property marker in front, the full path would give this
    // same result, so it is skipped.
    if (!is_ascii_whitespace(first) && first != '!' && first != '&' &&
        !is_ascii_whitespace(text[end - 1])) {
        return result;
    }
    std::size_t at = start;
    while (at < end && is_ascii_whitespace(text[at])) {
        ++at;
    }
    std::size_t trimmed_end = end;
    // The bound on at keeps an all-blank range from running backwards; it ends as an empty range
    // at its end.
    while (trimmed_end > at && is_ascii_whitespace(text[trimmed_end - 1])) {
        --trimmed_end;
    }
    // For "!!int &a 12" the tag is [0, 5), the anchor [6, 8) and the content [9, 11). A token
    // keeps its marker and runs to the next blank, so "!a&b" is one tag. Of two tokens of the same
    // kind, the later one is kept.
    while (at < trimmed_end && (text[at] == '!' || text[at] == '&')) {
        std::size_t token_end = at;
        while (token_end < trimmed_end && !is_ascii_whitespace(text[token_end])) {
            ++token_end;
        }
        const ByteRange token{at, token_end};
        if (text[at] == '!') {
            result.tag = token;
        } else {
            result.anchor = token;
        }
        at = token_end;
        while (at < trimmed_end && is_ascii_whitespace(text[at])) {
            ++at;
        }
    }
    result.content = ByteRange{at, trimmed_end};
    return result;
}

NodeProperties split_node_properties_in_span(std::string_view text, Span span) {
    internal_check(span.present(), "node properties of an absent span");
    return split_node_properties(text, span.begin_offset(), span.end_offset());
}

std::optional<std::string> decode_quoted_scalar(std::string_view text, QuotedScalarMode mode) {
    // A single quote character would otherwise count as both the opening and the closing one, and
    // size() - 2 below would wrap around.
    if (text.size() < 2) {
        return std::nullopt;
    }
    const char quote = text.front();
    if ((quote != '\'' && quote != '"') || text.back() != quote) {
        return std::nullopt;
    }
    const std::string_view inner = text.substr(1, text.size() - 2);
    if (quote == '\'') {
        return decode_single_quoted(inner, mode);
    }
    // The mode plays no part here: double-quoted text with an unescaped line break is refused in
    // every mode.
    return decode_double_quoted(inner);
}

std::optional<char32_t> decode_hex_escape(std::string_view stream, std::size_t digits) {
    if (stream.size() < digits) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < digits; ++k) {
        const int digit = hex_digit_value(stream[k]);
        if (digit < 0) {
            return std::nullopt;
        }
        // Each digit adds four bits, so "41" gives 4 and then 65. Eight digits just fill the 32
        // bits; more would push the first ones out.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    // Eight digits can name values far above the code space.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return static_cast<char32_t>(value);
}

YamlCoreType check_core_tag(std::string_view value, std::optional<std::string_view> tag) {
    if (!tag) {
        const std::string_view trimmed = trim_ascii_whitespace(value);
        if (starts_with_quote(trimmed)) {
            return YamlCoreType::String;
        }
        return yaml_core_type_of(classify_plain_scalar(trimmed));
    }
    const std::string_view name = *tag;
    if (name == "!!str") {
        return YamlCoreType::String;
    }
    if (name != "!!int" && name != "!!bool" && name != "!!null" && name != "!!float") {
        return YamlCoreType::Other;
    }
    const std::string_view trimmed = trim_ascii_whitespace(value);
    if (!starts_with_quote(trimmed)) {
        return core_type_of_tagged_text(name, trimmed);
    }
    const std::optional<std::string> decoded =
        decode_quoted_scalar(trimmed, QuotedScalarMode::Lenient);
    // A value that opens with a quote but cannot be decoded fits none of the four tags.
    if (!decoded) {
        return YamlCoreType::Other;
    }
    // The decoded text is not trimmed again, so blanks inside the quotes count: "!!int" accepts
    // "12" but not " 12".
    return core_type_of_tagged_text(name, *decoded);
}

bool is_decimal_digits(std::string_view text) {
    // Since the first character must be a digit, the loop can start at 1 and look back safely.
    if (text.empty() || text.front() < '0' || text.front() > '9' || text.back() == '_') {
        return false;
    }
    for (std::size_t k = 1; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '_') {
            // "1_000" passes and "1__0" fails at its second underscore. No number is computed, so
            // length and leading zeros do not matter.
            if (text[k - 1] == '_') {
                return false;
            }
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace tovrin
