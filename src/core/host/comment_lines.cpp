// Prefixing and trimming of the lines of formatted text that goes back into
// the comments and strings of a host-language file.
#include "core/host/comment_lines.h"

#include "core/lines.h"
#include "core/unicode.h"

namespace tovrin {

std::size_t last_nonblank_line_end(std::string_view text) {
    std::size_t end = 0;
    LineIterator lines{text, 0};
    while (const auto line = next_source_line(lines)) {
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
        if (!line->content.empty()) {
            out.append(prefix);
        }
        out.append(line->line);
    }
    return out;
}

std::string prefix_all_lines(std::string_view text, std::string_view prefix) {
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
