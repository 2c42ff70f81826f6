// The protected spans of a paragraph: every inline construct whose inside must
// be copied as read and never split by a line break, each with the kind that
// tells paragraph preparation how to treat it. The same scan decides whether
// the paragraph can be wrapped at all and whether its links may be normalised.
#pragma once

#include "core/ascii.h"
#include "core/document/wrap_plan.h"
#include "core/options.h"

#include <span>
#include <string_view>

namespace tovrin {

// The protected spans of `text` (offsets relative to it) under the template
// delimiter pairs in force; pass no pairs to scan without template tags. The
// status is never NotFilled.
ProtectedSpans find_protected_spans(std::string_view text, std::span<const DelimiterPair> pairs);

// The bytes at which an inline construct may start: "!", "$", "*", "<", "[",
// "\", "_", "`", "{", "~".
inline constexpr ByteSet kInlineMarkupStarts("!$*<[\\_`{~");

// Whether c is one of kInlineMarkupStarts.
bool may_start_inline_markup(char c);

// True when the text holds none of the characters that can start inline
// markup: "$", "*", "<", "[", "\", "_", "`", "{", "~", or "!" directly before "[".
bool has_no_inline_markup(std::string_view text);

// True when the text holds an unescaped "<" outside code spans, inline math,
// attribute blocks, reference links and inline links; with skip_html_tags, a
// "<" that opens a complete HTML tag is not raw either.
bool has_raw_angle_bracket(std::string_view text, bool skip_html_tags = false);

} // namespace tovrin
