// fmt: directives inside YAML regions: the trivia reader that consumes the
// blank, comment, directive and document-marker lines in front of every node
// (acting on the directives among them), the acceptance of one directive, the
// scope rule of a standalone `template.delimiters` directive, and the checks
// that reject a directive standing where the formatter cannot honour it.
//
// Every error is a Diagnostic without path at the line and column of its
// byte offset.
#pragma once

#include "core/diagnostic.h"
#include "core/directives/directive.h"
#include "core/document/yaml_model.h"
#include "core/expected.h"
#include "core/source.h"
#include "core/yaml/plan_context.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovrin {

// The trivia before the next node, starting with the context's pending
// trivia (which it takes). Advances the cursor past every line it consumes
// and applies every directive it reads. It stops at a tab-indented line, at a
// node line, after a "fmt: skip file", and on a "---" line that carries a
// value (recording the marker part once, without advancing).
Expected<std::vector<YamlTriviaSpan>, Diagnostic> read_yaml_trivia(YamlPlanContext& context);

// Accepts one directive read at the byte offset of its comment: checks an
// embedded-formatter name against the Config's `embedded` table and the
// default alias table, pushes the directive to the tracker (strict), and
// merges a file-scope override into the context's file_overrides.
std::optional<Diagnostic> check_embedded_formatter_name(YamlPlanContext& context,
                                                        Directive directive, std::size_t offset);

// A directive read from a comment, with the zero-based start of the comment.
struct PositionedDirective {
    Directive directive;
    std::size_t offset = 0;
};

// The comment (zero-based range, "#" to its end) read as a directive: none
// without a comment or for an ordinary comment; a malformed directive is an
// error at the comment's start.
Expected<std::optional<PositionedDirective>, Diagnostic>
read_position_directive(YamlPlanContext& context, std::optional<ByteRange> comment);

// The comment of a sequence item line or an explicit key entry: true when it
// was a directive and was accepted (it then governs the entry's node), false
// when it is no directive.
Expected<bool, Diagnostic> accept_entry_directive(YamlPlanContext& context,
                                                  std::optional<ByteRange> comment);

// "fmt directive is not supported in this position" at the comment's start
// when the comment is a directive; nothing for no comment or an ordinary one.
std::optional<Diagnostic> reject_positioned_directive(YamlPlanContext& context,
                                                      std::optional<ByteRange> comment);

// What an entry parser knows of a trailing comment on a value line. Offsets
// are zero-based source offsets.
struct YamlPositionComment {
    bool has_comment = false;
    std::size_t comment_start = 0; // the "#"
    std::size_t comment_end = 0;
    std::size_t value_start = 0; // the value text before the comment
    std::size_t value_end = 0;
};

// A directive in the trailing comment of a value that has content (after its
// tag and anchor) is an error; after an empty value it is left for the entry
// parsers, which read it as the directive of the nested node.
std::optional<Diagnostic> check_trailing_comment_directive(YamlPlanContext& context,
                                                           const YamlPositionComment& position);

// "fmt: <name> targets a literal block scalar" at the offset, naming the
// state's embedded formatter ("embedded formatter" when it names none).
Diagnostic embedded_formatter_target_error(const YamlPlanContext& context,
                                           std::uint32_t state_index, std::size_t offset);

// For a target that cannot hold Markdown: the embedded-formatter error when
// the state names a formatter; else "fmt: markdown targets a scalar value"
// when the state's markdown setting is on or unset; else nothing.
std::optional<Diagnostic> markdown_target_error(const YamlPlanContext& context,
                                                std::uint32_t state_index, std::size_t offset);

} // namespace tovrin
