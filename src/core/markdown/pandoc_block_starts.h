// What pandoc reads differently where a block may start, in the documents it
// reads (R Markdown and Quarto): a list cannot interrupt a paragraph, a
// heading or a quote is more text right under text, line blocks, simple and
// multiline tables that no other reader sees, div openers and fence info
// strings pandoc reads as text, a block tag that ends a line's block. The
// block parser asks these before it takes a line for the block other readers
// see, and keeps as read what a rewrite would change for pandoc. Every test
// answers false (or the current line) when the parse is not for pandoc.
#pragma once

#include "core/document/document.h"
#include "core/markdown/parse_state.h"
#include "core/wrap/block_start.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovrin {

// The text after a block element's tag that opens the line, white space
// aside, trimmed; or after a comment or a processing instruction closed on
// the line, which pandoc reads the same way. Nothing when the line opens
// with none of them.
std::optional<std::string_view> after_pandoc_block_tag(std::string_view text);

// Whether the line above is a pandoc line block's ("|" and a space at the
// margin): pandoc joins a line under it that opens with white space to it,
// and that line, written without its indentation, would end the line block
// and be read on its own ("(x)" then opens a list).
bool under_line_block_line(const MarkdownParse& parse);

// Whether the line above ends with the "?>" that closes a processing
// instruction. Pandoc skips the indentation of the line under it in a way
// that changes how it reads later lines (a comment opening a line after the
// next blank line becomes a block of its own, not inline HTML in a
// paragraph), so that indentation must stay.
bool under_processing_instruction(const MarkdownParse& parse);

// Whether, in a document pandoc reads, the current line stands right under
// a list (or lines kept as read after a list) whose last line holds only
// dashes, link or note definitions between aside: under a line of an item's
// text pandoc reads them as a simple table's dash line, and the lines below
// as its rows, lazy lines of the item that a rewrite would join.
bool under_pandoc_dash_line_in_list(MarkdownParse& parse);

// Whether, in a document pandoc reads, a paragraph on the current line opens
// the file with "%", after indentation or not: at the file's first byte
// pandoc reads such lines as a title block (title, authors, date), which
// filling would merge, and written without the indentation they would
// become one.
bool opens_pandoc_title_block(const MarkdownParse& parse, std::string_view text);

// Whether, in a document pandoc reads, the line stands right under text
// that pandoc continues with it: open text (see follows_open_text), a
// comment line with text after it, or a heading line right under other
// text (pandoc wants a blank line before a heading).
bool follows_pandoc_text(const MarkdownParse& parse);

// Whether, in a document pandoc reads, the line stands right under a block
// that pandoc reads as text it continues: a paragraph, a quote's last line,
// a raw HTML or table-like line, or a block that is itself more of such
// text. A list cannot interrupt a paragraph there: its rewritten bullets,
// its hard breaks dropped at an item's end and its joined lines would all
// change that text. A list right under a list that pandoc reads as one
// starts a list there too.
bool list_under_pandoc_text(const MarkdownParse& parse);

// Whether, in a document pandoc reads, a line of the list block over lines
// [begin, end) ends in a hard break right over an item line, the line after
// the block included. Pandoc keeps such a break at the end of an item's
// text, where the rewritten item drops it.
bool hard_break_over_pandoc_item(const MarkdownParse& parse, std::size_t begin, std::size_t end);

// Whether, in a document pandoc reads, the list block over lines [begin,
// end) holds a line of dash runs with blanks between them ("- -") right
// under a line with text: pandoc reads the two as a simple table's header
// and dash line in the item, where this parser reads nested empty items.
bool list_holds_pandoc_dash_line(const MarkdownParse& parse, std::size_t begin, std::size_t end);

// Whether, in a document pandoc reads, the list block over lines [begin,
// end) holds an empty bullet item that a rewrite would not write as read:
// "*" or "+" becomes "-", which under a line of text is a setext underline
// to pandoc, and the blanks after the marker go, which pandoc counts when
// it decides whether the lines below belong to the item.
bool empty_bullet_changes_for_pandoc(const MarkdownParse& parse, std::size_t begin,
                                     std::size_t end);

// Whether, in a document pandoc reads, the list block over lines [begin,
// block_end), with the lines of text right under it that pandoc goes on
// with, holds a line that the rewrite moves into or out of an item for
// pandoc, which counts an item's lines from the column of its text: a line
// that starts at or past the column one blank after a marker, yet left of
// the text after the marker's several blanks; or a lone marker right under
// text ("1)" alone), which pandoc reads as an item even where the line
// goes on with an item's text here.
bool list_moves_pandoc_lines(MarkdownParse& parse, std::size_t begin, std::size_t block_end);

// Whether, in a document pandoc reads, the list block over lines [begin,
// end) holds an item whose marker ends its line, not even a blank after it
// ("-", "1."), with a line after a blank line at or past the column right
// after the marker (the first line after the blank lines under the block
// included). Pandoc counts such an item's lines from that column; the
// rewrite puts a blank after the marker and counts one column further, so
// each such line would start one column further left in the item, or
// leave it: a "|" would open a line block, a line would stop being code.
// A marker line right at the column after the marker, blank lines above it
// or not, opens an item inside that item to pandoc and a sibling item once
// rewritten.
bool bare_marker_item_shifts_pandoc_lines(const MarkdownParse& parse, std::size_t begin,
                                          std::size_t end);

// Whether, in a document pandoc reads, a setext heading's text line or its
// underline is indented. Pandoc reads no underline after indentation (the
// two lines are a paragraph there, or a simple table), and no "#" line
// either: the heading rebuilt with the text's indentation would be text.
bool indented_pandoc_setext_heading(const MarkdownParse& parse, std::size_t line);

// Whether, in a document pandoc reads, the setext heading at `line` is a
// simple table there: an indented line of dashes under a text line opens a
// table whose rows run to the next blank line, where a rewritten row would
// change a cell (a hard break written as a backslash shows the backslash).
bool pandoc_simple_table_under_text(const MarkdownParse& parse, std::size_t line);

// Whether, in a document pandoc reads, the line is underlined: the next
// line holds only "=" or only "-" from its first column on, blanks after
// them aside. Pandoc reads a setext heading there before anything else the
// line may start, a footnote included.
bool underlined_for_pandoc(const MarkdownParse& parse, std::size_t line);

// Whether, in a document pandoc reads, a quote's last line (`line`) is
// underlined there: the next line holds only "=" or only "-", at any
// indentation, which pandoc takes into the quote as a lazy line.
bool quote_underlined_for_pandoc(const MarkdownParse& parse, std::size_t line);

// In a document pandoc reads, the end of a line block that opens on the
// current line and goes on over a line that opens with a blank, or that goes
// on over the current line, right under a line block's line that another
// block holds here; the current line when there is no such block. Every such line, a line of blanks
// too, is more of the line above to pandoc, whatever block it would start here (a quote, a rule, a
// list item): written without its indentation, it would end the line block. So the block is written
// as read.
std::size_t continued_line_block_end(const MarkdownParse& parse);

// In a document pandoc reads, the end of the lines written as read from a
// line that starts with a block element's tag: pandoc reads the tag as raw
// HTML and whatever follows it on the line as the start of another block,
// which may be a list item ("</pre>2. word", "<div>(x)") whose later lines,
// past blank ones, are indented into it. Those lines run to the first line
// that starts at the margin after a blank line. A closing tag alone on its
// line is a block of one line; the current line otherwise (an opening tag
// alone is an HTML block).
std::size_t pandoc_block_tag_end(const MarkdownParse& parse);

// Whether, in a document pandoc reads, a fence opener is text there: its
// info string is more than one word and no attribute list ("```a b"), or
// a "~" fence, or an indented "`" one, stands right under text it cannot
// interrupt. Its lines are then paragraph text to pandoc, where the blanks
// that end the opener or the closer are a hard break that a tidied fence
// line would drop.
bool fence_is_pandoc_text(const MarkdownParse& parse, std::string_view text,
                          const FenceOpener& opener);

// Whether, in a document pandoc reads, a fenced div opener is text there:
// what follows its colons is no div name ("::: a b"), it is indented (pandoc
// opens divs at the margin only), or it stands right under text it cannot
// interrupt. Its lines, to the closer, are then more text to pandoc, which a
// rewrite of the blocks inside would change.
bool div_is_pandoc_text(const MarkdownParse& parse, std::string_view text);

// The end of the lines written as read for a fence that pandoc reads as
// text, opened on line `line` and closed here at line `closing`. A "`"
// closer opens a fence to pandoc (one that interrupts text), closed at the
// next fence line that could close it: the lines run to that line, past
// which both readings agree. Over a dash line the opener heads a simple
// table to pandoc, and the lines run on to at least its last row.
std::size_t pandoc_text_fence_end(MarkdownParse& parse, std::size_t line, std::size_t closing);

// Whether a line holds the start or end tag of a block element anywhere:
// pandoc ends inline text at such a tag, so a line holding one is no
// heading's text there.
bool holds_block_element_tag(std::string_view text);

// Whether a line leaves a bracket or a code span open at its end, which
// pandoc reads on over the line break (a link's text, a span, code): a
// heading's text line that does so is no heading there, since pandoc's
// heading text ends at the line's end. Backslash escapes count; a
// backtick run without a closer on the line counts as open.
bool opens_pandoc_inline_past_line(std::string_view text);

// In a document pandoc reads, the end of a simple table that opens on line
// `line`: a header line, a dash line under it (up to three spaces, then runs
// of "-" with blanks between and after them) and rows from the line under the dashes to the next
// blank line. Pandoc tries tables before indented code and rules, so the
// header may be indented code here, or any text line; it reads a heading
// instead where the dashes are one run at the margin, unless the header
// holds a block tag, at which pandoc ends a heading's text (see
// holds_block_element_tag) or leaves inline markup open past its end (see
// opens_pandoc_inline_past_line). Its rows, cut at the dash runs' columns, would
// change with any rewrite. `line` when there is no such table.
std::size_t pandoc_simple_table_end(MarkdownParse& parse, std::size_t line);

// In a document pandoc reads, the end of a multiline table without a header
// that opens on the current line: a dash line (as a simple table's)
// that no bullet item opens, a line of text right under it and rows down
// to the next dash line, which closes the table. Pandoc cuts the rows at
// the dash runs' columns and aligns each column by where its text stands,
// which any rewrite would change. The current line when there is no such
// table, or where a row opens a code fence, which other readers run on
// past the closing dashes.
std::size_t pandoc_multiline_table_end(const MarkdownParse& parse);

// Whether, in a document pandoc reads, the paragraph over lines [line,
// end) starts the content of a quote whose last line above holds no text
// ("> " alone, "- > "), and a quote line that pandoc reads as a setext
// underline ("> -") stands right under it. Pandoc reads the paragraph's
// lines as that quote's, a heading when they are one line: re-filled, they
// would become a heading or stop being one.
bool paragraph_over_quoted_underline(const MarkdownParse& parse, std::size_t line, std::size_t end);

// Whether a note marker ("[^") stands in lines [begin, end) after the
// first line's first `skip` bytes.
bool holds_note_marker(const MarkdownParse& parse, std::size_t begin, std::size_t end,
                       std::size_t skip);

// Whether, in a document pandoc reads, the paragraph over lines [line,
// end) stands right under a footnote definition and holds a note marker
// ("[^a]"): pandoc reads the lines as more of the note's text, which ends
// at a line that opens with a note marker, so a re-filled line that moves
// a marker to or from a line start would move the note's end. So would a
// note's own re-filled text holding a marker after its label.
bool note_marker_in_pandoc_note_text(const MarkdownParse& parse, std::size_t line, std::size_t end);

// Whether, in a document pandoc reads, the paragraph over lines [line, end)
// goes on with text above it there (see follows_pandoc_text) and holds a
// "*" or "_" outside code that may be emphasis (not a "_" inside a word).
// Pandoc pairs emphasis runs across the whole text, so a run
// this paragraph pairs on its own may open emphasis there, before a line
// break that filling would turn into a space (or after a space that filling
// would turn into a line break).
bool emphasis_run_in_pandoc_continued_text(const MarkdownParse& parse, std::size_t line,
                                           std::size_t end);

// Whether, in a document pandoc reads, a block read here as other text
// opens with a list marker that pandoc reads as an item ("(x)", "b.",
// "#.", a marker alone), which the indented lines after it may go on with.
// So does a list marker after the "?>" that ends a processing instruction,
// or after a block element's tag that opens a line of the block: pandoc
// reads the instruction or the tag as raw HTML and the rest of its line as
// a block of its own. A rule of dashes ("- - -") opens none: pandoc takes
// it for a rule before an item, and under text for more of that text.
bool opens_pandoc_list(const MarkdownParse& parse, const MarkdownBlock& block);

// Whether pandoc reads a block of this kind, right under paragraph text, as
// more of that text: it needs a blank line before it to start there.
bool continues_pandoc_text(const MarkdownBlock& block);

} // namespace tovrin
