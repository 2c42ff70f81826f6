// Where a Markdown paragraph ends: the first following line that is blank,
// a fmt: comment, or that some other block could start at. Most prose lines
// are told apart by their first character alone, which keeps long
// paragraphs cheap; the full list of tests runs only for the others.
#pragma once

#include "core/options.h"
#include "core/source.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace tovrin {

// A pipe table whose rows need not start with "|": line `line` holds a "|"
// and the next line is a delimiter row of "|", "-", ":" and blanks with at
// least one "|" and one "-", or the next line is a GFM delimiter row with as
// many cells as line `line`. Such a table is kept as read.
bool is_loose_pipe_table_start(const Source& source, std::size_t line, std::size_t limit);

// Whether the lines [first, end) hold a "|" and line `end` (below limit)
// could be a table's delimiter row under a line that does: rewritten, the
// paragraph's last line could gain that "|" and head a table on the next run.
bool paragraph_over_delimiter_row(const Source& source, std::size_t first, std::size_t end,
                                  std::size_t limit);

// Whether line `line` is the last text line of a heading whose text began on
// an earlier paragraph line: the next line underlines it, and nothing about
// the line itself would end a paragraph.
bool continues_into_setext_heading(const Source& source, std::size_t line, std::size_t limit,
                                   std::span<const DelimiterPair> template_pairs);

// Whether line `line` (below limit) ends the paragraph before it, by the full
// list of tests. `template_pairs` are the template-line delimiter pairs.
bool line_ends_paragraph(const Source& source, std::size_t line, std::size_t limit,
                         std::span<const DelimiterPair> template_pairs);

// Whether line `line` can be taken into a paragraph without the full list:
// its first character and the next line show that no test can hold.
bool paragraph_line_is_plain(const Source& source, std::size_t line, std::size_t limit,
                             std::span<const DelimiterPair> template_pairs);

// The exclusive end line of the paragraph whose first line is `first`.
std::size_t paragraph_end(const Source& source, std::size_t first, std::size_t limit,
                          std::span<const DelimiterPair> template_pairs);

} // namespace tovrin
