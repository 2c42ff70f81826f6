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
