// Paragraph segment preparation: see segment_prep.h.
#include "core/wrap/segment_prep.h"

#include "core/internal_error.h"

namespace tovrin {

WrapBehaviour segment_wrap_behaviour(const PlanSegment&, const WrapMode&) {
    internal_error("segment_wrap_behaviour not built yet");
}

std::vector<ParagraphChunk> cut_paragraph_chunks(std::string_view, std::span<const ProtectedSpan>,
                                                 WrapBehaviour) {
    internal_error("cut_paragraph_chunks not built yet");
}

std::optional<PreparedSegment> prepare_paragraph_segment(PlanSegment&, std::string_view,
                                                         std::string_view, const FormatOptions&,
                                                         std::span<const DelimiterPair>) {
    internal_error("prepare_paragraph_segment not built yet");
}

} // namespace tovrin
