#include "core/wrap/inline/emphasis.h"

#include "core/internal_error.h"
#include "core/wrap/inline/scanner.h"

namespace tovrin {

bool is_intraword_underscore(std::string_view, std::uint64_t, std::uint64_t) {
    internal_error("is_intraword_underscore not built yet");
}

std::optional<EmphasisSpan> emphasis_span_at(InlineScanner&, std::uint64_t, std::uint32_t) {
    internal_error("emphasis_span_at not built yet");
}

std::optional<std::uint64_t> emphasis_atom_at(InlineScanner&, std::uint64_t, std::uint32_t) {
    internal_error("emphasis_atom_at not built yet");
}

} // namespace tovrin
