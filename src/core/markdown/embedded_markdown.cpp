// Formatting of a Markdown fragment held by another document: see
// embedded_markdown.h.
//
// The fragment is parsed and planned like a file of its own. When every block
// is one whose output is either its plan or its source text, the result is a
// list of pieces: the rendered plans, and the source between them copied as
// it was. A block that only the document assembly knows how to write (a rule,
// a code fence, a div...), or whose source it copies protected from trailing
// blank trimming, makes the result the whole planned Document instead.
#include "core/markdown/embedded_markdown.h"

#include "core/document/document.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/markdown/block_parser.h"
#include "core/markdown/nesting.h"
#include "core/markdown/planning.h"

#include <string>
#include <utility>

namespace tovrin {

namespace {

// The host byte of a fragment parse: YAML found inside is planned without
// the pass-through pre-scan.
constexpr MarkdownHostByte kEmbeddedHostByte = 0;

// Whether the pieces form can write the block: its output is its rendered
// plan or its source text, nothing else.
bool pieces_can_write(const MarkdownBlock& block) {
    switch (block.kind.variant) {
    case BlockVariant::Verbatim:
    case BlockVariant::DirectiveComment:
    case BlockVariant::AtxHeading:
    case BlockVariant::SetextHeading:
    case BlockVariant::Paragraph:
    case BlockVariant::PipeTable:
    case BlockVariant::Table:
    case BlockVariant::List:
    case BlockVariant::DefinitionList:
    case BlockVariant::BlockQuote:
    case BlockVariant::Raw:
        return true;
    default:
        return false;
    }
}

// Front matter belongs to the start of a file. A fragment whose text
// happens to start with a "---" line and a later one holds a rule and
// ordinary text to a Markdown reader; formatting that text as YAML would
// change what it says, so such a fragment is kept as read.
bool starts_with_front_matter(const Document& document) {
    return !document.blocks.empty() &&
           is_markdown_category(document.blocks.front(), MarkdownBlockCategory::FrontMatter);
}

bool block_skipped(const Document& document, const MarkdownBlock& block) {
    internal_check(block.state < document.states.size(), "block state index out of range");
    return document.states[block.state].skip == TriState::Yes;
}

// The slot of block `index` when it holds a rendered plan that no gate
// turned down.
BlockPlanSlot* rendered_slot(Document& document, std::size_t index) {
    if (index >= document.plan_index.size() || document.plan_index[index] == 0) {
        return nullptr;
    }
    const std::uint64_t number = document.plan_index[index];
    internal_check(number <= document.plans.size(), "block plan index out of range");
    BlockPlanSlot& slot = document.plans[number - 1];
    return slot.verbatim || !slot.rendered ? nullptr : &slot;
}

// The rendered plan of block `index`, moved out of its slot, when it has one.
std::optional<WrapResult> take_block_plan(Document& document, std::size_t index) {
    BlockPlanSlot* slot = rendered_slot(document, index);
    if (slot == nullptr) {
        return std::nullopt;
    }
    std::optional<WrapResult> rendered = std::move(*slot->rendered);
    slot->rendered.reset();
    return rendered;
}

// Whether the document assembly copies the block's source protected, so
// that no trailing blank in it is trimmed: fmt: off regions and directive
// lines, shortcodes, code and other text kept as read, and containers that
// may hold code when they keep their source. The pieces form copies source
// text unprotected, so a fragment holding such a block is written by the
// assembly instead, and comes out as it would at the top of a file.
bool copied_protected(Document& document, std::size_t index) {
    const MarkdownBlock& block = document.blocks[index];
    if (block_skipped(document, block) || block.kind.variant == BlockVariant::DirectiveComment ||
        is_markdown_category(block, MarkdownBlockCategory::Shortcode) ||
        is_markdown_category(block, MarkdownBlockCategory::Verbatim)) {
        return true;
    }
    const bool container = is_markdown_category(block, MarkdownBlockCategory::List) ||
                           is_markdown_category(block, MarkdownBlockCategory::BlockQuote) ||
                           is_markdown_category(block, MarkdownBlockCategory::FootnoteDefinition) ||
                           is_markdown_category(block, MarkdownBlockCategory::DefinitionList);
    return container && rendered_slot(document, index) == nullptr;
}

// Whether the block's last line ends in two or more blanks after its text,
// right above a block with text: a reader may take that next line into the
// block's paragraph ("2. m" under text, which no item interrupts), and then
// the blanks are a hard break. The document assembly puts them back where a
// plan dropped them; the pieces form would lose them.
bool breaks_into_next_block(const Source& source, const Document& document, std::size_t index) {
    if (index + 1 >= document.blocks.size()) {
        return false;
    }
    const MarkdownBlock& block = document.blocks[index];
    const MarkdownBlock& next = document.blocks[index + 1];
    if (next.start != block.end || is_markdown_category(next, MarkdownBlockCategory::Blank)) {
        return false;
    }
    return ends_in_hard_break(range_text(source.text, block.start, block.end));
}

void push_text(WrapResult& result, TextFragment text) {
    WrapPiece piece;
    piece.kind = WrapPieceKind::TextPiece;
    piece.text = std::move(text);
    result.pieces.push_back(std::move(piece));
}

// The source from `start` to `end` as a piece, when it is not empty.
void push_source_range(WrapResult& result, std::uint64_t start, std::uint64_t end) {
    if (start < end) {
        push_text(result, TextFragment::from_span(new_span(start, end)));
    }
}

// The pieces of a planned document: each block with a rendered plan becomes a
// nested result over its range, a run of blank blocks between two paragraphs
// one line break, and everything else is copied from the source.
WrapResult pieces_of(const Source& source, Document& document, std::string_view document_newline) {
    WrapResult result;
    std::uint64_t position = document.start;
    std::size_t index = 0;
    while (index < document.blocks.size()) {
        if (const auto paragraph = find_bridged_paragraph(document, index)) {
            const MarkdownBlock& blank = document.blocks[index];
            push_source_range(result, position, blank.start);
            std::string_view ending =
                final_line_break(range_text(source.text, blank.start, blank.end));
            if (ending.empty()) {
                ending = document_newline;
            }
            if (!ending.empty()) {
                push_text(result, TextFragment::owned(ending));
            }
            index = *paragraph;
            position = document.blocks[index - 1].end;
            continue;
        }
        const MarkdownBlock& block = document.blocks[index];
        if (!block_skipped(document, block)) {
            if (std::optional<WrapResult> rendered = take_block_plan(document, index)) {
                push_source_range(result, position, block.start);
                WrapPiece piece;
                piece.kind = WrapPieceKind::NestedPlanResult;
                piece.nested = std::make_unique<WrapResult>(std::move(*rendered));
                piece.text = TextFragment::from_span(new_span(block.start, block.end));
                result.pieces.push_back(std::move(piece));
                position = block.end;
            }
        }
        ++index;
    }
    push_source_range(result, position, document.end);
    return result;
}

} // namespace

EmbeddedMarkdownResult format_embedded_markdown(std::shared_ptr<const Source> source,
                                                const FormatOptions& options,
                                                std::span<const DelimiterPair> pairs,
                                                bool after_blank_line) {
    internal_check(source != nullptr, "an embedded Markdown fragment has a source");
    EmbeddedMarkdownResult result;
    result.kind = EmbeddedMarkdownKind::Verbatim;
    result.options = options;
    result.delimiters.assign(pairs.begin(), pairs.end());

    // Planning a fragment formats the fragments nested in its list items and
    // quotes in turn, after the parse that found them has ended; the guard is
    // held across the planning too, so that a hostile nesting of lists and
    // quotes stops at the bound and its inside is written as read.
    MarkdownNestingGuard nesting;
    if (nesting.too_deep()) {
        result.source = std::move(source);
        return result;
    }
    Config config = default_config();
    config.template_delimiters.assign(pairs.begin(), pairs.end());
    const FormatOptions parse_options = options;
    // The fragment's parse is this same level of nesting.
    nesting.counts_next_parse();
    auto parsed = parse_markdown_blocks(*source, 0, source->text.size(), parse_options, config,
                                        kEmbeddedHostByte);
    if (!parsed) {
        result.source = std::move(source);
        return result;
    }
    Document document = std::move(*parsed);
    if (starts_with_front_matter(document)) {
        result.source = std::move(source);
        return result;
    }
    document.after_blank_line = after_blank_line;
    if (!document.skip) {
        FormatOptions planning = options;
        plan_markdown_document(*source, document, planning, true);
    }
    reset_document_plans(document);

    bool needs_document = document.skip;
    for (std::size_t index = 0; index < document.blocks.size() && !needs_document; ++index) {
        needs_document = !pieces_can_write(document.blocks[index]) ||
                         copied_protected(document, index) ||
                         breaks_into_next_block(*source, document, index);
    }
    if (needs_document) {
        result.kind = EmbeddedMarkdownKind::Document;
        result.document = std::make_unique<Document>(std::move(document));
        result.document_options = options;
        result.source = std::move(source);
        return result;
    }

    result.kind = EmbeddedMarkdownKind::Pieces;
    if (document.blocks.size() == 1) {
        const MarkdownBlock& only = document.blocks.front();
        if (only.start == document.start && only.end == document.end &&
            !block_skipped(document, only)) {
            if (std::optional<WrapResult> rendered = take_first_block_plan(document)) {
                result.pieces = std::move(*rendered);
                result.source = std::move(source);
                return result;
            }
        }
    }
    const std::string_view document_newline = source->newline != NewlineStyle::None
                                                  ? newline_text(source->newline)
                                                  : std::string_view(options.newline);
    result.pieces = pieces_of(*source, document, document_newline);
    result.source = std::move(source);
    return result;
}

namespace {

EmbeddedMarkdownResult format_deferred_markdown(const DeferredMarkdown& deferred) {
    const MarkdownNestingResume resume(deferred.nesting_depth);
    return format_embedded_markdown(deferred.source, deferred.options, deferred.delimiters,
                                    deferred.after_blank_line);
}

} // namespace

EmbeddedMarkdownResult format_nested_markdown(std::shared_ptr<const Source> source,
                                              const FormatOptions& options,
                                              std::span<const DelimiterPair> pairs,
                                              bool after_blank_line) {
    const std::size_t depth = markdown_nesting_depth();
    if (depth == 0) {
        return format_embedded_markdown(std::move(source), options, pairs, after_blank_line);
    }
    auto deferred = std::make_shared<DeferredMarkdown>();
    deferred->source = std::move(source);
    deferred->options = options;
    deferred->delimiters.assign(pairs.begin(), pairs.end());
    deferred->after_blank_line = after_blank_line;
    deferred->nesting_depth = depth;
    deferred->format = &format_deferred_markdown;
    EmbeddedMarkdownResult result;
    result.kind = EmbeddedMarkdownKind::Deferred;
    result.options = options;
    result.delimiters = deferred->delimiters;
    result.deferred = std::move(deferred);
    return result;
}

} // namespace tovrin
