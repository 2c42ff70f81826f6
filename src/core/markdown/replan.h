// Re-planning of child documents when a file-scope setting comes into force
// after they were built: the setting (an override state) is laid over the
// state of every block of each child, Markdown children recursively, and
// YAML children are planned again at once since the YAML formatter planned
// them while parsing. Prose blocks are not planned here: the document
// planner plans them afterwards from the refreshed states.
#pragma once

#include "core/diagnostic.h"
#include "core/document/directive_state.h"
#include "core/document/document.h"
#include "core/markdown/block_parser.h"
#include "core/options.h"
#include "core/source.h"

#include <cstddef>
#include <optional>

namespace tovrin {

// Re-plans, in order, the child of every block that carries a child of the
// Markdown parser (FencedCode with a child, FrontMatter, FencedDiv), each
// with the options and template pairs of its block's state. Stops at the
// first error and returns it; the children before it keep their changes.
std::optional<Diagnostic> replan_markdown_blocks(const Source& source, Document& document,
                                                 const DirectiveState& override_state,
                                                 const FormatOptions& options, const Config& config,
                                                 MarkdownHostByte host_byte);

// Re-plans document.children[child_index] by its kind: Markdown recursively,
// YAML through the YAML formatter (planning only for host bytes 0 and 1);
// Python and R children are left as they are.
std::optional<Diagnostic> replan_child_document(const Source& source, Document& document,
                                                std::size_t child_index,
                                                const DirectiveState& override_state,
                                                const FormatOptions& options, const Config& config,
                                                MarkdownHostByte host_byte);

// Lays the override over every block state of the Markdown child (changed in
// place) and re-plans its own children. The child's own source, when it has
// one, is read instead of the host's. Nothing, or the first error.
std::optional<Diagnostic> replan_markdown_document(const Source& host_source, Document& child,
                                                   const DirectiveState& override_state,
                                                   const FormatOptions& options,
                                                   const Config& config,
                                                   MarkdownHostByte host_byte);

} // namespace tovrin
