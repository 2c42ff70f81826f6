// Formatting of a Markdown fragment held by another document: a YAML scalar
// tagged or targeted as Markdown, or the nested block structure of a list
// item or block quote. The fragment is parsed and planned as a Markdown
// document of its own; the result is either the rendered pieces of its
// blocks (with the text between planned blocks kept as it was), the whole
// planned Document when some block can only be written by the document
// assembly, or the fragment as read when it cannot be parsed or starts with
// what a file would take for front matter.
#pragma once

#include "core/document/blocks.h"
#include "core/options.h"
#include "core/source.h"

#include <memory>
#include <span>

namespace tovrin {

// Formats the whole text of `source` as Markdown with the given options and
// template delimiter pairs. Never reports an error: a fragment that cannot be
// parsed comes back Verbatim. `after_blank_line` tells that the line above
// the fragment is blank.
EmbeddedMarkdownResult format_embedded_markdown(std::shared_ptr<const Source> source,
                                                const FormatOptions& options,
                                                std::span<const DelimiterPair> pairs,
                                                bool after_blank_line = false);

// As format_embedded_markdown for the blocks nested in a list item or quote.
// Inside a fragment that is itself nested, the formatting is put off until
// the fragment is written (a Deferred result); at the top of a document it
// is done now.
EmbeddedMarkdownResult format_nested_markdown(std::shared_ptr<const Source> source,
                                              const FormatOptions& options,
                                              std::span<const DelimiterPair> pairs,
                                              bool after_blank_line);

} // namespace tovrin
