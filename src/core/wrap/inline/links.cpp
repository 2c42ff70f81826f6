// Inline links, images and bracketed text. An inline link is only a link when
// its destination parses (and, when asked, its text can be normalised);
// bracketed text without a destination counts when it stays on one line, or,
// across lines, when it is a footnote reference or a citation list.
#include "core/wrap/inline/links.h"

#include "core/internal_error.h"
#include "core/wrap/inline/attribute_block.h"
#include "core/wrap/inline/composite_cache.h"
#include "core/wrap/inline/link_normalize.h"
#include "core/wrap/inline/scanner.h"

namespace tovrin {

namespace {

OptionalEnd find_link_span(InlineScanner& scanner, std::uint64_t position, bool validate_text,
                           std::uint32_t depth) {
    const std::string_view text = scanner.text();
    const bool image = text.substr(position).starts_with("![");
    if (!image && !text.substr(position).starts_with("[")) {
        return std::nullopt;
    }
    const std::uint64_t text_start = position + (image ? 2 : 1);
    const OptionalEnd close = matching_bracket_cached(scanner, text_start);
    if (!close) {
        return std::nullopt;
    }
    const std::string_view link_text = text.substr(text_start, *close - text_start);
    const std::uint64_t after = *close + 1;

    if (after < text.size() && text[after] == '(') {
        // The cheap tests come before the text validation; all must pass.
        const OptionalEnd destination_end = link_destination_end_cached(scanner, depth, after + 1);
        if (!destination_end) {
            return std::nullopt;
        }
        if (!parse_link_destination(text.substr(after + 1, *destination_end - after - 1))) {
            return std::nullopt;
        }
        if (validate_text &&
            !link_text_normalises(link_text, !image, depth + 1, work_budget_of(scanner, depth))) {
            return std::nullopt;
        }
        std::uint64_t end = *destination_end + 1;
        // Both blocks open with "{"; without one, each answers at once.
        if (const auto attributes = normalize_attribute_block(scanner, end)) {
            end = attributes->end;
        } else if (const auto over_lines = attribute_block_over_lines(scanner, end)) {
            // Pandoc reads it as the link's block, a line break in it as a
            // blank: the link is one construct, which joined lines write on
            // one line again (and filling at a column splits the same way).
            end = *over_lines;
        }
        return trailing_punctuation_end(text, end);
    }
    if (image) {
        return std::nullopt;
    }
    const bool text_breaks = has_line_break_between(scanner, depth, text_start, *close);
    if (after < text.size() && text[after] == '[' && !text_breaks) {
        const OptionalEnd label_close = matching_bracket_cached(scanner, after + 1);
        if (label_close && !has_line_break_between(scanner, depth, after + 1, *label_close)) {
            return trailing_punctuation_end(text, *label_close + 1);
        }
    }
    if (!link_text.empty() && !text_breaks) {
        return trailing_punctuation_end(text, after);
    }
    if (link_text.starts_with("^") || is_citation_list(link_text)) {
        return after;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> link_span_at(InlineScanner& scanner, std::uint64_t position,
                                          bool validate_text, std::uint32_t depth) {
    check_inline_position(scanner.text(), position);
    CompositeCache* cache = composite_cache_for(scanner, depth);
    if (cache == nullptr) {
        return find_link_span(scanner, position, validate_text, depth);
    }
    const std::uint64_t table = validate_text ? kValidatedLinkMemo : kUnvalidatedLinkMemo;
    if (const OptionalEnd* known = cache->memo.find(table, position)) {
        return *known;
    }
    const OptionalEnd answer = find_link_span(scanner, position, validate_text, depth);
    cache->memo.remember(table, position, answer);
    return answer;
}

std::optional<std::uint64_t> normal_link_span_at(InlineScanner& scanner, std::uint64_t position,
                                                 LinkBrackets brackets, bool validate_text) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    const std::uint64_t text_start = position + (text.substr(position).starts_with("![") ? 2 : 1);
    internal_check(text_start <= brackets.close && brackets.close + 1 < brackets.destination_end &&
                       brackets.destination_end < text.size() && text[brackets.close] == ']' &&
                       text[brackets.close + 1] == '(' && text[brackets.destination_end] == ')',
                   "a link in normal form has its brackets where they were found");
    // As link_span_at at depth 0: the memo is asked and filled alike, so a
    // later question at this position spends nothing either.
    CompositeCache* cache = composite_cache_for(scanner, 0);
    const std::uint64_t table = validate_text ? kValidatedLinkMemo : kUnvalidatedLinkMemo;
    if (cache != nullptr) {
        if (const OptionalEnd* known = cache->memo.find(table, position)) {
            return *known;
        }
    }
    OptionalEnd answer;
    // Plain text with nothing to trim or collapse: what link_text_normalises
    // spends on it, and its answer.
    if (!validate_text ||
        spend_work_budget(work_budget_of(scanner, 0), brackets.close - text_start + 1)) {
        std::uint64_t end = brackets.destination_end + 1;
        if (const auto attributes = normalize_attribute_block(scanner, end)) {
            end = attributes->end;
        } else if (const auto over_lines = attribute_block_over_lines(scanner, end)) {
            end = *over_lines;
        }
        answer = trailing_punctuation_end(text, end);
    }
    if (cache != nullptr) {
        cache->memo.remember(table, position, answer);
    }
    return answer;
}

} // namespace tovrin
