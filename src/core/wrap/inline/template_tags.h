// Template tags in prose ("{{ x }}", "{% if %}", "{# note #}", "<% x %>"):
// whether a tag opened by one of the configured delimiter pairs starts at a
// position, and where it ends. Tags never span lines.
#pragma once

#include "core/options.h"
#include "core/wrap/inline/scanner.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tovrin {

enum class TemplateTagKind : std::uint8_t {
    None,     // no tag starts here
    Unclosed, // an opener with no acceptable closer on its line
    Complete,
};

struct TemplateTagMatch {
    TemplateTagKind kind = TemplateTagKind::None;
    std::uint64_t end = 0; // Complete only: just after the closer
};

// The scanning state of one pair while a tag body is scanned.
struct TemplateTagCandidate {
    const DelimiterPair* pair = nullptr; // borrowed from the list asked about
    std::uint64_t scan_start = 0;
    std::uint64_t brace_depth = 0;
    std::int32_t quote = -1; // '"' or '\'' when a quote is open
    bool escape_pending = false;
    bool active = true;
    bool comment_mode = false;
};

bool template_open_at(std::string_view text, std::uint64_t position, const DelimiterPair& pair);
TemplateTagMatch template_tag_at(InlineScanner& scanner, std::uint64_t position,
                                 std::span<const DelimiterPair> pairs);
std::optional<TemplateTagCandidate> find_template_comment_ends(InlineScanner& scanner,
                                                               std::uint64_t position,
                                                               const DelimiterPair& pair);

// Yields the candidates of every pair whose opener matches at one position,
// in pair order, skipping pairs that give none.
struct TemplateCloserSearch {
    std::span<const DelimiterPair> pairs;
    std::uint64_t position = 0;
    std::uint64_t next_pair = 0;
};
std::optional<TemplateTagCandidate> template_closer_search_next(InlineScanner& scanner,
                                                                TemplateCloserSearch& search);

// The end just after the first acceptable closer of any live candidate.
std::optional<std::uint64_t> scan_template_tag(std::string_view text,
                                               std::span<TemplateTagCandidate> candidates);

} // namespace tovrin
