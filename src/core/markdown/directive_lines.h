// What the Markdown block parser does with fmt: directives: the lines of a
// fmt: off region, directive comment lines (with the scope a
// template.delimiters directive takes from its surroundings, a skip of the
// whole file, and re-planning after a file-wide setting), and the check that
// refuses a `fmt: markdown` directive on a block that cannot be formatted.
#pragma once

#include "core/diagnostic.h"
#include "core/directives/tokens.h"
#include "core/expected.h"
#include "core/markdown/parse_state.h"
#include "core/markdown/planning.h"

#include <cstdint>
#include <optional>

namespace tovrin {

inline constexpr std::string_view kTemplateDelimitersNeedScope =
    "fmt: template.delimiters needs explicit scope";

// While fmt: off is active: the fmt: on line, or the region up to it (or to
// the region's end). Advances parse.line.
void parse_fmt_off_lines(MarkdownParse& parse);

enum class DirectiveLineOutcome : std::uint8_t {
    NotDirective, // an ordinary line: the dispatch goes on
    Taken,        // a directive block was pushed; parse.line moved past it
    SkipFile,     // fmt: skip file: the document is returned as it stands
};

// The current line as a fmt: directive comment.
Expected<DirectiveLineOutcome, Diagnostic> parse_directive_line(MarkdownParse& parse);

// The scope of a template.delimiters directive written without one, on the
// given line, or the error.
Expected<DirectiveScope, Diagnostic> infer_template_delimiters_scope(const MarkdownParse& parse,
                                                                     std::size_t line);

// Whether the state at this index asks for the block to be formatted as
// Markdown.
bool state_asks_for_markdown(const MarkdownParse& parse, std::uint32_t state);

// The unsupported-target error at the offset when the state asks for
// Markdown formatting; nothing otherwise.
std::optional<Diagnostic> check_markdown_target(const MarkdownParse& parse, std::uint32_t state,
                                                std::uint64_t offset);

} // namespace tovrin
