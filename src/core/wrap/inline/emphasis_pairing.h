// Which "*", "_" and "~" delimiter runs of a text a CommonMark (GFM) reader
// pairs into emphasis, strong emphasis and strikethrough: the flanking rules,
// the underscore rules inside words, the rule of 3 and the delimiter stack
// with link brackets, with code spans, autolinks and raw HTML read as such.
//
// The formatter's own emphasis recogniser is simpler than that reading; a
// rewrite of emphasis delimiters asks this one whether a renderer sees the
// same emphasis, and whether it still sees it after the rewrite.
//
// Some constructs depend on what the text alone cannot tell: a bracket that
// is a link only when a reference definition exists elsewhere, a bare URL
// that the autolink extension may take, markup that looks like HTML but that
// the reader here does not take. The pairing is therefore computed for both
// readings of all of them at once, and a caller trusts only what both give.
#pragma once

#include "core/wrap/inline/scanner.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrin {

// One use of delimiters: count characters of the run starting at opener
// close count characters of the run starting at closer.
struct DelimiterMatch {
    std::uint64_t opener = 0;
    std::uint64_t closer = 0;
    std::uint64_t count = 0;

    bool operator==(const DelimiterMatch&) const = default;
};

// How the constructs whose reading the text alone cannot settle are read.
enum class UncertainReading : unsigned char {
    AsConstructs, // links, autolinks and HTML
    AsText,
};

// The matches of the text's delimiter runs in the order a reader makes them,
// or nothing when the text is too hostile to analyse within a work budget
// linear in its length (the caller then treats the pairing as unknown).
std::optional<std::vector<DelimiterMatch>> emphasis_matches(std::string_view text,
                                                            UncertainReading reading);

// The pairing under both readings; nothing when either is unknown.
struct EmphasisPairing {
    std::vector<DelimiterMatch> as_constructs;
    std::vector<DelimiterMatch> as_text;

    bool operator==(const EmphasisPairing&) const = default;
};

std::optional<EmphasisPairing> emphasis_pairing(std::string_view text);

// (Opener, closer) run starts, sorted, of the runs whose characters all
// close exactly all the characters of one other run, under both readings,
// neither run taking part in another match. Rewriting such a pair alone
// touches no other emphasis of the text.
std::vector<OffsetPair> sole_pairs(const EmphasisPairing& pairing, std::string_view text);

} // namespace tovrin
