// The parser of Python and R files. Such a file is formatted only where it
// holds another language: comment blocks and string literals that a
// `fmt: markdown` directive targets, "#|" chunk-option runs (YAML), and
// strings assigned to an outside formatter. The file is read line by line
// into a Document whose blocks mark those places; everything between them is
// code and is copied unchanged by output assembly.
#pragma once

#include "core/diagnostic.h"
#include "core/document/document.h"
#include "core/expected.h"
#include "core/host/host_language.h"
#include "core/host/segments.h"
#include "core/options.h"
#include "core/source.h"

#include <cstdint>

namespace tovrin {

// The Document of kind Python or R over source.text[0, end),
// or the first error. Pass 2 (verification) parses Markdown children as a
// re-parse and YAML children without planning.
Expected<Document, Diagnostic> parse_host_document(const Source& source, std::uint64_t end,
                                                   HostLanguage host, const FormatOptions& options,
                                                   const Config& config, HostPass pass);

} // namespace tovrin
