#include "core/markdown/fences.h"

#include "core/internal_error.h"

namespace tovrin {

std::optional<std::size_t> fenced_div_closing_line(const Source&, std::size_t, std::size_t, std::size_t) {
    internal_error("fenced_div_closing_line not built yet");
}
std::optional<std::size_t> code_fence_closing_line(const Source&, std::size_t, std::size_t, const FenceOpener&) {
    internal_error("code_fence_closing_line not built yet");
}

} // namespace tovrin
