// Line filling: see line_fill.h.
#include "core/wrap/line_fill.h"

#include "core/internal_error.h"

namespace tovrin {

LineFiller::LineFiller(std::vector<WrappedLine>& lines_, std::vector<TextFragment>& fragments_,
                       std::string_view text_, std::span<const ByteRange> no_split_,
                       std::string_view first_prefix_, std::string_view continuation_prefix_,
                       bool guard_)
    : lines(&lines_), fragments(&fragments_), text(text_), no_split(no_split_),
      first_prefix(first_prefix_), continuation_prefix(continuation_prefix_), guard(guard_) {}

bool fill_lines(LineFiller&, const FillRun&, std::uint64_t, std::uint64_t, std::string_view) {
    internal_error("fill_lines not built yet");
}

bool push_line(LineFiller&, const FillRun&, std::string_view) {
    internal_error("push_line not built yet");
}

bool push_line_guarded(LineFiller&, std::span<const FillWord>, std::string_view) {
    internal_error("push_line_guarded not built yet");
}

bool flush_pending_line(FillState&, LineFiller&, FillLine) {
    internal_error("flush_pending_line not built yet");
}

bool avoid_marker_line_start(FillState&, LineFiller&) {
    internal_error("avoid_marker_line_start not built yet");
}

void push_words(FillLine&, std::span<const FillWord>) {
    internal_error("push_words not built yet");
}

} // namespace tovrin
