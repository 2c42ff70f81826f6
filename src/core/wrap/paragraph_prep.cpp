// Paragraph preparation: see paragraph_prep.h.
#include "core/wrap/paragraph_prep.h"

#include "core/internal_error.h"

namespace tovrin {

ProtectedSpansView protected_spans_view(const ProtectedSpans& spans) {
    ProtectedSpansView view;
    view.spans = spans.spans;
    view.links_normalisable = spans.links_normalisable;
    view.no_inline_markup = spans.status == ProtectedSpansStatus::NoInlineMarkup;
    return view;
}

std::string_view hard_break_text(HardBreakKind kind) {
    switch (kind) {
    case HardBreakKind::Backslash:
        return "\\";
    case HardBreakKind::SpaceBackslash:
        return " \\";
    case HardBreakKind::None:
        break;
    }
    return {};
}

std::optional<PreparedParagraph> prepare_paragraph_text(const ProtectedSpansView&, std::string_view,
                                                        WrapBehaviour, bool, bool, bool) {
    internal_error("prepare_paragraph_text not built yet");
}

LineHardBreak detect_hard_break(std::string_view) {
    internal_error("detect_hard_break not built yet");
}

std::optional<LineEnd> scan_line_end(std::string_view, std::uint64_t) {
    internal_error("scan_line_end not built yet");
}

} // namespace tovrin
