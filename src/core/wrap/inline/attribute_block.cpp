// Attribute blocks in canonical form: the items of "{ .a   #b  k=v }" joined
// by single spaces inside the braces, double quotes grouping an item whose
// quoted text is kept as written.
#include "core/wrap/inline/attribute_block.h"

#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/scanner.h"

namespace tovrin {

namespace {

std::optional<NormalizedAttributeBlock> normalize_block(std::string_view text,
                                                        std::uint64_t position,
                                                        std::optional<std::uint64_t> length) {
    if (!length) {
        return std::nullopt;
    }
    const std::string_view inner = text.substr(position + 1, *length - 2);
    if (inner.find_first_of("\n\r'") != std::string_view::npos) {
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
    const auto end = matching_brace_at(scanner, position);
    if (!end) {
        return std::nullopt;
    }
    return normalize_block(text, position, *end - position);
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
