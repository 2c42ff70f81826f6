// The pieces of a Python or R file that hold another language, turned into
// blocks of the file's Document: a comment block or a string literal read as
// Markdown, a run of "#|" chunk-option lines read as YAML, and a string
// literal recorded for an outside formatter. Each builder cuts the text out
// of the file (markers or indentation taken away), narrows the width by what
// it cut, parses the text as a child document with its own Source, and
// records where the pieces lie so that output assembly can put the formatted
// text back between the same markers, indentation and delimiters.
#pragma once

#include "core/diagnostic.h"
#include "core/document/document.h"
#include "core/expected.h"
#include "core/host/string_literals.h"
#include "core/options.h"
#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tovrin {

// 1 when formatting, 2 when the formatted output is parsed again to verify it.
using HostPass = std::uint8_t;
inline constexpr HostPass kHostFormatPass = 1;
inline constexpr HostPass kHostVerifyPass = 2;

inline constexpr std::string_view kHostMarkdownNoTarget = "fmt: markdown has no target";
inline constexpr std::string_view kHashpipeNoTarget = "hashpipe YAML has no target";
inline constexpr std::string_view kUnknownEmbeddedFormatter = "unknown embedded formatter: ";

// The index of the line of the source that holds the offset (bisection of
// the line table).
std::size_t line_holding(const Source& source, std::uint64_t offset);

// The options of a Markdown segment: the document's options with the state's
// wrap mode (narrowed by `cut` characters for the column kinds), table widths,
// canonical and footnotes settings.
FormatOptions host_markdown_segment_options(const FormatOptions& options,
                                            const DirectiveState& state, std::uint64_t cut);

// The options of a "#|" YAML segment: the line width narrowed by `cut`
// characters (at least 1), compact from the state when set.
FormatOptions host_yaml_segment_options(const FormatOptions& options, const DirectiveState& state,
                                        std::uint64_t cut);

// Parses a Markdown segment's text as a child document that owns the text as
// its Source. The child sees the configuration's embedded-Markdown template
// pairs; in an f-string no pairs at all, and "{" "}" marks template lines.
// In a Python string, interactive sessions (">>>" lines) stay as written.
Expected<Document, Diagnostic> format_host_markdown(std::string text, const FormatOptions& options,
                                                    const Config& config, HostPass pass,
                                                    bool f_string, bool python_string = false);

// What every builder needs of the parse it serves.
struct HostSegmentContext {
    const Source& source;
    Document& document; // the host document: blocks and children are appended
    const Config& config;
    HostPass pass;
};

// A comment block [start, end) of whole lines whose state asks for Markdown.
std::optional<Diagnostic> build_host_comment_markdown(HostSegmentContext& context,
                                                      std::uint64_t start, std::uint64_t end,
                                                      std::uint32_t state);

// A run of "#|" lines [start, end), whole lines.
std::optional<Diagnostic> build_hashpipe_yaml(HostSegmentContext& context, std::uint64_t start,
                                              std::uint64_t end, std::uint32_t state);

// A string literal whose state asks for Markdown.
std::optional<Diagnostic> build_host_markdown_string(HostSegmentContext& context,
                                                     const HostStringCandidate& candidate,
                                                     std::uint32_t state);

// A string literal whose state names an outside formatter.
std::optional<Diagnostic> build_embedded_code(HostSegmentContext& context,
                                              const HostStringCandidate& candidate,
                                              std::uint32_t state);

} // namespace tovrin
