// Rewrites of a scalar that is awkward on one line into a block scalar, the
// re-folding of a one-paragraph folded block scalar, and the greedy line
// cutter they share. Each rewrite returns the complete text that replaces the
// scalar (from its properties to its last line break), or declines; none
// writes to the output. A rewrite is only made when the block scalar it
// writes has exactly the scalar's value.
#pragma once

#include "core/document/yaml_model.h"
#include "core/options.h"
#include "core/source.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

struct YamlEmitContext;
struct PlainBlockSafetyMemo;

// The text cut at single spaces into lines of at most `width` characters
// (width at least 1); a word longer than the width stays whole on its line.
// The spaces at the cuts are dropped. An empty text gives no lines.
std::vector<std::string> fold_scalar_lines(std::string_view text, std::uint64_t width);

// Whether the first line after the node's span that is not blank is a
// comment line indented by at least `column` spaces. Comment lines are copied
// at their source column, so a block scalar body written at or left of such a
// comment would take the comment into its value.
bool comment_line_follows_at(std::string_view source_text, const YamlNode& node,
                             std::uint64_t column);
// The same, finding the line after a span that ends inside its line through
// the source's line table: linear for many scalars on one long line.
bool comment_line_follows_at(const Source& source, const YamlNode& node, std::uint64_t column);

// Whether a block scalar written in place of the node would take in what
// follows it: a line of only spaces (its body's trailing line, written anew
// by the next run), or with `keep` ("+" chomping) any blank line.
bool blank_line_would_join_the_block(const Source& source, const YamlNode& node, bool keep);

// A long one-line plain or quoted string as a folded block scalar ">-" cut at
// the prose width; nothing when the scalar has an anchor, a comment, another
// tag than "!!str", is not longer than the width, or holds text that folding
// would change.
std::optional<std::string> fold_long_flow_scalar(const Source& source, const YamlNode& node,
                                                 const FormatOptions& options,
                                                 std::optional<std::uint64_t> continuation_indent,
                                                 std::string_view line_break,
                                                 bool node_span_ends_with_break);

// A quoted scalar whose value holds line breaks, or quotes of both kinds, as
// a literal block scalar "|", "|-" or "|+"; nothing when it cannot be written
// so with the same value. A one-line plain string that is not safe as plain
// text is treated as its quoted form would be, so that both give one output.
std::optional<std::string> quoted_to_literal_block(const Source& source, const YamlNode& node,
                                                   const FormatOptions& options,
                                                   std::optional<std::uint64_t> continuation_indent,
                                                   std::string_view line_break,
                                                   bool node_span_ends_with_break,
                                                   PlainBlockSafetyMemo* plain_safety = nullptr);

// The body of a one-paragraph folded block scalar re-folded at the prose
// width, indented at the given column (or its own); nothing when the body
// is not one such paragraph.
std::optional<std::string> reflow_block_scalar_text(std::string_view source_text,
                                                    const YamlNode& node,
                                                    const FormatOptions& options,
                                                    std::optional<std::uint64_t> given_column);

// A scalar item of a flow collection that is being written in block form, as
// a literal or folded block scalar whose lines stand at `column`; nothing
// when the item stays a flow scalar.
std::optional<std::string> rewrite_expanded_item_scalar(const YamlEmitContext& context,
                                                        std::uint32_t item, std::uint64_t column,
                                                        const FormatOptions& options,
                                                        std::string_view line_break);

} // namespace tovrin
