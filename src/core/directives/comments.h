// Strict readers of fmt: directive comments: each turns one comment into a
// directive, says that it is an ordinary comment, or returns the message the
// user sees. YAML, host-language and Markdown comments share one grammar but
// accept different directive families.
#pragma once

#include "core/directives/directive.h"
#include "core/unicode.h"

#include <optional>
#include <string_view>

namespace tovrin {

// A YAML "#" comment, given from its "#" or from before it.
DirectiveRead parse_yaml_directive_comment(std::string_view comment);

// A Python or R "#" comment, given from its "#" or from before it.
DirectiveRead parse_host_directive_comment(std::string_view comment);

// A one-line Markdown HTML comment, given from its "<!--" or from before it.
DirectiveRead parse_markdown_directive_comment(std::string_view comment);

// Recognition shared with the lenient readers: the directive text of a
// comment (what follows "fmt:", trimmed), or nothing when the comment is no
// directive comment.
std::optional<std::string_view> hash_comment_directive_text(std::string_view comment);
std::optional<std::string_view> html_comment_directive_text(std::string_view comment);

// The value of a "footnotes=" option: yes for "1", "yes", "true", "wrap" and
// "format", no for "0", "no", "false", "none" and "preserve", else nothing.
std::optional<TriState> directive_footnotes_value(std::string_view value);

} // namespace tovrin
