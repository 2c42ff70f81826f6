// Line measures shared by the block planners.
#include "core/wrap/planner_lines.h"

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
        if (!is_blank_line(line.content) && is_only_unicode_white_space(line.content)) {
            return true;
        }
    }
    return false;
}

} // namespace tovrin
