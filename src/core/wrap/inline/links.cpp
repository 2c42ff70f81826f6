#include "core/wrap/inline/links.h"

#include "core/internal_error.h"
#include "core/wrap/inline/scanner.h"

namespace tovrin {

std::optional<std::uint64_t> link_span_at(InlineScanner&, std::uint64_t, bool, std::uint32_t) {
    internal_error("link_span_at not built yet");
}

} // namespace tovrin
