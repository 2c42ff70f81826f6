// Tests on one line of Markdown that tell the block parser which kind of block
// may start there and whether the line may continue a paragraph: list and
// quote markers, code-fence and fenced-div fences, ATX headings, thematic
// breaks, rule and dash lines, grid borders, quote-marker stripping, footnote
// definitions, list-item content and task checkboxes, HTML tag lines,
// attribute lines and template lines. Every test is a pure function of its
// text. A line is the content of one line of a Source, its terminator
// excluded; positions and indentation count bytes.
//
// Character classes: "space" is U+0020 only; "blank" is space or TAB; ASCII
// whitespace is TAB, LF, FF, CR and space; trimming and leading whitespace
// always mean the Unicode White_Space characters.
#pragma once

#include "core/options.h"
#include "core/source.h"
#include "core/wrap/table/text_table.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovrin {

// "[" opens the text and "]:" stands somewhere after it: a link reference or
// footnote definition to the block parser, judged without parsing the label so
// that every reader's spelling of one counts.
bool starts_link_definition(std::string_view text);

// A list marker follows at most three leading spaces.
bool list_marker_after_indent(std::string_view line);

// After at most three leading spaces, one to nine digits and "." or ")" end
// the line, or only spaces and TABs follow. The list-marker grammar wants
// white space after such a marker, yet Markdown readers take the line for an
// empty list item wherever it does not continue a paragraph.
bool is_bare_ordered_marker_line(std::string_view line);

// The first character that is not a space is ">" at byte offset 0 to 3.
bool is_blockquote_marker(std::string_view line);

struct FenceOpener {
    std::size_t run_length = 0; // at least 3
    char fence_char = '`';      // '`' or '~'
};

// A code-fence opener: at most three spaces, then a run of at least three "`"
// or three "~"; after a run of backticks, no backtick on the rest of the
// line. The info string is not examined further.
std::optional<FenceOpener> fence_opener(std::string_view line);

// Absolute byte offsets into the Source text, ends exclusive.
struct AtxHeading {
    std::size_t marker_start = 0; // the "#" run
    std::size_t marker_end = 0;
    std::size_t content_start = 0; // empty content sits at the line end
    std::size_t content_end = 0;
};

// The ATX heading on the given line of the source, if it is one. A leading
// byte-order mark counts toward the indentation of at most three.
std::optional<AtxHeading> parse_atx_heading(const Source& source, std::size_t line_index);

// Three or more of one of "*", "-", "_" with only spaces and TABs around and
// between them, after any leading U+FEFF characters; no indentation limit.
bool is_thematic_break(std::string_view line);

struct FencedDivFence {
    bool is_opener = false;      // ":::" followed by something other than colons
    std::size_t colon_count = 0; // 0 when the line is no fence at all
};

// A fenced-div fence: at most three bytes of leading whitespace, then a run
// of at least three ":". An opener when anything but colons and whitespace
// follows the run; otherwise a line that can close a div of at most
// colon_count colons. A line that is no fence gives {false, 0}.
FencedDivFence fenced_div_fence(std::string_view line);

// Trimmed, at least 3 bytes of only TAB, space, "-", ":" and "=".
bool is_rule_line(std::string_view text);

// is_dash_line (at least two whitespace-separated pieces, each at least 3
// bytes of "-", ":" and "=" with at least one "-" or "=") is the table
// module's, declared in core/wrap/table/text_table.h and included here.

struct GridBorder {
    bool is_border = false;
    std::size_t segments = 0; // non-empty pieces between "+" characters
};

// A grid-table border such as "+---+:==+".
GridBorder grid_border(std::string_view text);

// The content after all nested ">" markers; nothing when the line is no
// quote line or holds a TAB or more than four spaces after a marker.
std::optional<std::string_view> strip_quote_markers(std::string_view line);

// "[^" ... "]:" after at most three bytes of leading whitespace.
bool is_footnote_definition(std::string_view line);

// The byte offset in the line where a list item's content starts (after a
// task checkbox when there is one); one column after the marker when nothing
// follows it, whatever blanks end the line. Nothing when no list marker
// starts the trimmed line.
std::optional<std::size_t> list_item_content(std::string_view line);

struct TaskCheckboxSpan {
    std::size_t from = 0; // inclusive indentation
    std::size_t to = 0;   // exclusive indentation
};

// For a task item ("- [ ] ", "- [x] ", "- [X] "), the indentations at which a
// following line still continues the item's text.
std::optional<TaskCheckboxSpan> task_checkbox_span(std::string_view line);

// The tag name, as written, of a line that opens an HTML block: an opening
// tag whose ">" is on the line, not self-closing, whose end tag is not on the
// same line.
std::optional<std::string> html_block_tag(std::string_view line);

// A tag is opened and the line holds no ">".
bool is_open_tag_line(std::string_view line);

// The text holds "</" name, compared ignoring ASCII case, then ">" after
// optional whitespace.
bool find_html_end_tag(std::string_view text, std::string_view tag_name);

// An attribute line "{" ... "}" of "-", ".class", "#id" and key=value tokens.
bool is_attribute_line(std::string_view text);

// The trimmed line is enclosed in one of the template delimiter pairs.
bool is_template_line(std::string_view line, std::span<const DelimiterPair> pairs);

// The line cannot continue a paragraph (list markers and fences are not
// tested here).
bool line_interrupts_paragraph(std::string_view line);

} // namespace tovrin
