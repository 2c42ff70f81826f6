// The paragraph wrap executor: runs a block's wrap plan for the block's
// effective options and produces the pieces the renderer writes. It settles
// the plan's choices and fallbacks, prepares every paragraph segment, lays it
// out in the wrap mode (lines kept, one line per paragraph, one sentence per
// line, filled to a column, or sentences filled to a column), and makes sure
// no written line would start a Markdown block that was not there: no line
// after a paragraph's first may start like a block in any mode, the first
// line of a paragraph inside a list item or quote may not open a block its
// first source line did not, and where no safe layout exists the whole block
// is written as it was read. A top-level paragraph's first line that starts
// like a block is escaped instead, and the escape counts in the column.
#pragma once

#include "core/document/blocks.h"
#include "core/document/wrap_plan.h"
#include "core/options.h"

#include <optional>
#include <span>
#include <string_view>

namespace tovrin {

// The executed plan, or nothing when the block must be written as it was
// read. block_text is the text the plan was made for; the plan changes only
// by filling the protected-span caches of its paragraph segments.
// A plain paragraph fills its first line `opening_cut` columns narrower.
// `format_child` formats the text of a list item or quote that is written
// as a document of its own; a plan holding such text needs it.
std::optional<WrapResult> wrap_markdown_paragraph(WrapPlan& plan, std::string_view block_text,
                                                  const FormatOptions& options,
                                                  std::span<const DelimiterPair> pairs,
                                                  std::uint64_t opening_cut = 0,
                                                  ChildMarkdownFormatter format_child = nullptr);

// Whether a word ends a sentence: after dropping closing brackets and quotes
// from its end, its last character is ".", "!" or "?".
bool ends_sentence(std::string_view word);

// Whether the word's last four bytes (on a character boundary) are the
// four-byte abbreviation, ignoring ASCII case.
bool ends_with_abbreviation(std::string_view word, std::string_view abbreviation);

} // namespace tovrin
