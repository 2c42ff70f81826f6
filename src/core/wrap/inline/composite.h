// The composite question whether any inline construct (other than inline links
// and bare bracketed text) starts at a position, and the whitespace collapsing
// that keeps such constructs whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

struct InlineScanner;

// The end of the first construct found at position, asking for a reference
// link, attribute block, strikethrough, autolink, HTML element, HTML tag (to
// the first ">"), code span, inline math, emphasis (with trailing punctuation)
// and LaTeX command, in that order.
std::optional<std::uint64_t> inline_construct_at(InlineScanner& scanner, std::uint64_t position,
                                                 std::uint32_t depth = 0);

// False when the text is already collapsed: empty, or no blank at either end,
// no TAB, line feed or carriage return and no two spaces in a row.
bool needs_inline_whitespace_collapse(std::string_view text);

// The text with leading and trailing blanks removed and every inner run of
// blanks outside inline constructs turned into one space.
std::string collapse_inline_whitespace(std::string_view text, std::uint32_t depth = 0);

// The same, with emphasis and strikethrough opened: the blanks inside them
// are collapsed as well, while code spans, tags, links and math stay whole.
std::string collapse_whitespace_inside_emphasis(std::string_view text);

// The same for a link, image or bracketed text written over lines, with the
// blanks of its bracketed text collapsed too: joined onto one line, an
// emphasis delimiter in it may pair with one outside, so no blank in it is
// sure to stay inside a pair.
std::string collapse_whitespace_inside_link(std::string_view text);

// Whether collapse_whitespace_inside_emphasis keeps blanks inside bracketed
// text that closes after the closer of an emphasis pair opened before it
// (the "**" of "*a **[b  c**]*"). Such text reads two ways: with a line
// break splitting the outer pair, the inner pair hides the "[" and its
// blanks are plain text; joined into the pair again, the bracket is whole.
// Which one the next run sees depends on where lines break.
bool emphasis_keeps_crossed_bracket_blanks(std::string_view text);

} // namespace tovrin
