// Whether an inline construct starts at a position, and whitespace collapsing
// that copies such constructs whole so that their inner spaces survive.
#include "core/wrap/inline/composite.h"

#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/composite_cache.h"
#include "core/wrap/inline/emphasis.h"
#include "core/wrap/inline/html.h"
#include "core/wrap/inline/links.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/inline/strikethrough.h"

#include <functional>
#include <queue>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovrin {

namespace {

// Every construct asked for below starts with one of these bytes.
bool may_start_construct(char byte) {
    switch (byte) {
    case '[':
    case '!':
    case '{':
    case '~':
    case '<':
    case '`':
    case '$':
    case '*':
    case '_':
    case '\\':
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<std::uint64_t> inline_construct_at(InlineScanner& scanner, std::uint64_t position,
                                                 std::uint32_t depth) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    if (position >= text.size() || !may_start_construct(text[position])) {
        return std::nullopt;
    }
    if (const auto end = reference_link_span_at(scanner, position)) {
        return end;
    }
    if (const auto end = attribute_span_at(scanner, position)) {
        return end;
    }
    if (text[position] == '~') {
        if (const auto end = strikethrough_span_at(text, position)) {
            return end;
        }
    }
    if (const auto end = autolink_span_at(scanner, position)) {
        return end;
    }
    if (const auto end = html_element_span_at(scanner, position)) {
        return end;
    }
    if (html_tag_at(scanner, position)) {
        return after_next_greater_than(scanner, depth, position);
    }
    if (text[position] == '`') {
        if (const auto end = find_code_span_close(scanner, position)) {
            return end;
        }
    }
    if (text[position] == '$') {
        if (const auto end = math_span_at(text, position)) {
            return end;
        }
    }
    if (const auto emphasis = emphasis_span_at(scanner, position, depth)) {
        return emphasis->end;
    }
    return latex_command_span_at(scanner, position);
}

bool needs_inline_whitespace_collapse(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    const auto edge_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if (edge_blank(text.front()) || edge_blank(text.back())) {
        return true;
    }
    // One pass over the bytes: a search for a set of bytes searches the set
    // again for every byte of the text. Where the target has SSE2, sixteen
    // bytes are tested at once, a space that ends one block paired with one
    // that starts the next.
    std::size_t from = 0;
#if defined(__SSE2__)
    bool space_before = false;
    for (; from + 16 <= text.size(); from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        const __m128i breaks =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
        const auto spaces =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
        if (_mm_movemask_epi8(breaks) != 0 || (spaces & (spaces >> 1)) != 0 ||
            (space_before && (spaces & 1U) != 0)) {
            return true;
        }
        space_before = (spaces >> 15) != 0;
    }
    if (space_before && from < text.size() && text[from] == ' ') {
        return true;
    }
#endif
    for (std::size_t at = from; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\t' || c == '\n' || c == '\r' ||
            (c == ' ' && at + 1 < text.size() && text[at + 1] == ' ')) {
            return true;
        }
    }
    return false;
}

namespace {

// The end of a link, image or bracketed text starting at p. A link whose
// text does not normalise counts too: at the top level it is written as
// read, blanks and all, which is what a line break splitting the emphasis
// around it makes of it.
std::optional<std::uint64_t> bracketed_text_at(InlineScanner& scanner, std::uint64_t p,
                                               std::uint32_t depth) {
    const std::string_view text = scanner.text();
    const bool image = text.substr(p).starts_with("![");
    if ((text[p] != '[' && !image) || is_escaped(scanner, image ? p + 1 : p)) {
        return std::nullopt;
    }
    return link_span_at(scanner, p, false, depth);
}

// How much of the text the collapse walk opens.
enum class Opened : std::uint8_t {
    Nothing,  // emphasis and strikethrough are copied whole
    Emphasis, // their blanks are collapsed too; bracketed text is whole
    // The same, but bracketed text that closes after the closer of a pair
    // opened before it is not whole (see collapse_walk).
    EmphasisUncrossed,
    EmphasisInLinks, // the same, with the blanks of bracketed text collapsed
};

// The text with each line break a space (CR LF is one) and without the
// blanks that end its lines. Readers drop those, and so does text written as
// read; kept in front of the space, they would be inner blanks of a construct
// copied whole that the next run, reading the text as written, does not see.
// Inside a code span or inline math they are content, and stay.
std::string flatten_line_breaks(std::string_view text) {
    std::string flat;
    flat.reserve(text.size());
    // Where each line's trailing blanks start in `flat`, and its break.
    std::vector<ByteRange> trailing;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
            continue; // CR LF is one break, one space
        }
        if (c == '\r' || c == '\n') {
            std::size_t blanks = flat.size();
            while (blanks > 0 && (flat[blanks - 1] == ' ' || flat[blanks - 1] == '\t')) {
                --blanks;
            }
            if (blanks < flat.size()) {
                trailing.push_back(ByteRange{blanks, flat.size()});
            }
            flat.push_back(' ');
            continue;
        }
        flat.push_back(c);
    }
    if (trailing.empty()) {
        return flat;
    }
    InlineScanner scanner(flat);
    const std::vector<ByteRange> code = code_and_math_spans(scanner);
    std::string kept;
    kept.reserve(flat.size());
    std::size_t copied = 0;
    std::size_t span = 0;
    for (const ByteRange& blanks : trailing) {
        while (span < code.size() && code[span].end <= blanks.start) {
            ++span;
        }
        if (span < code.size() && code[span].start <= blanks.start) {
            continue;
        }
        kept.append(flat, copied, blanks.start - copied);
        copied = blanks.end;
    }
    kept.append(flat, copied);
    return kept;
}

// The collapse walk: blanks become one space, except inside the constructs
// copied whole.
std::string collapse_walk(std::string_view text, std::uint32_t depth, std::uint64_t& budget,
                          Opened opened_kind) {
    const bool open_emphasis = opened_kind != Opened::Nothing;
    const bool brackets_whole =
        opened_kind == Opened::Emphasis || opened_kind == Opened::EmphasisUncrossed;
    const bool split_crossed = opened_kind == Opened::EmphasisUncrossed;
    // Constructs are asked for on the text with its line breaks already
    // spaces, as the result will read: a construct refused only because it
    // holds a line break (emphasis, link text) is one once the break is a
    // space, and recognised on the text as written it would shift the
    // boundaries of its neighbours between this run and the next one over
    // the result. A line break inside a code span or an HTML element reads
    // as a space too, so nothing changes what the text says.
    std::string flat;
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        flat = flatten_line_breaks(text);
        text = flat;
    }
    // The walk below is as long as the text; with the budget spent, links
    // nested in it are no longer validated, which only matters on hostile text.
    spend_work_budget(budget, text.size());
    InlineScanner scanner(text);
    join_work_budget(scanner, depth, budget);
    std::string out;
    out.reserve(text.size());
    bool pending = false;
    // The closers, still ahead, of the emphasis pairs opened so far; the
    // nearest on top.
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> closers_ahead;
    // A bracketed text at `at`; in the uncrossed walk, not one that closes
    // after the closer of a pair opened before it: once a line break splits
    // the pair around, the inner pair is found first and hides the "[", so
    // the text is no word there.
    const auto whole_bracket_at = [&](std::uint64_t at) -> std::optional<std::uint64_t> {
        const std::optional<std::uint64_t> link = bracketed_text_at(scanner, at, depth);
        while (!closers_ahead.empty() && closers_ahead.top() <= at) {
            closers_ahead.pop();
        }
        if (link && !closers_ahead.empty() && closers_ahead.top() < *link) {
            return std::nullopt;
        }
        return link;
    };
    std::uint64_t p = 0;
    while (p < text.size()) {
        std::uint64_t next = p + 1;
        const char byte = text[p];
        const bool opened = open_emphasis && (byte == '*' || byte == '_' || byte == '~');
        if (opened && split_crossed && byte != '~') {
            while (!closers_ahead.empty() && closers_ahead.top() < p) {
                closers_ahead.pop();
            }
            if (!closers_ahead.empty() && closers_ahead.top() == p) {
                closers_ahead.pop(); // it closes a pair, and opens none
            } else if (const auto inner = emphasis_span_at(scanner, p, depth)) {
                closers_ahead.push(inner->closer);
            }
        }
        if (const auto end = opened ? std::nullopt : inline_construct_at(scanner, p, depth)) {
            next = *end;
        } else if (const auto link = brackets_whole ? whole_bracket_at(p) : std::nullopt) {
            // Outside emphasis a link or bracketed text is one word, its
            // blanks kept: so it is inside.
            next = *link;
        } else if (is_ascii_whitespace(byte)) {
            pending = true;
            p = next;
            continue;
        } else if (byte == '`') {
            // A run of backticks that opens no code span is text as a whole:
            // its second backtick is no shorter opener.
            next = p + byte_run_length(text, p, '`');
        } else {
            next = p + char_length_at(text, p);
        }
        if (pending && !out.empty()) {
            out.push_back(' ');
        }
        pending = false;
        out.append(text.substr(p, next - p));
        p = next;
    }
    return out;
}

} // namespace

std::string collapse_inline_whitespace(std::string_view text, std::uint32_t depth) {
    if (!needs_inline_whitespace_collapse(text)) {
        return std::string(text);
    }
    std::uint64_t budget = new_work_budget(text.size());
    return collapse_walk(text, depth, budget, Opened::Nothing);
}

std::string collapse_inline_whitespace_within(std::string_view text, std::uint32_t depth,
                                              std::uint64_t& budget) {
    if (!needs_inline_whitespace_collapse(text)) {
        return std::string(text);
    }
    return collapse_walk(text, depth, budget, Opened::Nothing);
}

std::string collapse_whitespace_inside_emphasis(std::string_view text) {
    if (!needs_inline_whitespace_collapse(text)) {
        return std::string(text);
    }
    std::uint64_t budget = new_work_budget(text.size());
    return collapse_walk(text, 0, budget, Opened::Emphasis);
}

std::string collapse_whitespace_inside_link(std::string_view text) {
    if (!needs_inline_whitespace_collapse(text)) {
        return std::string(text);
    }
    std::uint64_t budget = new_work_budget(text.size());
    return collapse_walk(text, 0, budget, Opened::EmphasisInLinks);
}

bool emphasis_keeps_crossed_bracket_blanks(std::string_view text) {
    if (text.find('[') == std::string_view::npos || !needs_inline_whitespace_collapse(text)) {
        return false;
    }
    std::uint64_t crossed_budget = new_work_budget(text.size());
    std::uint64_t uncrossed_budget = new_work_budget(text.size());
    return collapse_walk(text, 0, crossed_budget, Opened::Emphasis) !=
           collapse_walk(text, 0, uncrossed_budget, Opened::EmphasisUncrossed);
}

} // namespace tovrin
