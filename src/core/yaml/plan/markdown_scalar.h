// Markdown held in YAML scalars. A flow scalar formatted as Markdown (tagged
// "!md" or "!markdown", or under `fmt: markdown`) gets its Markdown plan at
// planning time, made once per distinct option set and kept on the node; the
// scalar writer later writes it as a "|" block from that plan. A block scalar
// whose body the parser turned into a nested Markdown Document (over the body
// without its indentation) is written here as its header (">" becomes "|")
// followed by that document, formatted and indented at the body's column.
#pragma once

#include "core/diagnostic.h"
#include "core/document/blocks.h"
#include "core/document/yaml_model.h"
#include "core/options.h"
#include "core/source.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

struct FormatterRegistry;
struct YamlEmitContext;

// Whether a node's stored Markdown plan records that the scalar has no
// Markdown text (a quoted value whose escapes do not decode). Such a plan
// holds no source and is never re-planned.
bool is_no_markdown_text(const EmbeddedMarkdownPlan& plan);

// The column of a block scalar's body: with an indentation digit, the
// header's column plus the digit; otherwise the indentation of the first
// line that is not blank; nothing when every body line is blank.
std::optional<std::uint64_t> block_scalar_body_column(std::string_view body,
                                                      const YamlBlockScalarHeader& header);

// The Markdown text of a block scalar's body: its lines without the body
// column, so that the Markdown reads as the scalar's value does (body lines
// at column 4 are no indented code); a body of blank lines gives empty
// lines. It becomes the nested Document's own Source. Nothing when a line
// that is not blank stands left of the body column (a comment line after the
// scalar, which the body span reaches): such a scalar is not read as Markdown.
std::optional<std::string> markdown_block_scalar_text(std::string_view body,
                                                      const YamlBlockScalarHeader& header);

// Computes and stores the node's Markdown plan for the given options, or keeps
// the stored one when it was made with equal options or records that there is
// no Markdown text. The text is formatted with the template delimiter pairs
// of the node's directive state: the scalar is written as a block, which the
// next run reads with those pairs, and both runs must protect the same text.
// The node must be a scalar; `format` is the Markdown formatter.
void plan_markdown_scalar(const Source& source, YamlNode& node, const FormatOptions& options,
                          const std::vector<DelimiterPair>& pairs, ChildMarkdownFormatter format);

// Writes the block scalar at one-based index `node`, planned NestedDocument:
// its header ("|" for ">"), then the child Document `document_index` of the
// region, emitted with the nested document's effective options (`options`
// with the node's state laid over them) and indented at the writer's body
// column under `continuation` (block_body_column), or at the source body's
// column without one. The error of the nested emission is the result;
// nothing is appended then.
std::optional<Diagnostic>
emit_markdown_block_scalar(std::string& output, const YamlEmitContext& context, std::uint32_t node,
                           const FormatOptions& options, const FormatterRegistry& registry,
                           std::uint32_t document_index,
                           std::optional<std::uint64_t> continuation = std::nullopt);

} // namespace tovrin
