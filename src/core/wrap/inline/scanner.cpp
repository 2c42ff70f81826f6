// The inline scanning context and the simplest inline recognisers. The code
// span and bracket questions are first answered by a short direct search; a
// search that fails, or that runs long, builds a map of the whole text (once)
// from which every later question is answered, so that texts full of unclosed
// backticks or brackets, or of deeply nested brackets, stay linear.
#include "core/wrap/inline/scanner.h"

#include "core/internal_error.h"
#include "core/lines.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/inline/trim.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovrin {

namespace {

// How far a direct search may run before the cache of the whole text is
// built instead. Keeps the common short answers free of allocation while
// bounding the work of any single question.
constexpr std::uint64_t kDirectSearchBudget = 1024;

enum class SearchOutcome { Found, None, OverBudget };

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::None;
    std::uint64_t position = 0;
};

// The first run of at least `n` backticks from `from` (where no backtick
// run starts in the middle, so every occurrence of n backticks starts a run).
SearchResult find_backtick_run(std::string_view text, std::uint64_t from, std::uint64_t n,
                               std::uint64_t budget) {
    std::uint64_t i = from;
    const std::uint64_t limit = budget > text.size() - from ? text.size() : from + budget;
    while (i < text.size()) {
        if (i >= limit) {
            return {SearchOutcome::OverBudget, 0};
        }
        if (text[i] != '`') {
            ++i;
            continue;
        }
        const std::uint64_t run = byte_run_length(text, i, '`');
        if (run >= n) {
            return {SearchOutcome::Found, i + n};
        }
        i += run;
    }
    return {SearchOutcome::None, 0};
}

// The first "\\", "[" or "]" at or after i, or the text's size; sixteen
// bytes are tested at once where the target has SSE2.
std::size_t next_bracket_byte(std::string_view text, std::size_t i) {
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i open_bracket = _mm_set1_epi8('[');
    const __m128i close_bracket = _mm_set1_epi8(']');
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i brackets =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, open_bracket), _mm_cmpeq_epi8(bytes, close_bracket));
        const auto marks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), brackets)));
        if (marks != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(marks));
        }
    }
#endif
    while (i < text.size() && text[i] != '\\' && text[i] != '[' && text[i] != ']') {
        ++i;
    }
    return i;
}

SearchResult find_matching_bracket(std::string_view text, std::uint64_t from,
                                   std::uint64_t budget) {
    bool escaped = is_escaped(text, from);
    std::uint64_t depth = 0;
    const std::uint64_t limit = budget > text.size() - from ? text.size() : from + budget;
    for (std::uint64_t i = from; i < text.size(); ++i) {
        if (i >= limit) {
            return {SearchOutcome::OverBudget, 0};
        }
        if (escaped) {
            escaped = false; // continuation bytes of an escaped character are not ASCII
            continue;
        }
        // Other bytes change nothing: passed up to the limit at once, which
        // answers as the byte-wise walk would on reaching it.
        i = next_bracket_byte(text.substr(0, limit), i);
        if (i == limit) {
            return limit < text.size() ? SearchResult{SearchOutcome::OverBudget, 0}
                                       : SearchResult{SearchOutcome::None, 0};
        }
        const char c = text[i];
        if (c == '\\') {
            escaped = true;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (depth == 0) {
                return {SearchOutcome::Found, i};
            }
            --depth;
        }
    }
    return {SearchOutcome::None, 0};
}

// Extends the bracket map of the scanner back to `low` (inclusive): the
// backward scan keeps the unmatched "]" on a stack.
void extend_bracket_map(InlineScanner& scanner, std::uint64_t low) {
    const std::string_view text = scanner.text();
    MatchingMap& map = scanner.bracket_map;
    std::uint64_t i = map.built ? map.origin : text.size();
    while (i > low) {
        --i;
        const char c = text[i];
        if (c == ']') {
            if (!is_escaped(text, i)) {
                map.stack.push_back(i);
            }
        } else if (c == '[') {
            if (!map.stack.empty()) {
                map.ends.entries.emplace_back(i + 1, map.stack.back());
                if (!is_escaped(text, i)) {
                    map.stack.pop_back();
                }
            }
        }
    }
    map.built = true;
    map.origin = low;
}

void build_backtick_runs(InlineScanner& scanner) {
    const std::string_view text = scanner.text();
    BacktickRuns runs;
    for (std::uint64_t i = 0; i < text.size();) {
        const std::size_t found = text.find('`', i);
        if (found == std::string_view::npos) {
            break;
        }
        const std::uint64_t n = byte_run_length(text, found, '`');
        runs.starts.push_back(found);
        runs.lengths.push_back(n);
        i = found + n;
    }
    // Next strictly longer run, by a stack of runs whose answer is still open.
    const std::uint64_t count = runs.starts.size();
    runs.next_longer.assign(count, count);
    std::vector<std::uint64_t> open;
    for (std::uint64_t r = 0; r < count; ++r) {
        while (!open.empty() && runs.lengths[open.back()] < runs.lengths[r]) {
            runs.next_longer[open.back()] = r;
            open.pop_back();
        }
        open.push_back(r);
    }
    scanner.backtick_runs = std::move(runs);
}

// Where the code span opened at `position` (inside or at the start of a
// run) closes, from the runs of the text.
std::optional<std::uint64_t> code_span_close_from_runs(BacktickRuns& runs, std::uint64_t position) {
    const auto after = std::upper_bound(runs.starts.begin(), runs.starts.end(), position);
    internal_check(after != runs.starts.begin(), "backtick position before the first run");
    const auto run = static_cast<std::uint64_t>(after - runs.starts.begin()) - 1;
    const std::uint64_t run_end = runs.starts[run] + runs.lengths[run];
    internal_check(position < run_end, "backtick position outside its run");
    const std::uint64_t wanted = run_end - position;
    const std::uint64_t count = runs.starts.size();
    if (position == runs.starts[run]) {
        // The opener is the whole run: each leap lands on a longer run, so
        // the walk takes fewer steps than the run has backticks.
        std::uint64_t r = run + 1;
        while (r < count && runs.lengths[r] < wanted) {
            r = runs.next_longer[r];
        }
        return r < count ? std::optional<std::uint64_t>(runs.starts[r] + wanted) : std::nullopt;
    }
    if (!runs.chain_valid || runs.chain_of != run) {
        runs.chain.clear();
        for (std::uint64_t r = run + 1; r < count && runs.lengths[r] < runs.lengths[run];
             r = runs.next_longer[r]) {
            runs.chain.push_back(r);
        }
        runs.chain_of = run;
        runs.chain_valid = true;
    }
    // The chain's lengths rise: its first run holding `wanted` is the close,
    // or, past its end, the run the last leap reaches.
    const auto it = std::lower_bound(
        runs.chain.begin(), runs.chain.end(), wanted,
        [&runs](std::uint64_t r, std::uint64_t value) { return runs.lengths[r] < value; });
    std::uint64_t r = count;
    if (it != runs.chain.end()) {
        r = *it;
    } else {
        r = runs.chain.empty() ? run + 1 : runs.next_longer[runs.chain.back()];
    }
    return r < count ? std::optional<std::uint64_t>(runs.starts[r] + wanted) : std::nullopt;
}

} // namespace

std::optional<std::uint64_t> position_map_find(const PositionMap& map, std::uint64_t key) {
    const auto& entries = map.entries;
    const auto it = map.descending
                        ? std::lower_bound(entries.begin(), entries.end(), key,
                                           [](const OffsetPair& entry, std::uint64_t value) {
                                               return entry.first > value;
                                           })
                        : std::lower_bound(entries.begin(), entries.end(), key,
                                           [](const OffsetPair& entry, std::uint64_t value) {
                                               return entry.first < value;
                                           });
    if (it == entries.end() || it->first != key) {
        return std::nullopt;
    }
    return it->second;
}

InlineScanner::InlineScanner(std::string_view text) : text_(text) {
    bracket_map.ends.descending = true; // built from the end of the text back
}

InlineScanner::InlineScanner(std::string_view text, std::span<const ByteRange> verbatim_spans,
                             std::uint64_t base)
    : text_(text), verbatim_spans_(verbatim_spans), base_(base) {
    bracket_map.ends.descending = true;
}

bool is_trailing_punctuation(char c) {
    return c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool white_space_at(std::string_view text, std::uint64_t position) {
    if (position >= text.size()) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
        return byte == ' ' || (byte >= '\t' && byte <= '\r');
    }
    return is_unicode_white_space(decode_utf8_char(text, position).code_point);
}

bool alphabetic_at(std::string_view text, std::uint64_t position) {
    if (position >= text.size()) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
        return is_ascii_letter(static_cast<char>(byte));
    }
    return is_alphabetic(decode_utf8_char(text, position).code_point);
}

bool alphanumeric_at(std::string_view text, std::uint64_t position) {
    if (position >= text.size()) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
        return is_ascii_letter(static_cast<char>(byte)) || is_ascii_digit(static_cast<char>(byte));
    }
    return is_alphanumeric(decode_utf8_char(text, position).code_point);
}

std::uint64_t char_length_at(std::string_view text, std::uint64_t position) {
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
        return 1;
    }
    return decode_utf8_char(text, position).length;
}

bool is_escaped(std::string_view text, std::uint64_t position) {
    check_inline_position(text, position);
    std::uint64_t i = position;
    while (i > 0 && text[i - 1] == '\\') {
        --i;
    }
    return (position - i) % 2 == 1;
}

bool is_escaped(InlineScanner& scanner, std::uint64_t position) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    if (position == 0 || text[position - 1] != '\\') {
        return false;
    }
    std::uint64_t i = position - 1;
    while (i > 0 && text[i - 1] == '\\') {
        if (i - 1 >= scanner.backslash_run_start && i - 1 < scanner.backslash_run_end) {
            i = scanner.backslash_run_start;
            break;
        }
        --i;
    }
    scanner.backslash_run_start = i;
    scanner.backslash_run_end = position;
    return (position - i) % 2 == 1;
}

std::uint64_t byte_run_length(std::string_view text, std::uint64_t position, char byte) {
    check_inline_position(text, position);
    std::uint64_t i = position;
    while (i < text.size() && text[i] == byte) {
        ++i;
    }
    return i - position;
}

std::uint64_t trailing_punctuation_end(std::string_view text, std::uint64_t position) {
    check_inline_position(text, position);
    std::uint64_t i = position;
    while (i < text.size() && is_trailing_punctuation(text[i])) {
        ++i;
    }
    return i;
}

bool contains_line_break(std::string_view text) {
    return find_line_break(text, 0) != std::string_view::npos;
}

bool starts_with_at_or_colon(std::string_view text) {
    return !text.empty() && (text[0] == '@' || text[0] == ':');
}

std::optional<std::uint64_t> code_span_at(std::string_view text, std::uint64_t position) {
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '`') {
        return std::nullopt;
    }
    const std::uint64_t n = byte_run_length(text, position, '`');
    const SearchResult result = find_backtick_run(text, position + n, n, text.size());
    if (result.outcome == SearchOutcome::Found) {
        return result.position;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> find_code_span_close(InlineScanner& scanner, std::uint64_t position) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '`') {
        return std::nullopt;
    }
    if (!scanner.backtick_runs && scanner.backtick_search_spent <= text.size()) {
        // The opener's own run counts against the budget too: asking at
        // every backtick of a long run would otherwise measure it again
        // and again.
        std::uint64_t n = 0;
        while (position + n < text.size() && text[position + n] == '`' && n < kDirectSearchBudget) {
            ++n;
        }
        SearchResult result{SearchOutcome::OverBudget, 0};
        if (n < kDirectSearchBudget) {
            result = find_backtick_run(text, position + n, n, kDirectSearchBudget);
        }
        if (result.outcome == SearchOutcome::Found) {
            // Many short searches add up: past one text's length of them,
            // the runs are listed once instead.
            scanner.backtick_search_spent += result.position - position;
            return result.position;
        }
        if (result.outcome == SearchOutcome::None) {
            scanner.backtick_search_spent += text.size() - position;
            return std::nullopt;
        }
    }
    if (!scanner.backtick_runs) {
        build_backtick_runs(scanner);
    }
    return code_span_close_from_runs(*scanner.backtick_runs, position);
}

std::optional<std::uint64_t> find_math_close(std::string_view text) {
    for (std::uint64_t i = 1; i < text.size(); ++i) {
        if (text[i] != '$') {
            continue;
        }
        std::uint64_t j = i;
        while (j > 0 && text[j - 1] == '\\') {
            --j;
        }
        if ((i - j) % 2 == 0) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> math_span_at(std::string_view text, std::uint64_t position) {
    if (is_escaped(text, position) || position >= text.size() || text[position] != '$') {
        return std::nullopt;
    }
    const auto close = find_math_close(text.substr(position));
    if (!close) {
        return std::nullopt;
    }
    return position + *close + 1;
}

std::optional<std::uint64_t> code_or_math_span_at(InlineScanner& scanner, std::uint64_t position) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    const std::span<const ByteRange> spans = scanner.verbatim_spans();
    if (!spans.empty()) {
        const std::uint64_t outer = position + scanner.base();
        const auto it = std::lower_bound(
            spans.begin(), spans.end(), outer,
            [](const ByteRange& span, std::uint64_t value) { return span.start < value; });
        if (it != spans.end() && it->start == outer) {
            internal_check(it->end >= outer, "verbatim span ends before it starts");
            return it->end - scanner.base();
        }
    }
    if (position >= text.size()) {
        return std::nullopt;
    }
    if (text[position] == '$') {
        if (is_escaped(scanner, position)) {
            return std::nullopt;
        }
        const auto close = find_math_close(text.substr(position));
        if (!close) {
            return std::nullopt;
        }
        return position + *close + 1;
    }
    if (text[position] == '`') {
        if (is_escaped(scanner, position)) {
            return std::nullopt;
        }
        return find_code_span_close(scanner, position);
    }
    return std::nullopt;
}

std::vector<ByteRange> code_and_math_spans(InlineScanner& scanner) {
    const std::string_view text = scanner.text();
    std::vector<ByteRange> spans;
    for (std::size_t p = 0; p < text.size();) {
        const char c = text[p];
        if (c != '`' && c != '$') {
            ++p;
        } else if (const auto end = code_or_math_span_at(scanner, p)) {
            spans.push_back(ByteRange{p, *end});
            p = *end;
        } else {
            p += c == '`' ? byte_run_length(text, p, '`') : 1;
        }
    }
    return spans;
}

std::optional<std::uint64_t> matching_bracket(std::string_view text, std::uint64_t from) {
    check_inline_position(text, from);
    const SearchResult result = find_matching_bracket(text, from, text.size());
    if (result.outcome == SearchOutcome::Found) {
        return result.position;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> matching_bracket_cached(InlineScanner& scanner, std::uint64_t from) {
    const std::string_view text = scanner.text();
    check_inline_position(text, from);
    if (from == 0 || text[from - 1] != '[') {
        // The map knows only the positions just after a "[".
        return matching_bracket(text, from);
    }
    MatchingMap& map = scanner.bracket_map;
    if (!map.built || from - 1 < map.origin) {
        if (!map.built) {
            const SearchResult result = find_matching_bracket(text, from, kDirectSearchBudget);
            if (result.outcome == SearchOutcome::Found) {
                return result.position;
            }
        }
        extend_bracket_map(scanner, from - 1);
    }
    return position_map_find(map.ends, from);
}

namespace {

// The bytes that the search for a destination's ")" reacts to.
constexpr bool is_destination_byte(char c) {
    return c == '\\' || c == '"' || c == '\'' || c == '(' || c == ')';
}

// The first destination byte at or after i, or the text's size. Most of a
// URL is made of other bytes, and every link's destination is searched by
// each pass over its paragraph: where the target has SSE2, sixteen bytes
// are tested at once.
std::size_t next_destination_byte(std::string_view text, std::size_t i) {
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i double_quote = _mm_set1_epi8('"');
    const __m128i single_quote = _mm_set1_epi8('\'');
    const __m128i open_parenthesis = _mm_set1_epi8('(');
    const __m128i close_parenthesis = _mm_set1_epi8(')');
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i quotes =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, double_quote), _mm_cmpeq_epi8(bytes, single_quote));
        const __m128i parentheses = _mm_or_si128(_mm_cmpeq_epi8(bytes, open_parenthesis),
                                                 _mm_cmpeq_epi8(bytes, close_parenthesis));
        const auto marks = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), _mm_or_si128(quotes, parentheses))));
        if (marks != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(marks));
        }
    }
#endif
    while (i < text.size() && !is_destination_byte(text[i])) {
        ++i;
    }
    return i;
}

} // namespace

std::optional<std::uint64_t> link_destination_end(std::string_view text, std::uint64_t from) {
    check_inline_position(text, from);
    bool escaped = is_escaped(text, from);
    bool in_double = false;
    bool in_single = false;
    std::uint64_t depth = 0;
    for (std::uint64_t i = from; i < text.size(); ++i) {
        if (escaped) {
            escaped = false;
            continue;
        }
        // Bytes that are none of the five below change nothing: passed in
        // one tight loop, as most of a URL is made of them.
        i = next_destination_byte(text, i);
        if (i == text.size()) {
            break;
        }
        const char c = text[i];
        if (c == '\\') {
            escaped = true;
        } else if (c == '"') {
            if (!in_single) {
                in_double = !in_double;
            }
        } else if (c == '\'') {
            if (!in_double) {
                in_single = !in_single;
            }
        } else if ((c == '(' || c == ')') && !in_double && !in_single) {
            if (c == '(') {
                ++depth;
            } else if (depth == 0) {
                return i;
            } else {
                --depth;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> reference_link_span_at(InlineScanner& scanner,
                                                    std::uint64_t position) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    std::uint64_t open = position;
    if (position + 1 < text.size() && text[position] == '!' && text[position + 1] == '[') {
        open = position + 1;
    } else if (position >= text.size() || text[position] != '[') {
        return std::nullopt;
    }
    const auto close = matching_bracket_cached(scanner, open + 1);
    if (!close || *close + 1 >= text.size() || text[*close + 1] != '[') {
        return std::nullopt;
    }
    const auto second = matching_bracket_cached(scanner, *close + 2);
    if (!second) {
        return std::nullopt;
    }
    return *second + 1;
}

std::uint64_t citation_key_end(std::string_view text, std::uint64_t from) {
    check_inline_position(text, from);
    std::uint64_t i = from;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '(' || c == ')' || c == ',' || c == ';' || c == '[' || c == ']' ||
            white_space_at(text, i)) {
            return i;
        }
        i += char_length_at(text, i);
    }
    return text.size();
}

namespace {

// The piece holds an unescaped "@" or "-@" at its start or after White_Space,
// "[" or "(", followed by a key of at least one character.
bool piece_holds_citation(std::string_view piece) {
    for (std::uint64_t i = 0; i < piece.size(); ++i) {
        if (piece[i] != '@') {
            continue;
        }
        std::uint64_t q = i;
        if (i > 0 && piece[i - 1] == '-') {
            q = i - 1;
        }
        const bool placed =
            q == 0 || piece[q - 1] == '[' || piece[q - 1] == '(' || white_space_before(piece, q);
        if (!placed || is_escaped(piece, q)) {
            continue;
        }
        if (citation_key_end(piece, i + 1) > i + 1) {
            return true;
        }
    }
    return false;
}

} // namespace

bool is_citation_list(std::string_view text) {
    // Every piece needs an "@": most bracketed text is refused by one search.
    if (text.find('@') == std::string_view::npos) {
        return false;
    }
    std::uint64_t start = 0;
    while (true) {
        const std::uint64_t semicolon = text.find(';', start);
        const std::uint64_t end = semicolon == std::string_view::npos ? text.size() : semicolon;
        const std::string_view piece = trim_unicode_white_space(text.substr(start, end - start));
        if (piece.empty() || !piece_holds_citation(piece)) {
            return false;
        }
        if (semicolon == std::string_view::npos) {
            return true;
        }
        start = semicolon + 1;
    }
}

} // namespace tovrin
