// Raw HTML tags and elements, and autolinks. Each recogniser takes the first
// ">" after its "<"; the scanner forms remember where the last search for a
// ">" ended, and index every closing tag of the text once, so that a text of
// many "<" with no ">" or of many unclosed elements is read about once.
#include "core/wrap/inline/html.h"

#include "core/ascii.h"

#include <algorithm>
#include <string>

namespace tovrin {

namespace {

bool is_name_byte(char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '-';
}

// The search includes from itself. A from at or past the end of the text finds nothing, so a "<"
// as the last character is harmless.
std::optional<std::uint64_t> find_gt(std::string_view text, std::uint64_t from) {
    const std::uint64_t found = text.find('>', from);
    if (found == std::string_view::npos) {
        return std::nullopt;
    }
    return found;
}

// Answers from the memo where it can, and otherwise searches and overwrites it. Callers that move
// forward through the text therefore share one search per ">".
std::optional<std::uint64_t> find_gt(InlineScanner& scanner, std::uint64_t from) {
    ByteSearchMemo& memo = scanner.next_gt;
    // A search from 5 that found 20 also answers each start from 5 to 20, since no ">" lies
    // between. A start of 21 lies past the find, and a start of 3 could have an earlier ">", so
    // both search again. A search that found nothing holds for each later start.
    if (memo.valid && memo.from <= from && (!memo.found || *memo.found >= from)) {
        return memo.found;
    }
    memo.valid = true;
    memo.from = from;
    memo.found = find_gt(scanner.text(), from);
    return memo.found;
}

// The tag test once the first ">" after the "<" at position is known.
bool html_tag_with_gt(std::string_view text, std::uint64_t position, std::uint64_t gt) {
    std::uint64_t i = position + 1;
    if (i < gt && text[i] == '/') {
        ++i;
    }
    // At least one letter must follow "<" or "</", so "<>", "</>" and "<3>" are no tags.
    if (i >= gt || !is_ascii_letter(text[i])) {
        return false;
    }
    const std::uint64_t rest = std::min(html_tag_name_end(text, i), gt);
    // Nothing stands between the name and the ">", as in "<br>" or "</p>".
    if (rest == gt) {
        return true;
    }
    if (text[rest] == '@' || text[rest] == ':') {
        return false; // an autolink
    }
    // What follows the white space is not examined: attributes of any form are accepted up to the
    // first ">", even one inside a quoted value.
    if (white_space_at(text, rest)) {
        return true;
    }
    // Otherwise only "/" with White_Space after it is left.
    if (text[rest] != '/') {
        return false;
    }
    // Steps by whole characters, because White_Space can take several bytes. "<br/>" has nothing
    // to check and passes, as does "<br/ >", while "<br/x>" fails.
    for (std::uint64_t j = rest + 1; j < gt; j += char_length_at(text, j)) {
        if (!white_space_at(text, j)) {
            return false;
        }
    }
    return true;
}

// A closing tag "</name" at position k: the end after its ">" when only
// White_Space stands between the name and the ">".
std::optional<std::uint64_t> closing_tag_rest_end(std::string_view text, std::uint64_t after_name) {
    std::uint64_t i = after_name;
    while (i < text.size() && white_space_at(text, i)) {
        i += char_length_at(text, i);
    }
    if (i < text.size() && text[i] == '>') {
        return i + 1;
    }
    return std::nullopt;
}

// Maps each lower-cased name to the (start, end) offsets of its closing tags. The scan runs left
// to right, so each list is sorted by start, which the binary search in closing_tag_end needs.
void index_closing_tags(InlineScanner& scanner) {
    const std::string_view text = scanner.text();
    std::unordered_map<std::string, std::vector<OffsetPair>> index;
    std::uint64_t from = 0;
    while (true) {
        const std::uint64_t k = text.find("</", from);
        if (k == std::string_view::npos) {
            break;
        }
        const std::uint64_t end_of_name = html_tag_name_end(text, k + 2);
        if (end_of_name > k + 2) {
            if (const auto end = closing_tag_rest_end(text, end_of_name)) {
                std::string key(text.substr(k + 2, end_of_name - k - 2));
                std::transform(key.begin(), key.end(), key.begin(), ascii_lower);
                index[key].emplace_back(k, *end);
            }
        }
        // This is at least k + 2, so the loop advances even when no name follows the "</". No "<"
        // can be skipped, since it is not a name byte.
        from = end_of_name;
    }
    // Stored even when no tag was found: an empty index still counts as built, so the text is not
    // scanned again.
    scanner.closing_tags = std::move(index);
}

bool is_scheme_byte(char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
}

bool is_local_part_byte(char c) {
    if (is_ascii_letter(c) || is_ascii_digit(c)) {
        return true;
    }
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '/':
    case '=':
    case '?':
    case '^':
    case '_':
    case '`':
    case '{':
    case '|':
    case '}':
    case '~':
        return true;
    default:
        return false;
    }
}

// A scheme, a colon and a rest with no space, control character or angle bracket. The rest may be
// empty, so "ab:" passes.
bool is_uri(std::string_view inner) {
    if (inner.empty() || !is_ascii_letter(inner[0])) {
        return false;
    }
    std::uint64_t i = 1;
    while (i < inner.size() && is_scheme_byte(inner[i])) {
        ++i;
    }
    // The scheme takes 2 to 32 characters, counting its first letter: "a:b" stops at i = 1 and
    // fails.
    if (i < 2 || i > 32 || i >= inner.size() || inner[i] != ':') {
        return false;
    }
    for (std::uint64_t j = i + 1; j < inner.size(); ++j) {
        // Unsigned, so that the bytes of non-ASCII characters compare as 0x80 and above and pass,
        // where a signed char could fall below 0x20.
        const auto c = static_cast<unsigned char>(inner[j]);
        if (c < 0x20 || c == ' ' || c == '<' || c == '>' || c == 0x7F) {
            return false;
        }
    }
    return true;
}

bool is_email(std::string_view inner) {
    std::uint64_t i = 0;
    while (i < inner.size() && is_local_part_byte(inner[i])) {
        ++i;
    }
    if (i == 0 || i >= inner.size() || inner[i] != '@') {
        return false;
    }
    std::uint64_t label_start = i + 1;
    for (std::uint64_t j = label_start; j <= inner.size(); ++j) {
        if (j < inner.size() && inner[j] != '.') {
            if (!is_ascii_letter(inner[j]) && !is_ascii_digit(inner[j]) && inner[j] != '-') {
                return false;
            }
            continue;
        }
        const std::uint64_t length = j - label_start;
        // The zero length is tested first, which keeps the two index reads after it inside the
        // label.
        if (length == 0 || length > 63 || inner[label_start] == '-' || inner[j - 1] == '-') {
            return false;
        }
        label_start = j + 1;
    }
    return true;
}

std::optional<std::uint64_t> autolink_with_gt(std::string_view text, std::uint64_t position,
                                              std::optional<std::uint64_t> gt) {
    if (!gt) {
        return std::nullopt;
    }
    const std::string_view inner = text.substr(position + 1, *gt - position - 1);
    if (is_uri(inner) || is_email(inner)) {
        return *gt + 1;
    }
    return std::nullopt;
}

bool opens_element_name(std::string_view text, std::uint64_t position) {
    return position + 1 < text.size() && text[position] == '<' &&
           is_ascii_letter(text[position + 1]);
}

} // namespace

// Returns from itself when no name byte stands there. A digit or "-" may come first here; callers
// that need a leading letter test for it themselves.
std::uint64_t html_tag_name_end(std::string_view text, std::uint64_t from) {
    std::uint64_t i = from;
    while (i < text.size() && is_name_byte(text[i])) {
        ++i;
    }
    return i;
}

bool html_tag_at(std::string_view text, std::uint64_t position) {
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '<' || is_escaped(text, position)) {
        return false;
    }
    const auto gt = find_gt(text, position + 1);
    return gt && html_tag_with_gt(text, position, *gt);
}

bool html_tag_at(InlineScanner& scanner, std::uint64_t position) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '<' || is_escaped(scanner, position)) {
        return false;
    }
    const auto gt = find_gt(scanner, position + 1);
    // The ">" comes from the scanner's memo, so asking this at many "<" before the same ">" does
    // not search again.
    return gt && html_tag_with_gt(text, position, *gt);
}

bool pre_tag_at(InlineScanner& scanner, std::uint64_t position) {
    const std::string_view text = scanner.text();
    // The name is read first: most "<" open some other tag, and the tag
    // test is asked only of a "<pre".
    const std::uint64_t name = position + 1;
    // The name must end exactly three bytes on, so "<prefix>" and "<pre-x>" are turned down before
    // the comparison. Only html_tag_at checks that a "<" stands at position.
    return name < text.size() && html_tag_name_end(text, name) == name + 3 &&
           equals_ignoring_ascii_case(text.substr(name, 3), "pre") &&
           html_tag_at(scanner, position);
}

// Finds the first complete closing tag of that name at or after from, ignoring ASCII case. One
// with anything but White_Space before its ">", such as "</b x>", is passed over. An empty name
// matches nothing.
std::optional<std::uint64_t> closing_tag_end(std::string_view text, std::uint64_t from,
                                             std::string_view name) {
    check_inline_position(text, from);
    while (true) {
        const std::uint64_t k = text.find("</", from);
        if (k == std::string_view::npos) {
            return std::nullopt;
        }
        const std::uint64_t end_of_name = html_tag_name_end(text, k + 2);
        const std::string_view read = text.substr(k + 2, end_of_name - k - 2);
        if (!read.empty() && equals_ignoring_ascii_case(read, name)) {
            if (const auto end = closing_tag_rest_end(text, end_of_name)) {
                return end;
            }
        }
        from = end_of_name;
    }
}

// Gives the same answer as the text form, but from the index, which the first call builds. Nothing
// here rebuilds it, so it holds only while the scanner's text stays the same.
std::optional<std::uint64_t> closing_tag_end(InlineScanner& scanner, std::uint64_t from,
                                             std::string_view name) {
    check_inline_position(scanner.text(), from);
    if (!scanner.closing_tags) {
        index_closing_tags(scanner);
    }
    // Lower-cased the same way as the index keys; otherwise "DIV" would miss "div".
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), ascii_lower);
    const auto found = scanner.closing_tags->find(key);
    if (found == scanner.closing_tags->end()) {
        return std::nullopt;
    }
    const std::vector<OffsetPair>& tags = found->second;
    // The first tag starting at or after from; one that starts before from is skipped even if it
    // ends after it.
    const auto it = std::lower_bound(
        tags.begin(), tags.end(), from,
        [](const OffsetPair& tag, std::uint64_t value) { return tag.first < value; });
    if (it == tags.end()) {
        return std::nullopt;
    }
    return it->second;
}

// The element ends at the first closing tag of its name, with no count of nesting: in
// "<b>x<b>y</b>z</b>" the span from 0 ends at 12, after the inner "</b>".
std::optional<std::uint64_t> html_element_span_at(std::string_view text, std::uint64_t position) {
    check_inline_position(text, position);
    // An autolink such as "<ab:c>" also starts with a letter, so it has to be ruled out before the
    // name is read as an element's.
    if (!opens_element_name(text, position) || is_escaped(text, position) ||
        autolink_span_at(text, position)) {
        return std::nullopt;
    }
    const std::uint64_t name_stop = html_tag_name_end(text, position + 1);
    const auto gt = find_gt(text, position + 1);
    // The letter at position + 1 puts the ">" at position + 2 or later, so the byte before it is
    // still inside the tag.
    if (!gt || text[*gt - 1] == '/') {
        return std::nullopt; // unclosed, or self-closing
    }
    return closing_tag_end(text, *gt + 1, text.substr(position + 1, name_stop - position - 1));
}

std::optional<std::uint64_t> html_element_span_at(InlineScanner& scanner, std::uint64_t position) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    if (!opens_element_name(text, position) || is_escaped(scanner, position) ||
        autolink_span_at(scanner, position)) {
        return std::nullopt;
    }
    const std::uint64_t name_stop = html_tag_name_end(text, position + 1);
    // autolink_span_at has just asked for the ">" from this same offset, so the memo answers
    // without a search.
    const auto gt = find_gt(scanner, position + 1);
    if (!gt || text[*gt - 1] == '/') {
        return std::nullopt;
    }
    return closing_tag_end(scanner, *gt + 1, text.substr(position + 1, name_stop - position - 1));
}

std::optional<std::uint64_t> autolink_span_at(std::string_view text, std::uint64_t position) {
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '<' || is_escaped(text, position)) {
        return std::nullopt;
    }
    return autolink_with_gt(text, position, find_gt(text, position + 1));
}

std::optional<std::uint64_t> autolink_span_at(InlineScanner& scanner, std::uint64_t position) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '<' || is_escaped(scanner, position)) {
        return std::nullopt;
    }
    return autolink_with_gt(text, position, find_gt(scanner, position + 1));
}

} // namespace tovrin
