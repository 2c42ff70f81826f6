// Attribute blocks ("{.class #id key=value}") after links, images and
// headings, rewritten to one canonical form: items separated by single
// spaces, no spaces inside the braces. A quoted value is kept as written,
// blanks included: it is text (an image's alt text is what a screen reader
// says).
#pragma once

#include "core/wrap/inline/scanner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

struct NormalizedAttributeBlock {
    std::uint64_t end = 0; // just after the closing "}"
    std::string text;      // the canonical block, braces included
};

std::optional<NormalizedAttributeBlock> normalize_attribute_block(std::string_view text,
                                                                  std::uint64_t position);
// The same answer, with the closing brace found through the scanner's map.
std::optional<NormalizedAttributeBlock> normalize_attribute_block(InlineScanner& scanner,
                                                                  std::uint64_t position);
// The end of an attribute block opened over lines at position, as a long
// image's block is when its lines are filled at a column: "{", the matching
// "}", a line break between them, and an inside that reads as a valid block
// once each line break is a space, with no brace outside quotes. A blank
// directly before a line break inside a quoted value is refused, since the
// value keeps it while lines joined again lose the blanks that end them.
// Nothing otherwise (a block on one line included).
std::optional<std::uint64_t> attribute_block_over_lines(InlineScanner& scanner,
                                                        std::uint64_t position);
// The items of the inside of a block; nothing when the double quotes do not pair up.
std::optional<std::vector<std::string>> split_attribute_tokens(std::string_view inner);

} // namespace tovrin
