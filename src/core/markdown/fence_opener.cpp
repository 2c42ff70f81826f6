#include "core/markdown/fence_opener.h"

#include "core/internal_error.h"

namespace tovrin {

std::optional<std::string> normalize_fence_opener(const Source&, std::size_t, bool, const FormatOptions&) {
    internal_error("normalize_fence_opener not built yet");
}

} // namespace tovrin
