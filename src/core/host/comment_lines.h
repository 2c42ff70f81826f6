// Line-level helpers for Markdown and YAML carried in the comment lines and
// strings of a Python or R file: the extent of a comment block, the reading
// of one "#|" line, common indentation and its span, the end of a text's last
// non-blank line, and the two ways of putting a prefix back before every line
// of formatted text.
#pragma once

#include "core/source.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// The leading run of Unicode White_Space, copied.
std::string leading_whitespace(std::string_view text);

// The longest leading white space shared by the non-blank lines (tabs and
// spaces are not equated); empty when no line is non-blank.
std::string common_indent(std::string_view text);

// A run of comment lines beginning at line i: all "#|" lines or all other
// comment lines, ended by a blank line, a line that is not a comment, or a
// change between the two sorts. From the start of line i to the end of its
// last line, terminator included.
std::optional<ByteRange> comment_block_extent(const Source& source, std::size_t line_index,
                                              std::size_t line_limit);

struct HashpipeLine {
    std::string_view prefix;  // indentation, "#|" and one following space if any
    std::string_view content; // the rest of the text

    friend bool operator==(const HashpipeLine&, const HashpipeLine&) = default;
};

// One chunk-option line ("#|" after indentation only) split after its marker.
std::optional<HashpipeLine> parse_hashpipe_line(std::string_view text);

// The span of the first `length` bytes of the first non-blank line of a body
// found at body_start..body_end of source_text whose text (as read, before
// any change) is body_text; the empty span at the body start when the length
// is 0 or no line is non-blank.
Span first_line_indent_span(std::string_view source_text, std::size_t body_start,
                            std::size_t body_end, std::string_view body_text, std::size_t length);

// The offset just after the line break of the last line whose content is not
// blank (Unicode White_Space); the text's length when that line has no break;
// 0 when no line is non-blank.
std::size_t last_nonblank_line_end(std::string_view text);

// Every line with non-empty content gets the prefix before it; empty lines
// keep only their break. An empty prefix leaves the text as it is.
std::string indent_nonblank_lines(std::string_view text, std::string_view prefix);

// Every line gets the prefix before it; an empty line gets the prefix without
// its trailing white space, so "# " puts a lone "#" on an empty line.
std::string prefix_all_lines(std::string_view text, std::string_view prefix);

} // namespace tovrin
