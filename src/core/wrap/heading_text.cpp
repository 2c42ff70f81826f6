// Heading text normalisation and the "_" to "*" emphasis rewrite.
#include "core/wrap/heading_text.h"

#include "core/internal_error.h"

namespace tovrin {

std::string normalize_heading_text(std::string_view) {
    internal_error("normalize_heading_text not built yet");
}

std::string canonicalize_emphasis(std::string_view, const std::vector<OffsetPair>&, std::uint64_t) {
    internal_error("canonicalize_emphasis not built yet");
}

} // namespace tovrin
