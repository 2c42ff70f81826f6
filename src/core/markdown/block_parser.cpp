#include "core/markdown/block_parser.h"

#include "core/internal_error.h"
#include "core/markdown/nesting.h"

namespace tovrin {

Expected<Document, Diagnostic> parse_markdown_blocks(const Source& source, std::uint64_t start,
                                                     std::uint64_t end,
                                                     const FormatOptions& options,
                                                     const Config& /*config*/,
                                                     MarkdownHostByte /*host_byte*/) {
    internal_check(start <= end && end <= source.text.size(), "Markdown range outside its source");
    const MarkdownNestingGuard nesting;
    Document document = new_document(DocumentKind::Markdown, start, end);
    document.options = options;
    if (start < end) {
        MarkdownBlock block;
        block.kind.variant = BlockVariant::Verbatim;
        block.start = start;
        block.end = end;
        block.state = 0;
        block.category = BlockCategory{BlockFamily::Markdown,
                                       static_cast<std::uint8_t>(MarkdownBlockCategory::Verbatim)};
        document.blocks.push_back(std::move(block));
        document.plan_index.push_back(0);
    }
    return document;
}

} // namespace tovrin
