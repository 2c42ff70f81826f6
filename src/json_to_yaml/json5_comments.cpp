// Comment lines of JSON5 whitespace-and-comment runs.
#include "json_to_yaml/json5_comments.h"

#include "core/unicode.h"

namespace tovrin {

namespace {

std::string_view trim_spaces_and_tabs(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return {};
    }
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// The length of the line break at `at` (LF, CR, CR LF, U+0085, U+2028,
// U+2029), or 0.
std::size_t block_line_break_length(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (c == '\n') {
        return 1;
    }
    if (c == '\r') {
        return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    }
    if (c == '\xC2' && at + 1 < text.size() && text[at + 1] == '\x85') {
        return 2;
    }
    if (c == '\xE2' && at + 2 < text.size() && text[at + 1] == '\x80' &&
        (text[at + 2] == '\xA8' || text[at + 2] == '\xA9')) {
        return 3;
    }
    return 0;
}

bool ends_line_comment(std::string_view text, std::size_t at) {
    const char c = text[at];
    return c == '\n' || c == '\r' ||
           (c == '\xE2' && at + 2 < text.size() && text[at + 1] == '\x80' &&
            (text[at + 2] == '\xA8' || text[at + 2] == '\xA9'));
}

} // namespace

void normalize_block_comment_line(std::string_view text, std::vector<std::string>& lines) {
    std::string_view line = trim_spaces_and_tabs(text);
    if (!line.empty() && line.front() == '*') {
        line = trim_spaces_and_tabs(line.substr(1));
    }
    lines.emplace_back(line);
}

void split_comment_lines(std::string_view run, std::vector<std::string>& lines) {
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
            at = end;
            continue;
        }
        const std::size_t body_start = at + 2;
        const std::size_t close = run.find("*/", body_start);
        const std::size_t body_end = close == std::string_view::npos ? run.size() : close;
        const std::string_view body = run.substr(body_start, body_end - body_start);
        if (body.empty()) {
            lines.emplace_back();
        } else {
            std::size_t piece = 0;
            std::size_t i = 0;
            while (i < body.size()) {
                const std::size_t line_break = block_line_break_length(body, i);
                if (line_break == 0) {
                    ++i;
                    continue;
                }
                normalize_block_comment_line(body.substr(piece, i - piece), lines);
                i += line_break;
                piece = i;
            }
            if (piece < body.size()) {
                normalize_block_comment_line(body.substr(piece), lines);
            }
        }
        at = close == std::string_view::npos ? run.size() : close + 2;
    }
}

} // namespace tovrin
