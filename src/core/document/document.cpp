/*
 * Creates empty documents and finds where a run of blank blocks joins two paragraphs that are not
 * skipped.
 */
#include "core/document/document.h"

#include "core/internal_error.h"

namespace tovrin {

Document new_document(DocumentKind kind, std::uint64_t start, std::uint64_t end) {
    Document document;
    document.states.push_back(initial_directive_state());
    document.start = start;
    document.end = end;
    document.kind = kind;
    return document;
}

std::optional<std::size_t> find_bridged_paragraph(const Document& document, std::size_t index) {
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    const auto is_blank = [](const MarkdownBlock& block) {
        return is_markdown_category(block, MarkdownBlockCategory::Blank);
    };
    // An unset skip counts as not skipped; only an explicit Yes closes the paragraph.
    const auto is_open_paragraph = [&document](const MarkdownBlock& block) {
        internal_check(block.state < document.states.size(), "block state index out of range");
        return block.kind.variant == BlockVariant::Paragraph &&
               is_markdown_category(block, MarkdownBlockCategory::Paragraph) &&
               document.states[block.state].skip != TriState::Yes;
    };
    // The block before must be a paragraph, so only the first blank of a run qualifies.
    if (index == 0 || index >= blocks.size() || !is_blank(blocks[index]) ||
        !is_open_paragraph(blocks[index - 1])) {
        return std::nullopt;
    }
    // For paragraph, blank, blank, paragraph, index 1 moves on to 3 and returns it; a run reaching
    // the end gives nothing.
    std::size_t next = index;
    while (next < blocks.size() && is_blank(blocks[next])) {
        ++next;
    }
    if (next < blocks.size() && is_open_paragraph(blocks[next])) {
        return next;
    }
    return std::nullopt;
}

} // namespace tovrin
