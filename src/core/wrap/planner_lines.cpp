// Line measures shared by the block planners.
#include "core/wrap/planner_lines.h"

#include "core/ascii.h"
#include "core/unicode.h"

#include <optional>

namespace tovrin {

std::vector<SourceLine> split_source_lines(std::string_view text) {
    std::vector<SourceLine> lines;
    lines.reserve(count_source_lines(text));
    LineIterator iterator{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(iterator)) {
        lines.push_back(*line);
    }
    return lines;
}

bool holds_white_space_text_line(const std::vector<SourceLine>& lines) {
    for (const SourceLine& line : lines) {
        // Spaces are white space: the rest after them answers both questions.
        const std::string_view rest = line.content.substr(leading_spaces(line.content));
        if (!is_blank_line(rest) && is_only_unicode_white_space(rest)) {
            return true;
        }
    }
    return false;
}

} // namespace tovrin
