// The spans a CommonMark reader takes whole (see commonmark_spans.h). The
// rules are the CommonMark ones, kept strict: what they take is surely such a
// span, and a caller that needs to know reads what they refuse both ways.
#include "core/wrap/inline/commonmark_spans.h"

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/inline/scanner.h"

namespace tovrin {

namespace {

// Nested parentheses allowed in a link destination.
constexpr std::uint64_t kMaxDestinationParentheses = 32;
// Characters allowed in a reference label.
constexpr std::uint64_t kMaxLabelLength = 999;

} // namespace

// The four ranges hold the printable ASCII characters that are no letter, digit or space. NUL is
// in none of them, so a backslash at the very end of the text, where at() answers NUL, escapes
// nothing.
bool is_ascii_punctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

// Spending exactly what is left succeeds. Asking for more drops the remainder to zero, so that
// later work is refused too instead of being squeezed into what was left.
bool CommonMarkSpans::spend(std::uint64_t work) {
    if (work > budget) {
        budget = 0;
        exhausted = true;
        return false;
    }
    budget -= work;
    return true;
}

// Nothing means either no occurrence or too little budget. A miss costs the whole rest of the
// text, a hit the bytes passed over, and a hit right at from still costs 1.
std::optional<std::uint64_t> CommonMarkSpans::find(std::string_view needle, std::uint64_t from) {
    const std::size_t found = text.find(needle, from);
    const std::uint64_t end = found == std::string_view::npos ? text.size() : found;
    if (!spend(end > from ? end - from : 1)) {
        return std::nullopt;
    }
    if (found == std::string_view::npos) {
        return std::nullopt;
    }
    return found;
}

// The scheme form is tried first. It moves only s and e, so the address form starts again from q,
// just after the "<".
std::optional<std::uint64_t> CommonMarkSpans::autolink(std::uint64_t p) {
    // <scheme:...> with a scheme of 2 to 32 characters.
    std::uint64_t q = p + 1;
    if (is_ascii_letter(at(q))) {
        std::uint64_t s = q + 1;
        // The bound lets a 33rd character be read, so that a scheme that is too long shows as s -
        // q == 33 and fails the length test below.
        while (s < text.size() && s - q <= 32 &&
               (is_ascii_letter(text[s]) || is_ascii_digit(text[s]) || text[s] == '+' ||
                text[s] == '.' || text[s] == '-')) {
            ++s;
        }
        if (at(s) == ':' && s - q >= 2 && s - q <= 32) {
            std::uint64_t e = s + 1;
            while (e < text.size()) {
                // Compared as unsigned, the bytes of a multi-byte UTF-8 character are 0x80 or more
                // and stay in the link. As a signed char they would be negative and pass for
                // control characters.
                const auto b = static_cast<unsigned char>(text[e]);
                if (b <= 0x20 || b == '<' || b == '>' || b == 0x7f) {
                    break;
                }
                ++e;
            }
            if (!spend(e - p)) {
                return std::nullopt;
            }
            if (at(e) == '>') {
                return e + 1;
            }
        }
    }
    // <local@domain>
    static constexpr std::string_view kLocal = ".!#$%&'*+/=?^_`{|}~-";
    while (q < text.size() && (is_ascii_letter(text[q]) || is_ascii_digit(text[q]) ||
                               kLocal.find(text[q]) != std::string_view::npos)) {
        ++q;
    }
    if (!spend(q - p) || q == p + 1 || at(q) != '@') {
        return std::nullopt;
    }
    ++q;
    while (true) {
        const std::uint64_t label = q;
        // As with the scheme, one character over the limit is read: a label of 64 gives q - label
        // == 64 and is refused below.
        while (q < text.size() && q - label <= 63 &&
               (is_ascii_letter(text[q]) || is_ascii_digit(text[q]) || text[q] == '-')) {
            ++q;
        }
        if (!spend(q - label + 1)) {
            return std::nullopt;
        }
        // The test for an empty label must come first: label may be the end of the text, where
        // text[label] must not be read. One label is enough, so "<a@b>" at 0 ends at 5.
        if (q == label || q - label > 63 || text[label] == '-' || text[q - 1] == '-') {
            return std::nullopt;
        }
        if (at(q) == '>') {
            return q + 1;
        }
        if (at(q) != '.') {
            return std::nullopt;
        }
        ++q;
    }
}

// Passes any number of line breaks, unlike skip_link_blanks. It charges nothing itself; its
// callers count the blanks.
std::uint64_t CommonMarkSpans::skip_blanks(std::uint64_t q) const {
    while (q < text.size() && is_space_tab_or_line_break(text[q])) {
        ++q;
    }
    return q;
}

// Returns q unchanged when no name starts there, which is how callers tell that there is none.
std::uint64_t CommonMarkSpans::tag_name_end(std::uint64_t q) const {
    if (!is_ascii_letter(at(q))) {
        return q;
    }
    ++q;
    while (q < text.size() &&
           (is_ascii_letter(text[q]) || is_ascii_digit(text[q]) || text[q] == '-')) {
        ++q;
    }
    return q;
}

// Once the opening of a comment, instruction, CDATA section, declaration or closing tag matches, a
// missing end refuses the span; no other form is tried. Here p must not lie beyond the end of the
// text, or substr throws.
std::optional<std::uint64_t> CommonMarkSpans::raw_html(std::uint64_t p) {
    const std::string_view rest = text.substr(p);
    if (rest.starts_with("<!--")) {
        // A comment's text does not start with ">" or "->" and holds no
        // "--" other than the one that closes it.
        const std::uint64_t body = p + 4;
        if (at(body) == '>' || text.substr(body).starts_with("->")) {
            return std::nullopt;
        }
        const std::optional<std::uint64_t> dashes = find("--", body);
        // Only the first "--" may close the comment: in "<!--a--b-->" it is at 5, byte 7 is "b",
        // and the comment is refused although a "-->" follows.
        if (!dashes || at(*dashes + 2) != '>') {
            return std::nullopt;
        }
        return *dashes + 3;
    }
    if (rest.starts_with("<?")) {
        // The search starts after the "?" of the opener, so "<?>" does not close itself.
        const std::optional<std::uint64_t> close = find("?>", p + 2);
        return close ? std::optional<std::uint64_t>(*close + 2) : std::nullopt;
    }
    if (rest.starts_with("<![CDATA[")) {
        const std::optional<std::uint64_t> close = find("]]>", p + 9);
        return close ? std::optional<std::uint64_t>(*close + 3) : std::nullopt;
    }
    if (rest.starts_with("<!") && is_ascii_letter(at(p + 2))) {
        const std::optional<std::uint64_t> close = find(">", p + 2);
        return close ? std::optional<std::uint64_t>(*close + 1) : std::nullopt;
    }
    if (rest.starts_with("</")) {
        const std::uint64_t name_end = tag_name_end(p + 2);
        if (name_end == p + 2) {
            return std::nullopt;
        }
        const std::uint64_t q = skip_blanks(name_end);
        if (!spend(q - p)) {
            return std::nullopt;
        }
        return at(q) == '>' ? std::optional<std::uint64_t>(q + 1) : std::nullopt;
    }
    return open_tag(p);
}

// Each turn of the loop reads the blanks, then either the end of the tag or one attribute, and
// leaves q just after that attribute.
std::optional<std::uint64_t> CommonMarkSpans::open_tag(std::uint64_t p) {
    std::uint64_t q = tag_name_end(p + 1);
    if (q == p + 1) {
        return std::nullopt;
    }
    while (true) {
        const std::uint64_t blank_end = skip_blanks(q);
        if (!spend(blank_end - q + 1)) {
            return std::nullopt;
        }
        const char c = at(blank_end);
        if (c == '>') {
            return blank_end + 1;
        }
        if (c == '/') {
            return at(blank_end + 1) == '>' ? std::optional<std::uint64_t>(blank_end + 2)
                                            : std::nullopt;
        }
        // An attribute needs white space before it.
        if (blank_end == q || !(is_ascii_letter(c) || c == '_' || c == ':')) {
            return std::nullopt;
        }
        q = blank_end + 1;
        while (q < text.size() &&
               (is_ascii_letter(text[q]) || is_ascii_digit(text[q]) || text[q] == '_' ||
                text[q] == '.' || text[q] == ':' || text[q] == '-')) {
            ++q;
        }
        const std::uint64_t before_equals = skip_blanks(q);
        // An attribute without a value. q stays at the end of the name, not at before_equals, so
        // that the next turn still sees the blanks between "b" and "c" in "<a b c>".
        if (at(before_equals) != '=') {
            continue;
        }
        std::uint64_t v = skip_blanks(before_equals + 1);
        const char quote = at(v);
        if (quote == '"' || quote == '\'') {
            const std::optional<std::uint64_t> close = find(std::string_view(&quote, 1), v + 1);
            if (!close) {
                return std::nullopt;
            }
            // With q right after the quote, the next turn demands a blank before another
            // attribute, so <a b="c"d> is refused.
            q = *close + 1;
            continue;
        }
        const std::uint64_t value = v;
        while (v < text.size()) {
            const char b = text[v];
            if (is_c_locale_space(b) || b == '"' || b == '\'' || b == '=' || b == '<' || b == '>' ||
                b == '`') {
                break;
            }
            ++v;
        }
        // An unquoted value may not be empty, so "<a b=>" is refused. A "/" belongs to the value:
        // in "<a b=c/>" it is "c/".
        if (v == value || !spend(v - value)) {
            return std::nullopt;
        }
        q = v;
    }
}

// p must lie inside the text, as text[p] is read directly. Closing punctuation is not trimmed: the
// end is the furthest one a URL could have.
std::optional<std::uint64_t> CommonMarkSpans::bare_url(std::uint64_t p) {
    const char c = static_cast<char>(text[p] | 0x20);
    if (c != 'w' && c != 'h' && c != 'f') {
        return std::nullopt;
    }
    static constexpr std::string_view kPrefixes[] = {"www.", "http://", "https://", "ftp://"};
    bool matched = false;
    for (const std::string_view prefix : kPrefixes) {
        if (text.size() - p < prefix.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t k = 0; k < prefix.size() && same; ++k) {
            const char b = text[p + k];
            // Only letters are folded to lower case. Setting the bit on every byte would turn the
            // control byte 0x0e into "." and let it match.
            same = (is_ascii_letter(b) ? static_cast<char>(b | 0x20) : b) == prefix[k];
        }
        matched = matched || same;
    }
    if (!matched) {
        return std::nullopt;
    }
    std::uint64_t q = p;
    while (q < text.size()) {
        const char b = text[q];
        if (is_ascii_whitespace(b) || b == '<') {
            break;
        }
        if (static_cast<unsigned char>(b) < 0x80) {
            ++q;
            continue;
        }
        // Decoding is needed because a space outside ASCII, such as U+00A0, also ends the URL.
        const DecodedChar decoded = decode_utf8_char(text, q);
        if (general_category(decoded.code_point) == GeneralCategory::Zs) {
            break;
        }
        q += decoded.length;
    }
    spend(q - p);
    return q;
}

// Passes at most one line break, CR LF counting as one. At a blank line it stops before the second
// break, which the caller then refuses.
std::uint64_t CommonMarkSpans::skip_link_blanks(std::uint64_t q) const {
    while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) {
        ++q;
    }
    if (at(q) == '\r') {
        ++q;
        if (at(q) == '\n') {
            ++q;
        }
    } else if (at(q) == '\n') {
        ++q;
    }
    while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) {
        ++q;
    }
    return q;
}

// Reads a destination, an optional title and the ")". In (a(b) "t") the inner pair takes depth to
// 1 and back, the title closes at 8, and the end is 10.
std::optional<std::uint64_t> CommonMarkSpans::inline_link_end(std::uint64_t open) {
    std::uint64_t q = skip_link_blanks(open + 1);
    if (at(q) == '<') {
        ++q;
        while (q < text.size() && text[q] != '>') {
            const char c = text[q];
            if (c == '\n' || c == '\r' || c == '<') {
                return std::nullopt;
            }
            q += c == '\\' && is_ascii_punctuation(at(q + 1)) ? 2u : 1u;
        }
        if (q >= text.size()) {
            return std::nullopt;
        }
        ++q;
    } else {
        std::uint64_t depth = 0;
        while (q < text.size()) {
            const char c = text[q];
            if (c == '\\' && is_ascii_punctuation(at(q + 1))) {
                q += 2;
                continue;
            }
            if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
                break;
            }
            if (c == '(') {
                // The limit is on nesting, not on the number of pairs: the 33rd level open at once
                // is refused.
                if (++depth > kMaxDestinationParentheses) {
                    return std::nullopt;
                }
            } else if (c == ')') {
                // A ")" with no group open belongs to the link itself, so "()" has an empty
                // destination and ends at 2.
                if (depth == 0) {
                    break;
                }
                --depth;
            }
            ++q;
        }
        if (depth != 0) {
            return std::nullopt;
        }
    }
    const std::uint64_t destination_end = q;
    q = skip_link_blanks(q);
    const char opener = at(q);
    // A title needs a blank before it. In (<a>"t") there is none, so the quote is left where the
    // ")" should be and the link is refused.
    if (q > destination_end && (opener == '"' || opener == '\'' || opener == '(')) {
        const char closer = opener == '(' ? ')' : opener;
        std::uint64_t t = q + 1;
        while (t < text.size() && text[t] != closer) {
            // A title in parentheses may not hold another "(" unless it is escaped.
            if (opener == '(' && text[t] == '(') {
                return std::nullopt;
            }
            t += text[t] == '\\' && is_ascii_punctuation(at(t + 1)) ? 2u : 1u;
        }
        if (t >= text.size()) {
            return std::nullopt;
        }
        q = skip_link_blanks(t + 1);
    }
    if (!spend(q - open + 1)) {
        return std::nullopt;
    }
    return at(q) == ')' ? std::optional<std::uint64_t>(q + 1) : std::nullopt;
}

// Tells only where the brackets end, not whether the label is defined. With "[a][b]" and close at
// 2 the answer is 6; without a well-formed label it is 3.
std::uint64_t CommonMarkSpans::reference_end(std::uint64_t close) {
    const std::uint64_t after = close + 1;
    if (at(after) != '[') {
        return after;
    }
    std::uint64_t q = after + 1;
    // q - after is one more than the label bytes already passed, so the "]" after a label of 999
    // bytes is still read, at q - after == 1000. The count is in bytes.
    while (q < text.size() && q - after <= kMaxLabelLength + 1) {
        const char c = text[q];
        if (c == '\\' && is_ascii_punctuation(at(q + 1))) {
            q += 2;
            continue;
        }
        if (c == '[') {
            break;
        }
        if (c == ']') {
            spend(q - after);
            return q + 1;
        }
        ++q;
    }
    // A failed label is charged as well. There is no empty answer to give, so only exhausted shows
    // that the budget ran out.
    spend(q - after);
    return after;
}

} // namespace tovrin
