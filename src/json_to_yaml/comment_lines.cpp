// Comment text cut into the lines that are written.
#include "json_to_yaml/comment_lines.h"

#include "core/ascii.h"
#include "json_to_yaml/line_breaks.h"

namespace tovrin {

namespace {

// Cuts a block comment's body at its line breaks and appends each piece, stripped of its margin,
// to the caller's vector as views into the body, so the body must outlive the lines.
std::string_view without_margin(std::string_view piece) {
    std::string_view line = trim_spaces_and_tabs(piece);
    // One star goes and no more: "** a" gives "* a".
    if (line.starts_with('*')) {
        line = trim_spaces_and_tabs(line.substr(1));
    }
    return line;
}

} // namespace

void split_block_comment_lines(std::string_view body, std::vector<std::string_view>& lines) {
    if (body.empty()) {
        lines.emplace_back();
        return;
    }
    std::size_t piece_start = 0;
    std::size_t i = 0;
    while (i < body.size()) {
        const std::size_t length = line_break_length(body, i);
        if (length == 0) {
            ++i;
            continue;
        }
        lines.push_back(without_margin(body.substr(piece_start, i - piece_start)));
        // Steps over the whole break, so CR LF ends one line, not two.
        i += length;
        piece_start = i;
    }
    // "a\n" leaves piece_start at the end and gives one line; "a\n\nb" gives three, the middle one
    // empty.
    if (piece_start < body.size()) {
        lines.push_back(without_margin(body.substr(piece_start)));
    }
}

} // namespace tovrin
