// The Markdown block parser's entry: one byte range of a Source read into a
// Document of kind Markdown. Until the Markdown formatter exists, the range
// becomes one block written exactly as read, so that the formatters that hold
// Markdown (Markdown in YAML block scalars) already get their child document.
#pragma once

#include "core/diagnostic.h"
#include "core/document/document.h"
#include "core/expected.h"
#include "core/options.h"
#include "core/source.h"

#include <cstdint>

namespace tovrin {

// The parse mode of a Markdown parse, handed on to the YAML found inside it:
// 0 plans without the pass-through pre-scan, 1 pre-scans and plans, 2 does
// neither, 3 pre-scans without planning.
using MarkdownHostByte = std::uint8_t;

// The Document of kind Markdown over source.text[start, end), or the first
// error of the parse.
Expected<Document, Diagnostic> parse_markdown_blocks(const Source& source, std::uint64_t start,
                                                     std::uint64_t end,
                                                     const FormatOptions& options,
                                                     const Config& config,
                                                     MarkdownHostByte host_byte);

} // namespace tovrin
