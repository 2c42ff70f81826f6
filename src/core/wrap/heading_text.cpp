// Heading text normalisation and the "_" to "*" emphasis rewrite. Both ask the
// inline recognisers what a position holds and copy everything they do not
// understand unchanged.
#include "core/wrap/heading_text.h"

#include "core/ascii.h"
#include "core/wrap/inline/attribute_block.h"
#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/composite.h"
#include "core/wrap/inline/emphasis.h"
#include "core/wrap/inline/emphasis_pairing.h"
#include "core/wrap/inline/html.h"
#include "core/wrap/inline/links.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/inline/trim.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace tovrin {

namespace {

// The position of the "{" whose matching "}" is the last byte of `text`
// (which ends with "}"), trying the "{" from the last one backwards. With d(k)
// the count of "{" minus "}" before k, the "}" at n - 1 closes the "{" at j
// exactly when d(n) == d(j) and d(m) > d(j) for every m from j + 1 to n - 1;
// one backward pass keeping the minimum of d answers it for every j at once.
std::optional<std::size_t> trailing_attribute_open(std::string_view text) {
    const std::size_t n = text.size();
    std::vector<std::int64_t> depth(n + 1, 0);
    for (std::size_t k = 0; k < n; ++k) {
        depth[k + 1] = depth[k] + (text[k] == '{' ? 1 : 0) - (text[k] == '}' ? 1 : 0);
    }
    if (n < 2) {
        return std::nullopt;
    }
    std::int64_t inner_min = depth[n - 1];
    for (std::size_t j = n - 1; j-- > 0;) {
        if (text[j] == '{' && depth[n] == depth[j] && inner_min > depth[j]) {
            return j;
        }
        inner_min = std::min(inner_min, depth[j]);
    }
    return std::nullopt;
}

// A link or code span starting before `brace` and reaching it owns the
// braces: a link recognised with its attribute block ends after them, so its
// end is at the brace or beyond it. So does bracketed text that closes right
// before it, empty or not: "[text]{.class}" is a span to pandoc.
bool construct_ends_at(std::string_view text, std::size_t brace) {
    InlineScanner scanner(text);
    for (std::size_t q = 0; q < brace; ++q) {
        const char c = text[q];
        const bool opens_link = c == '[' || (c == '!' && q + 1 < text.size() && text[q + 1] == '[');
        if ((!opens_link && c != '`') || is_escaped(scanner, q)) {
            continue;
        }
        if (c == '[' && matching_bracket_cached(scanner, q + 1) == brace - 1) {
            return true;
        }
        const std::optional<std::uint64_t> end =
            opens_link ? link_span_at(scanner, q, true) : find_code_span_close(scanner, q);
        if (end && *end >= brace) {
            return true;
        }
    }
    return false;
}

bool holds_any_of(std::string_view text, std::string_view bytes) {
    return text.find_first_of(bytes) != std::string_view::npos;
}

bool is_attribute_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ':' || c == '_';
}

// "-", a class or identifier, or key=value, as a heading accepts them.
bool is_heading_attribute_item(std::string_view item) {
    if (item == "-") {
        return true;
    }
    if (!item.empty() && (item.front() == '.' || item.front() == '#')) {
        return item.size() > 1 && !holds_any_of(item.substr(1), "\"'{}");
    }
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == item.size()) {
        return false;
    }
    for (std::size_t k = 0; k < equals; ++k) {
        if (!is_attribute_key_char(item[k])) {
            return false;
        }
    }
    return !holds_any_of(item.substr(equals + 1), "'{}");
}

// The canonical attribute block of a heading from the inside of its braces,
// or nothing when one item is not valid there.
std::optional<std::string> heading_attribute_text(std::string_view inner) {
    if (holds_any_of(inner, "\r\n'")) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::string>> items = split_attribute_tokens(inner);
    if (!items || items->empty()) {
        return std::nullopt;
    }
    std::string out = "{";
    for (std::size_t k = 0; k < items->size(); ++k) {
        if (!is_heading_attribute_item((*items)[k])) {
            return std::nullopt;
        }
        if (k > 0) {
            out += ' ';
        }
        out += (*items)[k];
    }
    out += '}';
    return out;
}

// The heading text before its attribute block: a closing run of "#" after a
// blank byte goes, with the blank bytes before it.
std::string_view without_closing_hashes(std::string_view text) {
    text = trim_ascii_whitespace_end(text);
    std::size_t run = text.size();
    while (run > 0 && text[run - 1] == '#') {
        --run;
    }
    if (run == text.size()) {
        return text;
    }
    if (run == 0) {
        return {};
    }
    // Any blank byte separates like a space: collapsing turns it into one,
    // and hashes kept now would go on the next run over the output.
    if (!is_ascii_whitespace(text[run - 1])) {
        return text;
    }
    while (run > 0 && is_ascii_whitespace(text[run - 1])) {
        --run;
    }
    return text.substr(0, run);
}

// The bytes at which an HTML element or a construct that emphasis steps over
// can start; asking only there keeps the recognisers' memos small.
bool may_start_atom(char c) {
    return c == '<' || c == '[' || c == '!' || c == '{' || c == '\\';
}

// Whether the outer position lies inside one of the sorted ranges.
bool inside_range(std::span<const ByteRange> ranges, std::uint64_t position) {
    auto after = std::upper_bound(ranges.begin(), ranges.end(), position,
                                  [](std::uint64_t p, const ByteRange& r) { return p < r.start; });
    return after != ranges.begin() && position < std::prev(after)->end;
}

// Whether an asterisk stands next to one of the emphasis runs [open, inside)
// and [closer, after). Written with "*", the runs would merge with it and read
// as another emphasis ("*_a_*" would become strong "**a**").
bool touches_asterisk(std::string_view text, std::uint64_t open, std::uint64_t inside,
                      std::uint64_t closer, std::uint64_t after) {
    return (open > 0 && text[open - 1] == '*') || text[inside] == '*' || text[closer - 1] == '*' ||
           (after < text.size() && text[after] == '*');
}

// Whether a CommonMark reader pairs the "_" run at opener with the run at
// closer and with nothing else (positions in the whole text).
bool pairs_alone(std::span<const OffsetPair> sole, std::uint64_t opener, std::uint64_t closer) {
    const auto it = std::lower_bound(sole.begin(), sole.end(), OffsetPair{opener, 0});
    return it != sole.end() && it->first == opener && it->second == closer;
}

// `start` is where text starts in the whole text that `sole` describes.
void canonicalize_into(std::string& out, std::string_view text, std::span<const ByteRange> ranges,
                       std::uint64_t offset, std::span<const OffsetPair> sole, std::uint64_t start,
                       std::uint32_t depth) {
    InlineScanner scanner(text, ranges, offset);
    std::uint64_t i = 0;
    const std::uint64_t size = text.size();
    auto copy_to = [&](std::uint64_t end) {
        out.append(text.substr(i, end - i));
        i = end;
    };
    while (i < size) {
        const char c = text[i];
        if (const auto end = code_or_math_span_at(scanner, i)) {
            // A range may run past the end of an emphasis' inside.
            copy_to(std::min<std::uint64_t>(*end, size));
            continue;
        }
        if (c == '~' && i + 1 < size && text[i + 1] == '~' && !is_escaped(scanner, i)) {
            const std::size_t closer = text.find("~~", i + 2);
            copy_to(closer == std::string_view::npos ? size : closer + 2);
            continue;
        }
        if (c == '`') {
            // A backtick run that opens no code span is text as a whole.
            copy_to(i + byte_run_length(text, i, '`'));
            continue;
        }
        if (may_start_atom(c)) {
            std::optional<std::uint64_t> atom = html_element_span_at(scanner, i);
            if (!atom) {
                atom = emphasis_atom_at(scanner, i);
            }
            if (atom) {
                copy_to(*atom);
                continue;
            }
        }
        if (c == '_' && !is_escaped(scanner, i)) {
            const auto emphasis = emphasis_span_at(scanner, i);
            // A closer inside a range that is copied as read (a template tag,
            // say) cannot be rewritten, so neither is its opener.
            if (emphasis && !inside_range(ranges, offset + emphasis->closer) &&
                pairs_alone(sole, start + i, start + emphasis->closer)) {
                const std::uint64_t run = emphasis->run_length;
                const std::uint64_t inside = i + run;
                if (depth >= kMaxEmphasisNesting ||
                    touches_asterisk(text, i, inside, emphasis->closer, emphasis->closer + run)) {
                    copy_to(emphasis->end);
                    continue;
                }
                out.append(run, '*');
                canonicalize_into(out, text.substr(inside, emphasis->closer - inside), ranges,
                                  offset + inside, sole, start + inside, depth + 1);
                out.append(run, '*');
                i = emphasis->closer + run;
                copy_to(emphasis->end);
                continue;
            }
        }
        copy_to(i + char_length_at(text, i));
    }
}

// One rewrite of the text: the "_" runs that both the emphasis recogniser
// and a CommonMark reader pair the same way.
std::string canonicalize_once(std::string_view text, std::span<const ByteRange> ranges,
                              std::uint64_t offset, const EmphasisPairing& pairing) {
    const std::vector<OffsetPair> sole = sole_pairs(pairing, text);
    std::string out;
    out.reserve(text.size());
    canonicalize_into(out, text, ranges, offset, sole, 0, 0);
    return out;
}

// Where the inline constructs of a text start and end, read left to right as
// whitespace collapsing reads them.
std::vector<ByteRange> construct_outline(std::string_view text, std::span<const ByteRange> ranges,
                                         std::uint64_t offset) {
    InlineScanner scanner(text, ranges, offset);
    std::vector<ByteRange> outline;
    std::uint64_t p = 0;
    while (p < text.size()) {
        const std::optional<std::uint64_t> end = inline_construct_at(scanner, p);
        if (end && *end > p) {
            outline.push_back(ByteRange{p, *end});
            p = *end;
            continue;
        }
        p += char_length_at(text, p);
    }
    return outline;
}

// The text with each line break (CR LF, LF or CR) one space.
std::string line_breaks_as_spaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
            continue;
        }
        out.push_back(text[k] == '\r' || text[k] == '\n' ? ' ' : text[k]);
    }
    return out;
}

} // namespace

std::string normalize_heading_text(std::string_view text) {
    // The result is one line. The text of a heading written over several
    // lines is read as that line from the start: an attribute block refused
    // for holding a line break would be accepted on the next run over the
    // output.
    const std::string one_line = line_breaks_as_spaces(text);
    const std::string_view heading =
        trim_ascii_whitespace_start(trim_ascii_whitespace_end(one_line));
    if (heading.empty() || heading.back() != '}') {
        return collapse_inline_whitespace(heading);
    }
    const std::optional<std::size_t> brace = trailing_attribute_open(heading);
    // A backslash before the "{" makes the braces literal text; read as an
    // attribute block they would change what the heading says.
    if (!brace || is_escaped(heading, *brace)) {
        return collapse_inline_whitespace(heading);
    }
    if (*brace > 0 && !white_space_before(heading, *brace) && construct_ends_at(heading, *brace)) {
        return collapse_inline_whitespace(heading);
    }
    const std::optional<std::string> attributes =
        heading_attribute_text(heading.substr(*brace + 1, heading.size() - *brace - 2));
    if (!attributes) {
        return collapse_inline_whitespace(heading);
    }
    const std::string_view before =
        trim_ascii_whitespace_start(without_closing_hashes(heading.substr(0, *brace)));
    std::string out = collapse_inline_whitespace(before);
    if (!out.empty()) {
        out += ' ';
    }
    out += *attributes;
    return out;
}

std::string canonicalize_emphasis(std::string_view text, std::span<const ByteRange> verbatim_ranges,
                                  std::uint64_t offset) {
    // Emphasis is rewritten only where a renderer sees it; when its pairing
    // cannot be told, nothing is.
    const std::optional<EmphasisPairing> pairing = emphasis_pairing(text);
    if (!pairing) {
        return std::string(text);
    }
    std::string out = canonicalize_once(text, verbatim_ranges, offset, *pairing);
    if (out == text) {
        return out;
    }
    // The new asterisks must pair exactly as the underscores did: an
    // asterisk run follows other flanking rules, and can pair with an
    // asterisk next to it or across other markup. Otherwise the text is
    // left as written.
    const std::optional<EmphasisPairing> rewritten = emphasis_pairing(out);
    if (!rewritten || *rewritten != *pairing) {
        return std::string(text);
    }
    // The inside of an emphasis is rewritten as a text of its own, ending at
    // the closer. An underscore or a "~~" inside it that pairs with one
    // beyond the closer ("_[ _[_a_", "_~~_~~_b_") is read differently once
    // the outer runs are asterisks, and a second run over the output would
    // rewrite more. Markup that overlaps like that is left as written.
    // Asterisks can also pair with an asterisk that was no emphasis before
    // ("*~`_a_b" would open at its first byte): then the text no longer
    // reads as it did, and is left as written.
    if (canonicalize_once(out, verbatim_ranges, offset, *rewritten) != out) {
        return std::string(text);
    }
    const std::vector<ByteRange> before = construct_outline(text, verbatim_ranges, offset);
    const std::vector<ByteRange> after = construct_outline(out, verbatim_ranges, offset);
    if (!std::equal(before.begin(), before.end(), after.begin(), after.end(),
                    [](const ByteRange& a, const ByteRange& b) {
                        return a.start == b.start && a.end == b.end;
                    })) {
        return std::string(text);
    }
    return out;
}

} // namespace tovrin
