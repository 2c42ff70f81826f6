// The lines of a comment's text as the JSONC and JSON5 projections write
// them: the margin of spaces and tabs trimmed, and a block comment cut at its
// line breaks with the "*" that often starts each of its lines removed.
#pragma once

#include <string_view>
#include <vector>

namespace tovrin {

// Appends one line per source line of a block comment's body (the text
// between "/*" and "*/"): lines end at LF, CR, CR LF, U+0085, U+2028 and
// U+2029; each line loses its margin, then one leading "*", then the margin
// after it. An empty body gives one empty line; a body ending in a line break
// gives no empty line after it. The lines point into `body`.
void split_block_comment_lines(std::string_view body, std::vector<std::string_view>& lines);

} // namespace tovrin
