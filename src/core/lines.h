// The line iterator every line-oriented parser uses: lines end at "\n", "\r\n"
// or a lone "\r", and each line keeps its own terminator.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovrin {

struct SourceLine {
    std::string_view line;       // the line including its terminator
    std::string_view content;    // the line without its terminator
    std::string_view terminator; // "\r\n", "\n", "\r" or empty
    std::size_t start = 0;       // offset of the line in the text
};

// Iterator state: the text and the offset of the next line. It can be
// restarted at any line start by setting the position.
struct LineIterator {
    std::string_view text;
    std::size_t position = 0;
};

// Offset of the first "\r" or "\n" at or after from, or npos when there is
// none. Searches for both bytes at once, a machine word at a time.
std::size_t find_line_break(std::string_view text, std::size_t from);

// The number of lines the iterator yields for text, counted a machine word at
// a time without splitting: every line feed, every carriage return not
// followed by a line feed, and the text after the last break, if any.
std::size_t count_source_lines(std::string_view text);

// The next line, advancing the iterator; nothing at the end of the text. The
// empty text has no lines and a text ending in a line break has no empty
// last line.
std::optional<SourceLine> next_source_line(LineIterator& lines);

} // namespace tovrin
