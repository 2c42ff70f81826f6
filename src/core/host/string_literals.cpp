// Delimiter scanners and the two questions the host parser asks at every
// line: is there a literal to step over here, and is there one that may hold
// Markdown. Closing lines are looked up in a ClosingLineIndex, so no call
// walks the rest of the file.
#include "core/host/string_literals.h"

#include "core/ascii.h"
#include "core/unicode.h"

namespace tovrin {
namespace {

// The end of the line with its terminator, which is where the next line starts; callers use it as
// the start of a body that begins on the next line.
std::size_t line_end(const Source& source, std::size_t line) {
    return source.lines[line].line().end_offset();
}

// The offset just after the closing quote of a one-line string whose opening
// quote is at `open`; nothing when the text ends first. A backslash makes the
// character after it ordinary.
std::optional<std::size_t> end_of_quoted(std::string_view text, std::size_t open) {
    const char quote = text[open];
    std::size_t position = open + 1;
    while (position < text.size()) {
        if (text[position] == '\\') {
            // The jump may land past the end, as for a backslash in the last byte; the loop then
            // stops and the string counts as unclosed. In "a\"b" the backslash at 2 leads to 4,
            // the quote at 5 closes and 6 is returned.
            position += 2;
            continue;
        }
        if (text[position] == quote) {
            return position + 1;
        }
        ++position;
    }
    return std::nullopt;
}

// Prefixes that may open a Markdown candidate, lower-cased.
bool is_candidate_prefix(std::string_view prefix) {
    // python_candidate accepts exactly these prefixes and python_skip leaves exactly these alone
    // unless the literal closes on its own line, so both must go on sharing this test.
    return prefix.empty() || prefix == "f" || prefix == "r" || prefix == "rf" || prefix == "fr";
}

// Where the closing delimiter of a literal begins on a later line that
// begins with it after white space.
std::size_t closer_start_on(const Source& source, std::size_t line) {
    // Does not check that a closer is there: the line must come from a ClosingLineIndex lookup.
    // The white space passed over here ends up in the body, not in the closer.
    return source.lines[line].start + leading_unicode_white_space_bytes(line_content(source, line));
}

// The body start after an R opener that ends at `after_opener` (relative to
// the content): right there when text follows, else the next line.
std::optional<std::size_t> r_body_start(const Source& source, std::size_t line,
                                        std::size_t after_opener) {
    const std::string_view content = line_content(source, line);
    if (!is_only_unicode_white_space(content.substr(after_opener))) {
        // An unterminated line has no line after it, so no later line could hold the closer.
        if (source.lines[line].style == NewlineStyle::None) {
            return std::nullopt;
        }
        return source.lines[line].start + after_opener;
    }
    return line_end(source, line);
}

// The offsets must not decrease from start to closer_end, so that the ranges touch without gaps.
// For x = """ followed by the lines hi and """, the opener is 4 to 8, the body 8 to 11 and the
// closer 11 to 14. The backslash message and f_string keep their defaults, which suit a raw R
// literal; other callers set them afterwards.
HostStringCandidate make_candidate(std::size_t start, std::size_t body_start,
                                   std::size_t closer_start, std::size_t closer_end) {
    HostStringCandidate candidate;
    candidate.string = ByteRange{start, closer_end};
    candidate.opener = ByteRange{start, body_start};
    candidate.body = ByteRange{body_start, closer_start};
    candidate.closer = ByteRange{closer_start, closer_end};
    return candidate;
}

// Only the first triple quote of the line is considered, and the closer is sought on later lines
// alone. A literal that also ends on its opening line is reported by python_skip.
std::optional<HostStringCandidate> python_candidate(const Source& source, std::size_t line,
                                                    std::size_t line_limit,
                                                    const ClosingLineIndex& closers) {
    const std::string_view content = line_content(source, line);
    const auto triple = find_triple_quote(content);
    if (!triple) {
        return std::nullopt;
    }
    const std::size_t prefix_start = string_prefix_start(content, triple->position);
    const std::string prefix =
        ascii_lowercase(content.substr(prefix_start, triple->position - prefix_start));
    if (!is_candidate_prefix(prefix)) {
        return std::nullopt;
    }
    const std::size_t content_start = source.lines[line].start;
    const auto body_start = string_body_start(source, line, content_start + triple->position + 3);
    if (!body_start) {
        return std::nullopt;
    }
    const auto closing_line = next_line_beginning_with(closers, triple->quote, line, line_limit);
    if (!closing_line) {
        return std::nullopt;
    }
    const std::size_t closer_start = closer_start_on(source, *closing_line);
    HostStringCandidate candidate =
        make_candidate(content_start + prefix_start, *body_start, closer_start, closer_start + 3);
    // The prefix is already lower-cased, so R counts as raw too. An rf prefix gives no message and
    // f_string 1; an empty prefix gives the message and f_string 0.
    if (prefix.find('r') == std::string::npos) {
        candidate.backslash_message = kPythonBackslashMessage;
    }
    candidate.f_string = prefix.find('f') == std::string::npos ? 0 : 1;
    return candidate;
}

std::optional<HostStringCandidate> r_plain_candidate(const Source& source, std::size_t line,
                                                     std::size_t line_limit,
                                                     const ClosingLineIndex& closers) {
    const std::string_view content = line_content(source, line);
    // Whichever comes first decides: a "#" before any quote means the rest is a comment, while a
    // "#" after the quote belongs to the string.
    const std::size_t open = content.find_first_of("\"'#");
    if (open == std::string_view::npos || content[open] == '#') {
        return std::nullopt;
    }
    const auto body_start = r_body_start(source, line, open + 1);
    if (!body_start) {
        return std::nullopt;
    }
    const auto closing_line =
        next_line_beginning_with(closers, content.substr(open, 1), line, line_limit);
    if (!closing_line) {
        return std::nullopt;
    }
    const std::size_t closer_start = closer_start_on(source, *closing_line);
    HostStringCandidate candidate = make_candidate(source.lines[line].start + open, *body_start,
                                                   closer_start, closer_start + 1);
    candidate.backslash_message = kRBackslashMessage;
    return candidate;
}

// The range starts at the quotes and leaves the prefix out, unlike the string range of a
// candidate, which includes it.
std::optional<ByteRange> python_skip(const Source& source, std::size_t line, std::size_t line_limit,
                                     const ClosingLineIndex& closers) {
    const std::string_view content = line_content(source, line);
    const auto triple = find_triple_quote(content);
    if (!triple) {
        return std::nullopt;
    }
    const std::size_t content_start = source.lines[line].start;
    const std::size_t open = content_start + triple->position;
    // The search starts after the opening quotes so that they cannot match themselves. In x =
    // """a""" the opener is at 4 and the closer at 8, giving the range 4 to 11. This answer holds
    // for every prefix, candidate or not.
    const std::size_t again = content.find(triple->quote, triple->position + 3);
    if (again != std::string_view::npos) {
        return ByteRange{open, content_start + again + 3};
    }
    const std::size_t prefix_start = string_prefix_start(content, triple->position);
    if (is_candidate_prefix(
            ascii_lowercase(content.substr(prefix_start, triple->position - prefix_start)))) {
        return std::nullopt;
    }
    // Only whether there is a body start matters here, not where: the check turns away an opening
    // line without a terminator.
    if (!string_body_start(source, line, open + 3)) {
        return std::nullopt;
    }
    const auto closing_line = next_line_beginning_with(closers, triple->quote, line, line_limit);
    if (!closing_line) {
        return std::nullopt;
    }
    return ByteRange{open, closer_start_on(source, *closing_line) + 3};
}

// The raw rule: a raw literal is stepped over when the first occurrence of
// its closer is not what makes it a candidate. The first element tells
// whether the rule decided (the answer is then final).
std::pair<bool, std::optional<ByteRange>> r_raw_skip(const Source& source, std::size_t line,
                                                     std::size_t line_limit,
                                                     const ClosingLineIndex& closers) {
    const std::string_view content = line_content(source, line);
    const auto opener = parse_r_raw_opener(content);
    if (!opener) {
        return {false, std::nullopt};
    }
    const std::size_t content_start = source.lines[line].start;
    // The closer holds no line break, so an occurrence that starts before the
    // first line past the limit also ends in the content of its line.
    std::size_t before = content_start + content.size();
    // Lines below line_limit may hold the closer. When that admits no later line, the search stays
    // within the opening line's content; otherwise it stops where line_limit starts, or at the end
    // of the text.
    if (line_limit > line + 1) {
        before =
            line_limit < source.lines.size() ? source.lines[line_limit].start : source.text.size();
    }
    // Unlike r_raw_string_segment, this finds a closer anywhere, also on the opening line or in
    // the middle of a later one.
    const auto found = next_raw_closer_offset(closers, opener->closing,
                                              content_start + opener->body_start, before);
    if (!found) {
        return {false, std::nullopt};
    }
    const ByteRange range{content_start + opener->literal_start, *found + opener->closing.size()};
    const auto candidate = r_raw_string_segment(source, line, line_limit, closers);
    // Both ranges start at the same opener, so they are equal only when the first closer is also
    // the one that begins a line. With r"(a)" on one line and a later line beginning with )", they
    // differ and the short literal is skipped. In the equal case the empty answer is still final,
    // which keeps the loose rule from being tried on a candidate.
    if (candidate && candidate->string == range) {
        return {true, std::nullopt};
    }
    return {true, range};
}

// The loose rule: r"marker( at the end of a line, closed by a later line
// that is exactly )marker".
std::optional<ByteRange> r_loose_skip(const Source& source, std::size_t line,
                                      std::size_t line_limit, const ClosingLineIndex& closers) {
    const std::string_view content = line_content(source, line);
    if (content.empty()) {
        return std::nullopt;
    }
    const std::size_t limit = find_r_comment(content).value_or(content.size());
    bool lower_exhausted = false;
    std::size_t from = 0;
    while (from < content.size()) {
        std::size_t v = std::string_view::npos;
        // The start of the search only moves forward, so once no lower-case opener is left the
        // search for one need not be repeated. Upper-case openers are tried only from then on.
        if (!lower_exhausted) {
            v = content.find("r\"", from);
            lower_exhausted = v == std::string_view::npos;
        }
        if (v == std::string_view::npos) {
            v = content.find("R\"", from);
        }
        if (v == std::string_view::npos || v >= limit) {
            return std::nullopt;
        }
        from = v + 2;
        const std::size_t paren = content.find('(', from);
        if (paren == std::string_view::npos) {
            // No later search can find a "(" either.
            return std::nullopt;
        }
        // The marker is whatever stands between the quote and the bracket: r"sql( gives sql, and
        // the closing line must then be )sql".
        const std::string_view marker = content.substr(v + 2, paren - v - 2);
        from = paren + 1;
        // An empty marker is the plain r"( form, which belongs to the raw rule. Text after the
        // bracket rules this opener out too, but a later one on the line may still fit.
        if (marker.empty() || !is_only_unicode_white_space(content.substr(paren + 1))) {
            continue;
        }
        std::string closer = ")";
        closer.append(marker);
        closer.push_back('"');
        if (const auto closing_line = next_line_equal_to(closers, closer, line, line_limit)) {
            return ByteRange{source.lines[line].start + v,
                             closer_start_on(source, *closing_line) + closer.size()};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<TripleQuote> find_triple_quote(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const char c = text[position];
        if (c == '#') {
            return std::nullopt;
        }
        // This test has to come before the one for one-line strings, which would read the first
        // two of three quotes as an empty string and miss the opener.
        if (text.size() - position >= 3) {
            const std::string_view three = text.substr(position, 3);
            if (three == "\"\"\"" || three == "'''") {
                // The quote is a view of a constant, not of the text, so it stays valid after the
                // text is gone.
                return TripleQuote{position,
                                   c == '"' ? std::string_view("\"\"\"") : std::string_view("'''")};
            }
        }
        if (is_quote(c)) {
            if (position + 1 == text.size()) {
                return std::nullopt;
            }
            const auto after = end_of_quoted(text, position);
            if (!after) {
                return std::nullopt;
            }
            // Stepping over the whole string hides a "#" or quotes inside it: in a = "#" + """ the
            // scan goes from 4 to 7 and finds the triple quote at 10.
            position = *after;
            continue;
        }
        ++position;
    }
    return std::nullopt;
}

std::size_t string_prefix_start(std::string_view text, std::size_t position) {
    std::size_t start = position;
    // Takes the whole run of letters, whether or not it is a real prefix: for x = rf""" position 6
    // gives 4. Without a letter before it, the position itself comes back.
    while (start > 0 && is_ascii_letter(text[start - 1])) {
        --start;
    }
    return start;
}

std::optional<std::string> python_string_prefix(std::string_view text) {
    std::size_t quote = text.rfind("\"\"\"");
    if (quote == std::string_view::npos) {
        quote = text.rfind("'''");
    }
    if (quote == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t start = string_prefix_start(text, quote);
    // An empty string means a triple quote without a prefix, which callers can tell from no triple
    // quote at all.
    return ascii_lowercase(text.substr(start, quote - start));
}

std::optional<std::size_t> string_body_start(const Source& source, std::size_t line_index,
                                             std::size_t position) {
    const LineRecord& record = source.lines[line_index];
    if (record.style == NewlineStyle::None) {
        return std::nullopt;
    }
    const std::size_t content_end = record.content_end;
    const std::size_t end = line_end(source, line_index);
    if (position == content_end) {
        return end;
    }
    // A backslash that ends the line right after the delimiter is counted with the opener, so the
    // body starts on the next line and does not contain it.
    if (position + 1 == content_end && source.text[position] == '\\') {
        return end;
    }
    // Must stay ahead of the substr below, where the unsigned subtraction would wrap around.
    if (position > content_end) {
        return std::nullopt;
    }
    if (is_only_unicode_white_space(
            std::string_view(source.text).substr(position, content_end - position))) {
        return end;
    }
    return position;
}

std::optional<std::size_t> find_r_comment(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const char c = text[position];
        if (c == '#') {
            return position;
        }
        if (is_quote(c)) {
            if (position + 1 == text.size()) {
                return std::nullopt;
            }
            const auto after = end_of_quoted(text, position);
            // An unclosed quote hides everything after it, so callers search the whole line. That
            // keeps r"(# title usable as a raw opener: its "#" is not taken for a comment.
            if (!after) {
                return std::nullopt;
            }
            position = *after;
            continue;
        }
        ++position;
    }
    return std::nullopt;
}

std::optional<RRawOpener> parse_r_raw_opener(std::string_view text) {
    const std::size_t limit = find_r_comment(text).value_or(text.size());
    if (text.size() < 3) {
        return std::nullopt;
    }
    std::size_t from = 0;
    while (true) {
        const std::size_t p = text.find_first_of("rR", from);
        if (p == std::string_view::npos || p >= limit || p + 1 >= text.size()) {
            return std::nullopt;
        }
        const char quote = text[p + 1];
        if (is_quote(quote)) {
            if (p + 2 >= text.size()) {
                return std::nullopt;
            }
            std::size_t after_dashes = p + 2;
            while (after_dashes < text.size() && text[after_dashes] == '-') {
                ++after_dashes;
            }
            if (after_dashes >= text.size()) {
                return std::nullopt;
            }
            char closing_bracket = 0;
            switch (text[after_dashes]) {
            case '(':
                closing_bracket = ')';
                break;
            case '[':
                closing_bracket = ']';
                break;
            case '{':
                closing_bracket = '}';
                break;
            case '|':
                closing_bracket = '|';
                break;
            default:
                break;
            }
            if (closing_bracket != 0) {
                const std::size_t dashes = after_dashes - (p + 2);
                RRawOpener opener;
                opener.closing.push_back(closing_bracket);
                opener.closing.append(dashes, '-');
                opener.closing.push_back(quote);
                opener.literal_start = p;
                // The letter, the quote and the bracket take three bytes, the dashes the rest. For
                // R'--[ the closing delimiter is ]--' and the body starts at 5.
                opener.body_start = p + 3 + dashes;
                return opener;
            }
        }
        // An opener starting at the next byte needs three bytes, and fewer are left.
        if (p + 3 >= text.size()) {
            return std::nullopt;
        }
        from = p + 1;
    }
}

std::optional<HostStringCandidate> r_raw_string_segment(const Source& source,
                                                        std::size_t line_index,
                                                        std::size_t line_limit,
                                                        const ClosingLineIndex& closers) {
    const auto opener = parse_r_raw_opener(line_content(source, line_index));
    if (!opener) {
        return std::nullopt;
    }
    const auto body_start = r_body_start(source, line_index, opener->body_start);
    if (!body_start) {
        return std::nullopt;
    }
    // The dashes are part of what is looked up, so a line beginning with )" does not close a
    // literal opened by r"--(.
    const auto closing_line =
        next_line_beginning_with(closers, opener->closing, line_index, line_limit);
    if (!closing_line) {
        return std::nullopt;
    }
    const std::size_t closer_start = closer_start_on(source, *closing_line);
    return make_candidate(source.lines[line_index].start + opener->literal_start, *body_start,
                          closer_start, closer_start + opener->closing.size());
}

std::optional<HostStringCandidate>
markdown_string_candidate(const Source& source, std::size_t line_index, std::size_t line_limit,
                          HostLanguage host, const ClosingLineIndex& closers) {
    if (host == HostLanguage::Python) {
        return python_candidate(source, line_index, line_limit, closers);
    }
    // Raw literals go first, because the plain rule would take the quote of r"( for an ordinary
    // one and look for a line beginning with that quote alone.
    if (auto raw = r_raw_string_segment(source, line_index, line_limit, closers)) {
        return raw;
    }
    return r_plain_candidate(source, line_index, line_limit, closers);
}

std::optional<ByteRange> skip_string_literal(const Source& source, std::size_t line_index,
                                             std::size_t line_limit, HostLanguage host,
                                             const ClosingLineIndex& closers) {
    if (host == HostLanguage::Python) {
        return python_skip(source, line_index, line_limit, closers);
    }
    const auto [decided, raw] = r_raw_skip(source, line_index, line_limit, closers);
    if (decided) {
        return raw;
    }
    return r_loose_skip(source, line_index, line_limit, closers);
}

bool body_starts_on_opening_line(std::string_view text, std::uint64_t body_start) {
    // Only the byte before the body is read, so a body start equal to the text size is valid,
    // while 0 has no such byte. After """ directly followed by text, offset 3 gives true; after
    // """ and a line feed, offset 4 gives false.
    return body_start > 0 && body_start <= text.size() && text[body_start - 1] != '\n' &&
           text[body_start - 1] != '\r';
}

} // namespace tovrin
