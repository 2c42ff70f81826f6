// Attribute blocks in canonical form: the items of "{ .a   #b  k=v }" joined
// by single spaces inside the braces, double quotes grouping an item whose
// quoted text is kept as written.
#include "core/wrap/inline/attribute_block.h"

#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/scanner.h"

namespace tovrin {

namespace {

// Whether an apostrophe stands outside double quotes, where pandoc may read
// it as the opener of a single-quoted value, whose blanks the items below
// would not keep. Inside a double-quoted value it is text.
bool has_apostrophe_outside_quotes(std::string_view inner) {
    bool in_quotes = false;
    for (const char c : inner) {
        if (c == '"') {
            in_quotes = !in_quotes;
        } else if (c == '\'' && !in_quotes) {
            return true;
        }
    }
    return false;
}

std::optional<NormalizedAttributeBlock> normalize_block(std::string_view text,
                                                        std::uint64_t position,
                                                        std::optional<std::uint64_t> length) {
    if (!length) {
        return std::nullopt;
    }
    const std::string_view inner = text.substr(position + 1, *length - 2);
    if (inner.find_first_of("\n\r") != std::string_view::npos ||
        has_apostrophe_outside_quotes(inner)) {
        return std::nullopt;
    }
    const auto items = split_attribute_tokens(inner);
    if (!items || items->empty()) {
        return std::nullopt;
    }
    NormalizedAttributeBlock block;
    block.end = position + *length;
    block.text.reserve(inner.size() + 2);
    block.text += '{';
    for (std::size_t i = 0; i < items->size(); ++i) {
        if (i > 0) {
            block.text += ' ';
        }
        block.text += (*items)[i];
    }
    block.text += '}';
    return block;
}

} // namespace

std::optional<NormalizedAttributeBlock> normalize_attribute_block(std::string_view text,
                                                                  std::uint64_t position) {
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '{') {
        return std::nullopt;
    }
    return normalize_block(text, position, matching_brace(text.substr(position)));
}

std::optional<NormalizedAttributeBlock> normalize_attribute_block(InlineScanner& scanner,
                                                                  std::uint64_t position) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    // Most links have no block: answered before the brace is looked for.
    if (position >= text.size() || text[position] != '{') {
        return std::nullopt;
    }
    const auto end = matching_brace_at(scanner, position);
    if (!end) {
        return std::nullopt;
    }
    return normalize_block(text, position, *end - position);
}

std::optional<std::uint64_t> attribute_block_over_lines(InlineScanner& scanner,
                                                        std::uint64_t position) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    if (position >= text.size() || text[position] != '{') {
        return std::nullopt;
    }
    const auto end = matching_brace_at(scanner, position);
    if (!end) {
        return std::nullopt;
    }
    const std::string_view inner = text.substr(position + 1, *end - position - 2);
    // One pass that stops at the first thing refused, so that texts full of
    // such blocks nested in each other are still read in linear time: a
    // brace outside quotes opens no item (nor may a block of another link
    // stand inside this one), and an apostrophe there may open a
    // single-quoted value, whose blanks the items would not keep.
    bool in_quotes = false;
    bool line_break = false;
    for (std::size_t k = 0; k < inner.size(); ++k) {
        const char c = inner[k];
        if (c == '"') {
            in_quotes = !in_quotes;
            continue;
        }
        const bool breaks = c == '\n' || c == '\r';
        if (in_quotes ? breaks && k > 0 && (inner[k - 1] == ' ' || inner[k - 1] == '\t')
                      : c == '{' || c == '}' || c == '\'') {
            return std::nullopt;
        }
        line_break = line_break || breaks;
    }
    if (in_quotes || !line_break) {
        return std::nullopt;
    }
    const auto items = split_attribute_tokens(inner);
    if (!items || items->empty()) {
        return std::nullopt;
    }
    return end;
}

std::optional<std::vector<std::string>> split_attribute_tokens(std::string_view inner) {
    std::vector<std::string> items;
    std::string item;
    bool in_quotes = false;
    std::uint64_t i = 0;
    while (i < inner.size()) {
        const std::uint64_t length = char_length_at(inner, i);
        if (inner[i] == '"') {
            in_quotes = !in_quotes;
        } else if (!in_quotes && white_space_at(inner, i)) {
            if (!item.empty()) {
                items.push_back(item);
                item.clear();
            }
            i += length;
            continue;
        }
        item.append(inner.substr(i, length));
        i += length;
    }
    if (in_quotes) {
        return std::nullopt;
    }
    if (!item.empty()) {
        items.push_back(item);
    }
    return items;
}

} // namespace tovrin
