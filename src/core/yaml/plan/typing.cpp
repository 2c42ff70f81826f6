/*
 * Decides what type a plain YAML scalar has, whether a text can stand without quotes, and how it
 * is quoted when it cannot. The quoting question has two paths. One tests the whole text:
 * keeps_plain_meaning and typed_by_yaml11_readers meet in quoted_text_may_be_plain, and
 * restyle_quoted_text then returns the new text. The other feeds decoded characters one by one
 * into a PlainScan, from which decide_plain_scan gives a width without building any text. Both
 * paths apply the same rules in separate code, so a rule changed in one has to change in the
 * other, or measured and written widths drift apart.
 */
#include "core/yaml/plan/typing.h"

#include "core/ascii.h"
#include "core/byte_search.h"
#include "core/internal_error.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/word_bits.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"

#include <utility>
#include <variant>

namespace tovrin {
namespace {

// The character at offset, with an inline path for ASCII.
DecodedChar char_at(std::string_view text, std::size_t offset) {
    // The offset must lie inside the text, since nothing is checked here; callers turn away empty
    // texts or test their position against the size first.
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte < 0x80) {
        return {byte, 1};
    }
    return decode_utf8_char(text, offset);
}

// Needed where a character came from an escape, so that its length in the source is not the length
// it is written with: U+00E9 gives 2, U+20AC gives 3, U+1F600 gives 4.
std::size_t utf8_length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Covers U+007F to U+009F. The upper bound stays below 0x100, which is why two hexadecimal digits
// are enough for these in escape_double_quoted.
bool is_c1_or_delete(char32_t c) {
    return c >= 0x7F && c <= 0x9F;
}

bool is_bom_or_noncharacter(char32_t c) {
    return c == 0xFEFF || c == 0xFFFE || c == 0xFFFF;
}

// Characters that only a double-quoted escape can write.
bool needs_escape(char32_t c) {
    // Tab and line breaks are below 0x20 and count too, so quote_scalar_text writes a text that
    // holds a tab in double quotes.
    return c < 0x20 || is_c1_or_delete(c) || is_bom_or_noncharacter(c);
}

// Characters that may not start a plain scalar at all.
bool is_indicator(char32_t c) {
    // The characters "-", "?" and ":" are left out because their effect depends on the character
    // after them; is_dash_question_or_colon handles those.
    switch (c) {
    case '!':
    case '#':
    case '%':
    case '&':
    case '\'':
    case '*':
    case ',':
    case '>':
    case '[':
    case ']':
    case '`':
    case '{':
    case '|':
    case '}':
    case '"':
    case '@':
        return true;
    default:
        return false;
    }
}

// "-", "?" and ":" start a plain scalar only when a non-space follows.
bool is_dash_question_or_colon(char32_t c) {
    return c == '-' || c == ':' || c == '?';
}

// Inside a flow collection these are refused at every position of a plain scalar; in a block they
// matter only as the first character, through is_indicator.
bool is_flow_indicator(char32_t c) {
    return c == '[' || c == ']' || c == '{' || c == '}' || c == ',';
}

// Every character a YAML 1.1 integer or float can hold: digits, the base
// prefixes and hexadecimal digits, "_" separators, the point, base-60
// colons, signs and exponents.
bool is_yaml11_number_char(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' ||
           c == 'X' || c == 'o' || c == 'O' || c == '_' || c == '.' || c == ':' || c == '+' ||
           c == '-';
}

// Every character that can occur in a null, bool, int or float. Besides the
// keyword letters this includes the base letters and hex digits of prefixed
// integers, so that a text like 0x1F is never decided plain.
bool is_keyword_char(char32_t c) {
    // The set must cover every spelling that classify_plain_scalar types as something other than
    // String, because decide_plain_scan calls a text plain as soon as one character falls outside
    // it. Base-60 colons are absent: those texts are caught by the YAML 1.1 test before this one
    // counts.
    if (c >= '0' && c <= '9') {
        return true;
    }
    switch (c) {
    case '+':
    case '-':
    case '.':
    case '_':
    case '~':
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'I':
    case 'L':
    case 'N':
    case 'O':
    case 'R':
    case 'S':
    case 'T':
    case 'U':
    case 'X':
    case 'a':
    case 'b':
    case 'c':
    case 'd':
    case 'e':
    case 'f':
    case 'i':
    case 'l':
    case 'n':
    case 'o':
    case 'r':
    case 's':
    case 't':
    case 'u':
    case 'x':
        return true;
    default:
        return false;
    }
}

// The letter of a one-character escape, or 0 when the character has none.
char named_escape(char32_t c) {
    // The result 0 means "no letter"; the NUL character itself gives the digit '0', which is not
    // zero, so the two cases stay apart.
    switch (c) {
    case 0:
        return '0';
    case 7:
        return 'a';
    case 8:
        return 'b';
    case '\t':
        return 't';
    case '\n':
        return 'n';
    case 11:
        return 'v';
    case 12:
        return 'f';
    case '\r':
        return 'r';
    case 27:
        return 'e';
    case '"':
        return '"';
    case '\\':
        return '\\';
    default:
        return 0;
    }
}

// Bytes (and characters: escapes are ASCII) that one character takes inside
// double quotes, other characters taking their own UTF-8 length.
std::size_t escaped_length(char32_t c) {
    // The named escapes come first because tab and others are also below 0x20: a tab takes 2,
    // U+0001 takes 4, U+FEFF takes 6. The result 0 means the character is written as itself. The
    // branches must match those of escape_double_quoted, or the lengths compared would not be the
    // lengths written.
    if (named_escape(c) != 0) {
        return 2;
    }
    if (is_bom_or_noncharacter(c)) {
        return 6;
    }
    if (c < 0x20 || is_c1_or_delete(c)) {
        return 4;
    }
    return 0;
}

// Any base other than 2 or 8 is read as hexadecimal.
bool is_base_digit(char c, int base) {
    switch (base) {
    case 2:
        return c == '0' || c == '1';
    case 8:
        return c >= '0' && c <= '7';
    default:
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
}

// Digits of the base with single "_" separators, starting with a digit and
// not ending in "_".
bool is_base_digits(std::string_view text, int base) {
    // The first digit is checked here, so the loop can start at 1 and look back at text[k - 1].
    // "1_0" passes, while "_1", "1_" and "1__0" do not.
    if (text.empty() || !is_base_digit(text.front(), base) || text.back() == '_') {
        return false;
    }
    for (std::size_t k = 1; k < text.size(); ++k) {
        if (text[k] == '_') {
            if (text[k - 1] == '_') {
                return false;
            }
        } else if (!is_base_digit(text[k], base)) {
            return false;
        }
    }
    return true;
}

// Removes one sign at most: "+-5" becomes "-5", which then fails the digit tests.
std::string_view without_sign(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    return text;
}

bool is_int_text(std::string_view text) {
    const std::string_view digits = without_sign(text);
    if (is_decimal_digits(digits)) {
        return true;
    }
    // The size test guards digits[1]. A prefix with nothing behind it, such as "0x", hands an
    // empty text to is_base_digits and is refused there.
    if (digits.size() < 2 || digits[0] != '0') {
        return false;
    }
    switch (digits[1]) {
    case 'b':
    case 'B':
        return is_base_digits(digits.substr(2), 2);
    case 'o':
    case 'O':
        return is_base_digits(digits.substr(2), 8);
    case 'x':
    case 'X':
        return is_base_digits(digits.substr(2), 16);
    default:
        return false;
    }
}

// Only these three spellings count, so "nULL" stays a String. "~" and the empty text are left to
// the callers, because null_text gives "~" back as itself.
bool is_null_spelling(std::string_view text) {
    return text == "null" || text == "Null" || text == "NULL";
}

// Looks at syntax only, not at type: "true" passes here and is held back by classify_plain_scalar.
// One pass remembers the previous character, so that the pairs " #" and ": " are seen when their
// second character arrives. With flow set, flow indicators, "?" and a leading ":" are refused as
// well.
bool plain_safe(std::string_view text, bool flow) {
    if (text.empty()) {
        return false;
    }
    const DecodedChar first = char_at(text, 0);
    if (is_indicator(first.code_point)) {
        return false;
    }
    // "-" alone and "- a" are refused, "-a" goes on. The length test has to come first, since
    // char_at needs an offset inside the text.
    if (is_dash_question_or_colon(first.code_point)) {
        // The analysis of PlainScan counts any Unicode white space here, and
        // both must agree so that a measured width is the width written.
        if (first.length == text.size() ||
            is_unicode_white_space(char_at(text, first.length).code_point)) {
            return false;
        }
    }
    char32_t previous = kNoPlainScanChar;
    std::size_t at = 0;
    while (at < text.size()) {
        // In a block, a run of printable ASCII without "#" or ":" passes
        // eight bytes at a time: only a "#" after a space or a space after a
        // ":" could end it, and the character before the run is no ":".
        if (!flow && at > 0 && previous != ':') {
            while (at + 8 <= text.size()) {
                const std::uint64_t word = word_at(text.data() + at);
                if (!is_printable_ascii_word(word) || word_holds_byte(word, '#') != 0 ||
                    word_holds_byte(word, ':') != 0) {
                    break;
                }
                // Keeps the last byte of the run, so that the slow path below can judge the next
                // character against its real predecessor, as for a "#" right after a space.
                previous = static_cast<unsigned char>(text[at + 7]);
                at += 8;
            }
            // The run can end exactly at the end of the text; without this exit char_at would read
            // past it. The closing test still finds the last character in previous.
            if (at == text.size()) {
                break;
            }
        }
        const DecodedChar decoded = char_at(text, at);
        const char32_t c = decoded.code_point;
        if (c < 0x20 || (at == 0 && is_unicode_white_space(c))) {
            return false;
        }
        if (is_c1_or_delete(c) || is_bom_or_noncharacter(c) || (flow && is_flow_indicator(c))) {
            return false;
        }
        // Inside flow collections YAML 1.1 readers take every "?" for a key
        // indicator (a plain scalar ends there) and a leading ":" for a
        // value indicator, whatever follows them.
        if (flow && (c == '?' || (at == 0 && c == ':'))) {
            return false;
        }
        // Only the pairs end a plain scalar: "a#b" and "a:b" pass, while "a #b" fails at the "#"
        // and "a: b" at the space.
        if ((c == '#' && previous == ' ') || (c == ' ' && previous == ':')) {
            return false;
        }
        previous = c;
        at += decoded.length;
    }
    // The text is not empty, so previous holds its last character here. A final ":" would turn the
    // text into a mapping key, and white space at the end would be lost on reading.
    return !is_unicode_white_space(previous) && previous != ':';
}

// The scalar's tag and anchor as written in front of its value: the source
// between the value's start and its content, trimmed; or, when the properties
// lie outside the value span, the tag and anchor texts in source order joined
// by one space. A local helper: the writers of tags and anchors in output have
// the same rule and this can switch to theirs.
std::string scalar_properties_text(std::string_view source_text, const YamlScalar& scalar) {
    // When the value span includes the properties, the source between its start and the content is
    // exactly the tag and anchor as written, and is kept with its own order and spacing.
    const NodeProperties properties = split_node_properties_in_span(source_text, scalar.value);
    const std::string_view written = trim_ascii_whitespace(
        range_text(source_text, scalar.value.begin_offset(), properties.content.start));
    if (!written.empty()) {
        return std::string(written);
    }
    Span pieces[2] = {scalar_extras(scalar).tag, scalar_extras(scalar).anchor};
    // The pair starts as tag, anchor; an anchor written before the tag is moved to the front, so
    // "&a !!str" keeps its order.
    if (pieces[0].present() && pieces[1].present() && pieces[1].start < pieces[0].start) {
        std::swap(pieces[0], pieces[1]);
    }
    std::string text;
    for (const Span piece : pieces) {
        // With one piece absent no space is added, and with both absent the result is empty, which
        // render_core_scalar_text takes as "no properties".
        if (!piece.present()) {
            continue;
        }
        if (!text.empty()) {
            text.push_back(' ');
        }
        text.append(span_text(source_text, piece));
    }
    return text;
}

} // namespace

YamlCoreType yaml_core_type_of(PlainScalarType type) {
    switch (type) {
    case PlainScalarType::Null:
        return YamlCoreType::Null;
    case PlainScalarType::Bool:
        return YamlCoreType::Bool;
    case PlainScalarType::Int:
        return YamlCoreType::Int;
    case PlainScalarType::Float:
        return YamlCoreType::Float;
    // Quoted ends up here as well: a quoted scalar is a String whatever its text looks like.
    default:
        return YamlCoreType::String;
    }
}

// Nothing is trimmed here, so callers that may hold outer white space trim first. These are the
// core spellings only: "0x1F" is an Int and "1.5" a Float, but "yes" is a String, and
// typed_by_yaml11_readers has to catch it.
PlainScalarType classify_plain_scalar(std::string_view text) {
    if (text.empty() || text == "~" || is_null_spelling(text)) {
        return PlainScalarType::Null;
    }
    if (is_bool_text(text).matches) {
        return PlainScalarType::Bool;
    }
    if (is_int_text(text)) {
        return PlainScalarType::Int;
    }
    if (parse_float_text(text)) {
        return PlainScalarType::Float;
    }
    return PlainScalarType::String;
}

bool parse_float_text(std::string_view text) {
    const std::string_view rest = without_sign(text);
    const bool signed_text = rest.size() != text.size();
    if (rest == ".inf" || rest == ".Inf" || rest == ".INF") {
        return true;
    }
    // Infinity may carry a sign, not-a-number may not: "-.inf" is a Float and "-.nan" is a String.
    if (rest == ".nan" || rest == ".NaN" || rest == ".NAN") {
        return !signed_text;
    }
    // Every float left begins with a digit or a point: most scalars are
    // words, answered here without a scan.
    if (rest.empty() || !(is_ascii_digit(rest.front()) || rest.front() == '.') ||
        is_decimal_digits(rest)) {
        return false; // a word, or an integer
    }
    const std::size_t exponent = find_either_byte(rest, 'e', 'E');
    if (exponent == std::string_view::npos) {
        return is_float_digits(rest);
    }
    // A mantissa of digits alone is accepted here though the same digits without an exponent are
    // an integer: "1e5" is a Float, "1" is not. The exponent may have its own sign, as in
    // "1.5e-3".
    const std::string_view mantissa = rest.substr(0, exponent);
    if (!is_decimal_digits(mantissa) && !is_float_digits(mantissa)) {
        return false;
    }
    return is_decimal_digits(without_sign(rest.substr(exponent + 1)));
}

// Needs a point with digits on at least one side: "1.", ".5" and "1.5" pass, "." does not. In
// "1.2.3" the part after the first point still holds a point and is refused.
bool is_float_digits(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) {
        return false;
    }
    const std::string_view before = text.substr(0, point);
    const std::string_view after = text.substr(point + 1);
    if (!before.empty() && !is_decimal_digits(before)) {
        return false;
    }
    if (after.empty()) {
        return !before.empty();
    }
    return is_decimal_digits(after);
}

BoolTextMatch is_bool_text(std::string_view text) {
    const bool matches = text == "true" || text == "True" || text == "TRUE" || text == "false" ||
                         text == "False" || text == "FALSE";
    return matches ? BoolTextMatch{true, text.size()} : BoolTextMatch{};
}

std::optional<std::string_view> normalize_bool_text(std::string_view text) {
    if (!is_bool_text(text).matches) {
        return std::nullopt;
    }
    // The length tells the two apart, because the texts that get this far are spellings of "true"
    // with four letters or "false" with five. The view returned points to a literal, not into the
    // argument.
    return text.size() == 4 ? std::string_view("true") : std::string_view("false");
}

// The empty text becomes the visible "null", while "~" is kept. Both results are literals, so they
// outlive the argument.
std::optional<std::string_view> null_text(std::string_view text) {
    if (text == "~") {
        return std::string_view("~");
    }
    if (text.empty() || is_null_spelling(text)) {
        return std::string_view("null");
    }
    return std::nullopt;
}

std::optional<std::string_view> core_tag_scalar_text(std::string_view text, YamlCoreType type) {
    switch (type) {
    case YamlCoreType::Null:
        return null_text(text);
    case YamlCoreType::Bool:
        return normalize_bool_text(text);
    // Other types have no normalised spelling here, so matches_core_tag reports no match for them
    // even when the text would fit the type.
    default:
        return std::nullopt;
    }
}

CoreTagMatch matches_core_tag(std::string_view text, YamlCoreType type) {
    const std::optional<std::string_view> normalised = core_tag_scalar_text(text, type);
    if (!normalised) {
        return {};
    }
    // The length is that of the normalised text, not of the argument: an empty text under Null
    // gives 4, for "null".
    return {true, normalised->size()};
}

PlainScalarType is_plain_of_type(std::string_view text) {
    const std::string_view trimmed = trim_ascii_whitespace(text);
    // Quotes are tested before the type, since a quoted number or word is text. Only the start is
    // looked at; whether the quotes close is not checked.
    if (starts_with_quote(trimmed)) {
        return PlainScalarType::Quoted;
    }
    return classify_plain_scalar(trimmed);
}

bool plain_safe_in_flow(std::string_view text) {
    return plain_safe(text, true);
}

bool plain_safe_in_block(std::string_view text) {
    return plain_safe(text, false);
}

bool plain_safe_in_block(std::string_view text, PlainBlockSafetyMemo* memo) {
    if (memo == nullptr) {
        return plain_safe(text, false);
    }
    // The memo stores an answer but not the text it belongs to, so one memo must serve one text
    // only; asked about a second text, it would repeat the first answer.
    if (!memo->answer) {
        memo->answer = plain_safe(text, false);
    }
    return *memo->answer;
}

// The type is judged on the trimmed text but the syntax on the text as given, so a text with outer
// spaces is refused even when its core would do: quotes are what keeps those spaces.
bool keeps_plain_meaning(std::string_view text, bool flow) {
    const std::string_view trimmed = trim_ascii_whitespace(text);
    if (starts_with_quote(trimmed) || classify_plain_scalar(trimmed) != PlainScalarType::String) {
        return false;
    }
    return plain_safe(text, flow);
}

// Leans towards "typed", because a wrong yes only keeps quotes while a wrong no would change a
// value. So "12:30" and even "1.2.3" answer true, being made of number characters after a leading
// digit.
bool typed_by_yaml11_readers(std::string_view text) {
    static constexpr std::string_view kWords[] = {
        "y",     "Y",     "yes", "Yes", "YES",  "n",    "N",    "no",   "No",   "NO",
        "on",    "On",    "ON",  "off", "Off",  "OFF",  "true", "True", "TRUE", "false",
        "False", "FALSE", "<<",  "=",   ".inf", ".Inf", ".INF", ".nan", ".NaN", ".NAN"};
    for (const std::string_view word : kWords) {
        if (text == word) {
            return true;
        }
    }
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        rest.remove_prefix(1);
        if (rest == ".inf" || rest == ".Inf" || rest == ".INF") {
            return true;
        }
    }
    // A sign with nothing after it, and every word not in the list, ends here.
    if (rest.empty() || !(is_ascii_digit(rest.front()) || rest.front() == '.')) {
        return false;
    }
    // A date, with or without a time after it.
    if (rest.size() >= 8 && rest.size() == text.size() && is_ascii_digit(rest[1]) &&
        is_ascii_digit(rest[2]) && is_ascii_digit(rest[3]) && rest[4] == '-' &&
        is_ascii_digit(rest[5])) {
        // Eight characters is the shortest date, as in "2024-1-5". Only the start is examined, so
        // "2024-10-01 notes" is taken as a date too. Comparing the sizes excludes texts with a
        // sign in front.
        return true;
    }
    // Integers and floats of every 1.1 form: binary, octal, hexadecimal,
    // base 60, "_" separators, exponents.
    for (const char c : rest) {
        if (!is_yaml11_number_char(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

namespace {

// The one-pass analysis's answer to typed_by_yaml11_readers for the whole
// analysed text: exact, since every rule but the digit runs looks at the
// first six characters only.
bool scan_typed_by_yaml11_readers(const PlainScan& scan) {
    const std::size_t kept = std::min<std::size_t>(scan.char_count, scan.head.size());
    const std::string_view head(scan.head.data(), kept);
    if (scan.char_count <= scan.head.size()) {
        // The scan stores NUL in place of a non-ASCII character, so a head that holds one is not
        // the real text and is not passed on.
        return head.find('\0') == std::string_view::npos && typed_by_yaml11_readers(head);
    }
    // A text longer than the head cannot be one of the listed words, so only the date and the run
    // of number characters remain. Reading head[5] relies on the head holding at least six
    // characters.
    if (is_ascii_digit(head[0]) && is_ascii_digit(head[1]) && is_ascii_digit(head[2]) &&
        is_ascii_digit(head[3]) && head[4] == '-' && is_ascii_digit(head[5])) {
        return true;
    }
    const bool signed_text = head[0] == '+' || head[0] == '-';
    const char lead = signed_text ? head[1] : head[0];
    // The flag covers the whole text with its sign, not just the head, so a long number is still
    // recognised after its tail was dropped.
    return scan.yaml11_number_chars && (is_ascii_digit(lead) || lead == '.');
}

} // namespace

// "yes" and "12:30" are Strings by the core rules but keep their quotes, because a YAML 1.1 reader
// would type them; "hello world" passes both tests.
bool quoted_text_may_be_plain(std::string_view text, bool flow) {
    return keeps_plain_meaning(text, flow) && !typed_by_yaml11_readers(trim_ascii_whitespace(text));
}

// Picks the form with fewer bytes; prefer_single only decides a tie. For it's the single form
// takes 4 + 1 + 2 = 7 and the double form 4 + 2 = 6, so double wins. For abc both take 5 and the
// preference counts.
std::string quote_scalar_text(std::string_view text, bool prefer_single) {
    std::size_t quotes = 0;
    std::size_t double_length = 2;
    for (std::size_t at = 0; at < text.size();) {
        const DecodedChar decoded = char_at(text, at);
        // Single quotes have no escapes, so one such character settles the choice.
        if (needs_escape(decoded.code_point)) {
            return escape_double_quoted(text);
        }
        quotes += decoded.code_point == '\'' ? 1 : 0;
        // Past the test above only the double quote and the backslash still have an escape, each
        // counting 2.
        const std::size_t escaped = escaped_length(decoded.code_point);
        double_length += escaped != 0 ? escaped : decoded.length;
        at += decoded.length;
    }
    const std::size_t single_length = text.size() + quotes + 2;
    if (double_length < single_length || (double_length == single_length && !prefer_single)) {
        return escape_double_quoted(text);
    }
    std::string quoted;
    quoted.reserve(single_length);
    quoted.push_back('\'');
    // Copying byte by byte is enough, since no byte of a multi-byte UTF-8 character equals the
    // quote.
    for (const char c : text) {
        quoted.push_back(c);
        if (c == '\'') {
            quoted.push_back('\'');
        }
    }
    quoted.push_back('\'');
    return quoted;
}

std::string escape_double_quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('"');
    for (std::size_t at = 0; at < text.size();) {
        const DecodedChar decoded = char_at(text, at);
        const char32_t c = decoded.code_point;
        // The letter form has to be tried first, or a tab would be written as \x09 and outgrow the
        // 2 that escaped_length counted.
        if (const char letter = named_escape(c); letter != 0) {
            quoted.push_back('\\');
            quoted.push_back(letter);
        } else if (is_bom_or_noncharacter(c)) {
            quoted.append("\\u");
            // Writes four digits from the highest down: U+FEFF gives F, E, F, F.
            for (int shift = 12; shift >= 0; shift -= 4) {
                quoted.push_back(kHex[(c >> shift) & 0xF]);
            }
        } else if (c < 0x20 || is_c1_or_delete(c)) {
            quoted.append("\\x");
            quoted.push_back(kHex[(c >> 4) & 0xF]);
            quoted.push_back(kHex[c & 0xF]);
        } else {
            quoted.append(text.substr(at, decoded.length));
        }
        at += decoded.length;
    }
    quoted.push_back('"');
    return quoted;
}

// Answers only when the text between the quotes is already the value, and returns a view into the
// argument. No result means that decoding is needed, not that the scalar is malformed: 'it''s' is
// refused because of its doubled quote.
std::optional<std::string_view> quoted_inner_text(std::string_view text) {
    if (text.size() < 2 || text.front() != text.back()) {
        return std::nullopt;
    }
    const std::string_view inner = text.substr(1, text.size() - 2);
    if (text.front() == '"') {
        // A quote inside cannot stand unescaped; decoding refuses it.
        if (inner.find_first_of("\n\r\\\"") != std::string_view::npos) {
            return std::nullopt;
        }
        return inner;
    }
    if (text.front() == '\'' && inner.find('\'') == std::string_view::npos) {
        return inner;
    }
    return std::nullopt;
}

// The flow setting must be in place before the first character, since scan_plain_scalar_char
// consults it from the start.
PlainScan new_plain_scan(bool flow) {
    PlainScan scan;
    scan.flow = flow;
    return scan;
}

// Adds one decoded character to the scan; characters must arrive in text order, because the first,
// the second and each adjacent pair have rules of their own. It decides nothing itself but gathers
// what decide_plain_scan needs.
void scan_plain_scalar_char(PlainScan& scan, char32_t c) {
    if (scan.char_count == 0) {
        scan.first = c;
        // "-", ":" and "?" need quotes unless a non-space follows.
        if (is_dash_question_or_colon(c) || is_indicator(c)) {
            scan.needs_quotes = true;
        }
    } else if (scan.char_count == 1 && is_dash_question_or_colon(scan.first)) {
        // Overwrites the flag set for the first character: "-" alone keeps it, "-a" clears it, "-
        // a" sets it again. The flow part is repeated because the rule further down had already
        // flagged a leading ":" or "?", and this assignment would otherwise drop that.
        scan.needs_quotes = is_unicode_white_space(c) || (scan.flow && scan.first != '-');
    }
    if (c == ' ') {
        scan.has_space = true;
        scan.not_keyword = true;
    }
    if (!is_keyword_char(c)) {
        scan.not_keyword = true;
        scan.keyword_valid = false;
    }
    if (scan.keyword_valid) {
        if (c < 0x80 && scan.keyword_length < scan.keyword.size()) {
            scan.keyword[scan.keyword_length++] = static_cast<char>(c);
        } else {
            // A text longer than the buffer is no longer held whole, so it must not be classified
            // from the part that was kept.
            scan.keyword_valid = false;
        }
    }
    if (c == '\'') {
        ++scan.single_quote_count;
    }
    if (needs_escape(c)) {
        scan.needs_quotes = true;
        scan.needs_double_quotes = true;
    }
    if (scan.flow && (is_flow_indicator(c) || c == '?' || (scan.char_count == 0 && c == ':'))) {
        // "?" anywhere and a leading ":" are indicators to YAML 1.1 readers
        // inside flow collections, whatever follows them.
        scan.needs_quotes = true;
    }
    if ((c == ' ' && scan.last == ':') || (c == '#' && scan.last == ' ')) {
        scan.needs_quotes = true;
    }
    if (scan.char_count < scan.head.size()) {
        scan.head[scan.char_count] = c < 0x80 ? static_cast<char>(c) : '\0';
    }
    if (!is_yaml11_number_char(c)) {
        scan.yaml11_number_chars = false;
    }
    const std::size_t escaped = escaped_length(c);
    scan.double_quoted_length += escaped != 0 ? escaped : utf8_length(c);
    scan.double_quoted_width += escaped != 0 ? escaped : 1;
    ++scan.char_count;
    scan.byte_count += utf8_length(c);
    scan.previous = c;
    scan.last = c;
}

// Decodes the quoted text straight into a scan without building the value. It gives up on
// unmatched outer quotes, a lone quote inside, and, in double quotes, a line break or an escape it
// does not handle.
std::optional<PlainScan> scan_quoted_scalar(std::string_view text, bool flow) {
    if (text.size() < 2 || text.front() != text.back() ||
        (text.front() != '\'' && text.front() != '"')) {
        return std::nullopt;
    }
    const std::string_view inner = text.substr(1, text.size() - 2);
    PlainScan scan = new_plain_scan(flow);
    std::size_t at = 0;
    if (text.front() == '\'') {
        while (at < inner.size()) {
            if (inner[at] == '\'') {
                // Inside single quotes a quote must come as a pair; the pair is fed to the scan as
                // one character.
                if (at + 1 >= inner.size() || inner[at + 1] != '\'') {
                    return std::nullopt;
                }
                scan_plain_scalar_char(scan, '\'');
                at += 2;
                continue;
            }
            const DecodedChar decoded = char_at(inner, at);
            scan_plain_scalar_char(scan, decoded.code_point);
            at += decoded.length;
        }
        return scan;
    }
    while (at < inner.size()) {
        const char byte = inner[at];
        if (byte == '\n' || byte == '\r' || byte == '"') {
            return std::nullopt;
        }
        if (byte != '\\') {
            const DecodedChar decoded = char_at(inner, at);
            scan_plain_scalar_char(scan, decoded.code_point);
            at += decoded.length;
            continue;
        }
        // A backslash just before the closing quote has nothing to escape.
        if (at + 1 >= inner.size()) {
            return std::nullopt;
        }
        const char escaped = inner[at + 1];
        at += 2;
        // The simple escapes continue with the outer loop from inside the switch; only x, u and U
        // break out of it, with the number of digits to read.
        std::size_t digits = 0;
        switch (escaped) {
        case 't':
        case '\t':
            scan_plain_scalar_char(scan, '\t');
            continue;
        case '"':
        case '/':
        case '\\':
            scan_plain_scalar_char(scan, static_cast<char32_t>(escaped));
            continue;
        case '0':
            scan_plain_scalar_char(scan, 0);
            continue;
        case 'a':
            scan_plain_scalar_char(scan, 7);
            continue;
        case 'b':
            scan_plain_scalar_char(scan, 8);
            continue;
        case 'e':
            scan_plain_scalar_char(scan, 27);
            continue;
        case 'f':
            scan_plain_scalar_char(scan, 12);
            continue;
        case 'n':
            scan_plain_scalar_char(scan, '\n');
            continue;
        case 'r':
            scan_plain_scalar_char(scan, '\r');
            continue;
        case 'v':
            scan_plain_scalar_char(scan, 11);
            continue;
        case 'x':
            digits = 2;
            break;
        case 'u':
            digits = 4;
            break;
        case 'U':
            digits = 8;
            break;
        default:
            // Valid YAML escapes missing from the list, such as \N and \_, also end the scan
            // without a result.
            return std::nullopt;
        }
        // The position is already past the letter, so the digits start at once: \x41 feeds "A" and
        // then skips 2.
        const std::optional<char32_t> code = decode_hex_escape(inner.substr(at), digits);
        if (!code) {
            return std::nullopt;
        }
        scan_plain_scalar_char(scan, *code);
        at += digits;
    }
    return scan;
}

// Returns the width in characters of the form to be written, plain or quoted, or nothing when the
// scan cannot settle it. The tests run from certain quoting to certain plainness, so a later one
// may rely on the earlier ones having failed.
std::optional<std::uint64_t> decide_plain_scan(const PlainScan& scan, bool prefer_single) {
    // Follows the choice in quote_scalar_text: the forms are compared by bytes, but the width
    // returned counts characters. For it's the single form compares as 4 + 1 + 2 = 7.
    const auto quoted_width = [&]() -> std::uint64_t {
        if (scan.needs_double_quotes) {
            return scan.double_quoted_width;
        }
        const std::uint64_t single_length = scan.byte_count + scan.single_quote_count + 2;
        if (scan.double_quoted_length < single_length ||
            (scan.double_quoted_length == single_length && !prefer_single)) {
            return scan.double_quoted_width;
        }
        return scan.char_count + scan.single_quote_count + 2;
    };
    // An empty text needs quotes because plain it would read as null. Leaving here also ensures
    // that the first and last characters exist for the tests below.
    if (scan.needs_quotes || scan.char_count == 0) {
        return quoted_width();
    }
    // Unicode white space at the ends, as the plain-safety tests have it.
    const bool bad_ends =
        is_unicode_white_space(scan.first) || is_unicode_white_space(scan.last) || scan.last == ':';
    if (bad_ends || scan_typed_by_yaml11_readers(scan)) {
        return quoted_width();
    }
    // One character outside the keyword set proves that the text is no null, bool or number, so it
    // is written plain at its own length.
    if (scan.has_space || scan.not_keyword) {
        return scan.char_count;
    }
    // Only keyword characters were seen, so the spelling has to be classified: null gets its
    // quoted width, whereas face is a String made of such letters and falls through to the
    // undecided result.
    if (scan.keyword_valid) {
        const std::string_view keyword(scan.keyword.data(), scan.keyword_length);
        if (classify_plain_scalar(keyword) != PlainScalarType::String) {
            return quoted_width();
        }
    }
    return std::nullopt;
}

// No result can mean two things: the scan refused the quoted text, or it was read but left
// undecided.
std::optional<std::uint64_t> quoted_plain_class(std::string_view text, bool flow) {
    const std::optional<PlainScan> scan = scan_quoted_scalar(text, flow);
    if (!scan) {
        return std::nullopt;
    }
    return decide_plain_scan(*scan, true);
}

std::optional<std::string> restyle_quoted_text(std::string_view quoted, bool flow) {
    // Line breaks are turned away first, also because the single-quoted branch of
    // quoted_inner_text does not look for them.
    if (find_either_byte(quoted, '\r', '\n') != std::string_view::npos) {
        return std::nullopt;
    }
    // Declared out here because inner may view it until the return; inside the branch it would be
    // gone by then.
    std::string decoded;
    std::string_view inner;
    if (const std::optional<std::string_view> direct = quoted_inner_text(quoted)) {
        inner = *direct;
    } else {
        std::optional<std::string> value = decode_quoted_scalar(quoted, QuotedScalarMode::Lenient);
        if (!value) {
            return std::nullopt;
        }
        decoded = std::move(*value);
        inner = decoded;
    }
    if (quoted_text_may_be_plain(inner, flow)) {
        return std::string(inner);
    }
    // The scalar's own quote breaks a tie, so "yes" and 'yes' each keep the quotes they have.
    return quote_scalar_text(inner, quoted.front() == '\'');
}

// Restyles only a quoted String without tag, anchor, header line or body; any other node gives no
// result. The trimmed span then starts and ends with its quotes, as restyle_quoted_text expects.
std::optional<std::string> choose_flow_scalar_style(std::string_view source_text,
                                                    const YamlNode& node, bool flow) {
    const auto* scalar = std::get_if<YamlScalar>(&node.payload);
    if (scalar == nullptr ||
        (scalar->style != YamlScalarStyle::SingleQuoted &&
         scalar->style != YamlScalarStyle::DoubleQuoted) ||
        scalar->core_type != YamlCoreType::String || scalar_extras(*scalar).header_line.present() ||
        scalar_extras(*scalar).body.present() || scalar_extras(*scalar).tag.present() ||
        scalar_extras(*scalar).anchor.present()) {
        return std::nullopt;
    }
    return restyle_quoted_text(trim_ascii_whitespace(span_text(source_text, scalar->value)), flow);
}

std::string render_core_scalar_text(std::string_view source_text, const YamlNode& node,
                                    std::string_view normalised) {
    const auto* scalar = std::get_if<YamlScalar>(&node.payload);
    internal_check(scalar != nullptr, "core scalar text rendered for a node that is not a scalar");
    std::string text = scalar_properties_text(source_text, *scalar);
    if (text.empty()) {
        return std::string(normalised);
    }
    // The properties stay in front of the normalised value: !!bool True with the value true
    // becomes !!bool true.
    text.push_back(' ');
    text.append(normalised);
    return text;
}

// An absent tag gives false. The comparison is by spelling, so a map tag written in its long form
// counts as a different tag.
bool has_non_map_tag(std::string_view source_text, Span tag) {
    return tag.present() && span_text(source_text, tag) != "!!map";
}

bool has_explicit_properties(std::string_view source_text, const YamlNode& node) {
    Span tag;
    Span anchor;
    // A tag that merely repeats the collection's own kind does not count as explicit: !!seq on a
    // sequence gives false, !!map on a sequence gives true. An anchor counts in every case, and
    // scalars leave with false.
    std::string_view own_tag = "!!seq";
    if (const auto* sequence = yaml_block_sequence_if(node)) {
        tag = sequence->tag;
        anchor = sequence->anchor;
    } else if (const auto* flow_sequence = yaml_flow_sequence_if(node)) {
        tag = flow_sequence->tag;
        anchor = flow_sequence->anchor;
    } else if (const auto* mapping = yaml_block_mapping_if(node)) {
        tag = mapping->tag;
        anchor = mapping->anchor;
        own_tag = "!!map";
    } else if (const auto* flow_mapping = yaml_flow_mapping_if(node)) {
        tag = flow_mapping->tag;
        anchor = flow_mapping->anchor;
        own_tag = "!!map";
    } else {
        return false;
    }
    return anchor.present() || (tag.present() && span_text(source_text, tag) != own_tag);
}

// White space at the ends is refused in its ASCII forms only. A tab inside fails as a control
// character, whereas a byte order mark passes here, unlike in has_non_printable_char.
bool is_single_printable_line(std::string_view text) {
    if (text.empty() || is_ascii_whitespace(text.front()) || is_ascii_whitespace(text.back())) {
        return false;
    }
    for (std::size_t at = 0; at < text.size();) {
        const DecodedChar decoded = char_at(text, at);
        if (decoded.code_point < 0x20 || is_c1_or_delete(decoded.code_point)) {
            return false;
        }
        at += decoded.length;
    }
    return true;
}

bool has_non_printable_char(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const DecodedChar decoded = char_at(text, at);
        const char32_t c = decoded.code_point;
        // Tab and line feed are allowed, but a carriage return counts as non-printable.
        if (c != '\t' && c != '\n' &&
            (c < 0x20 || is_c1_or_delete(c) || is_bom_or_noncharacter(c))) {
            return true;
        }
        at += decoded.length;
    }
    return false;
}

bool has_unicode_line_separator(std::string_view text) {
    // These are the UTF-8 bytes of U+2028 and U+2029; in valid UTF-8 the lead byte E2 cannot occur
    // inside another character, so a plain byte search is exact.
    return text.find("\xE2\x80\xA8") != std::string_view::npos ||
           text.find("\xE2\x80\xA9") != std::string_view::npos;
}

} // namespace tovrin
