// Definition lists: terms and other lines are copied without trailing
// whitespace; each definition is one paragraph re-filled behind its marker.
#include "core/wrap/definition_planner.h"

#include "core/ascii.h"
#include "core/lines.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/block_start.h"
#include "core/wrap/planner_lines.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {
namespace {

// A line that opens a definition: fewer than 4 bytes of indentation, then ":"
// or "~" and ASCII whitespace. The line break counts as that whitespace, so a
// marker alone on its line opens an empty definition.
bool is_definition_line(const SourceLine& line) {
    const std::size_t indent = leading_unicode_white_space_bytes(line.content);
    if (indent >= 4 || indent + 1 >= line.line.size()) {
        return false;
    }
    const char marker = line.line[indent];
    return (marker == ':' || marker == '~') && is_ascii_whitespace(line.line[indent + 1]);
}

// Moves an offset back to the start of the UTF-8 character holding it.
std::size_t character_start(std::string_view text, std::size_t offset) {
    while (offset > 0 && !is_char_boundary(text, offset)) {
        --offset;
    }
    return offset;
}

// Whether line `index` ends in a hard line break made of trailing spaces (two
// or more after other text) and the line after it, in the same list, holds
// text: then the break joins the two lines (to a reader without definition
// lists the whole list is one paragraph) and must stay.
bool breaks_into_next_line(const std::vector<SourceLine>& lines, std::size_t index) {
    const std::string_view content = lines[index].content;
    return content.ends_with("  ") && !is_blank_line(content) && index + 1 < lines.size() &&
           !is_blank_line(lines[index + 1].content);
}

// A line copied without its trailing whitespace, except the spaces of a hard
// break into the next line, which the writer keeps.
void copy_line(WrapPlan& plan, std::string_view text, const std::vector<SourceLine>& lines,
               std::size_t index) {
    const SourceLine& line = lines[index];
    const std::string_view kept = breaks_into_next_line(lines, index)
                                      ? line.content
                                      : trim_unicode_white_space_end(line.content);
    if (!kept.empty()) {
        plan_push_verbatim_text(plan, text_fragment_of(text, kept));
    }
    if (!line.terminator.empty()) {
        plan_push_verbatim_text(plan, text_fragment_of(text, line.terminator));
    }
}

// Whether line `index`, indented less than four columns, continues the
// definition's paragraph as the writer writes it: behind blanks at least as
// wide as the marker and its space, opening no block, and no term (a term
// is the line right above a definition line). Judged without trailing
// blanks, which writing trims: a line copied as "1. " is "1." on the next
// run, text that goes on with the definition.
bool is_lazy_continuation(const std::vector<SourceLine>& lines, std::size_t index,
                          std::size_t continuation_width) {
    const std::string_view content = lines[index].content;
    const std::size_t spaces = leading_spaces(content);
    return spaces >= continuation_width && spaces == leading_unicode_white_space_bytes(content) &&
           !starts_block_marker(trim_spaces_and_tabs_end(content.substr(spaces))) &&
           !(index + 1 < lines.size() && is_definition_line(lines[index + 1]));
}

} // namespace

WrapPlan plan_definition_list(std::string_view text, std::optional<std::size_t> follower_indent) {
    const std::vector<SourceLine> lines = split_source_lines(text);
    if (holds_white_space_text_line(lines)) {
        return WrapPlan{};
    }
    // Definitions without a term before them (at the start of a document)
    // are a paragraph to pandoc; re-filled, their lines would read as
    // something else again on the next run.
    if (!lines.empty() && is_definition_line(lines.front())) {
        return WrapPlan{};
    }

    WrapPlan plan = new_segment_sequence();
    // The narrowest text column of a definition written narrower than read.
    std::optional<std::size_t> narrowed_column;
    std::size_t index = 0;
    while (index < lines.size()) {
        const SourceLine& line = lines[index];
        if (!is_definition_line(line)) {
            copy_line(plan, text, lines, index);
            ++index;
            continue;
        }
        const std::size_t indent = leading_unicode_white_space_bytes(line.content);
        const std::string_view indentation = line.content.substr(0, indent);
        const std::string first_prefix = std::string(indentation) + line.content[indent] + ' ';
        const std::string continuation(count_utf8_chars(first_prefix), ' ');
        std::size_t o = indent + 1;
        while (o < line.content.size() && is_ascii_whitespace(line.content[o])) {
            ++o;
        }
        std::vector<LinePiece> pieces;
        pieces.push_back({trim_unicode_white_space_start(line.content.substr(o)), line.terminator});
        const std::size_t first_line = index;
        ++index;
        while (index < lines.size()) {
            const SourceLine& next = lines[index];
            if (is_blank_line(next.content) || is_definition_line(next) ||
                (leading_unicode_white_space_bytes(next.content) < 4 &&
                 !is_lazy_continuation(lines, index, continuation.size()))) {
                break;
            }
            const std::size_t spaces = leading_spaces(next.content);
            std::size_t cut = spaces;
            if (spaces >= 4 || leading_unicode_white_space_bytes(next.content) >= 4) {
                const std::size_t indented = std::max<std::size_t>(spaces, 4);
                cut = character_start(next.content, std::min(indented, o));
            }
            pieces.push_back({next.content.substr(cut), next.terminator});
            ++index;
        }
        if (line.content.size() > indent + 1 && is_blank_line(pieces.front().text)) {
            // A definition with only whitespace after its marker (empty, or
            // going on below): written again the whitespace would end the
            // line and be trimmed, and a marker alone opens no definition,
            // so the next reading would join the line to the term as text.
            // The list is kept as read.
            return WrapPlan{};
        }
        // Two kinds of definition are copied whole. One that opens with a
        // block (a heading, a list, a fence, a list marker alone, which is
        // an empty item whether or not blanks follow it) is block content,
        // not prose:
        // re-filling it would join its lines into that block. One whose last
        // line ends in a hard break and runs straight into another line (a
        // lazy line, a term, the next definition) breaks into that line, and
        // filling would drop the break as the end of its paragraph; copied,
        // the writer keeps it.
        // Judged without trailing blanks, which the writer trims: "~ " is
        // "~" on the next run.
        if (starts_block_marker(trim_spaces_and_tabs_end(pieces.front().text)) ||
            is_lone_list_marker(trim_unicode_white_space(pieces.front().text)) ||
            breaks_into_next_line(lines, index - 1)) {
            for (std::size_t copied = first_line; copied < index; ++copied) {
                plan_push_verbatim_text(plan, text_fragment_of(text, lines[copied].line));
            }
            continue;
        }
        if (o > first_prefix.size()) {
            narrowed_column = std::min(narrowed_column.value_or(o), first_prefix.size());
        }
        plan_push_segment(plan, text, pieces, first_prefix, continuation, false);
    }
    if (follower_indent && narrowed_column && *follower_indent >= *narrowed_column) {
        return WrapPlan{};
    }
    return plan;
}

} // namespace tovrin
