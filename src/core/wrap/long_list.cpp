// Long lists written in stretches: see long_list.h.
#include "core/wrap/long_list.h"

#include "core/internal_error.h"
#include "core/wrap/executor.h"
#include "core/wrap/render.h"

#include <utility>

namespace tovrin {

// Each turn of the loop plans, wraps and emits one stretch into the shared result. An early return
// drops what earlier stretches wrote, so the caller gets the whole text or none of it.
std::optional<std::unique_ptr<RenderedText>>
write_list_in_stretches(std::string_view text, const ListFollower& follower,
                        const FormatOptions& options, std::span<const DelimiterPair> pairs,
                        ChildMarkdownFormatter format_child, bool gate_by_paragraph,
                        std::size_t stretch_bytes) {
    // With the default of 65536 bytes, 131073 bytes halve to 65536 and are turned away; 131074 is
    // the shortest length that passes.
    if (!long_enough_for_stretches(text, stretch_bytes)) {
        return std::nullopt;
    }
    std::optional<ListStretches> stretches = list_stretches(text, list_reader(options));
    if (!stretches) {
        return std::nullopt;
    }
    auto written = std::make_unique<RenderedText>();
    // A formatted list is about as long as the one read.
    written->text.reserve(text.size() + text.size() / 16);
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = list_stretch_end(*stretches, begin, stretch_bytes);
        // One stretch spanning the whole block would save nothing over planning it whole.
        if (begin == 0 && end == text.size()) {
            return std::nullopt;
        }
        WrapPlan plan = plan_list_stretch(*stretches, begin, end, follower);
        // One stretch without a usable plan leaves the entire block as read, including stretches
        // already written.
        if (plan.form == WrapPlanForm::NoPlan ||
            (gate_by_paragraph && !plan_gate_each_paragraph(plan))) {
            return std::unique_ptr<RenderedText>();
        }
        // Every fragment of the stretch's plan refers to the stretch.
        const std::string_view stretch = text.substr(begin, end - begin);
        std::optional<WrapResult> result =
            wrap_markdown_paragraph(plan, stretch, options, pairs, 0, format_child);
        if (!result) {
            return std::unique_ptr<RenderedText>();
        }
        if (!writes_alone(*result)) {
            return std::nullopt;
        }
        const std::optional<Diagnostic> error = emit_wrap_plan(*result, stretch, *written);
        // writes_alone has already turned away results that need the output assembly, so an error
        // here is a broken invariant, not bad input.
        internal_check(!error.has_value(), "a rendered value without nested documents failed");
        // Stretches meet without gap or overlap; the loop ends only because each end lies past its
        // begin.
        begin = end;
    }
    written->text.shrink_to_fit();
    written->protected_ranges.shrink_to_fit();
    return written;
}

} // namespace tovrin
