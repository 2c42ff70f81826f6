// The memo that an InlineScanner carries for the link and emphasis
// recognisers. Emphasis searches for a closer from every opener to the end of
// the text and link recognition may normalise a whole link text; remembering
// what each search found keeps a text full of unclosed openers linear.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrin {

struct InlineScanner;

using OptionalEnd = std::optional<std::uint64_t>;

struct CompositeCache {
    // The nesting depth this scanner is asked at. Answers found at one depth
    // are only reused at that depth.
    std::uint32_t depth = 0;

    // link_span_at answers by position, with and without text validation.
    std::unordered_map<std::uint64_t, OptionalEnd> links_validated;
    std::unordered_map<std::uint64_t, OptionalEnd> links_unvalidated;
    // emphasis_atom_at answers by position.
    std::unordered_map<std::uint64_t, OptionalEnd> atoms;

    // Every run of "*" or "_" that can close emphasis of its own length,
    // keyed by closer_key(character, length): the run starts in text order.
    bool closer_runs_built = false;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> closer_runs;
    // For each closer key: from a scan position where no construct is being
    // stepped over, the first closer the scan meets (or none).
    std::unordered_map<std::uint64_t, std::unordered_map<std::uint64_t, OptionalEnd>> closer_from;

    // Positions of line breaks (LF or CR), of ">" and of "}}", in text order.
    std::optional<std::vector<std::uint64_t>> line_breaks;
    std::optional<std::vector<std::uint64_t>> greater_thans;
    std::optional<std::vector<std::uint64_t>> double_closing_braces;
};

inline std::uint64_t closer_key(char character, std::uint64_t length) {
    return (length << 1) | (character == '_' ? 1U : 0U);
}

// The scanner's memo, made on first use. Nothing when the scanner's memo was
// made for another depth (the caller then computes without it).
CompositeCache* composite_cache_for(InlineScanner& scanner, std::uint32_t depth);

// The first position in sorted that is at least from, if any.
OptionalEnd first_at_or_after(const std::vector<std::uint64_t>& sorted, std::uint64_t from);

// Whether the scanner's text holds a line break in [start, end).
bool has_line_break_between(InlineScanner& scanner, std::uint32_t depth, std::uint64_t start, std::uint64_t end);

// Just after the first ">" after position, or nothing.
OptionalEnd after_next_greater_than(InlineScanner& scanner, std::uint32_t depth, std::uint64_t position);

// Just after the first "}}" at or after position, or nothing.
OptionalEnd after_next_double_closing_brace(InlineScanner& scanner, std::uint32_t depth, std::uint64_t position);

} // namespace tovrin
