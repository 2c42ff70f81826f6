#include "core/emit_document.h"
#include "core/options.h"
#include "core/wrap/render.h"
#include "core/yaml/plan_context.h"
#include "core/yaml/region.h"
#include "support/internal_error_matchers.h"
#include "support/yaml_markdown_mode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_emit_document_test {
namespace {

// Documents built by hand over a text: blocks are given by line numbers.
struct Built {
    std::shared_ptr<Source> source;
    Document document;
};

Built build(std::string text, DocumentKind kind = DocumentKind::Markdown) {
    auto source = std::make_shared<Source>(source_from_text(std::move(text)));
    Document document = new_document(kind, 0, source->text.size());
    return Built{source, std::move(document)};
}

std::uint64_t line_start(const Source& source, std::size_t line) {
    return source.lines[line].start;
}

std::uint64_t line_end(const Source& source, std::size_t line) {
    return source.lines[line].line().end_offset();
}

// Appends a block over lines [first, last] and returns its index.
std::size_t add_block(Built& built, std::size_t first, std::size_t last, BlockVariant variant,
                      MarkdownBlockCategory category, std::uint32_t state = 0) {
    MarkdownBlock block;
    block.kind.variant = variant;
    block.start = line_start(*built.source, first);
    block.end = line_end(*built.source, last);
    block.state = state;
    block.category = BlockCategory{BlockFamily::Markdown, static_cast<std::uint8_t>(category)};
    push_block(built.document, std::move(block));
    return built.document.blocks.size() - 1;
}

void give_plan(Document& document, std::size_t block, std::optional<WrapResult> rendered,
               bool verbatim = false) {
    BlockPlanSlot slot;
    slot.rendered = held_rendering(std::move(rendered));
    slot.verbatim = verbatim;
    document.plans.push_back(std::move(slot));
    document.plan_index[block] = document.plans.size();
}

WrapResult text_result(std::string text) {
    WrapResult result;
    WrapPiece piece;
    piece.kind = WrapPieceKind::TextPiece;
    piece.text = TextFragment::owned(text);
    result.pieces.push_back(std::move(piece));
    return result;
}

std::uint32_t skip_state(Document& document) {
    DirectiveState state = initial_directive_state();
    state.skip = TriState::Yes;
    return intern_document_state(document, std::move(state));
}

Expected<EmittedText, Diagnostic> emit(Built& built, bool trim = true, FormatOptions options = {}) {
    static const FormatterRegistry registry;
    return emit_document(*built.source, built.document, std::move(options), registry, trim);
}

std::string emitted(Built& built, bool trim = true) {
    auto result = emit(built, trim);
    EXPECT_TRUE(result.has_value());
    return result ? result->text : std::string();
}

TEST(EmitDocument, CopiesTextAroundBlocksAndEndsWithTheDominantLineBreak) {
    // Text that no block covers is copied; with trimming, spaces before each
    // break go and a last line without break gets the source's line ending.
    const std::pair<std::string, std::string> cases[] = {
        {"a \t\nb  ", "a\nb\n"},
        {"a\r\nb \t", "a\r\nb\r\n"},
        {"a\rb", "a\rb\r"},
        {"one  ", "one\n"}, // no break at all: the options' newline
        {"", ""},
        {"a\n\n", "a\n\n"},
        {"a \n  \n", "a\n\n"},
    };
    for (const auto& [text, expected] : cases) {
        Built built = build(text);
        EXPECT_EQ(emitted(built), expected) << text;
    }
}

TEST(EmitDocument, WithoutTrimKeepsBlanksAndAddsNoFinalBreak) {
    Built built = build("x = 1  \ny = 2\t", DocumentKind::Python);
    add_block(built, 0, 0, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim);
    EXPECT_EQ(emitted(built, false), "x = 1  \ny = 2\t");
}

TEST(EmitDocument, SkipFileReturnsTheRangeProtectedOnlyForMarkdown) {
    Built markdown = build("a  \n***");
    markdown.document.skip = true;
    auto result = emit(markdown);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "a  \n***");
    EXPECT_EQ(result->protected_ranges, (std::vector<ByteRange>{{0, 7}}));
    EXPECT_EQ(result->end_mark, 7u);

    Built python = build("x  \n", DocumentKind::Python);
    python.document.skip = true;
    result = emit(python, false);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "x  \n");
    EXPECT_TRUE(result->protected_ranges.empty());
    EXPECT_EQ(result->end_mark, 0u);
}

TEST(EmitDocument, SkippedAndOffRegionsAreCopiedUntouched) {
    // A fmt: off region that runs to the end of a file without final break
    // keeps its trailing blanks and gets no line break.
    Built built = build("<!-- fmt: off -->\ntext  \nlast  ");
    const std::uint32_t skip = skip_state(built.document);
    add_block(built, 0, 0, BlockVariant::DirectiveComment, MarkdownBlockCategory::DirectiveComment);
    add_block(built, 1, 2, BlockVariant::DirectiveComment, MarkdownBlockCategory::Verbatim, skip);
    auto result = emit(built);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "<!-- fmt: off -->\ntext  \nlast  ");
    EXPECT_EQ(result->end_mark, result->text.size());

    // A skipped paragraph is copied even though it has no plan.
    Built skipped = build("a  \nb\n");
    add_block(skipped, 0, 0, BlockVariant::Paragraph, MarkdownBlockCategory::Paragraph,
              skip_state(skipped.document));
    EXPECT_EQ(emitted(skipped), "a  \nb\n");

    // In a host file the same region goes through the writer.
    Built python = build("# fmt: off\nx  \n", DocumentKind::Python);
    add_block(python, 1, 1, BlockVariant::DirectiveComment, MarkdownBlockCategory::Verbatim,
              skip_state(python.document));
    auto host = emit(python, true);
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->text, "# fmt: off\nx\n");
    EXPECT_TRUE(host->protected_ranges.empty());
}

TEST(EmitDocument, ShortcodeIsProtectedAndTheRestOfItsLineCopied) {
    Built built = build("{{< a  \n  b >}} tail  \n");
    MarkdownBlock block;
    block.kind.variant = BlockVariant::Raw;
    block.start = 0;
    block.end = 15; // ends right after ">}}"
    block.category = BlockCategory{BlockFamily::Markdown,
                                   static_cast<std::uint8_t>(MarkdownBlockCategory::Shortcode)};
    push_block(built.document, std::move(block));
    auto result = emit(built);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "{{< a  \n  b >}} tail\n");
    EXPECT_EQ(result->protected_ranges, (std::vector<ByteRange>{{0, 15}}));
}

TEST(EmitDocument, BlankRunsBetweenPlannedParagraphsBecomeOneBreak) {
    struct Case {
        std::string text;
        MarkdownBlockCategory second; // the block after the blank run
        bool second_skipped;
        std::string expected;
    };
    const Case cases[] = {
        {"p\n\n\n\nq\n", MarkdownBlockCategory::Paragraph, false, "p\n\nq\n"},
        {"p\r\n \r\n\r\nq\r\n", MarkdownBlockCategory::Paragraph, false, "p\r\n\r\nq\r\n"},
        {"p\n\n\n- q\n", MarkdownBlockCategory::List, false, "p\n\n\n- q\n"},
        {"p\n\n\nq\n", MarkdownBlockCategory::Paragraph, true, "p\n\n\nq\n"},
    };
    for (const Case& c : cases) {
        Built built = build(c.text);
        const std::size_t last = built.source->lines.size() - 1;
        give_plan(built.document,
                  add_block(built, 0, 0, BlockVariant::Paragraph, MarkdownBlockCategory::Paragraph),
                  std::nullopt);
        for (std::size_t line = 1; line < last; ++line) {
            add_block(built, line, line, BlockVariant::Verbatim, MarkdownBlockCategory::Blank);
        }
        const BlockVariant variant =
            c.second == MarkdownBlockCategory::List ? BlockVariant::List : BlockVariant::Paragraph;
        const std::uint32_t state = c.second_skipped ? skip_state(built.document) : 0;
        const std::size_t second = add_block(built, last, last, variant, c.second, state);
        if (!c.second_skipped) {
            give_plan(built.document, second, std::nullopt);
        }
        EXPECT_EQ(emitted(built), c.expected) << c.text;
    }
}

TEST(FindBridgedParagraph, NeedsPlannedParagraphsOnBothSidesOfTheBlankRun) {
    Built built = build("p\n\n\nq\n\n# h\n");
    const std::size_t p =
        add_block(built, 0, 0, BlockVariant::Paragraph, MarkdownBlockCategory::Paragraph);
    add_block(built, 1, 1, BlockVariant::Verbatim, MarkdownBlockCategory::Blank);
    add_block(built, 2, 2, BlockVariant::Verbatim, MarkdownBlockCategory::Blank);
    const std::size_t q =
        add_block(built, 3, 3, BlockVariant::Paragraph, MarkdownBlockCategory::Paragraph);
    add_block(built, 4, 4, BlockVariant::Verbatim, MarkdownBlockCategory::Blank);
    add_block(built, 5, 5, BlockVariant::AtxHeading, MarkdownBlockCategory::AtxHeading);
    EXPECT_EQ(find_bridged_paragraph(built.document, 1), q);
    EXPECT_EQ(find_bridged_paragraph(built.document, 2), std::nullopt); // not the run's start
    EXPECT_EQ(find_bridged_paragraph(built.document, p), std::nullopt);
    EXPECT_EQ(find_bridged_paragraph(built.document, 4), std::nullopt); // a heading follows
    EXPECT_EQ(find_bridged_paragraph(built.document, 0), std::nullopt);
    EXPECT_EQ(find_bridged_paragraph(built.document, 9), std::nullopt);
}

TEST(EmitDocument, PlannedBlocksAreWrittenFromTheirPlan) {
    Built built = build("# a #  \ntext\n`c  `\n");
    give_plan(built.document,
              add_block(built, 0, 0, BlockVariant::AtxHeading, MarkdownBlockCategory::AtxHeading),
              text_result("# a  \n"));
    // Kept as written by a gate: the source, never the stale rendering.
    give_plan(built.document,
              add_block(built, 1, 1, BlockVariant::Paragraph, MarkdownBlockCategory::Paragraph),
              text_result("lost\n"), true);
    // Protected stretches of a rendering keep their blanks.
    WrapResult code;
    WrapPiece piece;
    piece.kind = WrapPieceKind::UnwrappedParagraph;
    piece.text = TextFragment::owned("`c  `  ");
    piece.no_split = {ByteRange{1, 4}};
    piece.line_ending = "\n";
    piece.first_prefix = TextFragment::owned("");
    piece.continuation_prefix = TextFragment::owned("");
    code.pieces.push_back(std::move(piece));
    give_plan(built.document,
              add_block(built, 2, 2, BlockVariant::Paragraph, MarkdownBlockCategory::Paragraph),
              std::move(code));
    EXPECT_EQ(emitted(built), "# a\ntext\n`c  `\n");
}

// How a block is written as read: through the trimming writer, or whole.
enum class AsRead { VerbatimBlock, NoRendering, GateKept };

// Code and raw HTML kept as read, and containers that may hold code, keep the
// blanks that end their lines (content of the rendered code); other text kept
// as read is trimmed except for hard line breaks. The output formats to itself.
TEST(EmitDocument, CodeAndContainersWrittenAsReadKeepTrailingBlanks) {
    using C = MarkdownBlockCategory;
    const struct {
        std::string text;
        C category;
        AsRead how;
        std::string written;
    } cases[] = {
        {"    x <- 1  \n    y  \n", C::Verbatim, AsRead::VerbatimBlock, "    x <- 1  \n    y  \n"},
        {"  \tcode \n", C::Verbatim, AsRead::VerbatimBlock, "  \tcode \n"},
        {"    code  ", C::Verbatim, AsRead::VerbatimBlock, "    code  \n"}, // still ends in a break
        {"```\nnot closed  \n", C::Verbatim, AsRead::VerbatimBlock, "```\nnot closed  \n"},
        // Raw HTML is passed on as written: its blanks are content too.
        {"<div> \n</div>  \n", C::Verbatim, AsRead::VerbatimBlock, "<div> \n</div>  \n"},
        {"<p>a  \nb</p> \n", C::Verbatim, AsRead::VerbatimBlock, "<p>a  \nb</p> \n"},
        {"<!DOCTYPE html> \n", C::Verbatim, AsRead::VerbatimBlock, "<!DOCTYPE html> \n"},
        {"- a\n\n    ```\n    x %>% \n    ```\n", C::List, AsRead::VerbatimBlock,
         "- a\n\n    ```\n    x %>% \n    ```\n"},
        {"* a \n\n      code \n", C::List, AsRead::NoRendering, "* a \n\n      code \n"},
        {"> ```\n> x  \n> ```\n", C::BlockQuote, AsRead::GateKept, "> ```\n> x  \n> ```\n"},
        {"Usage :  \n`enable()`  \nnext \n", C::Paragraph, AsRead::NoRendering,
         "Usage :  \n`enable()`  \nnext\n"},
    };
    for (const auto& c : cases) {
        for (const std::string& text : {c.text, c.written}) {
            Built built = build(text);
            const std::size_t last = built.source->lines.size() - 1;
            const BlockVariant variant = c.how == AsRead::VerbatimBlock ? BlockVariant::Verbatim
                                         : c.category == C::Paragraph   ? BlockVariant::Paragraph
                                         : c.category == C::List        ? BlockVariant::List
                                                                        : BlockVariant::BlockQuote;
            const std::size_t index = add_block(built, 0, last, variant, c.category);
            if (c.how != AsRead::VerbatimBlock) {
                give_plan(built.document, index,
                          c.how == AsRead::GateKept ? std::optional(text_result("stale\n"))
                                                    : std::nullopt,
                          c.how == AsRead::GateKept);
            }
            EXPECT_EQ(emitted(built), c.written) << text;
        }
    }
}

// A quote whose last line ends in a hard break, directly followed by a lazy
// continuation line: the break joins the quote's paragraph to that line, so
// the quote is written as read with it. A plan would drop it.
TEST(EmitDocument, QuoteEndingInAHardBreakBeforeALazyLineIsWrittenAsRead) {
    const std::pair<std::string, std::string> cases[] = {
        {"> a  \n> b  \nc\n", "> a  \n> b  \nc\n"},
        {"> a  \n> b \nc\n", "> a \\\n> b\nc\n"},      // one space: no break to keep
        {"> a  \n> b  \n\nc\n", "> a \\\n> b\n\nc\n"}, // a blank line ends the paragraph
    };
    for (const auto& [text, expected] : cases) {
        Built built = build(text);
        const bool blank = text.find("\n\n") != std::string::npos;
        give_plan(
            built.document,
            add_block(built, 0, 1, BlockVariant::BlockQuote, MarkdownBlockCategory::BlockQuote),
            text_result("> a \\\n> b\n"));
        if (blank) {
            add_block(built, 2, 2, BlockVariant::Verbatim, MarkdownBlockCategory::Blank);
        }
        const std::size_t lazy = blank ? 3 : 2;
        give_plan(
            built.document,
            add_block(built, lazy, lazy, BlockVariant::Paragraph, MarkdownBlockCategory::Paragraph),
            text_result("c\n"));
        EXPECT_EQ(emitted(built), expected) << text;
    }
}

// A block whose last line ends in a hard break, directly followed by a line
// with text: a reader may take that line into the block's last paragraph (a
// lazy line, or one indented as code), so the break's blanks are put back
// after the block's last written line, from which a plan or the trimming
// writer drops them. A blank line or the end of the text after the block
// leaves nothing to break into.
TEST(EmitDocument, HardBreakEndingABlockBeforeALineIsKept) {
    using C = MarkdownBlockCategory;
    using V = BlockVariant;
    const struct {
        std::string text;
        std::size_t last_line; // of the block; the rest is one verbatim block
        V variant;
        C category;
        std::optional<std::string> plan; // nothing: no rendering (or no plan), as read
        std::string written;
    } cases[] = {
        {"foo  \n     bar\n", 0, V::Paragraph, C::Paragraph, "foo\n", "foo  \n     bar\n"},
        {"foo \t  \r\n    bar\r\n", 0, V::Paragraph, C::Paragraph, "foo\r\n",
         "foo \t  \r\n    bar\r\n"},
        {"aaa bbb  \nlazy\n", 0, V::Paragraph, C::Paragraph, "aaa\nbbb\n", "aaa\nbbb  \nlazy\n"},
        {"foo  \n     bar\n", 0, V::Paragraph, C::Paragraph, std::nullopt, "foo  \n     bar\n"},
        {"- a  \nb\n", 0, V::List, C::List, "- a\n", "- a  \nb\n"},
        {"1. x\n   y  \nlazy\n", 1, V::List, C::List, "1. x y\n", "1. x y  \nlazy\n"},
        {"[^1]: note  \nlazy\n", 0, V::Paragraph, C::FootnoteDefinition, "[^1]: note\n",
         "[^1]: note  \nlazy\n"},
        {"T\n: d  \nlazy\n", 1, V::DefinitionList, C::DefinitionList, "T\n: d\n",
         "T\n: d  \nlazy\n"},
        // Nothing follows the break, or a blank line does: it breaks nothing.
        {"foo  \n", 0, V::Paragraph, C::Paragraph, "foo\n", "foo\n"},
        {"foo  \n\nbar\n", 0, V::Paragraph, C::Paragraph, "foo\n", "foo\n\nbar\n"},
        {"foo \n     bar\n", 0, V::Paragraph, C::Paragraph, "foo\n", "foo\n     bar\n"},
        // A heading's trailing blanks are no break of text.
        {"# h  \nfoo\n", 0, V::AtxHeading, C::AtxHeading, "# h\n", "# h\nfoo\n"},
        {"a  \nfoo\n", 0, V::Verbatim, C::Verbatim, std::nullopt, "a  \nfoo\n"},
        {"$$ x $$  \nfoo\n", 0, V::Raw, C::DisplayMath, std::nullopt, "$$ x $$  \nfoo\n"},
        // A rule's line is no text to any reader.
        {"***  \nfoo\n", 0, V::ThematicBreak, C::ThematicBreak, std::nullopt, "---\nfoo\n"},
        // Output whose last line already ends in the blanks (a container
        // written as read, protected) gets no more.
        {"- a  \nb\n", 0, V::List, C::List, std::nullopt, "- a  \nb\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Built built = build(c.text);
        const std::size_t index = add_block(built, 0, c.last_line, c.variant, c.category);
        const bool planned =
            c.variant != V::Verbatim && c.variant != V::Raw && c.variant != V::ThematicBreak;
        if (planned) {
            give_plan(built.document, index,
                      c.plan ? std::optional(text_result(*c.plan)) : std::nullopt);
        }
        const std::size_t last = built.source->lines.size() - 1;
        if (last > c.last_line) {
            add_block(built, c.last_line + 1, last, V::Verbatim, C::Verbatim);
        }
        EXPECT_EQ(emitted(built), c.written);
    }
}

TEST(EmitDocument, PlannedBlockWithoutPlanIsAnInternalError) {
    Built built = build("text\n");
    add_block(built, 0, 0, BlockVariant::Paragraph, MarkdownBlockCategory::Paragraph);
    EXPECT_INTERNAL_ERROR((void)emit(built), "retained Markdown plan");
}

TEST(EmitDocument, ThematicBreakIsTheRuleTextWithItsOwnLineEnding) {
    const std::pair<std::string, std::string> cases[] = {
        {"***\n", "---\n"},
        {"* * *  \r\n", "---\r\n"},
        {"a\r\n___", "a\r\n---\r\n"}, // the last line gets the file's line ending
        {"___", "---\n"},
        {"\xEF\xBB\xBF***\n", "\xEF\xBB\xBF---\n"}, // the file's byte-order mark stays
    };
    for (const auto& [text, expected] : cases) {
        Built built = build(text);
        const std::size_t last = built.source->lines.size() - 1;
        add_block(built, last, last, BlockVariant::ThematicBreak,
                  MarkdownBlockCategory::ThematicBreak);
        EXPECT_EQ(emitted(built), expected) << text;
    }
    // The document's own options win over the caller's.
    Built own = build("***\n");
    own.document.options.horizontal_rule = "***";
    add_block(own, 0, 0, BlockVariant::ThematicBreak, MarkdownBlockCategory::ThematicBreak);
    EXPECT_EQ(emitted(own), "***\n");
}

// Front matter over the given lines, with its YAML formatted for real.
void add_front_matter(Built& built, std::size_t opener, std::size_t closer) {
    const Source& source = *built.source;
    FormatOptions options;
    auto child =
        format_yaml_region(source, line_end(source, opener), line_start(source, closer), options,
                           default_config(), testing::with_markdown(kYamlModeStandard));
    ASSERT_TRUE(child.has_value());
    MarkdownBlock block;
    block.kind.variant = BlockVariant::FrontMatter;
    block.kind.edit().opener_start = line_start(source, opener);
    block.kind.edit().opener_end = line_end(source, opener);
    block.kind.edit().closer_start = line_start(source, closer);
    block.kind.edit().closer_end = line_end(source, closer);
    block.kind.edit().child = push_child_document(built.document, std::move(*child));
    block.start = block.kind.fields().opener_start;
    block.end = block.kind.fields().closer_end;
    block.category = BlockCategory{BlockFamily::Markdown,
                                   static_cast<std::uint8_t>(MarkdownBlockCategory::FrontMatter)};
    push_block(built.document, std::move(block));
}

TEST(EmitDocument, FrontMatterFencesAreRewrittenAroundTheFormattedYaml) {
    const std::pair<std::string, std::string> cases[] = {
        {"---  \na:   1\n--- \ntext\n", "---\na: 1\n---\ntext\n"},
        {"\xEF\xBB\xBF---\r\na: [1,2]\r\n---\r\n", "\xEF\xBB\xBF---\r\na: [1, 2]\r\n---\r\n"},
        {"---\n---", "---\n---\n"}, // empty YAML; the closing line has no break
    };
    for (const auto& [text, expected] : cases) {
        Built built = build(text);
        add_front_matter(built, 0, text.starts_with("---\n---") ? 1 : 2);
        EXPECT_EQ(emitted(built), expected) << text;
    }
}

MarkdownBlock fenced_code(const Source& source, std::size_t opener, std::size_t closer,
                          std::uint64_t fence_length, char32_t fence_char) {
    MarkdownBlock block;
    block.kind.variant = BlockVariant::FencedCode;
    block.kind.edit().opener_start = line_start(source, opener);
    block.kind.edit().body_start = line_end(source, opener);
    block.kind.edit().body_end = line_start(source, closer);
    block.kind.edit().closer_end = line_end(source, closer);
    block.kind.edit().fence_length = fence_length;
    block.kind.edit().fence_char = fence_char;
    block.start = block.kind.fields().opener_start;
    block.end = block.kind.fields().closer_end;
    block.category = BlockCategory{BlockFamily::Markdown,
                                   static_cast<std::uint8_t>(MarkdownBlockCategory::CodeFence)};
    return block;
}

TEST(EmitDocument, FencedCodeWritesOpenerBodyAndCloser) {
    // The body keeps its trailing blanks; the fences lose theirs.
    Built built = build("```py  \nx = 1  \n```\n~~~ \nraw \n~~~  \n");
    MarkdownBlock normalised = fenced_code(*built.source, 0, 2, 3, U'`');
    normalised.kind.edit().normalized_opener = "``` py\n";
    push_block(built.document, std::move(normalised));
    push_block(built.document, fenced_code(*built.source, 3, 5, 3, U'~'));
    auto result = emit(built);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "``` py\nx = 1  \n```\n~~~\nraw \n~~~\n");
    EXPECT_EQ(result->protected_ranges, (std::vector<ByteRange>{{7, 15}, {23, 28}}));
}

TEST(EmitDocument, FencedCodeChildThatWouldCloseTheFenceIsWrittenAsRead) {
    // The Markdown child is the body as read (no blocks): a line of three
    // backticks inside a four-backtick fence would not close it, but inside
    // a three-backtick fence it would.
    for (const std::uint64_t length : {3u, 4u}) {
        Built built = build("intro\n" + std::string(length, '`') + "md\n```\n" +
                            std::string(length, '`') + "\n");
        MarkdownBlock block = fenced_code(*built.source, 1, 3, length, U'`');
        block.kind.edit().has_child = true;
        block.kind.edit().child = push_child_document(
            built.document, new_document(DocumentKind::Markdown, block.kind.fields().body_start,
                                         block.kind.fields().body_end));
        push_block(built.document, std::move(block));
        auto result = emit(built);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->text, "intro\n" + std::string(length, '`') + "md\n```\n" +
                                    std::string(length, '`') + "\n");
    }
}

TEST(CheckFenceBody, FindsLinesThatWouldCloseTheFence) {
    const Source source = source_from_text("a\nb\n");
    const std::tuple<std::string, std::uint64_t, char32_t, bool> cases[] = {
        {"```\n", 3, U'`', true},
        {"x\n  ````\n", 3, U'`', true},
        {"```\t \xE3\x80\x80\r\n", 3, U'`', true}, // any white space after the run
        {"x\r```", 3, U'`', true},
        {"    ```\n", 3, U'`', false},
        {"``` a\n", 3, U'`', false},
        {"``\n", 3, U'`', false},
        {"~~~\n", 3, U'`', false},
        {"```\n", 3, U'~', false},
        {"~~~~\n", 4, U'~', true},
        {"~~~\n", 4, U'~', false},
        {"\t```\n", 3, U'`', false}, // only spaces may indent a closing fence
        {"", 3, U'`', false},
    };
    for (const auto& [text, length, fence, fails] : cases) {
        const auto error = check_fence_body(source, text, length, fence, 2);
        EXPECT_EQ(error.has_value(), fails) << text;
        if (error) {
            EXPECT_EQ(error->line, 2u);
            EXPECT_EQ(error->column, 1u);
        }
    }
}

MarkdownBlock fenced_div(Built& built, std::size_t opener, std::size_t closer, Document child) {
    const Source& source = *built.source;
    MarkdownBlock block;
    block.kind.variant = BlockVariant::FencedDiv;
    block.kind.edit().opener_start = line_start(source, opener);
    block.kind.edit().opener_end = line_end(source, opener);
    block.kind.edit().closer_start = line_start(source, closer);
    block.kind.edit().closer_end = line_end(source, closer);
    block.kind.edit().child = push_child_document(built.document, std::move(child));
    block.start = block.kind.fields().opener_start;
    block.end = block.kind.fields().closer_end;
    block.category = BlockCategory{BlockFamily::Markdown,
                                   static_cast<std::uint8_t>(MarkdownBlockCategory::FencedDiv)};
    return block;
}

TEST(EmitDocument, AdjacentNestedDivsGetABlankLineBetweenThem) {
    // An outer div holding two inner divs that touch.
    Built built = build("::: outer\n::: a\nx \t\n:::\n::: b\ny\n:::\n:::\n::: c\nz\n:::\n");
    const Source& source = *built.source;
    Built inner{built.source,
                new_document(DocumentKind::Markdown, line_end(source, 0), line_start(source, 7))};
    inner.document.inside_fenced_div = true; // as planning marks a div's content
    push_block(inner.document, fenced_div(inner, 1, 3,
                                          new_document(DocumentKind::Markdown, line_end(source, 1),
                                                       line_start(source, 3))));
    push_block(inner.document, fenced_div(inner, 4, 6,
                                          new_document(DocumentKind::Markdown, line_end(source, 4),
                                                       line_start(source, 6))));
    push_block(built.document, fenced_div(built, 0, 7, std::move(inner.document)));
    // The top-level div after it touches too but is not inside a div.
    push_block(built.document, fenced_div(built, 8, 10,
                                          new_document(DocumentKind::Markdown, line_end(source, 8),
                                                       line_start(source, 10))));
    EXPECT_EQ(emitted(built), "::: outer\n::: a\nx\n:::\n\n::: b\ny\n:::\n:::\n::: c\nz\n:::\n");
}

TEST(EmitDocument, FencedCodeChildInsideADivThatWouldCloseTheFenceIsWrittenAsRead) {
    Built built = build("::: d\n~~~md\n~~~~\n~~~\n:::\n");
    const Source& source = *built.source;
    Built inner{built.source,
                new_document(DocumentKind::Markdown, line_end(source, 0), line_start(source, 4))};
    MarkdownBlock code = fenced_code(source, 1, 3, 3, U'~');
    code.kind.edit().has_child = true;
    code.kind.edit().child = push_child_document(
        inner.document, new_document(DocumentKind::Markdown, code.kind.fields().body_start,
                                     code.kind.fields().body_end));
    push_block(inner.document, std::move(code));
    push_block(built.document, fenced_div(built, 0, 4, std::move(inner.document)));
    EXPECT_EQ(emitted(built), "::: d\n~~~md\n~~~~\n~~~\n:::\n");
}

// A host file with one Markdown string; the child's text is its own Source,
// written as read (a child without blocks).
Built host_string(const std::string& opener, const std::string& child_text,
                  const std::string& closer, DocumentKind kind) {
    const std::string file = "x = " + opener + "\n  old\n  " + closer + "\n";
    Built built = build(file, kind);
    const Source& source = *built.source;
    Document child = new_document(DocumentKind::Markdown, 0, child_text.size());
    child.source = source_from_text(child_text);
    MarkdownBlock block;
    block.kind.variant = BlockVariant::HostMarkdownString;
    block.kind.edit().opener_start = 4;
    block.kind.edit().opener_end = line_end(source, 0);
    block.kind.edit().body_start = block.kind.fields().opener_end;
    block.kind.edit().body_end = line_start(source, 2) + 2;
    block.kind.edit().closer_start = block.kind.fields().body_end;
    block.kind.edit().closer_end = block.kind.fields().closer_start + closer.size();
    block.kind.edit().indent = new_span(line_start(source, 1), line_start(source, 1) + 2);
    block.kind.edit().closer_indent = new_span(line_start(source, 2), line_start(source, 2) + 2);
    block.kind.edit().child = push_child_document(built.document, std::move(child));
    block.start = 4;
    block.end = block.kind.fields().closer_end;
    block.category = BlockCategory{BlockFamily::Host, 2};
    push_block(built.document, std::move(block));
    return built;
}

TEST(EmitDocument, HostMarkdownStringIsIndentedBackBetweenItsDelimiters) {
    Built built = host_string("\"\"\"", "new\n\ntext\n", "\"\"\"", DocumentKind::Python);
    EXPECT_EQ(emitted(built, false), "x = \"\"\"\n  new\n\n  text\n  \"\"\"\n");
}

TEST(EmitDocument, HostMarkdownStringErrors) {
    struct Case {
        std::string opener;
        std::string text;
        std::string closer;
        DocumentKind kind;
        std::string error; // empty: no error
    };
    const Case cases[] = {
        {"\"\"\"", "a \"\"\" b\n", "\"\"\"", DocumentKind::Python,
         "formatted Markdown conflicts with string delimiter"},
        {"\"\"\"", "a\\b\n", "\"\"\"", DocumentKind::Python,
         "non-raw Python Markdown strings must not contain backslashes"},
        {"F'''", "a\\b\n", "'''", DocumentKind::Python,
         "non-raw Python Markdown strings must not contain backslashes"},
        {"r\"\"\"", "a\\b\n", "\"\"\"", DocumentKind::Python, ""},
        {"rf\"\"\"", "a\\b\n", "\"\"\"", DocumentKind::Python, ""},
        {"fR\"\"\"", "a\\b\n", "\"\"\"", DocumentKind::Python, ""},
        {"\"", "a\\b\n", "\"", DocumentKind::R,
         "non-raw R Markdown strings must not contain backslashes"},
        {"'", "it's\n", "'", DocumentKind::R, "formatted Markdown conflicts with string delimiter"},
        {"r\"(", "a\\b\n", ")\"", DocumentKind::R, ""},
    };
    for (const Case& c : cases) {
        Built built = host_string(c.opener, c.text, c.closer, c.kind);
        auto result = emit(built, false);
        if (c.error.empty()) {
            EXPECT_TRUE(result.has_value()) << c.opener << c.text;
            continue;
        }
        ASSERT_FALSE(result.has_value()) << c.opener << c.text;
        EXPECT_EQ(result.error().message, c.error);
        EXPECT_EQ(result.error().line, 1u);
        EXPECT_EQ(result.error().column, 5u); // where the string starts
    }
}

TEST(EmitDocument, HostCommentAndHashpipeChildrenGetTheirMarkerBack) {
    Built built = build("# a\n#\n# b\n#| x:   1\nend\n", DocumentKind::R);
    const Source& source = *built.source;

    Document comment = new_document(DocumentKind::Markdown, 0, 5);
    comment.source = source_from_text("a\n\nb\n");
    MarkdownBlock block;
    block.kind.variant = BlockVariant::HostCommentMarkdown;
    block.kind.edit().marker = TextFragment::from_span(new_span(0, 2));
    block.kind.edit().child = push_child_document(built.document, std::move(comment));
    block.start = 0;
    block.end = line_end(source, 2);
    block.category = BlockCategory{BlockFamily::Host, 0};
    push_block(built.document, block);

    Source yaml_source = source_from_text("x:   1\n");
    FormatOptions options;
    auto yaml = format_yaml_region(yaml_source, 0, yaml_source.text.size(), options,
                                   default_config(), testing::with_markdown(kYamlModeStandard));
    ASSERT_TRUE(yaml.has_value());
    yaml->source = std::move(yaml_source);
    block.kind.variant = BlockVariant::HashpipeYaml;
    block.kind.edit().marker = TextFragment::owned("#| ");
    block.kind.edit().child = push_child_document(built.document, std::move(*yaml));
    block.start = line_start(source, 3);
    block.end = line_end(source, 3);
    push_block(built.document, block);

    EXPECT_EQ(emitted(built, false), "# a\n#\n# b\n#| x: 1\nend\n");
}

TEST(EmitDocument, EmbeddedCodeIsWrittenAsRead) {
    Built built = build("```r\nx<-1  \n```\n");
    MarkdownBlock block = fenced_code(*built.source, 0, 2, 3, U'`');
    block.kind.variant = BlockVariant::EmbeddedCode;
    block.kind.edit().formatter = "styler";
    block.kind.edit().normalized_opener = "``` r\n";
    push_block(built.document, std::move(block));
    EXPECT_EQ(emitted(built, false), "```r\nx<-1  \n```\n");
    // Trimmed, its code lines still keep the blanks at their ends.
    EXPECT_EQ(emitted(built, true), "```r\nx<-1  \n```\n");
}

// A stand-in for the program's process runner: the entry's command names
// what the "formatter" does with the chunk, so no process is started.
FormatterRun fake_run(const FormatterRegistry&, std::string_view, const FormatterEntry& entry,
                      std::string_view text, std::uint64_t line) {
    const std::string_view action = entry.formatter.command.at(0);
    FormatterRun run;
    run.kind = FormatterRunKind::Formatted;
    if (action == "upper") {
        for (const char c : text) {
            run.text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    } else if (action == "line") {
        // No final line break: the opener's is added.
        run.text = "line " + std::to_string(line);
    } else if (action == "spaced") {
        // The first "=" of each line gets a space on both sides.
        bool spaced = false;
        for (const char c : text) {
            if (c == '=' && !spaced) {
                run.text += " = ";
                spaced = true;
                continue;
            }
            spaced = spaced && c != '\n';
            run.text += c;
        }
    } else if (action == "answer") {
        run.text = entry.formatter.command.at(1);
    } else if (action == "fail") {
        run.kind = FormatterRunKind::Failed;
        run.error = diagnostic_from_message(entry.formatter.command.at(1));
    } else {
        // A missing optional formatter: the chunk stays as read.
        run.kind = FormatterRunKind::Unchanged;
    }
    return run;
}

// A registry whose entries are commands for fake_run, by formatter name.
FormatterRegistry
fake_registry(std::initializer_list<std::pair<std::string, std::vector<std::string>>> commands) {
    FormatterRegistry registry;
    registry.runner = fake_run;
    for (const auto& [name, command] : commands) {
        registry.entries.emplace(name,
                                 FormatterEntry{FormatterCommand{command, ".R", false}, false});
    }
    return registry;
}

Expected<EmittedText, Diagnostic> emit_with(Built& built, const FormatterRegistry& registry,
                                            bool trim, FormatOptions options = {}) {
    return emit_document(*built.source, built.document, std::move(options), registry, trim);
}

Built fenced_chunk(const std::string& text, const std::string& formatter) {
    Built built = build(text);
    const std::size_t closer = built.source->lines.size() - 1;
    MarkdownBlock block = fenced_code(*built.source, 0, closer, 3, U'`');
    block.kind.variant = BlockVariant::EmbeddedCode;
    block.kind.edit().formatter = formatter;
    block.kind.edit().normalized_opener = "``` {r}\n";
    push_block(built.document, std::move(block));
    return built;
}

TEST(EmitDocument, EmbeddedCodeGoesToItsFormatterWithoutItsOptionLines) {
    const FormatterRegistry registry = fake_registry({
        {"upper", {"upper"}},
        {"line", {"line"}},
        {"fence", {"answer", "  ````\n"}},
        {"fails", {"fail", "broken"}},
        {"missing", {"missing"}},
    });
    struct Case {
        std::string formatter;
        std::string expected; // empty: the error below
        std::string error;
    };
    const Case cases[] = {
        // The option lines come back in front of the answer, unchanged; the
        // rebuilt opener is written once the formatter has answered.
        {"upper", "``` {r}\n#| echo:  false  \nX<-1  \n```\n", ""},
        // The formatter is told the line of the body's start; an answer
        // without a final line break gets the opener's.
        {"line", "``` {r}\n#| echo:  false  \nline 2\n```\n", ""},
        // The chunk left unchanged: the block as read, opener included.
        {"missing", "```{r}\n#| echo:  false  \nx<-1  \n```\n", ""},
        {"fence", "", "formatted code fence would contain closing fence"},
        {"fails", "", "broken"},
    };
    for (const Case& c : cases) {
        Built built = fenced_chunk("```{r}\n#| echo:  false  \nx<-1  \n```\n", c.formatter);
        auto result = emit_with(built, registry, true);
        if (c.error.empty()) {
            ASSERT_TRUE(result.has_value()) << c.formatter << ": " << result.error().message;
            EXPECT_EQ(result->text, c.expected) << c.formatter;
            continue;
        }
        ASSERT_FALSE(result.has_value()) << c.formatter;
        EXPECT_EQ(result.error().message, c.error);
    }
    // The fence error stands at the body's start.
    Built built = fenced_chunk("```{r}\nx\n```\n", "fence");
    auto result = emit_with(built, registry, true);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().line, 2u);
    EXPECT_EQ(result.error().column, 1u);
}

TEST(EmitDocument, SkippedEmbeddedFormattersLeaveTheChunkAsRead) {
    const FormatterRegistry registry = fake_registry({{"upper", {"fail", "ran"}}});
    FormatOptions options;
    options.skip_embedded_formatters = true;
    Built built = fenced_chunk("```{r}\nx<-1\n```\n", "upper");
    auto result = emit_with(built, registry, true, options);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "```{r}\nx<-1\n```\n");
}

// A host string assigned to a formatter: its body without indentation and
// trailing blank lines goes to the formatter; the answer is indented back.
Built host_code_string(const std::string& opener, const std::string& closer,
                       const std::string& formatter, DocumentKind kind) {
    const std::string file = "x = " + opener + "\n    a=1\n      b\n\n  " + closer + "\n";
    Built built = build(file, kind);
    const Source& source = *built.source;
    MarkdownBlock block;
    block.kind.variant = BlockVariant::EmbeddedCode;
    block.kind.edit().body_start = line_end(source, 0);
    block.kind.edit().body_end = line_start(source, 4) + 2;
    block.kind.edit().indent = new_span(line_start(source, 1), line_start(source, 1) + 4);
    block.kind.edit().formatter = formatter;
    block.start = 4;
    block.end = block.kind.fields().body_end + closer.size();
    block.category = BlockCategory{BlockFamily::Host, 2};
    push_block(built.document, std::move(block));
    return built;
}

TEST(EmitDocument, HostCodeStringIsFormattedAndIndentedBack) {
    const FormatterRegistry registry = fake_registry({{"spaced", {"spaced"}}});
    Built built = host_code_string("\"\"\"", "\"\"\"", "spaced", DocumentKind::Python);
    auto result = emit_with(built, registry, false);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->text, "x = \"\"\"\n    a = 1\n      b\n\n  \"\"\"\n");
}

TEST(EmitDocument, HostCodeStringRefusesAnswersTheStringWouldMisread) {
    const FormatterRegistry registry = fake_registry({
        {"quotes", {"answer", "a = \"\"\"\n"}},
        {"escape", {"answer", "a = \"\\n\"\n"}},
    });
    struct Case {
        std::string opener;
        std::string closer;
        std::string formatter;
        DocumentKind kind;
        std::string error; // empty: accepted
    };
    const Case cases[] = {
        {"\"\"\"", "\"\"\"", "quotes", DocumentKind::Python,
         "formatted code conflicts with string delimiter"},
        {"\"\"\"", "\"\"\"", "escape", DocumentKind::Python,
         "non-raw Python code strings must not contain backslashes"},
        {"r\'\'\'", "\'\'\'", "escape", DocumentKind::Python, ""},
        {"'", "'", "escape", DocumentKind::R,
         "non-raw R code strings must not contain backslashes"},
        {"r\"(", ")\"", "escape", DocumentKind::R, ""},
    };
    for (const Case& c : cases) {
        Built built = host_code_string(c.opener, c.closer, c.formatter, c.kind);
        auto result = emit_with(built, registry, false);
        if (c.error.empty()) {
            EXPECT_TRUE(result.has_value()) << c.opener << " " << c.formatter;
            continue;
        }
        ASSERT_FALSE(result.has_value()) << c.opener << " " << c.formatter;
        EXPECT_EQ(result.error().message, c.error);
        EXPECT_EQ(result.error().line, 1u);
        EXPECT_EQ(result.error().column, 5u); // where the string starts
    }
}

// A Markdown document held by a wrap plan (a list item's content) is written
// by the assembly, with the prefix before each of its lines; one that fails
// is written as it was read.
TEST(EmitDocument, NestedDocumentOfAWrapPlanIsWrittenByTheAssembly) {
    for (const bool fence_child : {false, true}) {
        const std::string text = fence_child ? "***\n```\n" : "***\n`a  `\n";
        auto nested = std::make_unique<EmbeddedMarkdownResult>();
        nested->kind = EmbeddedMarkdownKind::Document;
        nested->source = std::make_shared<const Source>(source_from_text(text));
        Built inner{std::make_shared<Source>(*nested->source),
                    new_document(DocumentKind::Markdown, 0, text.size())};
        add_block(inner, 0, 0, BlockVariant::ThematicBreak, MarkdownBlockCategory::ThematicBreak);
        if (fence_child) {
            // A code block without fences of its own whose Markdown child is
            // a closing fence: the block is written as read, the rest formatted.
            MarkdownBlock block;
            block.kind.variant = BlockVariant::FencedCode;
            block.kind.edit().has_child = true;
            block.kind.edit().fence_length = 3;
            block.kind.edit().opener_start = block.kind.edit().body_start = 4;
            block.kind.edit().body_end = block.kind.edit().closer_end = 8;
            block.start = 4;
            block.end = 8;
            block.kind.edit().child =
                push_child_document(inner.document, new_document(DocumentKind::Markdown, 4, 8));
            push_block(inner.document, std::move(block));
        } else {
            add_block(inner, 1, 1, BlockVariant::DirectiveComment, MarkdownBlockCategory::Verbatim,
                      skip_state(inner.document));
        }
        nested->document = std::make_unique<Document>(std::move(inner.document));
        WrapPiece piece;
        piece.kind = WrapPieceKind::NestedDocumentResult;
        piece.nested_document = std::make_unique<NestedDocumentPiece>();
        piece.nested_document->line_prefix =
            NestedLinePrefix{NestedLinePrefixKind::Indent, 2, {}, {}};
        piece.nested_document->document = std::move(nested);
        WrapResult result;
        result.pieces.push_back(std::move(piece));
        RenderedText out;
        emit_wrap_plan(result, "", out, NestedEmission{nullptr, 1, &emit_document});
        if (fence_child) {
            EXPECT_EQ(out.text, "  ---\n  ```\n");
        } else {
            EXPECT_EQ(out.text, "  ---\n  `a  `\n");
            EXPECT_EQ(out.protected_ranges, (std::vector<ByteRange>{{8, 14}}));
        }
    }
}

} // namespace
} // namespace core_emit_document_test
} // namespace tovrin
