// Raw HTML in prose: tags, elements from an opening to its closing tag, and
// autolinks in angle brackets. The scanner forms remember the next ">" and
// index the closing tags once, so that texts full of "<" stay linear.
#pragma once

#include "core/wrap/inline/scanner.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrin {

// The end of the run of tag-name bytes (ASCII letters, digits and "-") that
// starts at from.
std::uint64_t html_tag_name_end(std::string_view text, std::uint64_t from);

// A tag starts at position; it ends just after the first later ">".
bool html_tag_at(std::string_view text, std::uint64_t position);
bool html_tag_at(InlineScanner& scanner, std::uint64_t position);

// An opening "<pre" tag (name compared ignoring ASCII case) at position. A
// browser shows the line breaks and blanks after it as they stand, up to
// its closing tag.
bool pre_tag_at(InlineScanner& scanner, std::uint64_t position);

// End just after the first "</name>" (name compared ignoring ASCII case,
// White_Space allowed before ">") found from `from`.
std::optional<std::uint64_t> closing_tag_end(std::string_view text, std::uint64_t from,
                                             std::string_view name);
std::optional<std::uint64_t> closing_tag_end(InlineScanner& scanner, std::uint64_t from,
                                             std::string_view name);

// An opening tag (not self-closing) at position and its first closing tag.
std::optional<std::uint64_t> html_element_span_at(std::string_view text, std::uint64_t position);
std::optional<std::uint64_t> html_element_span_at(InlineScanner& scanner, std::uint64_t position);

// "<" URI or e-mail address ">" at position.
std::optional<std::uint64_t> autolink_span_at(std::string_view text, std::uint64_t position);
std::optional<std::uint64_t> autolink_span_at(InlineScanner& scanner, std::uint64_t position);

} // namespace tovrin
