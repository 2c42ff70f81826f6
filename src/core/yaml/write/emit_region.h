// Writes a planned YAML region back out as text. Emission follows the render
// plan of every node and makes no layout decision of its own: it walks each
// document's root node, copies trivia, keys, properties, comments and line
// breaks from the source byte for byte, and hands entries, flow collections,
// tables and scalars to their writers. Also here: the small helpers every
// YAML writer shares (spaces, span copies, trimmed comments, the line ending
// of a span).
#pragma once

#include "core/diagnostic.h"
#include "core/document/document.h"
#include "core/document/yaml_model.h"
#include "core/expected.h"
#include "core/options.h"
#include "core/source.h"
#include "core/yaml/write/emit_context.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// Success (nothing) or the one error of scalar emission, which every level
// passes up unchanged.
using YamlEmitStatus = std::optional<Diagnostic>;

// The text of a whole region and the number of nodes written.
struct YamlEmitResult {
    std::string text;
    std::uint64_t emitted_nodes = 0;
};

// The region's formatted output. A Document without a YAML model (passed
// through) yields its byte range unchanged with a count of 0. The options are
// the Document's effective options with the region's newline already set.
Expected<YamlEmitResult, Diagnostic>
emit_yaml_document(const Source& source, Document& document, const FormatOptions& options,
                   const FormatterRegistry* registry, ChildDocumentWriter write_document = nullptr);

// Writes one node with its leading trivia. The indentation override (a count
// of spaces) is read by block and flow collections only; the root flag is set
// only for a document's root.
YamlEmitStatus emit_yaml_node(std::string& output, const YamlEmitContext& context,
                              std::uint32_t index, std::optional<std::uint64_t> indentation,
                              bool document_root, std::uint64_t& emitted_nodes);

// A block sequence or block mapping.
bool is_block_collection_kind(YamlNodeKind kind);

// Rendered with one of the scalar styles (empty Markdown, Markdown, rendered).
bool is_rendered_scalar_plan(const RenderPlan& plan);

// Appends n spaces.
void push_spaces(std::string& output, std::uint64_t n);

// Appends the text of each span in order.
void append_source_spans(std::string& output, std::string_view text,
                         std::span<const YamlTriviaSpan> spans);

// Appends the leading trivia of a line that stood at column `from` and is
// written at column `to`. A comment line standing at `from` moves to `to`
// with the line it leads, so that a comment above an item or entry stays
// with it; every other line is copied as it stands.
void append_leading_trivia(std::string& output, std::string_view text,
                           std::span<const YamlTriviaSpan> spans, std::uint64_t from,
                           std::uint64_t to);

// The number of spaces at the start of the line holding the one-based offset.
std::uint64_t leading_spaces_of_line_at(std::string_view text, std::uint32_t offset);

// Appends one span's text unchanged; an absent span writes nothing.
void append_span(std::string& output, std::string_view text, Span span);

// When the span is present: one space, then its text without trailing TAB,
// LF, FF, CR and space (the space is written even when nothing remains).
void push_trimmed_span(std::string& output, std::string_view text, Span span);

// Same length, and every pair agrees in start, end and kind.
bool span_records_equal(std::span<const YamlTriviaSpan> a, std::span<const YamlTriviaSpan> b);

// Leading spaces of the first line holding something other than TAB, LF, FF,
// CR and space; every CR and every LF ends a line. Nothing when all is blank.
std::optional<std::uint64_t> first_content_line_indent(std::string_view text);

// The break that ends a span's text: CR LF, LF, CR, or empty (also for an
// absent span).
std::string_view span_line_ending(std::string_view text, Span span);

// As span_line_ending, with the fallback where the span has no break.
std::string_view span_line_ending_or(std::string_view text, Span span, std::string_view fallback);

} // namespace tovrin
