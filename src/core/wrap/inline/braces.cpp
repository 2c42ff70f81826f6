// Brace groups, attribute spans and LaTeX commands. The scanner forms answer
// through a map of every "{" to the end of its group, built in one pass the
// first time a direct search fails or runs long, so that a text full of
// unclosed or deeply nested braces stays linear.
#include "core/wrap/inline/braces.h"

#include "core/wrap/inline/scanner.h"

namespace tovrin {

namespace {

constexpr std::uint64_t kDirectBraceBudget = 1024;
constexpr std::uint64_t kUnclosed = 0; // no group ends at 0

// Depth-counting scan from the "{" at `position`: the end after the closing
// "}", none when the text ends first, or none with `over_budget` set when
// `budget` bytes were scanned without an answer.
std::optional<std::uint64_t> scan_brace_group(std::string_view text, std::uint64_t position,
                                              std::uint64_t budget, bool& over_budget) {
    over_budget = false;
    std::uint64_t depth = 0;
    for (std::uint64_t i = position; i < text.size(); ++i) {
        if (i - position >= budget) {
            over_budget = true;
            return std::nullopt;
        }
        if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}') {
            if (depth == 0) {
                return std::nullopt;
            }
            --depth;
            if (depth == 0) {
                return i + 1;
            }
        }
    }
    return std::nullopt;
}

void build_brace_map(InlineScanner& scanner) {
    const std::string_view text = scanner.text();
    MatchingMap& map = scanner.brace_map;
    // One entry per "{" in text order (so sorted); the stack holds the
    // indexes of the entries still open.
    std::vector<OffsetPair>& entries = map.ends.entries;
    std::vector<std::uint64_t> open;
    for (std::uint64_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            open.push_back(entries.size());
            entries.emplace_back(i, kUnclosed);
        } else if (text[i] == '}' && !open.empty()) {
            entries[open.back()].second = i + 1;
            open.pop_back();
        }
    }
    map.built = true;
    map.origin = 0;
}

} // namespace

std::optional<std::uint64_t> matching_brace(std::string_view text) {
    if (text.empty() || text[0] != '{') {
        return std::nullopt;
    }
    bool over_budget = false;
    return scan_brace_group(text, 0, text.size(), over_budget);
}

std::optional<std::uint64_t> matching_brace_at(InlineScanner& scanner, std::uint64_t position) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '{') {
        return std::nullopt;
    }
    if (!scanner.brace_map.built) {
        bool over_budget = false;
        const auto end = scan_brace_group(text, position, kDirectBraceBudget, over_budget);
        if (end || !over_budget) {
            if (!end) {
                build_brace_map(scanner); // the next unclosed "{" should not scan again
            }
            return end;
        }
        build_brace_map(scanner);
    }
    const auto end = position_map_find(scanner.brace_map.ends, position);
    if (!end || *end == kUnclosed) {
        return std::nullopt;
    }
    return end;
}

std::optional<std::uint64_t> attribute_span_at(std::string_view text, std::uint64_t position) {
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '{' || is_escaped(text, position)) {
        return std::nullopt;
    }
    const auto end = matching_brace(text.substr(position));
    if (!end) {
        return std::nullopt;
    }
    return position + *end;
}

std::optional<std::uint64_t> attribute_span_at(InlineScanner& scanner, std::uint64_t position) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '{' || is_escaped(scanner, position)) {
        return std::nullopt;
    }
    return matching_brace_at(scanner, position);
}

namespace {

// End of the backslash and the alphabetic name after it, or none.
std::optional<std::uint64_t> latex_name_end(std::string_view text, std::uint64_t position) {
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '\\' || !alphabetic_at(text, position + 1)) {
        return std::nullopt;
    }
    std::uint64_t i = position + 1;
    while (alphabetic_at(text, i)) {
        i += char_length_at(text, i);
    }
    return i;
}

} // namespace

std::optional<std::uint64_t> latex_command_span_at(std::string_view text, std::uint64_t position) {
    auto i = latex_name_end(text, position);
    while (i && *i < text.size() && text[*i] == '{') {
        const auto group = matching_brace(text.substr(*i));
        if (!group) {
            return std::nullopt;
        }
        *i += *group;
    }
    return i;
}

std::optional<std::uint64_t> latex_command_span_at(InlineScanner& scanner, std::uint64_t position) {
    const std::string_view text = scanner.text();
    auto i = latex_name_end(text, position);
    while (i && *i < text.size() && text[*i] == '{') {
        i = matching_brace_at(scanner, *i);
    }
    return i;
}

} // namespace tovrin
