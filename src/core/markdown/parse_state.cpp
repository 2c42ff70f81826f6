#include "core/markdown/parse_state.h"

#include "core/internal_error.h"
#include "core/lines.h"
#include "core/unicode.h"
#include "core/wrap/block_start.h"
#include "core/wrap/multiline_start.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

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

bool directly_after_block(const MarkdownParse& parse) {
    return parse.line > parse.first_line && !is_blank_line(parse_line_text(parse, parse.line - 1));
}

bool directly_after_list_or_quote(const MarkdownParse& parse) {
    if (!directly_after_block(parse) || parse.document.blocks.empty() ||
        parse.document.blocks.back().category.family != BlockFamily::Markdown) {
        return false;
    }
    const auto category =
        static_cast<MarkdownBlockCategory>(parse.document.blocks.back().category.category);
    return category == MarkdownBlockCategory::List || category == MarkdownBlockCategory::BlockQuote;
}

bool directly_under_lazy_text(const MarkdownParse& parse) {
    return directly_after_list_or_quote(parse) ||
           (parse.lazy_text_end && directly_after_block(parse) && !parse.document.blocks.empty() &&
            parse.document.blocks.back().end == *parse.lazy_text_end);
}

namespace {

// Whether trimmed text opens a block that every CommonMark reader lets
// interrupt a paragraph: a code fence, an ATX heading, a thematic break or
// a block quote.
bool ends_note_text(std::string_view text) {
    return opens_atx_heading(text) || fence_opener(text).has_value() || is_thematic_break(text) ||
           text.starts_with('>');
}

} // namespace

bool directly_under_list_note_text(const MarkdownParse& parse) {
    if (!directly_after_list_or_quote(parse) ||
        static_cast<MarkdownBlockCategory>(parse.document.blocks.back().category.category) !=
            MarkdownBlockCategory::List) {
        return false;
    }
    // Back over the list's last lines up to a blank one: a definition line
    // there leaves the note's text open, unless a line below it that
    // surely interrupts text (a code fence, a heading, a rule, a quote)
    // stands less than four columns past the definition's start: outside
    // the note, that line ends it (and a fence above and below a
    // definition-like line makes it code). The list was parsed over these
    // lines, so the walk adds no more than its own length.
    const std::uint64_t list_start = parse.document.blocks.back().start;
    std::size_t closer_column = std::numeric_limits<std::size_t>::max();
    for (std::size_t k = parse.line; k > parse.first_line; --k) {
        if (parse_line_start(parse, k - 1) < list_start) {
            return false;
        }
        const std::string_view line = parse_line_text(parse, k - 1);
        const std::string_view text = trim_unicode_white_space(line);
        if (text.empty()) {
            return false;
        }
        const std::size_t column = indent_columns(line);
        if (is_footnote_definition(text)) {
            return closer_column >= column + 4;
        }
        if (ends_note_text(text)) {
            closer_column = std::min(closer_column, column);
        }
    }
    return false;
}

bool directly_under_note_text(const MarkdownParse& parse) {
    return parse.note_text_end && directly_after_block(parse) && !parse.document.blocks.empty() &&
           parse.document.blocks.back().end == *parse.note_text_end;
}

bool under_note_text_past_blanks(const MarkdownParse& parse) {
    if (!parse.note_text_end) {
        return false;
    }
    std::size_t first_blank = parse.line;
    while (first_blank > parse.first_line &&
           is_blank_line(parse_line_text(parse, first_blank - 1))) {
        --first_blank;
    }
    return first_blank < parse.line && parse_line_start(parse, first_blank) == *parse.note_text_end;
}

std::size_t text_run_end(MarkdownParse& parse, std::size_t line) {
    // The last run found is kept: lists one line apart ask for the same run.
    auto& [first, end] = parse.last_text_run;
    if (line < first || line > end) {
        first = line;
        end = line;
        while (end < parse.end_line && !is_blank_line(parse_line_text(parse, end))) {
            ++end;
        }
    }
    return end;
}

bool follows_open_text(const MarkdownParse& parse) {
    const std::vector<MarkdownBlock>& blocks = parse.document.blocks;
    if (blocks.empty() || blocks.back().end != parse_line_start(parse, parse.line)) {
        return false;
    }
    switch (static_cast<MarkdownBlockCategory>(blocks.back().category.category)) {
    case MarkdownBlockCategory::SetextHeading:
        return blocks.back().end == parse.open_heading_end;
    case MarkdownBlockCategory::Blank:
    case MarkdownBlockCategory::AtxHeading:
    case MarkdownBlockCategory::ThematicBreak:
    case MarkdownBlockCategory::CodeFence:
    case MarkdownBlockCategory::FencedDiv:
    case MarkdownBlockCategory::FrontMatter:
    case MarkdownBlockCategory::HtmlComment:
    case MarkdownBlockCategory::DirectiveComment:
        return false;
    default:
        return true;
    }
}

} // namespace tovrin
