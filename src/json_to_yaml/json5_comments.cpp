// Comment lines of JSON5 whitespace-and-comment runs.
#include "json_to_yaml/json5_comments.h"

#include "core/unicode.h"
#include "json_to_yaml/comment_lines.h"
#include "json_to_yaml/line_breaks.h"

namespace tovrin {

namespace {

bool ends_line_comment(std::string_view text, std::size_t at) {
    const char c = text[at];
    return c == '\n' || c == '\r' || starts_line_separator(text, at);
}

} // namespace

void split_comment_lines(std::string_view run, std::vector<std::string>& lines) {
    std::vector<std::string_view> block_lines;
    std::size_t at = 0;
    while (at < run.size()) {
        if (run[at] != '/' || at + 1 >= run.size() || (run[at + 1] != '/' && run[at + 1] != '*')) {
            ++at;
            continue;
        }
        if (run[at + 1] == '/') {
            std::size_t end = at + 2;
            while (end < run.size() && !ends_line_comment(run, end)) {
                ++end;
            }
            lines.emplace_back(trim_unicode_white_space(run.substr(at + 2, end - at - 2)));
            // The line break itself is left for the outer loop, which skips it like other
            // whitespace.
            at = end;
            continue;
        }
        const std::size_t body_start = at + 2;
        const std::size_t close = run.find("*/", body_start);
        // Without a closer the body runs to the end of the run.
        const std::size_t body_end = close == std::string_view::npos ? run.size() : close;
        // The split appends, so lines of the previous block comment must go first.
        block_lines.clear();
        split_block_comment_lines(run.substr(body_start, body_end - body_start), block_lines);
        for (const std::string_view line : block_lines) {
            lines.emplace_back(line);
        }
        at = close == std::string_view::npos ? run.size() : close + 2;
    }
}

} // namespace tovrin
