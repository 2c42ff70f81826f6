// The line iterator every line-oriented parser uses: lines end at "\n", "\r\n"
// or a lone "\r", and each line keeps its own terminator.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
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
// none. Searches for both bytes at once, sixteen or eight bytes at a time.
std::size_t find_line_break(std::string_view text, std::size_t from);

// Offset of the last "\r" or "\n" in text[from, to), or npos when there is
// none: find_line_break searching backwards, sixteen or eight bytes at a time.
std::size_t find_last_line_break(std::string_view text, std::size_t from, std::size_t to);

// Whether the text holds a "\r" or a "\n".
inline bool holds_line_break(std::string_view text) {
    return find_line_break(text, 0) != std::string_view::npos;
}

// Whether a line break in text[start, end) follows a space or a TAB: a line
// that ends in a blank. Searched within the range only.
bool blank_ends_line_within(std::string_view text, std::size_t start, std::size_t end);

// The first line of the text, without its line break.
inline std::string_view first_line_of(std::string_view text) {
    return text.substr(0, find_line_break(text, 0));
}

// The number of lines the iterator yields for text, counted a machine word at
// a time without splitting: every line feed, every carriage return not
// followed by a line feed, and the text after the last break, if any.
std::size_t count_source_lines(std::string_view text);

// The next line, advancing the iterator; nothing at the end of the text. The
// empty text has no lines and a text ending in a line break has no empty
// last line.
std::optional<SourceLine> next_source_line(LineIterator& lines);

// Whether a line (without its terminator) is blank to a Markdown reader:
// empty or only spaces and TABs. Any other white space, such as a no-break
// space, is text: a line of it continues a paragraph or a list item.
bool is_blank_line(std::string_view content);

// Columns of the line's leading spaces and TABs, a TAB reaching the next
// multiple of four.
std::size_t indent_columns(std::string_view line);
// The same for a line known to open with `spaces` spaces.
std::size_t indent_columns(std::string_view line, std::size_t spaces);

// Whether the text ends in "\n" or "\r".
bool ends_with_line_break(std::string_view text);

// The line break that ends the text: its last "\r\n", "\n" or "\r", or the
// empty view at its end when it stops mid-line. The view lies inside text.
std::string_view final_line_break(std::string_view text);

// Whether the text's last line ends with a line break after trailing
// blanks that end in two spaces and follow other text on that line: a hard
// line break when the next line continues the paragraph.
bool ends_in_hard_break(std::string_view text);

// Gives a non-empty text that stops mid-line the given line break; an empty
// text or one that already ends in a break is left alone.
void ensure_line_break(std::string& text, std::string_view ending);

// The text with every line feed that no carriage return precedes turned into
// "\r\n": an outside program's LF answer written into a CRLF file. CR LF
// pairs and lone CRs stay as they are.
std::string with_crlf_line_breaks(std::string_view text);

} // namespace tovrin
