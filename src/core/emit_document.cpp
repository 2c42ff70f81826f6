#include "core/emit_document.h"

#include "core/internal_error.h"

namespace tovrin {

Expected<EmittedText, Diagnostic> emit_document(const Source&, Document&, FormatOptions,
                                                const FormatterRegistry&, bool, bool) {
    internal_error("emit_document not built yet");
}

HashpipeSplit split_hashpipe_header(std::string_view) {
    internal_error("split_hashpipe_header not built yet");
}

std::optional<std::size_t> find_bridged_paragraph(const Document&, std::size_t) {
    internal_error("find_bridged_paragraph not built yet");
}

std::optional<Diagnostic> check_fence_body(const Source&, std::string_view, std::uint64_t,
                                           char32_t, std::size_t) {
    internal_error("check_fence_body not built yet");
}

} // namespace tovrin
