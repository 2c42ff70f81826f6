#include "core/markdown/parse_state.h"

#include "core/internal_error.h"

#include <algorithm>
#include <utility>

namespace tovrin {

std::string_view parse_line_text(const MarkdownParse& parse, std::size_t line) {
    return line_content_text(parse.source, line);
}

std::string_view region_line_text(const MarkdownParse& parse, std::size_t line) {
    std::string_view text = line_content_text(parse.source, line);
    const std::uint64_t line_start = parse.source.lines[line].start;
    if (line_start < parse.start) {
        text.remove_prefix(std::min<std::size_t>(parse.start - line_start, text.size()));
    }
    return text;
}

std::uint64_t parse_line_start(const MarkdownParse& parse, std::size_t line) {
    if (line >= parse.end_line) {
        return parse.end;
    }
    // The region's first line may start before the region when the caller's
    // range begins inside it; the block never reaches before the range.
    const std::uint64_t line_start = parse.source.lines[line].start;
    return line_start < parse.start ? parse.start : line_start;
}

std::uint64_t parse_line_span_end(const MarkdownParse& parse, std::size_t line) {
    if (line >= parse.end_line) {
        return parse.end;
    }
    const std::uint64_t line_end = parse.source.lines[line].line().end_offset();
    return line_end > parse.end ? parse.end : line_end;
}

void push_markdown_block(MarkdownParse& parse, BlockVariant variant, MarkdownBlockCategory category,
                         std::uint64_t start, std::uint64_t end, std::uint32_t state) {
    internal_check(start <= end && end <= parse.end, "Markdown block outside its region");
    push_block(parse.document,
               new_block(variant, markdown_block_category(category), start, end, state));
}

std::uint32_t take_block_state(MarkdownParse& parse, DirectiveTargetKind target) {
    return directive_state_for_target(parse.tracker, parse.document, target);
}

Diagnostic parse_error_at(const MarkdownParse& parse, std::uint64_t offset, std::string message) {
    return diagnostic_at_offset(parse.source, offset, std::move(message));
}

} // namespace tovrin
