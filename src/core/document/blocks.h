// The block records of a Document: every parsed region, whatever its kind, is
// a flat list of blocks in source order, with plans kept beside them; and the
// result of formatting a Markdown fragment held by another document.
#pragma once

#include "core/diagnostic.h"
#include "core/document/wrap_plan.h"
#include "core/emit.h"
#include "core/expected.h"
#include "core/options.h"
#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tovrin {

struct Document;
struct FormatterRegistry;

// The block kinds in declaration order. Each value is the fixed number by
// which other parts of the program name the kind; FencedCode counts 0, or 1
// when it has a child document (block_kind_number). The six planned kinds
// stand in plan-type order: their number is 7 plus the plan type.
enum class BlockVariant : std::uint8_t {
    Verbatim = 2, // written out unchanged
    DirectiveComment = 3,
    AtxHeading = 4,
    SetextHeading = 5,
    ThematicBreak = 6,
    Paragraph = 7, // paragraph or footnote definition
    PipeTable = 8,
    Table = 9, // grid, multiline or simple table
    List = 10,
    DefinitionList = 11,
    BlockQuote = 12,
    FrontMatter = 13,
    FencedCode = 0,
    FencedDiv = 15,
    Raw = 16,
    YamlDocument = 17, // the whole of a YAML region; its model stays in the Document
    HostMarkdownString = 18,
    HostCommentMarkdown = 19,
    HashpipeYaml = 20,
    EmbeddedCode = 21,
};

// The payload of the rarer block kinds (headings, fences, front matter,
// divs, host-language regions), kept apart from the block so that the many
// paragraph, list and blank-line blocks stay a few words long. A flat record:
// each kind reads only the fields named beside them. Offsets are zero-based
// byte offsets into the text of the block's source; `child` is an index into
// the owning Document's children. An ATX heading has none: its one line
// gives its parts back when it is rebuilt, and a heading-rich file would
// otherwise hold a record many times the size of each heading line.
struct BlockFields {
    std::uint64_t content_start = 0; // SetextHeading: the heading text
    std::uint64_t content_end = 0;   // SetextHeading
    std::uint64_t level = 0;         // SetextHeading: 1 for "=", 2 for "-"
    // FrontMatter, FencedDiv, HostMarkdownString: opener_start to opener_end
    // and closer_start to closer_end; FencedCode uses opener_start (the
    // block start) and closer_end (the block end).
    std::uint64_t opener_start = 0;
    std::uint64_t opener_end = 0;
    std::uint64_t closer_start = 0;
    std::uint64_t closer_end = 0;
    // FencedCode, HostMarkdownString, EmbeddedCode. For FencedCode the body
    // runs from the end of the opening line to the start of the closing line;
    // for EmbeddedCode it is the text handed to the formatter.
    std::uint64_t body_start = 0;
    std::uint64_t body_end = 0;
    bool has_child = false; // FencedCode: the body is written from `child`
    // FencedCode (with has_child), FrontMatter, FencedDiv, HostMarkdownString,
    // HostCommentMarkdown, HashpipeYaml.
    std::uint64_t child = 0;
    std::uint64_t fence_length = 0; // FencedCode, EmbeddedCode: the backtick or tilde run
    char32_t fence_char = U'`';     // FencedCode, EmbeddedCode
    // FencedCode, EmbeddedCode: the rebuilt opening line with its line break;
    // absent when unchanged or skipped.
    std::optional<std::string> normalized_opener;
    std::string formatter; // EmbeddedCode: the name handed to the formatter runner
    // HostMarkdownString: the indentation common to the body lines;
    // EmbeddedCode: absent unless set by the host parser.
    Span indent;
    Span closer_indent;  // HostMarkdownString: closing line's content start to the delimiter
    TextFragment marker; // HostCommentMarkdown, HashpipeYaml: the comment marker
};

// A block kind: its variant, and its payload when the kind has one. The
// payload lives on the heap only once a field is written; until then every
// field reads as its default. Copies get a payload of their own.
class BlockKind {
public:
    BlockKind() = default;
    BlockKind(const BlockKind& other);
    BlockKind& operator=(const BlockKind& other);
    BlockKind(BlockKind&&) noexcept = default;
    BlockKind& operator=(BlockKind&&) noexcept = default;
    ~BlockKind() = default;

    // The payload for reading; the defaults when none was written.
    const BlockFields& fields() const;
    // The payload for writing, made on first use.
    BlockFields& edit();

    BlockVariant variant = BlockVariant::Verbatim;

private:
    std::unique_ptr<BlockFields> fields_;
};

// The kind's fixed number (FencedCode 0 without a child, 1 with one).
inline std::uint8_t block_kind_number(const BlockKind& kind) {
    if (kind.variant == BlockVariant::FencedCode) {
        return kind.fields().has_child ? 1 : 0;
    }
    return static_cast<std::uint8_t>(kind.variant);
}

enum class BlockFamily : std::uint8_t {
    Markdown = 0, // blocks of the Markdown parser
    Yaml = 1,     // the YamlDocument block; its category byte means nothing
    Host = 2,     // blocks of the host-language parser
};

// The category byte of a Markdown-family block.
enum class MarkdownBlockCategory : std::uint8_t {
    FrontMatter = 0,
    Blank = 1,
    DirectiveComment = 2, // also the line that ends a fmt: off region
    AtxHeading = 3,
    SetextHeading = 4,
    ThematicBreak = 5,
    Paragraph = 6,
    // 7 is never produced.
    PipeTable = 8,
    Table = 9,
    List = 10,
    DefinitionList = 11,
    FootnoteDefinition = 12,
    LinkReferenceDefinition = 13,
    BlockQuote = 14,
    CodeFence = 15,
    FencedDiv = 16,
    Shortcode = 17,
    DisplayMath = 18,
    HtmlComment = 19,
    Verbatim = 20, // fmt: off regions, indented code, HTML blocks, template lines, ...
};

// The category byte of a Host-family block.
enum class HostBlockCategory : std::uint8_t {
    CommentBlock = 0,   // plain comment lines or "#|" chunk-option lines
    DirectiveLine = 1,  // a fmt: comment line, also the fmt: on that ends a region
    StringLiteral = 2,  // a string literal that may hold Markdown
    VerbatimRegion = 3, // a fmt: off region or a stepped-over literal
};

struct BlockCategory {
    BlockFamily family = BlockFamily::Markdown;
    // A MarkdownBlockCategory or HostBlockCategory value, by family.
    std::uint8_t category = 0;
};

constexpr BlockCategory markdown_block_category(MarkdownBlockCategory category) {
    return BlockCategory{BlockFamily::Markdown, static_cast<std::uint8_t>(category)};
}

constexpr BlockCategory host_block_category(HostBlockCategory category) {
    return BlockCategory{BlockFamily::Host, static_cast<std::uint8_t>(category)};
}

struct MarkdownBlock {
    BlockKind kind;
    std::uint64_t start = 0;
    std::uint64_t end = 0;   // exclusive; a line block ends after its last line break
    std::uint32_t state = 0; // index into the owning Document's states
    BlockCategory category;
};

// A document holds one of these per block, paragraphs and blank lines
// included: the record stays a few words so that large files stay cheap.
static_assert(sizeof(MarkdownBlock) <= 40);

// Whether the block is a Markdown-family block of the category.
inline bool is_markdown_category(const MarkdownBlock& block, MarkdownBlockCategory category) {
    return block.category.family == BlockFamily::Markdown &&
           block.category.category == static_cast<std::uint8_t>(category);
}

// What planning stored for one planned block; read by the output assembly.
// With neither `rendered` nor `written` the block's source text is written.
struct BlockPlanSlot {
    // On the heap: a slot stays for every planned block of a document, its
    // rendered value only until the block is written, so the slots of a
    // large file stay three words each.
    std::unique_ptr<WrapResult> rendered;
    // The rendered value already written out, held instead of `rendered`
    // when writing it needs nothing from the output assembly: the text takes
    // a fraction of the room of the pieces it was written from.
    std::unique_ptr<RenderedText> written;
    bool verbatim = false; // a wrap gate kept the source text
};

// Whether the slot holds a rendered value, as pieces or as written text.
inline bool slot_is_rendered(const BlockPlanSlot& slot) {
    return slot.rendered != nullptr || slot.written != nullptr;
}

// A rendered value as a slot holds it: on the heap, or null for none.
inline std::unique_ptr<WrapResult> held_rendering(std::optional<WrapResult> result) {
    return result ? std::make_unique<WrapResult>(std::move(*result)) : nullptr;
}

// The planner's working record beside each slot, kept only while planning,
// so that a block rendered during the parse is not rendered twice. It holds
// no wrap plan nor gate scan: those live only through one rendering, and
// the record stays a few words per planned block.
struct BlockPlanRecord {
    // The options the slot was last rendered with, as a one-based index into
    // the document's plan_options; 0 when never rendered. An index rather
    // than a copy: a whole set of options would take most of the record,
    // and a document's blocks share a handful of them.
    std::uint32_t options = 0;
    std::uint32_t state = 0; // the block's state index when it was planned
    bool first_gate = false; // the block must keep its source text
    // A list that gate 1 or gate 2 holds for whose paragraphs are gated one
    // by one.
    bool gate_by_paragraph = false;
};

enum class EmbeddedMarkdownKind : std::uint8_t {
    Pieces = 0,   // `pieces` render the whole fragment
    Document = 1, // `document`, finished with `document_options`
    Verbatim = 2, // nothing could be planned; the fragment is written as it was
    Deferred = 3, // `deferred`: formatted only when it is written
};

struct EmbeddedMarkdownResult;

// A fragment nested in another one (a list item's blocks inside a list item)
// whose formatting waits until it is written. Formatted where it is found,
// every level of a deep list would hold its own copy of the text below it
// until the whole list is written; put off, each level is formatted, written
// and released in turn. What it needs is kept: its text, the options and
// delimiter pairs it is formatted with, and how deeply it is nested, so that
// the bound on nesting falls where it would have.
struct DeferredMarkdown {
    std::shared_ptr<const Source> source;
    FormatOptions options;
    std::vector<DelimiterPair> delimiters;
    bool after_blank_line = false;
    std::size_t nesting_depth = 0; // the Markdown parses open where it was found
    // Formats it now, as it would have been formatted where it was found.
    EmbeddedMarkdownResult (*format)(const DeferredMarkdown& deferred) = nullptr;
};

// A Markdown fragment held by another document (a YAML scalar, a list item or
// quote), formatted. The nested Document is held through a pointer: a Document
// holds YAML nodes and wrap pieces, which hold this result, which may hold a
// Document again. A pointer rather than an index because the result belongs to
// the node or piece, not to any document's child list; it keeps the records
// movable, and its special members are defined where Document is complete.
struct EmbeddedMarkdownResult {
    EmbeddedMarkdownResult();
    ~EmbeddedMarkdownResult();
    EmbeddedMarkdownResult(EmbeddedMarkdownResult&&) noexcept;
    EmbeddedMarkdownResult& operator=(EmbeddedMarkdownResult&&) noexcept;

    EmbeddedMarkdownKind kind = EmbeddedMarkdownKind::Verbatim;
    WrapResult pieces;                                // Pieces
    std::unique_ptr<Document> document;               // Document
    FormatOptions document_options;                   // Document
    FormatOptions options;                            // the options passed in, to detect a change
    std::vector<DelimiterPair> delimiters;            // the template delimiter pairs passed in
    std::shared_ptr<const Source> source;             // the fragment's text
    std::shared_ptr<const DeferredMarkdown> deferred; // Deferred
};

// The YAML formatter's name for the same record: a node's Markdown plan.
using EmbeddedMarkdownPlan = EmbeddedMarkdownResult;

// The Markdown formatter and the output assembly as the formatters below
// them reach them. Markdown is parsed above the wrap planners and the YAML
// formatter, and the output assembly writes every language, yet a list item,
// a quote or a YAML scalar can hold Markdown of its own; whoever starts the
// formatter below hands these in, the way the outside formatters are.
//
// Formats the whole text of `source` as Markdown of its own
// (format_embedded_markdown).
using ChildMarkdownFormatter = EmbeddedMarkdownResult (*)(std::shared_ptr<const Source> source,
                                                          const FormatOptions& options,
                                                          std::span<const DelimiterPair> pairs,
                                                          bool after_blank_line);
// Writes a planned document out (emit_document).
using ChildDocumentWriter = Expected<RenderedText, Diagnostic> (*)(
    const Source& source, Document& document, FormatOptions options,
    const FormatterRegistry& registry, bool trim, std::uint64_t line_offset);

// Appends the block to the document's blocks and 0 (no plan) to its
// plan_index, so that the two lists keep the same length.
void push_block(Document& document, MarkdownBlock block);

// A block of the variant and category over [start, end) under the directive
// state `state`; the rest of its kind keeps its defaults.
MarkdownBlock new_block(BlockVariant variant, BlockCategory category, std::uint64_t start,
                        std::uint64_t end, std::uint32_t state);

// Appends the child to the document's children and returns its index, which
// the caller stores in the block's `child` field.
std::uint64_t push_child_document(Document& document, Document child);

// A deep copy of a block kind: owned texts (the normalised opener, the
// formatter name, an owned marker) are duplicated; a marker that is a span of
// the source stays a span.
BlockKind clone_markdown_block(const BlockKind& kind);

} // namespace tovrin
