// Re-planning of a Markdown child document when a setting of its host comes
// into force after the child was built: the host's override is laid over the
// state of every block of the child.
#pragma once

#include "core/diagnostic.h"
#include "core/directives/state.h"
#include "core/document.h"
#include "core/markdown/block_parser.h"
#include "core/options.h"
#include "core/source.h"

#include <optional>

namespace tovrin {

// Lays the override over every block state of the child (Markdown kind,
// changed in place) and brings the child up to date with the options and
// configuration. The child's own source, when it has one, is read instead of
// the host's. Nothing, or the first error.
std::optional<Diagnostic> replan_markdown_document(const Source& host_source, Document& child,
                                                   const DirectiveState& override_state,
                                                   const FormatOptions& options,
                                                   const Config& config,
                                                   MarkdownHostByte host_byte);

} // namespace tovrin
