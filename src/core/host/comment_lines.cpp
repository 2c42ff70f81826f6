// Comment blocks and "#|" lines of a host-language file, indentation of the
// text inside them, and the prefixing and trimming of the formatted text that
// goes back into its comments and strings.
#include "core/host/comment_lines.h"

#include "core/internal_error.h"
#include "core/lines.h"
#include "core/unicode.h"

#include <algorithm>

namespace tovrin {

std::string leading_whitespace(std::string_view text) {
    return std::string(text.substr(0, leading_unicode_white_space_bytes(text)));
}

// Takes the first non-blank line's indentation and cuts it to the bytes it shares with each later
// one, so it can only shrink. Indents of four and then two spaces give two; a tab against a space
// gives nothing.
std::string common_indent(std::string_view text) {
    std::optional<std::string_view> candidate;
    LineIterator lines{text, 0};
    while (const auto line = next_source_line(lines)) {
        if (is_only_unicode_white_space(line->content)) {
            continue;
        }
        const std::string_view indent =
            line->content.substr(0, leading_unicode_white_space_bytes(line->content));
        if (!candidate) {
            candidate = indent;
        } else {
            std::size_t shared = 0;
            while (shared < candidate->size() && shared < indent.size() &&
                   (*candidate)[shared] == indent[shared]) {
                ++shared;
            }
            // Both runs are white space, so a common byte prefix that ends
            // inside a multi-byte character can only be cut back to the
            // character's start.
            while (shared > 0 && shared < candidate->size() &&
                   (static_cast<unsigned char>((*candidate)[shared]) & 0xC0) == 0x80) {
                --shared;
            }
            candidate = candidate->substr(0, shared);
        }
        // An empty candidate cannot grow again, so the remaining lines need no reading.
        if (candidate->empty()) {
            return {};
        }
    }
    return candidate ? std::string(*candidate) : std::string();
}

// The first line settles which sort the run is. A "#@" line counts as an ordinary comment here,
// because parse_hashpipe_line accepts only "|" after the hash. line_index must name an existing
// line, while line_limit may lie past the end, as it is capped at the line count.
std::optional<ByteRange> comment_block_extent(const Source& source, std::size_t line_index,
                                              std::size_t line_limit) {
    const std::string_view first = line_content(source, line_index);
    if (!trim_unicode_white_space_start(first).starts_with('#')) {
        return std::nullopt;
    }
    const bool hashpipe = parse_hashpipe_line(first).has_value();
    std::size_t last = line_index;
    const std::size_t limit = std::min(line_limit, source.lines.size());
    for (std::size_t line = line_index + 1; line < limit; ++line) {
        const std::string_view content = line_content(source, line);
        const std::string_view rest = trim_unicode_white_space_start(content);
        if (rest.empty() || rest.front() != '#' ||
            parse_hashpipe_line(content).has_value() != hashpipe) {
            break;
        }
        last = line;
    }
    return ByteRange{source.lines[line_index].start, source.lines[last].line().end_offset()};
}

std::optional<HashpipeLine> parse_hashpipe_line(std::string_view text) {
    // Only the first hash can open the marker: in x #| y the text before it is not white space, so
    // the line is refused.
    const std::size_t hash = text.find('#');
    if (hash == std::string_view::npos || !is_only_unicode_white_space(text.substr(0, hash))) {
        return std::nullopt;
    }
    if (hash + 1 >= text.size() || text[hash + 1] != '|') {
        return std::nullopt;
    }
    std::size_t prefix_end = hash + 2;
    // Just one space joins the prefix and further ones stay in the content, which keeps any deeper
    // indentation: "#|  a" splits into "#| " and " a".
    if (prefix_end < text.size() && text[prefix_end] == ' ') {
        ++prefix_end;
    }
    return HashpipeLine{text.substr(0, prefix_end), text.substr(prefix_end)};
}

Span first_line_indent_span(std::string_view source_text, std::size_t body_start,
                            std::size_t body_end, std::string_view body_text, std::size_t length) {
    if (length == 0) {
        return new_span(body_start, body_start);
    }
    const std::string_view source_body = range_text(source_text, body_start, body_end);
    // Offsets found in body_text are added to body_start below, which is right only while
    // body_text matches the source bytes from there on.
    internal_check(source_body.starts_with(body_text),
                   "assertion failed: source_body.starts_with(body_text)");
    LineIterator lines{body_text, 0};
    while (const auto line = next_source_line(lines)) {
        if (!is_only_unicode_white_space(line->content)) {
            // With body_start 10, length 2 and a body of one newline byte, two spaces and an x,
            // the first non-blank line starts at offset 1 and the span is 11 to 13.
            const std::size_t start = body_start + line->start;
            return new_span(start, start + length);
        }
    }
    return new_span(body_start, body_start);
}

std::size_t last_nonblank_line_end(std::string_view text) {
    std::size_t end = 0;
    LineIterator lines{text, 0};
    while (const auto line = next_source_line(lines)) {
        // Blank lines leave the end where it was, but reading goes on because a non-blank line may
        // follow them. In "a\n\nb\n\n" the end moves to 2, then to 5.
        if (!trim_unicode_white_space(line->content).empty()) {
            end = line->start + line->line.size();
        }
    }
    return end;
}

std::string indent_nonblank_lines(std::string_view text, std::string_view prefix) {
    if (prefix.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + prefix.size() * 4);
    LineIterator lines{text, 0};
    while (const auto line = next_source_line(lines)) {
        // The test is for empty, not blank, so a line of spaces alone still gets the prefix.
        if (!line->content.empty()) {
            out.append(prefix);
        }
        out.append(line->line);
    }
    return out;
}

std::string prefix_all_lines(std::string_view text, std::string_view prefix) {
    // When the prefix is white space alone this is empty, so empty lines gain no trailing spaces.
    const std::string_view bare_prefix = trim_unicode_white_space_end(prefix);
    std::string out;
    out.reserve(text.size() + prefix.size() * 4);
    LineIterator lines{text, 0};
    while (const auto line = next_source_line(lines)) {
        out.append(line->content.empty() ? bare_prefix : prefix);
        out.append(line->line);
    }
    return out;
}

} // namespace tovrin
