// Inline links, images and bracketed text: where one starts at a position and
// where it ends, trailing punctuation included. Recognising an inline link may
// validate its text through link-text normalisation, which in turn steps over
// emphasis and nested images; the depth argument bounds that mutual recursion.
#pragma once

#include <cstdint>
#include <optional>

namespace tovrin {

struct InlineScanner;

// How deep link recognition, link-text normalisation and emphasis may call
// each other. A construct that would need a deeper look is no construct, so
// the text around it is left as written.
inline constexpr std::uint32_t kMaxInlineNesting = 12;

// The end of the inline link, image, full reference link or bracketed text
// that starts at position ("[" or "!["), extended over trailing punctuation.
// With validate_text set, the text of an inline link or image must pass link
// text normalisation. Depth counts the enclosing recognisers (0 for callers
// outside this family).
std::optional<std::uint64_t> link_span_at(InlineScanner& scanner, std::uint64_t position,
                                          bool validate_text, std::uint32_t depth = 0);

} // namespace tovrin
