// The unified diff of a file's text against its formatted text, as diff mode
// prints it: a line-based edit script grouped into hunks with three lines of
// context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// One line of a diffed text: its content without the terminator, and whether a
// terminator ended it (only a text's last line can lack one). A line ended by
// CRLF is printed with its CRLF, so that a patch of a CRLF file applies (git
// apply and patch match the carriage return too), every other line with LF;
// lines compare without the terminator: a line ended by CRLF equals the same
// line ended by LF or CR.
struct DiffLine {
    std::string_view content;
    bool terminated = false;
    std::string_view terminator; // empty when not terminated

    friend bool operator==(const DiffLine& a, const DiffLine& b) {
        return a.content == b.content && a.terminated == b.terminated;
    }
};

enum class DiffOpKind : std::uint8_t {
    Equal = 0,
    Delete = 1,
    Insert = 2,
};

// One entry of the edit script. A delete shows an old line, an insert a new
// line, an equal entry the old side's line (with the old side's terminator,
// which is what a patch's context must match).
struct DiffOp {
    DiffOpKind kind = DiffOpKind::Equal;
    DiffLine line;
};

// A hunk: the entries [first, end) of the edit script. Its line numbers are
// computed when it is printed.
struct DiffHunk {
    std::size_t first = 0;
    std::size_t end = 0;
};

// The text's lines in order, split at LF, CRLF or a lone CR. The empty text has
// no lines, and a text ending in a terminator has no empty last line.
std::vector<DiffLine> split_diff_lines(std::string_view text);

// One side's range in a hunk header: "start" for one line, "start,count" for
// more, and "line before the range,0" for an empty range.
std::string diff_range_text(std::size_t start, std::size_t count);

// The complete diff of old_text against new_text: the "---" and "+++" header
// lines naming path, then every hunk. Identical texts give the header alone.
std::string unified_diff(std::string_view path, std::string_view old_text,
                         std::string_view new_text);

} // namespace tovrin
