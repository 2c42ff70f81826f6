// Finding the protected spans of a paragraph in one left-to-right walk.
#include "core/wrap/protected_spans.h"

#include "core/internal_error.h"

namespace tovrin {

ProtectedSpans find_protected_spans(std::string_view, std::span<const DelimiterPair>) {
    internal_error("find_protected_spans not built yet");
}

bool has_no_inline_markup(std::string_view) {
    internal_error("has_no_inline_markup not built yet");
}

bool has_raw_angle_bracket(std::string_view) {
    internal_error("has_raw_angle_bracket not built yet");
}

} // namespace tovrin
