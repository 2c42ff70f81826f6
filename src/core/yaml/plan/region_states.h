// What finishes a parsed YAML region before it is planned, and what re-plans
// a finished one: every node's directive state gets the region's file-scope
// settings; the Markdown documents nested in block scalars are re-planned
// with them; the document-marker lines, kept as trivia by the parse, become
// the markers of the region's document records (with records for empty
// documents); and a YAML Document that a Markdown host made earlier is
// brought up to date when the host's settings for it change.
#pragma once

#include "core/diagnostic.h"
#include "core/directives/scope_options.h"
#include "core/document/directive_state.h"
#include "core/document/document.h"
#include "core/document/yaml_model.h"
#include "core/options.h"
#include "core/source.h"
#include "core/yaml/plan_context.h"

#include <optional>
#include <vector>

namespace tovrin {

// The state sets markdown, wrap, table widths, canonical or footnotes, or
// holds a delimiter pair: nested Markdown must be re-planned with it.
bool state_reaches_nested_markdown(const DirectiveState& state);

// Gives every node the interned state made of its own state with the
// overrides laid over it (pairs appended only when new).
void refresh_yaml_directive_states(YamlPlanContext& context, const DirectiveState& overrides);

// Re-plans, in node order, the Markdown document nested in every block
// scalar that has one, with a Config holding the node state's delimiter
// pairs and the options of markdown_options_for_state. Stops at the first
// error.
std::optional<Diagnostic> apply_yaml_directive_states(YamlPlanContext& context,
                                                      const DirectiveState& overrides);

// Takes one document-marker trivia span into the records being built: a
// "---" opens a document (closing an empty one still open), a "..." closes
// the open one or the last record without an end marker.
void record_document_marker(YamlPlanContext& context, std::vector<YamlDocumentRecord>& records,
                            Span& pending_start, Span marker);

// Replaces the parse's records (one per root, no markers) with records that
// carry the markers found in the roots' leading trivia and the region's
// trailing trivia, adding empty documents between markers.
void finish_document_records(YamlPlanContext& context);

// Lays the host's state over the YAML Document (changed in place): over its
// block states, and, when it has a model, over every node's state, re-planning
// its nested Markdown where the state asks for it. The trace counters stay.
std::optional<Diagnostic> replan_yaml_document(const Source& host_source, Document& document,
                                               const DirectiveState& state,
                                               const FormatOptions& options, const Config& config,
                                               bool plan,
                                               const YamlMarkdownFormatter* markdown = nullptr);

} // namespace tovrin
