// Splitting an over-long inline link or image into pieces that line filling
// writes on lines of their own. A link is only broken where Markdown allows
// a line break without changing it: after "(" and before ")" of the
// destination, inside an attribute block, and between the words of a fig-alt
// value. Only links already in normal form are split, so that the pieces
// read back as exactly the link that was written.
#include "core/wrap/long_link.h"

#include "core/directives/comments.h"
#include "core/lines.h"
#include "core/utf8.h"
#include "core/wrap/inline/attribute_block.h"
#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/link_normalize.h"
#include "core/wrap/inline/scanner.h"

namespace tovrin {

namespace {

using Pieces = std::vector<std::string>;

constexpr std::string_view kFigAltOpener = "fig-alt=\"";

bool is_closer(char c) {
    return c == ')' || c == ']' || c == '}';
}

std::string concat(std::string_view a, std::string_view b) {
    std::string out(a);
    out.append(b);
    return out;
}

// The text split at single spaces, or nothing when a word would be empty.
std::optional<std::vector<std::string_view>> split_at_single_spaces(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        const std::string_view word = text.substr(
            start, space == std::string_view::npos ? std::string_view::npos : space - start);
        if (word.empty()) {
            return std::nullopt;
        }
        words.push_back(word);
        if (space == std::string_view::npos) {
            return words;
        }
        start = space + 1;
    }
}

// The first fig-alt opener of the attribute text that stands at its start or
// right after a space.
std::optional<std::size_t> find_fig_alt_opener(std::string_view attributes) {
    std::size_t from = 0;
    while (true) {
        const std::size_t at = attributes.find(kFigAltOpener, from);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        if (at == 0 || attributes[at - 1] == ' ') {
            return at;
        }
        from = at + 1;
    }
}

// An image with an attribute block, split between the words of its fig-alt
// value. prefix is the token up to and including "{", rest what follows "}".
std::optional<Pieces> split_fig_alt(std::string_view prefix, std::string_view attributes,
                                    std::string_view rest, std::uint64_t limit) {
    const std::optional<std::size_t> opener = find_fig_alt_opener(attributes);
    if (!opener) {
        return std::nullopt;
    }
    const std::size_t value_start = *opener + kFigAltOpener.size();
    if (value_start >= attributes.size() || !attributes.ends_with('"')) {
        return std::nullopt;
    }
    const std::string_view value =
        attributes.substr(value_start, attributes.size() - 1 - value_start);
    const std::optional<std::vector<std::string_view>> words = split_at_single_spaces(value);
    if (!words || words->size() < 2) {
        return std::nullopt;
    }
    const std::string_view before = attributes.substr(0, *opener);
    if (before.find('"') != std::string_view::npos || before.find('\'') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::uint64_t c = count_utf8_chars(attributes.substr(0, value_start));
    if (limit == 0 || c + 2 > limit) {
        return std::nullopt;
    }
    const std::optional<Pieces> lines = pack_piece_lines(*words, limit - c - 2, limit - 1);
    if (!lines || lines->size() < 2) {
        return std::nullopt;
    }
    Pieces pieces;
    pieces.emplace_back(prefix);
    pieces.push_back("  " + std::string(attributes.substr(0, value_start)) + lines->front());
    for (std::size_t i = 1; i < lines->size(); ++i) {
        pieces.push_back((*lines)[i]);
    }
    pieces.back().push_back('"');
    pieces.push_back(concat("}", rest));
    return pieces;
}

// An image directly followed by an attribute block and nothing but sentence
// punctuation, split inside its braces; nothing when the token is not such
// an image (the general link split then decides).
std::optional<Pieces> split_image_attributes(std::string_view token, std::uint64_t limit) {
    const std::optional<std::uint64_t> alt_end = matching_bracket(token, 2);
    if (!alt_end || *alt_end + 1 >= token.size() || token[*alt_end + 1] != '(') {
        return std::nullopt;
    }
    const std::uint64_t destination_start = *alt_end + 2;
    const std::optional<std::uint64_t> destination_end =
        link_destination_end(token, destination_start);
    if (!destination_end || !parse_link_destination(token.substr(
                                destination_start, *destination_end - destination_start))) {
        return std::nullopt;
    }
    const std::uint64_t brace = *destination_end + 1;
    if (brace >= token.size() || token[brace] != '{') {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> block_length = matching_brace(token.substr(brace));
    if (!block_length) {
        return std::nullopt;
    }
    const std::uint64_t block_end = brace + *block_length;
    const std::string_view rest = token.substr(block_end);
    if (has_text_beyond_punctuation(rest)) {
        return std::nullopt;
    }
    const std::string_view attributes =
        trim_unicode_white_space(token.substr(brace + 1, block_end - 1 - (brace + 1)));
    if (!looks_like_attribute(attributes)) {
        return std::nullopt;
    }
    const std::string_view prefix = token.substr(0, brace + 1);
    if (std::optional<Pieces> pieces = split_fig_alt(prefix, attributes, rest, limit)) {
        return pieces;
    }
    return Pieces{std::string(prefix), concat("  ", attributes), concat("}", rest)};
}

// A link or image in normal form, taken apart for splitting.
struct LinkParts {
    std::uint64_t text_start = 0; // after "[" (a link) or "![" (an image)
    std::uint64_t text_end = 0;   // the "]"
    ParsedDestination destination;
    std::string_view attributes; // the attribute block after ")", possibly empty
    std::string_view rest;       // closers and sentence punctuation after it
};

// Whether link text may hold a link of its own: a "[" that opens no image,
// with a "](" somewhere. A link cannot hold one, so to a reader the outer
// brackets are text then, and so is the "(...)" after them, which a split
// would change.
bool may_hold_a_link(std::string_view text) {
    if (text.find("](") == std::string_view::npos) {
        return false;
    }
    for (std::size_t at = text.find('['); at != std::string_view::npos;
         at = text.find('[', at + 1)) {
        if (at == 0 || text[at - 1] != '!') {
            return true;
        }
    }
    return false;
}

std::optional<LinkParts> parse_normal_link(std::string_view token) {
    LinkParts parts;
    const bool image = token.starts_with("![");
    if (image) {
        parts.text_start = 2;
    } else if (token.starts_with('[')) {
        parts.text_start = 1;
    } else {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> text_end = matching_bracket(token, parts.text_start);
    if (!text_end) {
        return std::nullopt;
    }
    parts.text_end = *text_end;
    const std::string_view text = token.substr(parts.text_start, parts.text_end - parts.text_start);
    const std::optional<std::string> normal_text = normalize_link_text(text, !image);
    if (!normal_text || *normal_text != text || (!image && may_hold_a_link(text))) {
        return std::nullopt;
    }
    const std::uint64_t destination_start = parts.text_end + 2;
    if (parts.text_end + 1 >= token.size() || token[parts.text_end + 1] != '(') {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> destination_end =
        link_destination_end(token, destination_start);
    if (!destination_end) {
        return std::nullopt;
    }
    const std::string_view between =
        token.substr(destination_start, *destination_end - destination_start);
    const std::optional<ParsedDestination> parsed = parse_link_destination(between);
    // An empty destination would leave a line of two spaces alone between
    // "(" and ")", which ends the paragraph when read again.
    if (!parsed || parsed->title || parsed->destination.empty() ||
        !destination_text_equals(between, *parsed)) {
        return std::nullopt;
    }
    parts.destination = *parsed;
    std::uint64_t attributes_end = *destination_end + 1;
    if (attributes_end < token.size() && token[attributes_end] == '{') {
        const std::optional<NormalizedAttributeBlock> block =
            normalize_attribute_block(token, attributes_end);
        if (!block || block->text != token.substr(attributes_end, block->end - attributes_end)) {
            return std::nullopt;
        }
        attributes_end = block->end;
    }
    parts.attributes = token.substr(*destination_end + 1, attributes_end - (*destination_end + 1));
    parts.rest = token.substr(attributes_end);
    if (!only_closers_and_punctuation(parts.rest)) {
        return std::nullopt;
    }
    return parts;
}

// What follows the destination: ")", the attribute block and the rest.
std::string closing_piece(const LinkParts& parts) {
    std::string out = ")";
    out.append(parts.attributes);
    out.append(parts.rest);
    return out;
}

} // namespace

std::optional<std::vector<std::string>> split_long_link(std::string_view token,
                                                        std::uint64_t limit) {
    if (holds_line_break(token)) {
        return std::nullopt;
    }
    if (token.starts_with("![")) {
        if (std::optional<Pieces> pieces = split_image_attributes(token, limit)) {
            return pieces;
        }
    }
    const std::optional<LinkParts> parts = parse_normal_link(token);
    if (!parts) {
        return std::nullopt;
    }
    const std::string_view text =
        token.substr(parts->text_start, parts->text_end - parts->text_start);
    // A linked image: its inner image is split first. The inner text is an
    // image, which never reaches this branch again, so this recursion is one
    // level deep.
    if (parts->text_start == 1 && text.starts_with("![")) {
        if (std::optional<Pieces> inner = split_long_link(text, limit)) {
            if (inner->size() < 2) {
                return std::nullopt;
            }
            Pieces pieces;
            pieces.push_back(concat("[", inner->front()));
            for (std::size_t i = 1; i + 1 < inner->size(); ++i) {
                pieces.push_back((*inner)[i]);
            }
            const std::string& last = inner->back();
            std::string tail =
                last + "](" + render_link_destination(parts->destination) + closing_piece(*parts);
            if (count_utf8_chars(tail) > limit) {
                pieces.push_back(last + "](");
                for (std::string& piece : indent_link_pieces(parts->destination, limit)) {
                    pieces.push_back(std::move(piece));
                }
                pieces.push_back(closing_piece(*parts));
            } else {
                pieces.push_back(std::move(tail));
            }
            return pieces;
        }
    }
    Pieces pieces;
    pieces.emplace_back(token.substr(0, parts->text_end + 2));
    for (std::string& piece : indent_link_pieces(parts->destination, limit)) {
        pieces.push_back(std::move(piece));
    }
    pieces.push_back(closing_piece(*parts));
    return pieces;
}

std::vector<std::string> indent_link_pieces(const ParsedDestination& destination, std::uint64_t) {
    return {concat("  ", destination.destination)};
}

std::optional<std::vector<std::string>> pack_piece_lines(std::span<const std::string_view> words,
                                                         std::uint64_t first_budget,
                                                         std::uint64_t later_budget) {
    std::vector<std::string> lines;
    if (words.empty()) {
        return lines;
    }
    std::string line;
    std::uint64_t line_chars = 0;
    std::uint64_t budget = first_budget;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint64_t chars = count_utf8_chars(words[i]);
        if (chars > later_budget || (i == 0 && chars > first_budget)) {
            return std::nullopt;
        }
        if (i == 0) {
            line.assign(words[i]);
            line_chars = chars;
        } else if (line_chars + 1 + chars <= budget) {
            line.push_back(' ');
            line.append(words[i]);
            line_chars += 1 + chars;
        } else {
            lines.push_back(std::move(line));
            line.assign(words[i]);
            line_chars = chars;
            budget = later_budget;
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

bool destination_text_equals(std::string_view text, const ParsedDestination& destination) {
    if (!destination.title) {
        return text == destination.destination;
    }
    return text.size() == destination.destination.size() + 1 + destination.title->size() &&
           text.starts_with(destination.destination) &&
           text[destination.destination.size()] == ' ' && text.ends_with(*destination.title);
}

bool looks_like_attribute(std::string_view text) {
    return (!text.empty() && (text[0] == '.' || text[0] == '#')) ||
           text.find('=') != std::string_view::npos;
}

bool has_text_beyond_punctuation(std::string_view text) {
    for (const char c : text) {
        if (!is_trailing_punctuation(c)) {
            return true;
        }
    }
    return false;
}

bool only_closers_and_punctuation(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_closer(text[i])) {
        ++i;
    }
    while (i < text.size() && is_trailing_punctuation(text[i])) {
        ++i;
    }
    return i == text.size();
}

} // namespace tovrin
