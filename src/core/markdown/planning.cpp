// Planning of a parsed Markdown document (see planning.h).
#include "core/markdown/planning.h"

#include "core/internal_error.h"

namespace tovrin {

BlockVariant planned_variant(PlanType type) {
    return static_cast<BlockVariant>(static_cast<std::uint8_t>(BlockVariant::Paragraph) +
                                     static_cast<std::uint8_t>(type));
}

std::optional<PlanType> plan_type_of(BlockVariant variant) {
    const auto number = static_cast<std::uint8_t>(variant);
    const auto first = static_cast<std::uint8_t>(BlockVariant::Paragraph);
    const auto last = static_cast<std::uint8_t>(BlockVariant::BlockQuote);
    if (number < first || number > last) {
        return std::nullopt;
    }
    return static_cast<PlanType>(number - first);
}

PlannedBlock plan_wrapped_block(const Source&, const MarkdownBlock&, const DirectiveState&,
                                const FormatOptions&, PlanType, bool) {
    internal_error("plan_wrapped_block not built yet");
}

std::optional<Diagnostic> push_planned_block(const Source&, Document&, std::uint32_t, BlockCategory,
                                             std::uint64_t, std::uint64_t, PlanType,
                                             const FormatOptions&, bool) {
    internal_error("push_planned_block not built yet");
}

void store_block_plan(Document&, std::size_t, BlockPlanSlot, BlockPlanRecord) {
    internal_error("store_block_plan not built yet");
}

void plan_markdown_items(const Source&, Document&, const FormatOptions&) {
    internal_error("plan_markdown_items not built yet");
}

void plan_markdown_document(const Source&, Document&, FormatOptions&, bool) {
    internal_error("plan_markdown_document not built yet");
}

void reset_document_plans(Document&) {
    internal_error("reset_document_plans not built yet");
}

std::optional<WrapResult> take_first_block_plan(Document&) {
    internal_error("take_first_block_plan not built yet");
}

} // namespace tovrin
