// Link normalisation: inline links and images rewritten into one form, with
// their text's whitespace collapsed, one space between destination and title,
// and an attribute block directly after them tidied. Also the pieces other
// modules use: link-text normalisation (the test of whether bracket text can
// be link text) and the parser of a destination with its optional title.
#pragma once

#include "core/wrap/inline/attribute_block.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

struct InlineScanner;

// A destination and its optional title, both slices of the parsed text. The
// title keeps its delimiters (double quotes, single quotes or parentheses).
struct ParsedDestination {
    std::string_view destination;
    std::optional<std::string_view> title;
};

// A rewritten link: where it ends in the scanned text and its new text. A
// link already in its normal form (most are) is not copied: its text is then
// `as_read`, a slice of the scanned text, valid while that text is; a link is
// never empty, so an empty slice means the link was rewritten. Only a link
// whose text is plain, with nothing to trim or collapse, and whose
// destination is one plain part with no title is kept as read, and nothing
// follows its ")" that would belong to it.
struct NormalizedLink {
    std::uint64_t end = 0;
    // Where the "]" that closes the link's text and the ")" that closes its
    // destination stand in the scanned text.
    std::uint64_t close = 0;
    std::uint64_t destination_end = 0;
    std::string rewritten;
    std::string_view as_read;

    bool kept_as_read() const { return !as_read.empty(); }
    std::string_view text() const { return kept_as_read() ? as_read : std::string_view(rewritten); }
};

// Every inline link and image of the text rewritten. A text without "[", or
// with an unescaped "<" outside code spans, comes back unchanged (raw HTML may
// hold brackets); with skip_html_tags, complete HTML tags are copied as read
// and only another "<" does so.
std::string normalize_links(std::string_view text, bool skip_html_tags = false);

// The link or image starting at position ("[" or "![") rewritten, or nothing
// when it does not fit the rules (the caller copies it as read).
std::optional<NormalizedLink> normalize_link(InlineScanner& scanner, std::uint64_t position,
                                             std::uint32_t depth = 0);

// The normalised link text, or nothing when the text cannot be link text.
// is_link is false for the alt text of an image.
std::optional<std::string> normalize_link_text(std::string_view text, bool is_link,
                                               std::uint32_t depth = 0);

// The destination and optional title of the text between "(" and ")".
std::optional<ParsedDestination> parse_link_destination(std::string_view text);

bool is_plain_link_destination(std::string_view text);

// The destination, then one space and the title when there is one.
std::string render_link_destination(const ParsedDestination& parsed);

// render_link_destination, after the blanks that start text and before
// those that end it, each kept from its first line break on (dropped when it
// holds none).
std::string render_destination_title(std::string_view text, const ParsedDestination& parsed);

} // namespace tovrin
