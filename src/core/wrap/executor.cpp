// The paragraph wrap executor: see executor.h.
#include "core/wrap/executor.h"

#include "core/internal_error.h"

namespace tovrin {

std::optional<WrapResult> wrap_markdown_paragraph(WrapPlan&, std::string_view, const FormatOptions&,
                                                  std::span<const DelimiterPair>) {
    internal_error("wrap_markdown_paragraph not built yet");
}

bool ends_sentence(std::string_view) {
    internal_error("ends_sentence not built yet");
}

bool ends_with_abbreviation(std::string_view, std::string_view) {
    internal_error("ends_with_abbreviation not built yet");
}

} // namespace tovrin
