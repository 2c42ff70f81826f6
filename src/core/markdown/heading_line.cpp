// Rebuilding the line of a heading (see heading_line.h).
#include "core/markdown/heading_line.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/utf8.h"
#include "core/wrap/block_start.h"
#include "core/wrap/heading_text.h"

#include <algorithm>
#include <string_view>

namespace tovrin {
namespace {

// Whether an ATX line with this text would take its final "#" run for a
// closing sequence: the run stands alone or after a space or tab.
bool ends_like_closing_sequence(std::string_view text) {
    std::size_t run = text.size();
    while (run > 0 && text[run - 1] == '#') {
        --run;
    }
    if (run == text.size()) {
        return false;
    }
    return run == 0 || text[run - 1] == ' ' || text[run - 1] == '\t';
}

// The parts of the ATX heading on the line that holds `offset`. The block
// keeps no record of them: its line is read again, as the parser read it.
AtxHeading atx_heading_at(const Source& source, std::size_t offset) {
    const auto after = std::upper_bound(
        source.lines.begin(), source.lines.end(), offset,
        [](std::size_t value, const LineRecord& record) { return value < record.start; });
    internal_check(after != source.lines.begin(), "ATX heading before the first line");
    const std::optional<AtxHeading> heading =
        parse_atx_heading(source, static_cast<std::size_t>(after - source.lines.begin()) - 1);
    internal_check(heading.has_value(), "ATX heading line no longer reads as one");
    return *heading;
}

} // namespace

std::optional<std::string> rebuild_heading_line(const Source& source, const MarkdownBlock& block,
                                                const FormatOptions& options) {
    const BlockFields& kind = block.kind.fields();
    const bool atx = block.kind.variant == BlockVariant::AtxHeading;
    if (!atx && block.kind.variant != BlockVariant::SetextHeading) {
        internal_error("internal error: entered unreachable code: heading plan");
    }
    const std::string_view text = source.text;
    std::size_t marker_start = 0;
    std::size_t marker_end = 0;
    std::size_t content_start = kind.content_start;
    std::size_t content_end = kind.content_end;
    if (atx) {
        const AtxHeading heading = atx_heading_at(source, block.start);
        marker_start = heading.marker_start;
        marker_end = heading.marker_end;
        content_start = heading.content_start;
        content_end = heading.content_end;
    }
    std::string_view indent = range_text(text, block.start, atx ? marker_start : content_start);
    // U+FEFF before a setext heading's text, other than the file's byte
    // order mark, is text to a reader: before the "#" run it would make the
    // line a paragraph, so it goes into the heading's text.
    std::string marks_in_text;
    if (!atx) {
        // Only spaces may stand before the "#" run of an ATX line; a setext
        // heading may also start after other white space (a form feed, say),
        // which is dropped rather than turn the new line into paragraph text.
        // The spaces before it stay: they decide, as read, whether the
        // heading may stand in a list item above. The file's byte order mark
        // stays.
        const std::string_view mark = kByteOrderMark;
        const std::size_t kept =
            block.start == 0 && source.bom && indent.starts_with(mark) ? mark.size() : 0;
        const std::size_t spaces = indent.find_first_not_of(' ', kept);
        if (spaces != std::string_view::npos) {
            for (std::size_t at = indent.find(mark, kept); at != std::string_view::npos;
                 at = indent.find(mark, at + mark.size())) {
                marks_in_text += mark;
            }
            indent = indent.substr(0, kept > 0 ? kept : spaces);
        }
        // The byte order mark counts as the three columns of indentation an
        // ATX line may have: a space after it would make the line paragraph
        // text on the next reading. The mark stands in the block or, where
        // the document starts after it, right before the block.
        const bool after_mark = source.bom && block.start == mark.size() && text.starts_with(mark);
        if (kept > 0 || after_mark) {
            indent = indent.substr(0, kept);
        }
    }
    std::string line(indent);
    if (atx) {
        line += range_text(text, marker_start, marker_end);
    } else {
        internal_check(kind.level == 1 || kind.level == 2, "setext heading level out of range");
        line.append(kind.level, '#');
    }

    std::string heading = marks_in_text;
    heading += trim_bytes(range_text(text, content_start, content_end), is_c_locale_space);
    if (options.canonical) {
        heading = canonicalize_emphasis(heading, {}, 0);
    }
    heading = normalize_heading_text(heading);
    if (ends_like_closing_sequence(heading)) {
        return std::nullopt;
    }
    if (!heading.empty()) {
        line += ' ';
        line += heading;
    }
    line += final_line_break(range_text(text, block.start, block.end));
    return line;
}

} // namespace tovrin
