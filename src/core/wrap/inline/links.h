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

// Where the "]" that closes an inline link's text and the ")" that closes its
// destination stand.
struct LinkBrackets {
    std::uint64_t close = 0;
    std::uint64_t destination_end = 0;
};

// link_span_at(scanner, position, validate_text) for an inline link or image
// that link normalisation found already in its normal form (see
// NormalizedLink::as_read) in an earlier reading of the same bytes, from its
// "[" to its ")", with these brackets. The searches for the brackets read
// nothing else, its destination parses to itself, and its text is plain:
// validating it spends its length and one of the work budget and nothing
// else. The same answer, with the same memo and budget kept, without reading
// the link again.
std::optional<std::uint64_t> normal_link_span_at(InlineScanner& scanner, std::uint64_t position,
                                                 LinkBrackets brackets, bool validate_text);

} // namespace tovrin
