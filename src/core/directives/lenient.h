// Lenient directive readers: for parsers that only need to know whether a
// comment is a fmt: directive and roughly which one. No directive text is an
// error here; what cannot be read is classified as well as it goes, or is no
// directive.
#pragma once

#include "core/directives/directive.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovrin {

struct LenientMarkdownOptions {
    DirectiveScope scope = DirectiveScope::Next;
    DirectiveState state;
};

// A Python or R "#" comment, recognised as the strict reader does.
std::optional<Directive> peek_host_directive(std::string_view comment);

// A Markdown HTML comment, recognised as the strict reader does.
std::optional<Directive> peek_markdown_directive(std::string_view comment);

// The text after "fmt:"; nothing only when the text cannot be tokenized.
std::optional<Directive> classify_directive(std::string_view text);

// Reads the options it knows (scope, wrap, canonical, table-widths,
// footnotes), later ones winning, and ignores every other token and value.
LenientMarkdownOptions read_markdown_options_lenient(std::span<const DirectiveToken> tokens,
                                                     DirectiveScope default_scope);

std::string default_formatter_name();

} // namespace tovrin
