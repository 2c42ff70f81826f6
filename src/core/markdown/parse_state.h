// The working state of one Markdown block parse, shared by the modules that
// read its lines: the document being built, the directive tracker of the
// region, where the parse stands in the line table and what the blocks read
// so far leave right above the current line.
#pragma once

#include "core/diagnostic.h"
#include "core/directives/tracker.h"
#include "core/document/document.h"
#include "core/markdown/block_parser.h"
#include "core/options.h"
#include "core/source.h"
#include "core/wrap/multiline_start.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrin {

struct MarkdownParse {
    const Source& source;
    const Config& config;
    FormatOptions options; // the caller's, with the source's newline
    MarkdownHostByte host_byte = 0;
    Document document;
    DirectiveTracker tracker;
    std::uint64_t start = 0; // the region's byte range
    std::uint64_t end = 0;
    std::size_t first_line = 0; // the region's first line index
    std::size_t end_line = 0;   // the first line index past the region
    std::size_t line = 0;       // the line being dispatched
    // Lists separated only by blank lines read as one list elsewhere: they
    // are planned together or all kept as read. The extents of such a group,
    // found at its first list, wait here for their turn.
    std::vector<std::pair<std::size_t, std::size_t>> list_group{}; // (first line, end line)
    std::size_t list_group_next = 0;
    bool list_group_can_plan = false;
    // A list or definition list came before: an indented paragraph here
    // may belong to one of its items or definitions.
    bool after_list = false;
    // A thematic break stands where a "---" line would open metadata: on the
    // region's first line, or right over a line that is not blank. Every
    // break of the region is then written as read, so that rewriting breaks
    // can never pair two of them into a metadata block.
    bool breaks_as_read = false;
    // The end of the last setext heading written as read because its text
    // may continue the text above, when its underline interrupts nothing
    // there either (no thematic break): a line right under it may continue
    // that text too.
    std::optional<std::uint64_t> open_heading_end{};
    // In a document pandoc reads, the end of the last block that stands
    // right under paragraph text and that pandoc reads as more of that text
    // (a list or a quote cannot interrupt a paragraph there, nor can a
    // comment, a heading or a footnote): a line right under it goes on with
    // the same text.
    std::optional<std::uint64_t> pandoc_text_end{};
    // In a document CommonMark reads, the end of the last footnote
    // definition or of the last block after it that the note still holds
    // or that goes on lazily with its text there (text right under it, and
    // indented lines right under such text or after blank lines): text
    // right under that block may go on with a paragraph of the note.
    std::optional<std::uint64_t> note_text_end{};
    // In a document CommonMark reads, the end of the last block whose last
    // line is paragraph text of the region's own level that is still open
    // there: a tag alone on the line right under it is more of that text.
    std::optional<std::uint64_t> commonmark_text_end{};
    // In a document CommonMark reads, the end of the last block that it ends
    // on its last line, leaving nothing open there (a heading, a break, a
    // closed fence, indented code): a line right under it starts anew.
    std::optional<std::uint64_t> commonmark_closed_end{};
    // In a document CommonMark reads, the last run of paragraph text that a
    // div opener's line starts or goes on with, as [from, end) lines (see
    // commonmark_text_run): an opener further down in the same run ends
    // where it does, so each run is walked once.
    std::size_t div_text_run_from = 0;
    CommonmarkTextRun div_text_run{};
    // The end of the last paragraph that stands right under a list or a
    // quote, or right under such a paragraph: its lines go on lazily with
    // the text in the list or quote, where no delimiter row heads a table.
    std::optional<std::uint64_t> lazy_text_end{};
    // In a document pandoc reads, per list marker line once a list has been
    // walked over it: 0, or one more than the end of the walk shifted left
    // by one with whether the lines after it to that end hold a line that a
    // rewritten list moves for pandoc in the lowest bit.
    std::vector<std::uint64_t> pandoc_moves_after_marker{};
    // The last walk back over link and note definitions right under each
    // other: the index of the block it started from and of the block above
    // the definitions, where it stopped. A later walk that reaches the same
    // start goes on from there, so each block is passed once.
    std::pair<std::size_t, std::size_t> last_definitions_walk{0, 0};
    // The last list looked into for a pandoc table's dash line in the lines
    // that end it: its start, plus one (0 for none), its end, and what was
    // found.
    std::pair<std::pair<std::size_t, std::size_t>, bool> last_dash_line_list{{0, 0}, false};
    // The last run of lines with text looked for: its first line and its
    // end (a blank line or the region's end).
    std::pair<std::size_t, std::size_t> last_text_run{1, 0};
};

// A line's content, without its terminator.
std::string_view parse_line_text(const MarkdownParse& parse, std::size_t line);
// The part of a line's content inside the region: the first line of a region
// that starts within it (after a byte-order mark) loses what comes before.
std::string_view region_line_text(const MarkdownParse& parse, std::size_t line);
// The offset where a line starts, and where its span ends (after its
// terminator); for the end line itself, the region's end.
std::uint64_t parse_line_start(const MarkdownParse& parse, std::size_t line);
std::uint64_t parse_line_span_end(const MarkdownParse& parse, std::size_t line);

// Pushes a Markdown-family block over [start, end) with the given state.
void push_markdown_block(MarkdownParse& parse, BlockVariant variant, MarkdownBlockCategory category,
                         std::uint64_t start, std::uint64_t end, std::uint32_t state);

// The block state for a target: 0 for a block, 255 for a line that leaves
// pending directives pending.
std::uint32_t take_block_state(MarkdownParse& parse, DirectiveTargetKind target);

// An error of the parse at a byte offset of the source.
Diagnostic parse_error_at(const MarkdownParse& parse, std::uint64_t offset, std::string message);

// Whether the line above the current one, inside the region, holds text:
// whatever block it ends (a shortcode may stop before its line does), the
// current line sits directly under it.
bool directly_after_block(const MarkdownParse& parse);

// Whether the current line stands directly under a list or a block quote.
bool directly_after_list_or_quote(const MarkdownParse& parse);

// Whether the current line stands directly under a list or a block quote,
// or under a paragraph that goes on lazily with their text (see
// MarkdownParse::lazy_text_end).
bool directly_under_lazy_text(const MarkdownParse& parse);

// Whether the current line stands directly under a list whose last lines
// are a footnote definition's text: it goes on lazily with that text.
bool directly_under_list_note_text(const MarkdownParse& parse);

// Whether the current line stands directly under a footnote definition, or
// under a block that CommonMark reads as part of it or as lazily going on
// with its text (see MarkdownParse::note_text_end).
bool directly_under_note_text(const MarkdownParse& parse);

// Whether the current line stands after blank lines under such a block,
// where a line indented like code reaches the note again.
bool under_note_text_past_blanks(const MarkdownParse& parse);

// Whether the block right before the current line (no blank line between)
// is one whose last line a following text line could continue: anything
// but a blank line, a heading, a break, a closed fence or div, front matter
// or a comment. A setext heading written as read for continuing such text
// may leave it open (see open_heading_end).
bool follows_open_text(const MarkdownParse& parse);

// The end of the lines with text from `line` on (a blank line or the
// region's end): pandoc goes on with a list item's text over them.
std::size_t text_run_end(MarkdownParse& parse, std::size_t line);

} // namespace tovrin
