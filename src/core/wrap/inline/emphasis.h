// Emphasis with "*" or "_": the opener run at a position, the closer that ends
// it and the constructs that the search for a closer steps over.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrin {

struct InlineScanner;

struct EmphasisSpan {
    std::uint64_t closer = 0;     // position of the closing run
    std::uint64_t end = 0;        // after the closing run and its trailing punctuation
    std::uint64_t run_length = 0; // length of the opening (and closing) run
};

// True when position is not 0, the character before it is alphanumeric and the
// character at position + run_length exists and is alphanumeric.
bool is_intraword_underscore(std::string_view text, std::uint64_t position,
                             std::uint64_t run_length);

// The emphasis whose opener run starts at position, or nothing. Depth counts
// the enclosing link and emphasis recognisers (0 for callers outside them).
std::optional<EmphasisSpan> emphasis_span_at(InlineScanner& scanner, std::uint64_t position,
                                             std::uint32_t depth = 0);

// The end of a construct that the closer search steps over (reference links,
// links and images, anything from "<" to the next ">", brace groups, template
// comments and LaTeX commands), or nothing.
std::optional<std::uint64_t> emphasis_atom_at(InlineScanner& scanner, std::uint64_t position,
                                              std::uint32_t depth = 0);

} // namespace tovrin
