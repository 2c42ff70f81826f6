// Shared pieces of the table layouts.
#include "core/wrap/table/table_common.h"

#include "core/directives/comments.h"
#include "core/lines.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/heading_text.h"
#include "core/wrap/inline/composite.h"

#include <algorithm>

namespace tovrin {

// Supplies the steps the table layouts share: reading alignment marks, choosing the output line
// ending, normalising cell text and measuring width. Cell text goes through normalize_table_cell
// before its width is taken, so padding is computed from the trimmed, collapsed form.
// table_line_reach measures whole lines instead, and format_pipe_table calls it on both source and
// result; an Unsure answer for either makes it keep the source unless the two texts are identical.
// The functions share no state.
TableAlignment alignment_from_colons(std::string_view mark) {
    if (mark.empty()) {
        return TableAlignment::None;
    }
    unsigned bits = 0;
    if (mark.front() == ':') {
        bits |= 1U;
    }
    if (mark.back() == ':') {
        bits |= 2U;
    }
    // The two bits match the enumerator values, so the cast needs no table. A lone ":" is both
    // first and last, giving 1 | 2 = 3, Centre.
    return static_cast<TableAlignment>(bits);
}

std::string_view without_line_ending(std::string_view text) {
    // The pair is tested first; otherwise "a\r\n" would lose only its "\n" and keep a stray "\r".
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") {
        return text.substr(0, text.size() - 2);
    }
    if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        return text.substr(0, text.size() - 1);
    }
    return text;
}

void trim_line_ending(std::string& text) {
    text.resize(without_line_ending(text).size());
}

TableLineEnding table_line_ending(std::string_view text, const FormatOptions& options) {
    LineIterator lines{text, 0};
    std::string_view last;
    while (auto line = next_source_line(lines)) {
        // Overwritten on every line, so in a text with mixed endings the last line decides. Empty
        // text leaves it empty and takes the options' newline.
        last = line->terminator;
    }
    if (last.empty()) {
        return TableLineEnding{options.newline, false};
    }
    return TableLineEnding{std::string(last), true};
}

std::string normalize_table_cell(std::string_view raw) {
    std::string_view trimmed = trim_unicode_white_space(raw);
    if (!needs_inline_whitespace_collapse(trimmed)) {
        return std::string(trimmed);
    }
    return collapse_inline_whitespace(trimmed);
}

std::string canonical_table_cell(std::string cell, bool canonical) {
    if (!canonical || cell.find('_') == std::string::npos) {
        return cell;
    }
    return canonicalize_emphasis(cell, {}, 0);
}

std::uint64_t char_display_width_sum(std::string_view text) {
    std::uint64_t width = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        DecodedChar decoded = decode_utf8_char(text, offset);
        width += static_cast<std::uint64_t>(char_display_width(decoded.code_point));
        offset += decoded.length;
    }
    return width;
}

void append_spaces(std::string& out, std::uint64_t count) {
    out.append(static_cast<std::size_t>(count), ' ');
}

TableLineReach table_line_reach(std::string_view text) {
    bool surely_narrow = true;
    LineIterator lines{text, 0};
    while (std::optional<SourceLine> line = next_source_line(lines)) {
        std::string_view content = line->content;
        std::string_view visible = trim_unicode_white_space(content);
        if (visible.empty()) {
            continue;
        }
        // Trailing white space never counts; indentation may. The lower
        // measure leaves out indentation and counts characters of no width
        // as nothing, the upper one keeps indentation, counts each TAB as
        // four columns and takes the larger of the two width measures.
        std::string_view kept = content.substr(
            0, static_cast<std::size_t>(visible.data() - content.data()) + visible.size());
        // Taking the smaller measure means Wide is reported only when both measures exceed the
        // limit.
        std::uint64_t lower =
            std::min<std::uint64_t>(string_display_width(visible), char_display_width_sum(visible));
        if (lower > kPandocTableColumns) {
            return TableLineReach::Wide;
        }
        auto tabs = static_cast<std::uint64_t>(std::count(kept.begin(), kept.end(), '\t'));
        // 70 one-column letters after one TAB give a lower measure of 70 but an upper of at least
        // 74, hence Unsure.
        std::uint64_t upper =
            std::max<std::uint64_t>(string_display_width(kept), char_display_width_sum(kept)) +
            4 * tabs;
        if (upper > kPandocTableColumns) {
            // The loop goes on because a later line may still prove the table Wide, which outranks
            // Unsure.
            surely_narrow = false;
        }
    }
    return surely_narrow ? TableLineReach::Narrow : TableLineReach::Unsure;
}

} // namespace tovrin
