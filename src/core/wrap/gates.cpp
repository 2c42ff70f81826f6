// The wrap gates and the iterator over inline spans that cross a line break.
//
// Both gates walk the block text once from its start with a fresh
// InlineScanner, stepping over whole inline constructs so that what lies
// inside them (a no-break space in a code span, a template opener in a link)
// does not count. The searches that could be repeated for every opener of a
// hostile text (the next ">" and the next "}}") are memoised per walk, so a
// text full of unclosed openers is still walked in linear time.
#include "core/wrap/gates.h"

#include "core/ascii.h"
#include "core/byte_search.h"
#include "core/directives/tokens.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/utf8.h"
#include "core/word_bits.h"
#include "core/wrap/inline/attribute_block.h"
#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/emphasis.h"
#include "core/wrap/inline/html.h"
#include "core/wrap/inline/links.h"
#include "core/wrap/inline/strikethrough.h"
#include "core/wrap/inline/template_tags.h"
#include "core/wrap/protected_spans.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace tovrin {

namespace {

std::optional<std::uint64_t> next_occurrence(std::string_view text, NextOccurrence& memo,
                                             std::uint64_t from) {
    if (memo.valid && memo.from <= from && (!memo.found || *memo.found >= from)) {
        return memo.found;
    }
    memo.valid = true;
    memo.from = from;
    const std::size_t at =
        memo.any_byte ? text.find_first_of(memo.needle, from) : text.find(memo.needle, from);
    memo.found = at == std::string_view::npos ? std::nullopt : std::optional<std::uint64_t>(at);
    return memo.found;
}

std::optional<std::uint64_t> skip_construct(InlineScanner& scanner, std::uint64_t i,
                                            InlineWalkMemo& memo) {
    const std::string_view text = scanner.text();
    if (i >= text.size()) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(i);
    switch (text[i]) {
    case '[':
        return link_span_at(scanner, i, true);
    case '!':
        if (rest.starts_with("![")) {
            return link_span_at(scanner, i, true);
        }
        return std::nullopt;
    case '$': {
        const auto close = find_math_close(rest);
        if (!close) {
            return std::nullopt;
        }
        return i + *close + 1;
    }
    case '<': {
        if (const auto end = autolink_span_at(scanner, i)) {
            return end;
        }
        if (const auto end = html_element_span_at(scanner, i)) {
            return end;
        }
        const auto gt = next_occurrence(text, memo.next_gt, i + 1);
        if (!gt) {
            return std::nullopt;
        }
        return *gt + 1;
    }
    case '`':
        // The same plain search for the next run of as many backticks that
        // code spans use; a run that is never repeated is no construct.
        return find_code_span_close(scanner, i);
    case '{': {
        if (rest.starts_with("{{<") || rest.starts_with("{{%")) {
            const auto close = next_occurrence(text, memo.next_shortcode_close, i);
            if (!close) {
                return std::nullopt;
            }
            return *close + 2;
        }
        return matching_brace_at(scanner, i);
    }
    case '~':
        return strikethrough_span_at(text, i);
    default:
        return std::nullopt;
    }
}

// The position of the first byte beyond ASCII at or after `from`, tested a
// word at a time; npos when there is none.
std::size_t first_non_ascii(std::string_view text, std::size_t from = 0) {
    std::size_t i = from;
    for (; i + 8 <= text.size(); i += 8) {
        if ((word_at(text.data() + i) & kEveryByteHighBit) != 0) {
            break;
        }
    }
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0x80) != 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Whether the text is ASCII only.
bool all_ascii(std::string_view text) {
    return first_non_ascii(text) == std::string_view::npos;
}

// Whether the text holds a backslash other than one that ends a line or the
// text, perhaps before blanks: the forms a hard break is read in.
bool holds_backslash_besides_line_ends(std::string_view text) {
    for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i + 1)) {
        std::size_t after = i + 1;
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) {
            ++after;
        }
        if (after < text.size() && text[after] != '\n' && text[after] != '\r') {
            return true;
        }
    }
    return false;
}

// Whether a backslash in the text may start a LaTeX command written without
// braces: one before a character beyond ASCII (which may be a letter), or
// before a run of ASCII letters that no "{" follows.
bool holds_braceless_command(std::string_view text) {
    for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i + 1)) {
        std::size_t after = i + 1;
        if (after < text.size() && static_cast<unsigned char>(text[after]) >= 0x80) {
            return true;
        }
        if (after >= text.size() || !is_ascii_letter(text[after])) {
            continue;
        }
        while (after < text.size() && is_ascii_letter(text[after])) {
            ++after;
        }
        if (after == text.size() || text[after] != '{') {
            return true;
        }
    }
    return false;
}

// Whether the opener is known to stand nowhere in the text.
bool opener_known_absent(const TextAbsences& known, std::string_view open) {
    return std::find(known.openers.begin(), known.openers.end(), open) != known.openers.end();
}

// Whether the text holds the opener of one of the pairs anywhere.
bool holds_template_opener(std::string_view text, std::span<const DelimiterPair> pairs,
                           const TextAbsences& known) {
    return std::any_of(pairs.begin(), pairs.end(), [&](const DelimiterPair& pair) {
        return !pair.open.empty() && !opener_known_absent(known, pair.open) &&
               text.find(pair.open) != std::string_view::npos;
    });
}

// Whether the text holds a form feed or a vertical tab.
bool holds_form_feed(std::string_view text) {
    return text.find('\f') != std::string_view::npos || text.find('\v') != std::string_view::npos;
}

// Whether the White_Space character beyond ASCII at i may be moved or lost
// by filling. Lines are filled by moving only the blanks and line breaks
// between words: a no-break space between two characters that are neither
// is inside a word and stays where it is, next to the same characters.
// Next to a blank or a line break, or at either end of the text, it stands
// where lines start and end, which are trimmed of all White_Space; and the
// line and paragraph separators (and NEL) end a line for some readers.
bool white_space_may_move(std::string_view text, std::size_t i) {
    const std::size_t end = i + char_length_at(text, i);
    const std::string_view character = text.substr(i, end - i);
    // NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
    if (character == "\xC2\x85" || character == "\xE2\x80\xA8" || character == "\xE2\x80\xA9") {
        return true;
    }
    return i == 0 || end >= text.size() || is_c_locale_space(text[i - 1]) ||
           is_c_locale_space(text[end]);
}

// Whether the text (valid UTF-8) holds a White_Space character beyond ASCII,
// with `only_movable` one that filling may move or lose (see
// white_space_may_move), at `from` or after it (where the first byte beyond
// ASCII stands, or before it); only the characters that do not fit a byte
// are decoded.
bool holds_white_space_beyond_ascii(std::string_view text, bool only_movable,
                                    std::size_t from = 0) {
    // Runs of ASCII bytes are leapt over a word at a time.
    for (std::size_t i = first_non_ascii(text, from); i != std::string_view::npos;
         i = first_non_ascii(text, i + char_length_at(text, i))) {
        if (white_space_at(text, i) && (!only_movable || white_space_may_move(text, i))) {
            return true;
        }
    }
    return false;
}

// The bytes at which gate 1 looks closer: those that may start inline
// markup, but for emphasis, which this gate does not look at. Asked at every
// byte, so a table made once rather than a search of a set, and one at
// namespace scope, which a lookup reads without a guard of its first use.
const std::array<bool, 256> kGateOneTriggers = [] {
    std::array<bool, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        const auto as_char = static_cast<char>(byte);
        table[byte] = as_char != '*' && as_char != '_' && may_start_inline_markup(as_char);
    }
    return table;
}();

// Every other ASCII byte (spaces, TABs and line breaks included) is stepped
// over.
bool is_gate_one_trigger(char c) {
    return kGateOneTriggers[static_cast<unsigned char>(c)];
}

bool holds_unsafe_markup(std::string_view text) {
    return text.find_first_of("<`\n\r") != std::string_view::npos;
}

// Everything on the line before position is spaces, TABs and ">".
bool only_quote_indent_before(std::string_view text, std::uint64_t position) {
    std::uint64_t i = position;
    while (i > 0) {
        const char c = text[i - 1];
        if (c == '\n' || c == '\r') {
            return true;
        }
        if (c != ' ' && c != '\t' && c != '>') {
            return false;
        }
        --i;
    }
    return true;
}

void record_range(TemplateScan& scan, std::uint64_t start, std::uint64_t end,
                  TemplateScanRangeKind kind) {
    scan.ranges.push_back(TemplateScanRange{new_span(start, end), kind});
}

TemplateScan untrackable() {
    return TemplateScan{true, {}};
}

// The occurrences of a delimiter text, leaving out those lying wholly inside
// a complete template tag (the delimiters of the tag itself, or of another
// pair quoted inside it).
std::vector<std::uint64_t> delimiter_occurrences(std::string_view text, std::string_view delimiter,
                                                 const std::vector<TemplateScanRange>& tags) {
    std::vector<std::uint64_t> found;
    std::size_t tag = 0;
    std::size_t at = text.find(delimiter);
    while (at != std::string_view::npos) {
        const std::uint64_t end = at + delimiter.size();
        while (tag < tags.size() && tags[tag].span.end_offset() <= at) {
            ++tag;
        }
        const bool inside_tag = tag < tags.size() && tags[tag].span.begin_offset() <= at &&
                                tags[tag].span.end_offset() >= end;
        if (!inside_tag) {
            found.push_back(at);
        }
        at = text.find(delimiter, end);
    }
    return found;
}

// Every close delimiter must follow an open one of the same pair with both
// inside one and the same code span, and no open delimiter may be left
// without a close one.
bool delimiters_pass(std::string_view text, const DelimiterPair& pair, const TemplateScan& scan) {
    std::vector<TemplateScanRange> tags;
    std::vector<TemplateScanRange> code_spans;
    for (const TemplateScanRange& range : scan.ranges) {
        (range.kind == TemplateScanRangeKind::TemplateTag ? tags : code_spans).push_back(range);
    }
    const bool same = pair.open == pair.close;
    const std::vector<std::uint64_t> opens = delimiter_occurrences(text, pair.open, tags);
    const std::vector<std::uint64_t> closes =
        same ? opens : delimiter_occurrences(text, pair.close, tags);
    std::size_t next_open = 0;
    std::size_t next_close = 0;
    std::size_t code_span = 0;
    while (true) {
        const std::optional<std::uint64_t> open =
            next_open < opens.size() ? std::optional<std::uint64_t>(opens[next_open])
                                     : std::nullopt;
        if (same) {
            next_close = next_open + 1;
        }
        if (next_close >= closes.size()) {
            return !open;
        }
        const std::uint64_t q = closes[next_close];
        if (!open || *open + pair.open.size() > q) {
            return false;
        }
        const std::uint64_t p = *open;
        while (code_span < code_spans.size() && code_spans[code_span].span.end_offset() <= p) {
            ++code_span;
        }
        if (code_span >= code_spans.size() || code_spans[code_span].span.begin_offset() > p ||
            code_spans[code_span].span.end_offset() < q + pair.close.size()) {
            return false;
        }
        if (same) {
            next_open += 2;
        } else {
            ++next_open;
            ++next_close;
        }
    }
}

} // namespace

std::optional<std::uint64_t> skip_inline_construct(InlineScanner& scanner, std::uint64_t position) {
    InlineWalkMemo memo;
    return skip_construct(scanner, position, memo);
}

bool block_must_stay_verbatim(std::string_view text, std::span<const DelimiterPair> pairs,
                              const TextAbsences& known) {
    if (!known.form_feeds && holds_form_feed(text)) {
        // Form feed and vertical tab are white space to the formatter, which
        // trims them from the ends of lines and items, but not to every
        // reader: cmark takes "2)" and a form feed for a list item with
        // content, and a paragraph line that loses a leading one may start
        // another block on the next run.
        return true;
    }
    // Where the text's first byte beyond ASCII stands, found once for both
    // tests below, whose scans for white space start there; and whether it
    // holds a template opener, asked once of the two.
    const std::size_t wide = known.non_ascii ? std::string_view::npos : first_non_ascii(text);
    const bool ascii = wide == std::string_view::npos;
    std::optional<bool> opener;
    const auto holds_opener = [&] {
        if (!opener) {
            opener = holds_template_opener(text, pairs, known);
        }
        return *opener;
    };
    // A backslash that ends a line is a hard break, which is written so
    // whether it was read as trailing spaces or as a backslash: it must not
    // decide whether the block is walked, or a block formatted once would be
    // kept as read on the next run.
    if ((known.inner_backslashes || !holds_backslash_besides_line_ends(text)) &&
        (ascii || (!holds_opener() && !holds_white_space_beyond_ascii(text, false, wide)))) {
        // The walk below keeps a block only for an unclosed template tag, a
        // White_Space character beyond ASCII, or a LaTeX command without
        // braces: with no opener, no such character and no backslash it
        // finds none of them.
        return false;
    }
    // The walk keeps a block only at a template opener, at a White_Space
    // character beyond ASCII that may move, or at a command without braces:
    // a text with none of them (a backslash that escapes punctuation, a
    // no-break space inside a word) is not walked.
    if (!holds_braceless_command(text) && !holds_opener() &&
        (ascii || !holds_white_space_beyond_ascii(text, true, wide))) {
        return false;
    }
    InlineScanner scanner(text);
    InlineWalkMemo memo;
    // Template tags are looked for only where an opener's first byte stands;
    // a table of those bytes finds the next one without a search per byte.
    // With two such bytes at most ("{" and "<" by default) the search goes
    // eight bytes a step instead.
    std::array<bool, 256> opener_byte{};
    std::string first_bytes;
    for (const DelimiterPair& pair : pairs) {
        if (!pair.open.empty() && !opener_byte[static_cast<unsigned char>(pair.open.front())]) {
            opener_byte[static_cast<unsigned char>(pair.open.front())] = true;
            first_bytes += pair.open.front();
        }
    }
    const auto find_opener = [&](std::size_t from) {
        if (first_bytes.empty()) {
            return std::string_view::npos;
        }
        if (first_bytes.size() <= 2) {
            return find_either_byte(text, first_bytes.front(), first_bytes.back(), from);
        }
        while (from < text.size() && !opener_byte[static_cast<unsigned char>(text[from])]) {
            ++from;
        }
        return from < text.size() ? from : std::string_view::npos;
    };
    std::size_t next_opener = find_opener(0);
    std::uint64_t i = 0;
    while (i < text.size()) {
        if (next_opener < i) {
            next_opener = find_opener(i);
        }
        if (i == next_opener) {
            const TemplateTagMatch tag = template_tag_at(scanner, i, pairs);
            if (tag.kind == TemplateTagKind::Complete) {
                i = tag.end;
                continue;
            }
            if (tag.kind == TemplateTagKind::Unclosed) {
                return true;
            }
        }
        const char c = text[i];
        if ((static_cast<unsigned char>(c) & 0x80) != 0) {
            if (white_space_at(text, i) && white_space_may_move(text, i)) {
                return true;
            }
            i += char_length_at(text, i);
            continue;
        }
        if (!is_gate_one_trigger(c)) {
            // The ASCII bytes that follow and are no trigger either are
            // stepped over too, up to the next opener, which is asked about
            // above.
            const std::size_t limit = next_opener > i ? std::min(next_opener, text.size()) : i + 1;
            ++i;
            while (i < limit && (static_cast<unsigned char>(text[i]) & 0x80) == 0 &&
                   !is_gate_one_trigger(text[i])) {
                // A run of spaces, thousands long on the lines of a list
                // nested deep, goes in blocks.
                i += text[i] == ' ' ? leading_spaces(text.substr(i, limit - i)) : 1;
            }
            continue;
        }
        if (is_escaped(scanner, i)) {
            ++i;
            continue;
        }
        if (c == '\\') {
            if (const auto end = latex_command_span_at(scanner, i)) {
                // A command whose arguments are in braces survives re-wrapping;
                // one written without braces (\alpha x) may not.
                if (text.substr(i, *end - i).find('{') == std::string_view::npos) {
                    return true;
                }
                i = *end;
                continue;
            }
        }
        if (const auto end = skip_construct(scanner, i, memo)) {
            i = *end;
            continue;
        }
        ++i;
    }
    return false;
}

TemplateScan scan_template_markup(std::string_view text, std::span<const DelimiterPair> pairs) {
    InlineScanner scanner(text);
    TemplateScan scan;
    std::uint64_t i = 0;
    while (i < text.size()) {
        const TemplateTagMatch tag = template_tag_at(scanner, i, pairs);
        if (tag.kind == TemplateTagKind::Unclosed) {
            return untrackable();
        }
        if (tag.kind == TemplateTagKind::Complete) {
            record_range(scan, i, tag.end, TemplateScanRangeKind::TemplateTag);
            i = tag.end;
            continue;
        }
        const char c = text[i];
        const std::string_view rest = text.substr(i);
        if (c == '`') {
            if (is_escaped(scanner, i)) {
                return untrackable();
            }
            const std::uint64_t run = byte_run_length(text, i, '`');
            const auto end = find_code_span_close(scanner, i);
            if (!end || (*end < text.size() && text[*end] == '`') ||
                contains_line_break(text.substr(i, *end - i))) {
                return untrackable();
            }
            record_range(scan, i + run, *end - run, TemplateScanRangeKind::CodeSpan);
            i = *end;
            continue;
        }
        if (is_escaped(scanner, i)) {
            i += char_length_at(text, i);
            continue;
        }
        if (c == '[' || rest.starts_with("![")) {
            const auto end = link_span_at(scanner, i, true);
            if (!end || contains_line_break(text.substr(i, *end - i))) {
                return untrackable();
            }
            i = *end;
            continue;
        }
        if (c == '<') {
            return untrackable();
        }
        if (c == '{') {
            const auto end = attribute_span_at(scanner, i);
            if (!end || holds_unsafe_markup(text.substr(i, *end - i))) {
                return untrackable();
            }
            i = *end;
            continue;
        }
        if (c == '$') {
            const auto end = math_span_at(text, i);
            if (!end || rest.starts_with("$$")) {
                return untrackable();
            }
            const std::string_view math = text.substr(i + 1, *end - i - 2);
            if (math.find('$') != std::string_view::npos || contains_line_break(math)) {
                return untrackable();
            }
            i = *end;
            continue;
        }
        if (rest.starts_with("~~")) {
            const auto end = strikethrough_span_at(text, i);
            if (!end || holds_unsafe_markup(text.substr(i, *end - i))) {
                return untrackable();
            }
            i = *end;
            continue;
        }
        if (c == '*' && rest.size() > 1 && (rest[1] == ' ' || rest[1] == '\t') &&
            only_quote_indent_before(text, i)) {
            ++i; // a list bullet, not emphasis
            continue;
        }
        if (c == '*' || c == '_') {
            const auto emphasis = emphasis_span_at(scanner, i);
            if (!emphasis || holds_unsafe_markup(text.substr(i, emphasis->end - i))) {
                return untrackable();
            }
            i = emphasis->end;
            continue;
        }
        if (const auto end = latex_command_span_at(scanner, i)) {
            if (holds_unsafe_markup(text.substr(i, *end - i))) {
                return untrackable();
            }
            i = *end;
            continue;
        }
        i += char_length_at(text, i);
    }
    return scan;
}

bool has_unsafe_template_markup(TemplateScanSlot& cache, std::string_view text,
                                BlockVariant planned_kind, std::span<const DelimiterPair> pairs,
                                const TextAbsences& known) {
    if (planned_kind == BlockVariant::PipeTable || planned_kind == BlockVariant::Table) {
        return false;
    }
    const bool any_expression =
        std::any_of(pairs.begin(), pairs.end(), [&](const DelimiterPair& pair) {
            return !opener_known_absent(known, pair.open) &&
                   contains_template_expression(text, pair);
        });
    if (!any_expression) {
        return false;
    }
    if (!cache) {
        cache = scan_template_markup(text, pairs);
    }
    if (cache->untrackable) {
        return true;
    }
    for (const DelimiterPair& pair : pairs) {
        if (!delimiters_pass(text, pair, *cache)) {
            return true;
        }
    }
    return false;
}

std::vector<std::array<std::uint32_t, 3>> destination_end_table(std::string_view text) {
    // Filled from the end backwards: the answer at p follows from the
    // answers after p, and a "(" outside quotes defers to the answer after
    // its own closing ")".
    constexpr std::size_t None = 0;
    constexpr std::size_t Double = 1;
    constexpr std::size_t Single = 2;
    const std::size_t n = text.size();
    if (n >= kNoDestinationEnd) {
        internal_error("text too long for a destination table");
    }
    std::vector<std::array<std::uint32_t, 3>> ends(
        n + 1, {kNoDestinationEnd, kNoDestinationEnd, kNoDestinationEnd});
    for (std::size_t x = n; x-- > 0;) {
        const char c = text[x];
        for (std::size_t quote = 0; quote < 3; ++quote) {
            std::uint32_t answer = ends[x + 1][quote];
            if (c == '\\') {
                // The next byte is escaped and stepped over.
                answer = x + 2 <= n ? ends[x + 2][quote] : kNoDestinationEnd;
            } else if (c == '"' && quote != Single) {
                answer = ends[x + 1][quote == Double ? None : Double];
            } else if (c == '\'' && quote != Double) {
                answer = ends[x + 1][quote == Single ? None : Single];
            } else if (c == ')' && quote == None) {
                answer = static_cast<std::uint32_t>(x);
            } else if (c == '(' && quote == None) {
                const std::uint32_t close = ends[x + 1][None];
                answer = close == kNoDestinationEnd ? kNoDestinationEnd : ends[close + 1][None];
            }
            ends[x][quote] = answer;
        }
    }
    return ends;
}

MultilineInlineSpans::MultilineInlineSpans(InlineScanner& borrowed) : scanner(&borrowed) {}

std::optional<OffsetPair> multiline_inline_spans_next(MultilineInlineSpans& spans) {
    InlineScanner& scanner = *spans.scanner;
    const std::string_view text = scanner.text();
    while (spans.phase == 0) {
        const std::size_t at = text.find("](", spans.position);
        if (at == std::string_view::npos) {
            spans.phase = 1;
            spans.position = 0;
            break;
        }
        const std::uint64_t start = at + 2;
        spans.position = start;
        if (spans.destination_ends.empty()) {
            spans.destination_ends = destination_end_table(text);
        }
        // The same answer as link_destination_end from start (which, just
        // after "(", is never escaped).
        const std::uint32_t close = spans.destination_ends[start][0];
        if (close == kNoDestinationEnd) {
            continue;
        }
        // An attribute block that follows the ")" opened over lines (a long
        // image's, filled at a column) runs on with the link.
        std::uint64_t end = close;
        if (const auto block = attribute_block_over_lines(scanner, close + 1)) {
            end = *block;
        }
        const auto line_break = next_occurrence(text, spans.next_line_break, start);
        if (line_break && *line_break < end) {
            return OffsetPair{start, end};
        }
    }
    InlineWalkMemo& memo = spans.memo;
    while (spans.phase == 1 && spans.position < text.size()) {
        const std::uint64_t i = spans.position;
        const char c = text[i];
        if (is_escaped(scanner, i)) {
            spans.position += c == '`' ? byte_run_length(text, i, '`') : char_length_at(text, i);
            continue;
        }
        if (const auto end = code_or_math_span_at(scanner, i)) {
            spans.position = *end;
            if (contains_line_break(text.substr(i, *end - i))) {
                return OffsetPair{i, *end};
            }
            continue;
        }
        if (c == '`') {
            spans.position += byte_run_length(text, i, '`');
            continue;
        }
        if (const auto end = skip_construct(scanner, i, memo)) {
            spans.position = *end;
            continue;
        }
        spans.position += char_length_at(text, i);
    }
    spans.phase = 2;
    return std::nullopt;
}

TextAbsences learn_absences(std::string_view text, std::span<const DelimiterPair> pairs,
                            TextAbsences known) {
    if (!known.form_feeds) {
        known.form_feeds = !holds_form_feed(text);
    }
    if (!known.inner_backslashes) {
        known.inner_backslashes = !holds_backslash_besides_line_ends(text);
    }
    if (!known.non_ascii) {
        known.non_ascii = all_ascii(text);
    }
    if (!known.tags) {
        known.tags = text.find('<') == std::string_view::npos;
    }
    for (const DelimiterPair& pair : pairs) {
        if (!pair.open.empty() && !opener_known_absent(known, pair.open) &&
            text.find(pair.open) == std::string_view::npos) {
            known.openers.push_back(pair.open);
        }
    }
    return known;
}

bool template_tags_complete(std::string_view text, std::span<const DelimiterPair> pairs) {
    if (pairs.empty()) {
        return true;
    }
    // Only a byte that can begin an opener, a closer or a shortcode can hold
    // a tag or end the walk early; the walk leaps over every other byte. A
    // pair whose first byte could fall inside a character keeps the walk
    // char by char, as every position is then a character start.
    std::array<bool, 256> may_begin{};
    may_begin[static_cast<unsigned char>('{')] = true;
    bool leaps = true;
    for (const DelimiterPair& pair : pairs) {
        for (const std::string* delimiter : {&pair.open, &pair.close}) {
            if (delimiter->empty()) {
                continue;
            }
            const auto first = static_cast<unsigned char>(delimiter->front());
            leaps = leaps && !is_utf8_continuation(first);
            may_begin[first] = true;
        }
    }
    InlineScanner scanner(text);
    std::uint64_t position = 0;
    while (position < text.size()) {
        if (leaps && !may_begin[static_cast<unsigned char>(text[position])]) {
            ++position;
            while (position < text.size() &&
                   !may_begin[static_cast<unsigned char>(text[position])]) {
                ++position;
            }
            continue;
        }
        const TemplateTagMatch tag = template_tag_at(scanner, position, pairs);
        if (tag.kind == TemplateTagKind::Complete) {
            position = tag.end;
            continue;
        }
        if (tag.kind == TemplateTagKind::Unclosed) {
            return false;
        }
        const std::string_view rest = text.substr(position);
        // A shortcode ("{{<" or "{{%" up to "}}") is no template tag, and
        // its closing braces close nothing of one.
        if (rest.starts_with("{{<") || rest.starts_with("{{%")) {
            const std::size_t close = rest.find("}}");
            if (close == std::string_view::npos ||
                find_line_break(rest.substr(0, close), 0) != std::string_view::npos) {
                return false;
            }
            position += close + 2;
            continue;
        }
        for (const DelimiterPair& pair : pairs) {
            if (!pair.close.empty() && rest.starts_with(pair.close)) {
                return false;
            }
        }
        ++position;
        while (position < text.size() &&
               is_utf8_continuation(static_cast<unsigned char>(text[position]))) {
            ++position;
        }
    }
    return true;
}

} // namespace tovrin
