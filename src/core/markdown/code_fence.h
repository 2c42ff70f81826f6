// Fenced code blocks of the Markdown block parser: what the opener's info
// string and "#|" option lines say about a block (its language, whether it
// is skipped, whether anything can format it), and the block itself. A YAML
// or Markdown block becomes a child document formatted in its own language;
// a block in a language with an outside formatter becomes code for that
// formatter; any other block keeps its body as read. Every opener that is
// not skipped gets its tidied form (normalize_fence_opener).
#pragma once

#include "core/diagnostic.h"
#include "core/markdown/parse_state.h"
#include "core/options.h"
#include "core/source.h"
#include "core/wrap/block_start.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// What the opener line and the option lines under it say about a block.
struct CodeFenceTraits {
    std::optional<std::string> language; // code_fence_language of the info string
    bool raw = false;                    // a raw-content marker such as {=html}
    bool code_cell = false;              // the info string is exactly "{code-cell}"
    bool skip = false;                   // "fmt: skip" in the info string or a "#|" line
    bool has_formatter = false;          // an outside formatter serves the language
    bool supported = false;              // some formatter, or none needed, can take the block
};

// Languages whose code needs no formatter to count as supported.
bool is_known_plain_language(std::string_view language);

// The traits of the block opened at line opener_line and closed at line
// closing_line (both indices into the source's line table): the info string
// of the opener and the "#|" lines that directly follow it. A language has a
// formatter when it is a key of config.embedded or a name of the alias table.
CodeFenceTraits code_fence_traits(const Source& source, std::size_t opener_line,
                                  std::size_t closing_line, const Config& config);

// The fenced code block that opens at parse.line: pushes its block (and its
// child document), moves parse.line past it, and gives the error that ends
// the parse, if any.
std::optional<Diagnostic> parse_code_fence(MarkdownParse& parse, const FenceOpener& opener);

} // namespace tovrin
