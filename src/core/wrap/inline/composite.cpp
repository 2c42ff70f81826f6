#include "core/wrap/inline/composite.h"

#include "core/internal_error.h"
#include "core/wrap/inline/scanner.h"

namespace tovrin {

std::optional<std::uint64_t> inline_construct_at(InlineScanner&, std::uint64_t, std::uint32_t) {
    internal_error("inline_construct_at not built yet");
}

bool needs_inline_whitespace_collapse(std::string_view) {
    internal_error("needs_inline_whitespace_collapse not built yet");
}

std::string collapse_inline_whitespace(std::string_view, std::uint32_t) {
    internal_error("collapse_inline_whitespace not built yet");
}

} // namespace tovrin
