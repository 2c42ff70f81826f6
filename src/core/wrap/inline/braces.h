// Brace groups and what is built from them: attribute blocks in braces and
// LaTeX commands with their brace arguments.
#pragma once

#include "core/wrap/inline/scanner.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrin {

// The text starts with "{": the end just after the "}" that closes it,
// nesting counted (no escapes, quotes or line breaks considered).
std::optional<std::uint64_t> matching_brace(std::string_view text);
// The same answer for the "{" at `position` of the scanner's text, through a
// map of the whole text built once a search runs long or fails.
std::optional<std::uint64_t> matching_brace_at(InlineScanner& scanner, std::uint64_t position);

// An unescaped "{" at position opening any balanced brace group.
std::optional<std::uint64_t> attribute_span_at(std::string_view text, std::uint64_t position);
std::optional<std::uint64_t> attribute_span_at(InlineScanner& scanner, std::uint64_t position);

// "\" and a run of alphabetic characters, then every brace group that follows
// directly. The caller decides about escaping.
std::optional<std::uint64_t> latex_command_span_at(std::string_view text, std::uint64_t position);
std::optional<std::uint64_t> latex_command_span_at(InlineScanner& scanner, std::uint64_t position);

} // namespace tovrin
