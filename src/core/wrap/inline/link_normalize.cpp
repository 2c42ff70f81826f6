// Link normalisation: "[" text "](" destination [one space title] ")" with
// the text's whitespace collapsed and an attribute block that follows the ")"
// directly written in its own normal form.
// Anything that does not fit gives nothing and is copied as read by the
// caller. Link text may hold nested images and emphasis, whose recognition
// may normalise link text again; depth bounds that recursion.
#include "core/wrap/inline/link_normalize.h"

#include "core/ascii.h"
#include "core/wrap/inline/attribute_block.h"
#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/commonmark_spans.h"
#include "core/wrap/inline/composite.h"
#include "core/wrap/inline/composite_cache.h"
#include "core/wrap/inline/emphasis.h"
#include "core/wrap/inline/html.h"
#include "core/wrap/inline/links.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/inline/strikethrough.h"
#include "core/wrap/inline/trim.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovrin {

namespace {

// Only spaces, TABs and line breaks separate a destination from its title or
// from the parentheses. Any other white space (a no-break space, say) is part
// of the destination, and reading it as a separator would change the URL.
bool is_link_separator(char c) {
    return is_space_tab_or_line_break(c);
}

std::string_view trim_link_separators(std::string_view text) {
    return trim_bytes(text, is_link_separator);
}

// The bytes the link text walk below looks at: those that may open a
// construct, and those that cannot stand unescaped in link text. Every other
// byte (those of a character beyond ASCII included) is copied as it is.
// What a byte is to the destination of a link: the bytes that end it (the
// separators) and those that is_plain_link_destination refuses in it.
enum class DestinationByte : std::uint8_t { Plain, Separator, Refused };

constexpr std::array<DestinationByte, 256> kDestinationBytes = [] {
    std::array<DestinationByte, 256> bytes{};
    for (const char c : {'\\', '"', '\'', '\v', '\f'}) {
        bytes[static_cast<unsigned char>(c)] = DestinationByte::Refused;
    }
    for (const char c : {' ', '\t', '\n', '\r'}) {
        bytes[static_cast<unsigned char>(c)] = DestinationByte::Separator;
    }
    return bytes;
}();

// The first byte at or after i that is no plain destination byte (see
// kDestinationBytes), or the text's size. Every link's destination is read
// so by each pass over its paragraph, and URLs are long: where the target
// has SSE2, sixteen bytes are tested at once against the nine that are not
// plain.
std::size_t plain_destination_end(std::string_view text, std::size_t i) {
#if defined(__SSE2__)
    const auto equal = [](__m128i bytes, char byte) {
        return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte));
    };
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i refused = _mm_or_si128(
            _mm_or_si128(equal(bytes, '\\'), equal(bytes, '"')),
            _mm_or_si128(equal(bytes, '\''), _mm_or_si128(equal(bytes, '\v'), equal(bytes, '\f'))));
        const __m128i separators =
            _mm_or_si128(_mm_or_si128(equal(bytes, ' '), equal(bytes, '\t')),
                         _mm_or_si128(equal(bytes, '\n'), equal(bytes, '\r')));
        const auto marks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(refused, separators)));
        if (marks != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(marks));
        }
    }
#endif
    while (i < text.size() &&
           kDestinationBytes[static_cast<unsigned char>(text[i])] == DestinationByte::Plain) {
        ++i;
    }
    return i;
}

bool matters_in_link_text(char c) {
    switch (c) {
    case '!':
    case '~':
    case '`':
    case '$':
    case '<':
    case '*':
    case '_':
    case '\\':
    case '[':
    case ']':
        return true;
    default:
        return false;
    }
}

// Whether the text holds no byte that may open a construct, either to the
// walk below or to the whitespace collapse after it ("{" opens attribute
// blocks there): such text walks to itself and collapses with no construct,
// so both can be answered without scanning it.
bool is_plain_link_text(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return matters_in_link_text(c) || c == '{'; });
}

// The budget that normalising plain link text spends, taken the same way:
// the walk's share (all or nothing), then the collapse's share when the text
// needs one. False when the walk's share is not left.
bool spend_plain_link_text_budget(std::string_view text, std::string_view trimmed,
                                  std::uint64_t& budget) {
    if (!spend_work_budget(budget, text.size() + 1)) {
        return false;
    }
    if (!contains_line_break(text) && needs_inline_whitespace_collapse(trimmed)) {
        spend_work_budget(budget, trimmed.size());
    }
    return true;
}

// Whether a link of this text and this part between its parentheses is
// written exactly as it stands (before any attribute block): every byte of
// the part belongs to the destination (no separator, so no title, and none
// that parsing refuses), and the text is plain (see is_plain_link_text) with
// nothing to trim or collapse, so that it normalises to itself.
bool written_as_it_stands(std::string_view link_text, std::string_view part) {
    if (plain_destination_end(part, 0) != part.size()) {
        return false;
    }
    if (!link_text.empty() &&
        (is_ascii_whitespace(link_text.front()) || is_ascii_whitespace(link_text.back()))) {
        return false;
    }
    return is_plain_link_text(link_text) && !needs_inline_whitespace_collapse(link_text);
}

std::optional<std::string> normalize_text_walk(std::string_view text, bool is_link,
                                               std::uint32_t depth, std::uint64_t& budget) {
    if (!spend_work_budget(budget, text.size() + 1)) {
        return std::nullopt;
    }
    InlineScanner scanner(text);
    join_work_budget(scanner, depth, budget);
    std::string out;
    out.reserve(text.size());
    std::uint64_t p = 0;
    while (p < text.size()) {
        // A run of bytes that start nothing below and are refused by nothing
        // is copied whole: most link text is words and spaces.
        std::uint64_t plain_end = p;
        while (plain_end < text.size() && !matters_in_link_text(text[plain_end])) {
            ++plain_end;
        }
        if (plain_end > p) {
            out.append(text.substr(p, plain_end - p));
            p = plain_end;
            continue;
        }
        const std::string_view rest = text.substr(p);
        const bool escaped = is_escaped(scanner, p);
        // A backslash before ASCII punctuation is an escape: the character
        // is plain text to every reader, so the pair is copied as it is and
        // the escaped character opens nothing.
        if (!escaped && text[p] == '\\' && p + 1 < text.size() &&
            is_ascii_punctuation(text[p + 1])) {
            out.append(text.substr(p, 2));
            p += 2;
            continue;
        }
        const bool image_opener = rest.starts_with("![");
        if (is_link && !escaped && image_opener) {
            if (auto image = normalize_link(scanner, p, depth)) {
                out += image->text();
                p = image->end;
                continue;
            }
        }
        // The byte tests spare the recognisers that count backslashes.
        OptionalEnd end;
        if (text[p] == '~') {
            end = strikethrough_span_at(text, p);
        }
        if (!end && text[p] == '`') {
            end = find_code_span_close(scanner, p);
        }
        if (!end && text[p] == '$') {
            end = math_span_at(text, p);
        }
        if (!end && text[p] == '<') {
            end = html_element_span_at(scanner, p);
            if (!end && html_tag_at(scanner, p)) {
                end = after_next_greater_than(scanner, depth, p);
            }
        }
        if (!end) {
            if (const auto emphasis = emphasis_span_at(scanner, p, depth)) {
                end = emphasis->end;
            }
        }
        if (!end) {
            end = latex_command_span_at(scanner, p);
        }
        if (end) {
            out.append(text.substr(p, *end - p));
            p = *end;
            continue;
        }
        if (!escaped) {
            switch (text[p]) {
            case '\\':
            case '[':
            case ']':
            case '$':
            case '<':
            case '`':
                return std::nullopt;
            default:
                if (image_opener) {
                    return std::nullopt;
                }
            }
        }
        const std::uint64_t length = char_length_at(text, p);
        out.append(text.substr(p, length));
        p += length;
    }
    return out;
}

} // namespace

std::optional<std::string> normalize_link_text(std::string_view text, bool is_link,
                                               std::uint32_t depth) {
    std::uint64_t budget = new_work_budget(text.size());
    return normalize_link_text_within(text, is_link, depth, budget);
}

std::optional<std::string> normalize_link_text_within(std::string_view text, bool is_link,
                                                      std::uint32_t depth, std::uint64_t& budget) {
    if (depth > kMaxInlineNesting) {
        return std::nullopt;
    }
    if (is_plain_link_text(text)) {
        // Most link text is words and spaces: it walks to itself.
        if (!spend_work_budget(budget, text.size() + 1) || contains_line_break(text)) {
            return std::nullopt;
        }
        return collapse_inline_whitespace_within(trim_ascii_whitespace(text), depth, budget);
    }
    // The walk comes first: it refuses most texts that cannot be link text
    // at their first bracket, without reading the rest.
    std::optional<std::string> walked = normalize_text_walk(text, is_link, depth, budget);
    if (!walked || contains_line_break(text)) {
        return std::nullopt;
    }
    // Link text loses only the ASCII white space at its ends: a no-break space
    // there is text that the link shows.
    return collapse_inline_whitespace_within(trim_ascii_whitespace(*walked), depth, budget);
}

bool link_text_normalises(std::string_view text, bool is_link, std::uint32_t depth,
                          std::uint64_t& budget) {
    if (depth > kMaxInlineNesting) {
        return false;
    }
    if (is_plain_link_text(text)) {
        // The answer of the walk and collapse below, and the budget they
        // would spend, without writing the text out.
        return spend_plain_link_text_budget(text, trim_ascii_whitespace(text), budget) &&
               !contains_line_break(text);
    }
    return normalize_link_text_within(text, is_link, depth, budget).has_value();
}

bool is_plain_link_destination(std::string_view text) {
    // Non-ASCII white space is copied with the destination like any other
    // character; the ASCII blanks and controls below are not.
    for (const char c : trim_link_separators(text)) {
        if (c == '\\' || c == '"' || c == '\'' || c == ' ' || (c >= '\t' && c <= '\r')) {
            return false;
        }
    }
    return true;
}

std::optional<ParsedDestination> parse_link_destination(std::string_view text) {
    const std::string_view trimmed = trim_link_separators(text);
    // The destination runs to the first separator. The walk that finds it
    // stops at a byte that is_plain_link_destination refuses too, which
    // makes the destination no plain one.
    const std::uint64_t destination_end = plain_destination_end(trimmed, 0);
    if (destination_end < trimmed.size() &&
        kDestinationBytes[static_cast<unsigned char>(trimmed[destination_end])] ==
            DestinationByte::Refused) {
        return std::nullopt;
    }
    const std::string_view destination = trimmed.substr(0, destination_end);
    if (destination_end == trimmed.size()) {
        return ParsedDestination{destination, std::nullopt};
    }
    const std::string_view title = trim_link_separators(trimmed.substr(destination_end));
    const char opener = title.front();
    if (opener != '"' && opener != '\'' && opener != '(') {
        return std::nullopt;
    }
    const char closer = opener == '(' ? ')' : opener;
    if (title.size() < 2 || title.back() != closer) {
        return std::nullopt;
    }
    for (const char c : title.substr(1, title.size() - 2)) {
        if (c == '\n' || c == '\r' || c == '\\' || c == closer || (opener == '(' && c == '(')) {
            return std::nullopt;
        }
    }
    return ParsedDestination{destination, title};
}

std::string render_link_destination(const ParsedDestination& parsed) {
    std::string out(parsed.destination);
    if (parsed.title) {
        out += ' ';
        out += *parsed.title;
    }
    return out;
}

namespace {

// render_destination_title written onto the end of out.
void append_destination_title(std::string& out, std::string_view text,
                              const ParsedDestination& parsed) {
    // A line break just inside a parenthesis is the writer's (a long URL on
    // a line of its own) and stays, with what follows it on its line; any
    // other blanks there go. Written so, the part reads back the same.
    const std::string_view inner = trim_link_separators(text);
    const std::string_view leading =
        text.substr(0, static_cast<std::size_t>(inner.data() - text.data()));
    const std::string_view trailing = text.substr(leading.size() + inner.size());
    const auto from_line_break = [](std::string_view blanks) {
        const std::size_t found = blanks.find_first_of("\r\n");
        return found == std::string_view::npos ? std::string_view() : blanks.substr(found);
    };
    out += from_line_break(leading);
    out += parsed.destination;
    if (parsed.title) {
        out += ' ';
        out += *parsed.title;
    }
    out += from_line_break(trailing);
}

} // namespace

std::string render_destination_title(std::string_view text, const ParsedDestination& parsed) {
    std::string out;
    append_destination_title(out, text, parsed);
    return out;
}

std::optional<NormalizedLink> normalize_link(InlineScanner& scanner, std::uint64_t position,
                                             std::uint32_t depth) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    const std::string_view rest = text.substr(position);
    const bool image = rest.starts_with("![");
    if (!image && !rest.starts_with("[")) {
        return std::nullopt;
    }
    const std::uint64_t text_start = position + (image ? 2 : 1);
    const auto close = matching_bracket_cached(scanner, text_start);
    if (!close || *close + 1 >= text.size() || text[*close + 1] != '(') {
        return std::nullopt;
    }
    const std::uint64_t part_start = *close + 2;
    const auto part_end = link_destination_end_cached(scanner, depth, part_start);
    if (!part_end) {
        return std::nullopt;
    }
    const std::string_view part = text.substr(part_start, *part_end - part_start);
    const std::string_view text_part = text.substr(text_start, *close - text_start);
    if (written_as_it_stands(text_part, part) &&
        (*part_end + 1 >= text.size() || text[*part_end + 1] != '{')) {
        // The destination parses to itself with no title, the text
        // normalises to itself and no attribute block follows: the link is
        // its own normal form. Only the budget that normalising the text
        // spends is spent, as the walk below would.
        if (depth + 1 > kMaxInlineNesting ||
            !spend_work_budget(work_budget_of(scanner, depth), text_part.size() + 1)) {
            return std::nullopt;
        }
        NormalizedLink link;
        link.end = *part_end + 1;
        link.close = *close;
        link.destination_end = *part_end;
        link.as_read = text.substr(position, link.end - position);
        return link;
    }
    const auto parsed = parse_link_destination(part);
    if (!parsed) {
        return std::nullopt;
    }
    const auto link_text =
        normalize_link_text_within(text_part, !image, depth + 1, work_budget_of(scanner, depth));
    if (!link_text) {
        return std::nullopt;
    }
    NormalizedLink link;
    link.rewritten.reserve(link_text->size() + part.size() + 5);
    link.rewritten = image ? "![" : "[";
    link.rewritten += *link_text;
    link.rewritten += "](";
    append_destination_title(link.rewritten, part, *parsed);
    link.rewritten += ')';
    link.end = *part_end + 1;
    link.close = *close;
    link.destination_end = *part_end;
    // Only a block directly after the ")" belongs to the link or image: after
    // a space it is text to pandoc, and joining the two would give the image
    // an identifier (and make a figure of it).
    if (const auto attributes = normalize_attribute_block(scanner, link.end)) {
        link.rewritten += attributes->text;
        link.end = attributes->end;
    }
    return link;
}

std::string normalize_links(std::string_view text, bool skip_html_tags) {
    if (text.find('[') == std::string_view::npos) {
        return std::string(text);
    }
    InlineScanner scanner(text);
    std::string out;
    out.reserve(text.size());
    std::uint64_t p = 0;
    while (p < text.size()) {
        const char byte = text[p];
        std::uint64_t next = p + char_length_at(text, p);
        if (byte == '`') {
            if (const auto end =
                    is_escaped(scanner, p) ? std::nullopt : find_code_span_close(scanner, p)) {
                // Backticks right after the close are judged on their own:
                // they may open the next code span.
                next = *end;
            } else {
                next = p + byte_run_length(text, p, '`');
            }
        } else if (byte == '<' && !is_escaped(scanner, p)) {
            if (!skip_html_tags || !html_tag_at(scanner, p)) {
                return std::string(text);
            }
            // A tag ends just after the first ">" after its "<".
            next = text.find('>', p + 1) + 1;
        } else if (const auto math = byte == '$' ? math_span_at(text, p) : std::nullopt) {
            next = *math;
        } else if (const auto attribute = attribute_span_at(scanner, p)) {
            next = *attribute;
        } else if (const auto reference = reference_link_span_at(scanner, p)) {
            next = *reference;
        } else if ((byte == '[' || text.substr(p).starts_with("![")) && !is_escaped(scanner, p)) {
            if (auto link = normalize_link(scanner, p)) {
                out += link->text();
                p = link->end;
                continue;
            }
            // An image that stays as read must not have its bracket read
            // again as a link of its own.
            if (byte == '!') {
                next = p + 2;
            }
        }
        out.append(text.substr(p, next - p));
        p = next;
    }
    return out;
}

} // namespace tovrin
