// A block scalar whose body goes to an outside formatter: the body taken
// out of its indentation, its leading chunk-option lines ("#|", "#@") kept
// aside, the rest run through the formatter the node's directive names, and
// the answer (a new body, the scalar kept as written, or an error) handed
// back for the entry, item or node writer to write.
#pragma once

#include "core/diagnostic.h"
#include "core/options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

struct YamlEmitContext;
struct FormatterRegistry;

enum class EmbeddedScalarKind : std::uint8_t {
    Failed,        // the document fails with `error`
    NotApplicable, // the scalar has no body: the caller writes it its usual way
    KeepSource,    // the formatter gave nothing back: the scalar is copied as read
    Formatted,     // `body` replaces the scalar's body
};

struct EmbeddedScalarAnswer {
    EmbeddedScalarKind kind = EmbeddedScalarKind::NotApplicable;
    std::string body;                // Formatted: without indentation, line break at its end
    std::optional<Diagnostic> error; // Failed
};

// Runs formatter `name` on the body of the block scalar at one-based index
// `node`. The chunk's line is the one-based line of the body's first byte.
EmbeddedScalarAnswer emit_external_block_scalar(const YamlEmitContext& context, std::uint32_t node,
                                                const FormatOptions& options,
                                                const FormatterRegistry& registry,
                                                std::string_view name);

// The answer for a node planned for an outside formatter whose directive
// state names one, run with the context's registry (none: nothing resolves,
// the scalar is kept as read); none when the node is not such a node.
std::optional<EmbeddedScalarAnswer> run_planned_external_scalar(const YamlEmitContext& context,
                                                                std::uint32_t node);

} // namespace tovrin
