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
// The items of the inside of a block; nothing when the double quotes do not pair up.
std::optional<std::vector<std::string>> split_attribute_tokens(std::string_view inner);

} // namespace tovrin
