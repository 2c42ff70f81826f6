// The extents of the Markdown blocks that are handed to planning as a whole:
// grid, multiline, simple and pipe tables, footnote definitions, block
// quotes, definition lists and lists, and for the last three whether the
// planners can handle their content at all (the can-plan flag). Each
// function takes the Source, the block's first line index a and the
// exclusive end line of the region being parsed, reads no line at or after
// that end, and returns the block's exclusive end line. They are pure: the
// block parser makes the blocks.
//
// Every walk is one forward pass over the block's lines; a run of blank
// lines is looked past once, so the cost is linear in the lines the block
// covers plus the blank lines after it.
#pragma once

#include "core/source.h"
#include "core/wrap/multiline_start.h"

#include <cstddef>

namespace tovrin {

struct ContainerExtent {
    std::size_t end = 0;   // exclusive end line
    bool can_plan = false; // the planners can handle the block's content
};

// A grid table starting with its top border at line a.
std::size_t grid_table_end(const Source& source, std::size_t a, std::size_t limit);

// A multiline table: the end its start recogniser found (start.found holds).
std::size_t multiline_table_end(const MultilineTableStart& start);

// A simple table: header line a, dash line a + 1, then every non-blank line
// that is no caption line and does not start with ":".
std::size_t simple_table_end(const Source& source, std::size_t a, std::size_t limit);

// A pipe table: header line a, delimiter line a + 1, then every non-blank
// line that contains "|".
std::size_t pipe_table_end(const Source& source, std::size_t a, std::size_t limit);

// Whether a row of the pipe table at line a, ending before line end, opens
// another block: a list item, a quote, an ATX heading or a code fence. pandoc
// reads such a line as a row, cmark-gfm ends the table before it.
bool pipe_table_row_opens_block(const Source& source, std::size_t a, std::size_t end);

// A footnote definition "[^" ... "]:" at line a with its indented
// continuation lines. Where CommonMark reads the document, a line left of
// the note's text column that opens a list or HTML ends it.
std::size_t footnote_definition_end(const Source& source, std::size_t a, std::size_t limit,
                                    bool commonmark);

// A block quote: line a and the directly following quote lines.
ContainerExtent block_quote_extent(const Source& source, std::size_t a, std::size_t limit);

// A definition list: term line a, definition line a + 1, and what follows.
ContainerExtent definition_list_extent(const Source& source, std::size_t a, std::size_t limit);

// A list whose first item line is a. Where CommonMark reads the document
// (`commonmark`), a line that opens with a marker only pandoc reads is text
// of the paragraph above it, not an item.
ContainerExtent list_extent(const Source& source, std::size_t a, std::size_t limit,
                            bool commonmark);

// Whether a line, its indentation removed, goes on with an item's paragraph
// text above it as a lazy line rather than opening a block: neither a block
// start (a marker only pandoc reads is text to CommonMark) nor a line
// holding only a template tag, which stands on its own line.
bool continues_item_text(std::string_view line);

// An item line with nothing but blanks after its marker ("-", "2." alone).
bool is_empty_item_line(std::string_view line);

// Whether the line, its indentation removed, opens a block that may run on
// past its line and that interrupts paragraph text: a code fence, raw HTML
// that only its closer ends, or an HTML block of a block tag.
bool opens_block_past_item(std::string_view rest);

} // namespace tovrin
