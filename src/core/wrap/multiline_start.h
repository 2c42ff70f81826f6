// Markdown block starts that need more than one line (pipe, simple, grid and
// multiline tables, definition lists, setext headings) and the extent of a
// raw block (link definitions, captions, display math, LaTeX environments,
// HTML blocks, comments, indented code, table-like lines). Every operation
// takes the Source, zero-based line indexes and a limit, the exclusive index
// of the last line of the region being parsed, and reads no line at or after
// the limit. Each is one forward scan from its first line. A raw block covers
// the lines its scan read; a table test that reads far and finds no table
// stops only at a line that no later start of that kind reads past, so the
// parser asking at every line stays linear.
#pragma once

#include "core/source.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovrin {

// The content of a line as the block tests read it: on the first line of
// the text a byte-order mark is not part of it, as Markdown readers ignore it.
std::string_view block_line_text(const Source& source, std::size_t index);

// Line a starts with "|" and line a + 1 is a delimiter row (hyphens alone,
// a setext underline, are none).
bool is_pipe_table_start(const Source& source, std::size_t a, std::size_t limit);

// Line a is a header (not a caption) and line a + 1 a dash line.
bool is_simple_table_start(const Source& source, std::size_t a, std::size_t limit);

// Line a is a grid border, followed by "|" rows up to a border with the same
// number of segments.
bool is_grid_table_start(const Source& source, std::size_t a, std::size_t limit);

struct MultilineTableStart {
    bool found = false;
    std::size_t end = 0; // exclusive end line of the table when found
};

MultilineTableStart is_multiline_table_start(const Source& source, std::size_t a,
                                             std::size_t limit);

// Line a is a definition-list term: line a + 1 holds ":" or "~" and ASCII
// whitespace after at most three bytes of indentation.
bool is_definition_list_start(const Source& source, std::size_t a, std::size_t limit);

struct SetextHeading {
    std::size_t content_start = 0; // absolute offsets into the Source text
    std::size_t content_end = 0;
    int level = 1; // 1 for "=", 2 for "-"
};

// Line a is paragraph text (no line that starts a block of its own) and line
// a + 1 is a run of "=" or "-" after at most three spaces, followed by
// nothing but spaces and TABs.
std::optional<SetextHeading> parse_setext_heading(const Source& source, std::size_t a,
                                                  std::size_t limit);

// The first non-blank line in [from, to).
std::optional<std::size_t> next_nonblank_line(const Source& source, std::size_t from,
                                              std::size_t to);

// The index after the first line in [from, to) that contains needle; to when
// none does.
std::size_t find_line_containing(const Source& source, std::size_t from, std::size_t to,
                                 std::string_view needle);

// Lines in [from, end) are text to CommonMark (a paragraph, whatever this
// parser reads), which a code fence or raw HTML of a kind that runs through
// blank lines (a raw-text element, a comment, a processing instruction, a
// declaration, CDATA) interrupts: the block then runs on to that fence's or
// HTML's closer, or to the limit, and is written as read. Gives that end
// line, or end when everything opened there closes before it.
std::size_t past_raw_html_opened_within(const Source& source, std::size_t from, std::size_t end,
                                        std::size_t limit);

// "</pre>", "</script>", "</style>" or "</textarea>" with more text after it
// on the line (given without its indentation), or such a tag left
// incomplete ("</pre", "</pre x>"): paragraph text to CommonMark, where only
// the opening tags of these elements open an HTML block, and the end tag
// one only when it stands complete and alone on its line.
bool is_raw_text_end_tag_before_text(std::string_view rest);

// Whether the line opens a raw-text element ("<pre", "<script", "<style",
// "<textarea") after at most three spaces: to CommonMark an HTML block that
// runs to the element's end tag, on the same line or a later one.
bool opens_raw_text_element(std::string_view line);

// Whether the line, after at most three spaces, opens an HTML block only as
// a tag alone on its line ("<br>", "</span>"): no block element's tag, no
// raw-text element, comment, declaration or processing instruction. Such a
// tag cannot interrupt a paragraph to CommonMark: right under paragraph text
// it is more of that text.
bool opens_lone_tag_html_block(std::string_view line);

// Whether text with no indentation opens an ATX heading: one to six "#"
// followed by a space, a TAB or the end of the line.
bool opens_atx_heading(std::string_view text);

// Paragraph text that goes on at line `from` to CommonMark: its exclusive
// end line, at the first blank line or the first line that interrupts the
// paragraph (a code fence, an ATX heading, a thematic break, a quote, a list
// item that may interrupt text, a footnote definition, raw HTML other than a
// lone tag), or after a setext underline, which ends the text as a heading;
// limit when none comes. A delimiter row may make a table of the text, whose
// rows run on to the same lines: the walk goes on past it. `open` tells
// whether the text is still open paragraph text at the end: the walk reached
// limit and met no delimiter row. `underlined` tells whether a setext
// underline ended it (its last line).
struct CommonmarkTextRun {
    std::size_t end = 0;
    bool open = false;
    bool underlined = false;
};
CommonmarkTextRun commonmark_text_run(const Source& source, std::size_t from, std::size_t limit);

// The exclusive end line of the raw block that starts at line a; at least
// a + 1.
std::size_t raw_block_end(const Source& source, std::size_t a, std::size_t limit);

} // namespace tovrin
