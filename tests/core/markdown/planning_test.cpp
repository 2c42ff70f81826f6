#include "core/document/document.h"
#include "core/emit.h"
#include "core/emit_document.h"
#include "core/formatter_registry.h"
#include "core/internal_error.h"
#include "core/markdown/block_parser.h"
#include "core/markdown/heading_line.h"
#include "core/markdown/planning.h"
#include "core/markdown/yaml_child.h"
#include "core/options.h"
#include "core/wrap/block_start.h"
#include "core/wrap/multiline_start.h"
#include "core/wrap/render.h"
#include "core/wrap/table/pipe_table.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_planning_test {
namespace {

constexpr std::string_view kUnsupported = "fmt: markdown targets an unsupported Markdown block";

// A paragraph of many short words: filled at a narrow column it takes several
// lines, on one line it takes one.
constexpr std::string_view kLongParagraph =
    "one two three four five six seven eight nine ten eleven twelve\n";

// A document whose initial state holds the common "{{" "}}" template pair,
// as a parse with the default configuration gives it.
Document document_over(const Source& source) {
    Document document = new_document(DocumentKind::Markdown, 0, source.text.size());
    document.states[0].delimiters.push_back(DelimiterPair{"{{", "}}"});
    return document;
}

std::uint32_t add_state(Document& document, DirectiveState state) {
    return intern_document_state(document, std::move(state));
}

DirectiveState state_with(void (*change)(DirectiveState&)) {
    DirectiveState state = initial_directive_state();
    state.delimiters.push_back(DelimiterPair{"{{", "}}"});
    change(state);
    return state;
}

BlockCategory markdown_category(MarkdownBlockCategory category) {
    return BlockCategory{BlockFamily::Markdown, static_cast<std::uint8_t>(category)};
}

MarkdownBlock block_of(BlockVariant variant, std::uint64_t start, std::uint64_t end,
                       std::uint32_t state = 0) {
    MarkdownBlock block;
    block.kind.variant = variant;
    block.start = start;
    block.end = end;
    block.state = state;
    return block;
}

FormatOptions column_options(std::uint64_t width) {
    FormatOptions options;
    options.wrap = WrapMode{WrapKind::Column, width};
    return options;
}

const BlockPlanSlot* slot_of(const Document& document, std::size_t block) {
    if (block >= document.plan_index.size() || document.plan_index[block] == 0) {
        return nullptr;
    }
    return &document.plans[document.plan_index[block] - 1];
}

const BlockPlanRecord& record_of(const Document& document, std::size_t block) {
    return document.plan_work[document.plan_index[block] - 1];
}

// What the output assembly would write for the block's slot.
std::string written(const Source& source, const Document& document, std::size_t block) {
    const BlockPlanSlot* slot = slot_of(document, block);
    const MarkdownBlock& b = document.blocks[block];
    const std::string_view text = range_text(source.text, b.start, b.end);
    if (slot == nullptr || slot->verbatim || !slot->rendered) {
        return std::string(text);
    }
    RenderedText writer;
    emit_wrap_plan(*slot->rendered, text, writer, NestedEmission{nullptr, 1, &emit_document});
    return writer.text;
}

WrapResult sentinel_result() {
    WrapResult result;
    WrapPiece piece;
    piece.kind = WrapPieceKind::TextPiece;
    piece.text = TextFragment::owned("SENTINEL\n");
    result.pieces.push_back(std::move(piece));
    return result;
}

// --- push_planned_block ----------------------------------------------------

TEST(PushPlannedBlock, TargetedBlocksThatCannotBeFormattedAreErrorsAtTheirStart) {
    struct Case {
        const char* name;
        std::string text; // the block is the second line onwards
        PlanType type;
        bool plannable;
    };
    const Case cases[] = {
        // A list the parser found unsafe to plan.
        {"unplannable list", "intro\n  - a\n  - b\n", PlanType::List, false},
        // The first gate rejects a no-break space.
        {"gated paragraph",
         "intro\n  a \xC2\xA0"
         "b\n",
         PlanType::Paragraph, true},
        {"gated table", "intro\n  | a \xC2\xA0| b |\n  |---|---|\n", PlanType::PipeTable, true},
        // An unclosed template tag holding a non-ASCII letter fails the gate too.
        {"unclosed tag", "intro\n  caf\xC3\xA9 {{ x\n", PlanType::Paragraph, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Source source = source_from_text(c.text);
        Document document = document_over(source);
        const std::uint32_t targeted =
            add_state(document, state_with([](DirectiveState& s) { s.markdown = TriState::Yes; }));
        const std::uint64_t start = source.lines[1].start;
        const auto error = push_planned_block(
            source, document, targeted, markdown_category(MarkdownBlockCategory::Paragraph), start,
            source.text.size(), c.type, FormatOptions{}, c.plannable);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message, kUnsupported);
        EXPECT_EQ(error->severity, Severity::Error);
        EXPECT_FALSE(error->path.has_value());
        EXPECT_EQ(error->line, 2U);
        EXPECT_EQ(error->column, 1U);
        EXPECT_TRUE(document.blocks.empty());
        EXPECT_TRUE(document.plans.empty());
    }
}

TEST(PushPlannedBlock, TargetedBlockIsRenderedAtOnce) {
    const Source source = source_from_text(std::string(kLongParagraph));
    Document document = document_over(source);
    const std::uint32_t targeted =
        add_state(document, state_with([](DirectiveState& s) { s.markdown = TriState::Yes; }));
    const auto error = push_planned_block(
        source, document, targeted, markdown_category(MarkdownBlockCategory::Paragraph), 0,
        source.text.size(), PlanType::Paragraph, column_options(20), true);
    ASSERT_FALSE(error.has_value());
    ASSERT_EQ(document.blocks.size(), 1U);
    EXPECT_EQ(document.blocks[0].kind.variant, BlockVariant::Paragraph);
    EXPECT_EQ(document.blocks[0].state, targeted);
    ASSERT_NE(slot_of(document, 0), nullptr);
    EXPECT_EQ(written(source, document, 0),
              "one two three four\nfive six seven eight\nnine ten eleven\ntwelve\n");
    const BlockPlanRecord& record = record_of(document, 0);
    ASSERT_NE(record.options, 0U);
    ASSERT_LE(record.options, document.plan_options.size());
    EXPECT_TRUE(document.plan_options[record.options - 1] == column_options(20));
}

TEST(PushPlannedBlock, TargetedTableNeedsNoRenderedValueYet) {
    const Source source = source_from_text("| a | b |\n|---|---|\n| 1 | 2 |\n");
    Document document = document_over(source);
    const std::uint32_t targeted =
        add_state(document, state_with([](DirectiveState& s) { s.markdown = TriState::Yes; }));
    EXPECT_FALSE(push_planned_block(source, document, targeted,
                                    markdown_category(MarkdownBlockCategory::PipeTable), 0,
                                    source.text.size(), PlanType::PipeTable, FormatOptions{}, true)
                     .has_value());
    ASSERT_NE(slot_of(document, 0), nullptr);
    EXPECT_FALSE(slot_of(document, 0)->verbatim);
}

TEST(PushPlannedBlock, UntargetedBlocksAreAppendedWithoutPlan) {
    const Source source = source_from_text("- a\n- b\n\npara\n");
    Document document = document_over(source);
    EXPECT_FALSE(push_planned_block(source, document, 0,
                                    markdown_category(MarkdownBlockCategory::List), 0, 8,
                                    PlanType::List, FormatOptions{}, false)
                     .has_value());
    EXPECT_FALSE(push_planned_block(source, document, 0,
                                    markdown_category(MarkdownBlockCategory::Paragraph), 9, 14,
                                    PlanType::Paragraph, FormatOptions{}, true)
                     .has_value());
    ASSERT_EQ(document.blocks.size(), 2U);
    // Not plannable: written as read, with the category it was found as.
    EXPECT_EQ(document.blocks[0].kind.variant, BlockVariant::Verbatim);
    EXPECT_EQ(document.blocks[0].category.category,
              static_cast<std::uint8_t>(MarkdownBlockCategory::List));
    EXPECT_EQ(document.blocks[1].kind.variant, BlockVariant::Paragraph);
    EXPECT_EQ(slot_of(document, 0), nullptr);
    EXPECT_EQ(slot_of(document, 1), nullptr);
    EXPECT_TRUE(document.plans.empty());
}

// --- plan_markdown_items ----------------------------------------------------

TEST(PlanMarkdownItems, GatesSkipStatesAndDirectiveComments) {
    // Block 0: a paragraph the first gate rejects; 1: the target of fmt: skip;
    // 2: a directive comment; 3: an ordinary paragraph.
    const std::string text = "\xC2\xA0"
                             "ab c\n\nskipped  words\n\n<!-- fmt: skip -->\n\n" +
                             std::string(kLongParagraph);
    const Source source = source_from_text(text);
    Document document = document_over(source);
    const std::uint32_t skipped =
        add_state(document, state_with([](DirectiveState& s) { s.skip = TriState::Yes; }));
    const std::size_t p1 = text.find("skipped");
    const std::size_t comment = text.find("<!--");
    const std::size_t p3 = text.find("one");
    push_block(document, block_of(BlockVariant::Paragraph, 0, 8));
    push_block(document, block_of(BlockVariant::Paragraph, p1, p1 + 15, skipped));
    push_block(document, block_of(BlockVariant::DirectiveComment, comment, comment + 19));
    push_block(document, block_of(BlockVariant::Paragraph, p3, text.size()));

    plan_markdown_items(source, document, column_options(20));

    const BlockPlanSlot* gated = slot_of(document, 0);
    ASSERT_NE(gated, nullptr);
    EXPECT_TRUE(gated->verbatim);
    EXPECT_EQ(gated->rendered, nullptr);
    EXPECT_TRUE(record_of(document, 0).first_gate);
    EXPECT_EQ(slot_of(document, 1), nullptr);
    EXPECT_EQ(slot_of(document, 2), nullptr);
    EXPECT_EQ(written(source, document, 3),
              "one two three four\nfive six seven eight\nnine ten eleven\ntwelve\n");
}

TEST(PlanMarkdownItems, SkipFileDocumentGetsNoPlans) {
    const Source source = source_from_text(std::string(kLongParagraph));
    Document document = document_over(source);
    document.skip = true;
    push_block(document, block_of(BlockVariant::Paragraph, 0, source.text.size()));
    plan_markdown_items(source, document, column_options(20));
    EXPECT_TRUE(document.plans.empty());
}

// A block planned at the end of the parse (no rendering) or while parsing is
// rendered again only when its scope options or its template pairs change.
TEST(PlanMarkdownItems, RendersAgainOnlyWhenScopeOrPairsChange) {
    const Source source = source_from_text(std::string(kLongParagraph));
    Document document = document_over(source);
    push_block(document, block_of(BlockVariant::Paragraph, 0, source.text.size()));

    // End of the parse: gated, not planned nor rendered yet.
    PlannedBlock planned =
        plan_wrapped_block(source, document.blocks[0], source.text.size(), document.states[0],
                           column_options(20), PlanType::Paragraph, false);
    EXPECT_EQ(planned.slot.rendered, nullptr);
    EXPECT_EQ(planned.record.options, 0U);
    store_block_plan(document, 0, std::move(planned.slot), std::move(planned.record));
    ASSERT_EQ(document.plans.size(), 1U);

    // Never rendered: rendered now.
    plan_markdown_items(source, document, column_options(20));
    EXPECT_EQ(written(source, document, 0),
              "one two three four\nfive six seven eight\nnine ten eleven\ntwelve\n");

    // Same scope: the slot is left alone (a sentinel shows it is not rewritten).
    document.plans[0].rendered = std::make_unique<WrapResult>(sentinel_result());
    plan_markdown_items(source, document, column_options(20));
    EXPECT_EQ(written(source, document, 0), "SENTINEL\n");

    // Another state with the same pairs and the same scope: still left alone.
    const std::uint32_t same_pairs =
        add_state(document, state_with([](DirectiveState& s) { s.table = TriState::Yes; }));
    document.blocks[0].state = same_pairs;
    plan_markdown_items(source, document, column_options(20));
    EXPECT_EQ(written(source, document, 0), "SENTINEL\n");
    EXPECT_EQ(record_of(document, 0).state, same_pairs);

    // Other scope options: rendered again.
    plan_markdown_items(source, document, column_options(40));
    EXPECT_EQ(written(source, document, 0),
              "one two three four five six seven eight\nnine ten eleven twelve\n");

    // The state's wrap mode is part of the scope.
    document.plans[0].rendered = std::make_unique<WrapResult>(sentinel_result());
    const std::uint32_t unwrapped = add_state(document, state_with([](DirectiveState& s) {
                                                  s.table = TriState::Yes;
                                                  s.wrap = WrapMode{WrapKind::Paragraph, 0};
                                              }));
    document.blocks[0].state = unwrapped;
    plan_markdown_items(source, document, column_options(40));
    EXPECT_EQ(written(source, document, 0), kLongParagraph);

    // Other template pairs: gates and plan again, even with the same scope.
    document.plans[0].rendered = std::make_unique<WrapResult>(sentinel_result());
    const std::uint32_t other_pairs =
        add_state(document, state_with([](DirectiveState& s) {
                      s.table = TriState::Yes;
                      s.wrap = WrapMode{WrapKind::Paragraph, 0};
                      s.delimiters.push_back(DelimiterPair{"<%", "%>"});
                  }));
    document.blocks[0].state = other_pairs;
    plan_markdown_items(source, document, column_options(40));
    EXPECT_EQ(written(source, document, 0), kLongParagraph);
    EXPECT_EQ(document.plans.size(), 1U);
}

TEST(PlanMarkdownItems, NewPairsThatRejectTheBlockDropTheOldRendering) {
    // "<% x" never closes: harmless under the default pairs, a gate failure
    // once "<%" "%>" is a pair.
    const std::string text = "caf\xC3\xA9 <% x and more words here\n";
    const Source source = source_from_text(text);
    Document document = document_over(source);
    push_block(document, block_of(BlockVariant::Paragraph, 0, text.size()));
    plan_markdown_items(source, document, column_options(10));
    ASSERT_NE(slot_of(document, 0), nullptr);
    ASSERT_FALSE(slot_of(document, 0)->verbatim);
    ASSERT_NE(written(source, document, 0), text);

    document.blocks[0].state = add_state(document, state_with([](DirectiveState& s) {
                                             s.delimiters.push_back(DelimiterPair{"<%", "%>"});
                                         }));
    plan_markdown_items(source, document, column_options(10));
    EXPECT_TRUE(slot_of(document, 0)->verbatim);
    EXPECT_EQ(slot_of(document, 0)->rendered, nullptr);
    EXPECT_EQ(written(source, document, 0), text);
}

TEST(PlanMarkdownItems, TablesBecomeOneTextPiece) {
    struct Case {
        const char* name;
        std::string text;
        PlanType type;
        bool verbatim;
    };
    const Case cases[] = {
        {"pipe table", "|a|b|\n|-|-|\n|1|22|\n", PlanType::PipeTable, false},
        // Already in its formatted form: still a rendered value, unchanged.
        {"formatted pipe table", "| a   | b   |\n| --- | --- |\n| 1   | 22  |\n",
         PlanType::PipeTable, false},
        {"grid table", "+---+---+\n| a | b |\n+===+===+\n| 1 | 2 |\n+---+---+\n", PlanType::Table,
         false},
        {"gated table", "| a \xC2\xA0| b |\n|---|---|\n", PlanType::PipeTable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Source source = source_from_text(c.text);
        Document document = document_over(source);
        push_block(document, block_of(planned_variant(c.type), 0, c.text.size()));
        plan_markdown_items(source, document, FormatOptions{});
        const BlockPlanSlot* slot = slot_of(document, 0);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->verbatim, c.verbatim);
        if (c.verbatim) {
            EXPECT_EQ(slot->rendered, nullptr);
            continue;
        }
        ASSERT_NE(slot->rendered, nullptr);
        EXPECT_FALSE(slot->rendered->trim_final_newline);
        ASSERT_EQ(slot->rendered->pieces.size(), 1U);
        EXPECT_EQ(slot->rendered->pieces[0].kind, WrapPieceKind::TextPiece);
        if (c.type == PlanType::PipeTable) {
            EXPECT_EQ(written(source, document, 0), format_pipe_table(c.text, FormatOptions{}));
        }
    }
    const Source formatted = source_from_text("| a   | b   |\n| --- | --- |\n| 1   | 22  |\n");
    EXPECT_EQ(format_pipe_table(formatted.text, FormatOptions{}), formatted.text);
}

// --- headings ---------------------------------------------------------------

MarkdownBlock atx_block(const Source& source, std::size_t line) {
    EXPECT_TRUE(parse_atx_heading(source, line).has_value());
    // Like the parser's, the block records nothing but its line.
    return block_of(BlockVariant::AtxHeading, source.lines[line].start,
                    source.lines[line].line().end_offset());
}

MarkdownBlock setext_block(const Source& source, std::size_t line) {
    const auto heading = parse_setext_heading(source, line, source.lines.size());
    EXPECT_TRUE(heading.has_value());
    MarkdownBlock block = block_of(BlockVariant::SetextHeading, source.lines[line].start,
                                   source.lines[line + 1].line().end_offset());
    block.kind.edit().content_start = heading->content_start;
    block.kind.edit().content_end = heading->content_end;
    block.kind.edit().level = static_cast<std::uint64_t>(heading->level);
    return block;
}

TEST(HeadingPlans, LinesAreRebuilt) {
    struct Case {
        const char* name;
        std::string text;
        bool setext;
        bool canonical;
        std::string expected; // empty: written as read
    };
    const Case cases[] = {
        {"setext level 2", "  Title  words\n-----\n", true, false, "  ## Title words\n"},
        {"setext level 1, CRLF underline", "Title\r\n=====\r\n", true, false, "# Title\r\n"},
        // Only spaces may indent an ATX line: other white space is dropped,
        // the spaces before it stay (they decide whether the heading may
        // stand in a list item above).
        {"setext after a form feed", "\fTitle\n---\n", true, false, "## Title\n"},
        {"setext after spaces and a form feed", " \f Title\n---\n", true, false, " ## Title\n"},
        {"closing sequence and blanks", "##   Title   ##  \n", false, false, "## Title\n"},
        {"closing run glued to a word stays", "# C#\n", false, false, "# C#\n"},
        {"marker alone", "#\n", false, false, "#\n"},
        {"marker and blanks", "###   \n", false, false, "###\n"},
        {"indented", "   #  Title\n", false, false, "   # Title\n"},
        {"CRLF ending", "#  Title\r\n", false, false, "# Title\r\n"},
        {"no final break", "#  Title", false, false, "# Title"},
        {"attribute block", "# Title   {#id   .cls}\n", false, false, "# Title {#id .cls}\n"},
        {"canonical emphasis", "# an _emphasis_\n", false, true, "# an *emphasis*\n"},
        {"emphasis kept without canonical", "# an _emphasis_\n", false, false, "# an _emphasis_\n"},
        {"template expression", "#  Hello {{ name }}\n", false, false, ""},
        // The text's final "#" run would become a closing sequence.
        {"setext text ending in a run", "Title #\n---\n", true, false, ""},
        {"ATX text ending in a run", "# a # #\n", false, false, ""},
        {"setext text of an escaped hash", "\\#\n===\n", true, false, "# \\#\n"},
        {"setext template expression", "Hello {{ name }}\n---\n", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Source source = source_from_text(c.text);
        Document document = document_over(source);
        push_block(document, c.setext ? setext_block(source, 0) : atx_block(source, 0));
        FormatOptions options;
        options.canonical = c.canonical;
        plan_markdown_items(source, document, options);
        const BlockPlanSlot* slot = slot_of(document, 0);
        ASSERT_NE(slot, nullptr);
        if (c.expected.empty()) {
            EXPECT_TRUE(slot->verbatim);
            EXPECT_EQ(slot->rendered, nullptr);
            EXPECT_EQ(written(source, document, 0), c.text);
        } else {
            EXPECT_FALSE(slot->verbatim);
            ASSERT_NE(slot->rendered, nullptr);
            ASSERT_EQ(slot->rendered->pieces.size(), 1U);
            EXPECT_EQ(written(source, document, 0), c.expected);
        }
    }
}

TEST(HeadingPlans, AnAtxLineIsReadFromTheLineHoldingTheBlock) {
    // A region may begin inside a heading's line (after a byte-order mark,
    // say): the parts still come from that whole line.
    const Source source = source_from_text("\xEF\xBB\xBF##   Title  ##\nnext\n");
    Document document = document_over(source);
    push_block(document,
               block_of(BlockVariant::AtxHeading, 3, source.lines[0].line().end_offset()));
    plan_markdown_items(source, document, FormatOptions{});
    EXPECT_EQ(written(source, document, 0), "## Title\n");
}

TEST(HeadingPlans, CanonicalFromTheBlockState) {
    const Source source = source_from_text("# an _emphasis_\n");
    Document document = document_over(source);
    MarkdownBlock block = atx_block(source, 0);
    block.state =
        add_state(document, state_with([](DirectiveState& s) { s.canonical = TriState::Yes; }));
    push_block(document, std::move(block));
    plan_markdown_items(source, document, FormatOptions{});
    EXPECT_EQ(written(source, document, 0), "# an *emphasis*\n");
}

TEST(HeadingPlans, OtherKindsAreAnInternalError) {
    const Source source = source_from_text("text\n");
    const MarkdownBlock block = block_of(BlockVariant::Paragraph, 0, 5);
    try {
        rebuild_heading_line(source, block, FormatOptions{});
        FAIL() << "no internal error";
    } catch (const InternalError& error) {
        EXPECT_STREQ(error.what(), "internal error: entered unreachable code: heading plan");
    }
}

// --- plan_markdown_document -------------------------------------------------

TEST(PlanMarkdownDocument, NewlineFollowsTheSourceAtTopLevel) {
    struct Case {
        const char* name;
        std::string text;
        bool top_level;
        std::string expected;
    };
    const Case cases[] = {
        {"CRLF", "a\r\nb\r\n", true, "\r\n"},
        {"CR", "a\rb\r", true, "\r"},
        {"LF", "a\nb\n", true, "\n"},
        {"no line break keeps the caller's", "a b", true, "\r"},
        {"not top level", "a\r\nb\r\n", false, "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Source source = source_from_text(c.text);
        Document document = document_over(source);
        FormatOptions options;
        options.newline = "\r";
        plan_markdown_document(source, document, options, c.top_level);
        EXPECT_EQ(options.newline, c.expected);
    }
}

TEST(PlanMarkdownDocument, SkipFileDocumentIsUntouched) {
    const Source source = source_from_text("a\r\n\r\n" + std::string(kLongParagraph));
    Document document = document_over(source);
    document.skip = true;
    document.options.wrap = WrapMode{WrapKind::None, 0};
    push_block(document, block_of(BlockVariant::Paragraph, 5, source.text.size()));
    FormatOptions options = column_options(20);
    plan_markdown_document(source, document, options, true);
    EXPECT_TRUE(options == column_options(20));
    EXPECT_TRUE(document.plans.empty());
    reset_document_plans(document); // allowed after a skipped planning
}

TEST(PlanMarkdownDocument, StoredOptionsReplaceTheCallersWhenNotDefault) {
    const Source source = source_from_text(std::string(kLongParagraph));
    Document document = document_over(source);
    push_block(document, block_of(BlockVariant::Paragraph, 0, source.text.size()));
    document.options = column_options(40);
    FormatOptions options = column_options(20);
    plan_markdown_document(source, document, options, true);
    EXPECT_EQ(options.wrap.width, 40U);
    EXPECT_EQ(written(source, document, 0),
              "one two three four five six seven eight\nnine ten eleven twelve\n");

    // Default stored options leave the caller's in force.
    Document plain = document_over(source);
    push_block(plain, block_of(BlockVariant::Paragraph, 0, source.text.size()));
    FormatOptions narrow = column_options(20);
    plan_markdown_document(source, plain, narrow, true);
    EXPECT_EQ(narrow.wrap.width, 20U);
    EXPECT_EQ(written(source, plain, 0),
              "one two three four\nfive six seven eight\nnine ten eleven\ntwelve\n");
}

// A host document whose fenced div holds a child document; the div's state
// decides whether and how the child is planned.
TEST(PlanMarkdownDocument, ChildrenArePlannedWithTheirBlocksScope) {
    const std::string text = ":::\n" + std::string(kLongParagraph) + ":::\n";
    const Source source = source_from_text(text);
    const std::uint64_t body = 4;
    const std::uint64_t body_end = body + kLongParagraph.size();

    const auto build = [&](void (*change)(DirectiveState&)) {
        Document document = document_over(source);
        Document child = new_document(DocumentKind::Markdown, body, body_end);
        push_block(child, block_of(BlockVariant::Paragraph, body, body_end));
        MarkdownBlock div = block_of(BlockVariant::FencedDiv, 0, text.size(),
                                     add_state(document, state_with(change)));
        div.kind.edit().child = push_child_document(document, std::move(child));
        push_block(document, std::move(div));
        return document;
    };

    Document narrowed = build([](DirectiveState& s) { s.wrap = WrapMode{WrapKind::Column, 20}; });
    FormatOptions options = column_options(72);
    plan_markdown_document(source, narrowed, options, true);
    EXPECT_EQ(written(source, narrowed.children[0], 0),
              "one two three four\nfive six seven eight\nnine ten eleven\ntwelve\n");

    Document skipped = build([](DirectiveState& s) { s.skip = TriState::Yes; });
    options = column_options(20);
    plan_markdown_document(source, skipped, options, true);
    EXPECT_TRUE(skipped.children[0].plans.empty());

    // Planning done: the records go, the slots stay, also in the children.
    reset_document_plans(narrowed);
    EXPECT_TRUE(narrowed.children[0].plan_work.empty());
    EXPECT_EQ(narrowed.children[0].plans.size(), 1U);
}

TEST(PlanMarkdownDocument, ChildWithItsOwnSourceIsPlannedAgainstIt) {
    // The host text is short; the child's offsets only make sense in its own
    // text, and its CRLF line breaks set its newline, not the host's.
    const Source host = source_from_text("x = 1\n");
    Document document = new_document(DocumentKind::Python, 0, host.text.size());
    std::string own = "one two three four five six\r\n";
    Document child = new_document(DocumentKind::Markdown, 0, own.size());
    child.source = source_from_text(own);
    push_block(child, block_of(BlockVariant::Paragraph, 0, own.size()));
    MarkdownBlock string_block = block_of(BlockVariant::HostMarkdownString, 0, host.text.size());
    string_block.category = BlockCategory{BlockFamily::Host, 2};
    string_block.kind.edit().child = push_child_document(document, std::move(child));
    push_block(document, std::move(string_block));

    FormatOptions options = column_options(10);
    plan_markdown_document(host, document, options, true);
    EXPECT_EQ(options.newline, "\n");
    const Document& planned = document.children[0];
    ASSERT_TRUE(planned.source.has_value());
    EXPECT_EQ(written(*planned.source, planned, 0), "one two\r\nthree four\r\nfive six\r\n");
}

TEST(TakeFirstBlockPlan, MovesTheRenderedValueOut) {
    const Source source = source_from_text(std::string(kLongParagraph));
    Document document = document_over(source);
    EXPECT_FALSE(take_first_block_plan(document).has_value());
    push_block(document, block_of(BlockVariant::Paragraph, 0, source.text.size()));
    EXPECT_FALSE(take_first_block_plan(document).has_value());

    plan_markdown_items(source, document, column_options(20));
    std::optional<WrapResult> taken = take_first_block_plan(document);
    ASSERT_TRUE(taken.has_value());
    EXPECT_FALSE(taken->pieces.empty());
    EXPECT_EQ(document.plans[0].rendered, nullptr);

    const Source gated = source_from_text("a \xC2\xA0"
                                          "b\n");
    Document verbatim = document_over(gated);
    push_block(verbatim, block_of(BlockVariant::Paragraph, 0, gated.text.size()));
    plan_markdown_items(gated, verbatim, FormatOptions{});
    EXPECT_FALSE(take_first_block_plan(verbatim).has_value());
}

// --- parsed, then planned ---------------------------------------------------

// The document written the way the output assembly writes plain Markdown:
// gaps copied, each block from its slot or from the source.
std::string write_planned(const Source& source, const Document& document) {
    std::string out;
    std::uint64_t at = document.start;
    for (std::size_t i = 0; i < document.blocks.size(); ++i) {
        const MarkdownBlock& block = document.blocks[i];
        out += range_text(source.text, at, block.start);
        out += written(source, document, i);
        at = block.end;
    }
    out += range_text(source.text, at, document.end);
    return out;
}

Expected<Document, Diagnostic> parse(const Source& source, const FormatOptions& options) {
    return parse_markdown_blocks(source, 0, source.text.size(), options, default_config(), 0);
}

constexpr std::string_view kNarrowParagraph =
    "one two three four\nfive six seven eight\nnine ten eleven\ntwelve\n";

// A document planned at column 72 and written: each input gives its output,
// and the output gives itself.
struct PlannedCase {
    const char* name;
    std::string_view input;
    std::string_view output;
};

void expect_planned_writes(const std::vector<PlannedCase>& cases) {
    for (const PlannedCase& c : cases) {
        for (const std::string_view text : {c.input, c.output}) {
            const Source source = source_from_text(std::string(text));
            auto parsed = parse(source, column_options(72));
            ASSERT_TRUE(parsed.has_value()) << c.name;
            FormatOptions options = column_options(72);
            plan_markdown_document(source, *parsed, options, true);
            EXPECT_EQ(write_planned(source, *parsed), c.output) << c.name;
        }
    }
}

TEST(ParsedThenPlanned, BlocksOfAFileAreFormatted) {
    const Source source =
        source_from_text("Title\n-----\n\n" + std::string(kLongParagraph) +
                         "\n|a|b|\n|-|-|\n|1|2|\n\n#   Head  ##\n\n<!-- fmt: skip -->\n" +
                         std::string(kLongParagraph));
    auto parsed = parse(source, column_options(20));
    ASSERT_TRUE(parsed.has_value());
    FormatOptions options = column_options(20);
    plan_markdown_document(source, *parsed, options, true);
    EXPECT_EQ(write_planned(source, *parsed),
              "## Title\n\n" + std::string(kNarrowParagraph) +
                  "\n| a   | b   |\n| --- | --- |\n| 1   | 2   |\n\n# Head\n\n"
                  "<!-- fmt: skip -->\n" +
                  std::string(kLongParagraph));
    reset_document_plans(*parsed);
    EXPECT_TRUE(parsed->plan_work.empty());
}

// Planning that writes rendered values ahead leaves the output as it was:
// the assembly copies the written text where it would have written the
// pieces. Only values the assembly writes without help are written ahead; a
// list whose item holds code keeps its pieces (the code is written by the
// assembly), and a list group kept as read keeps nothing.
TEST(ParsedThenPlanned, WritingAheadKeepsTheOutputAndDropsThePieces) {
    const std::string code_item = "* a\n\n  ```\n  x\n  ```\n* b\n";
    // The second list's planner gives up, so the first, written ahead on its
    // turn, goes back to its source text.
    const std::string kept_group =
        "* a\n\n* [x] done and\n  more\n\n" + std::string(kLongParagraph);
    const std::string mixed = "# Head #\n\n" + std::string(kLongParagraph) + "\n> quoted " +
                              std::string(kLongParagraph) + "\n|a|b|\n|-|-|\n|1|2|\n\n::: note\n" +
                              std::string(kLongParagraph) + ":::\n\n- one " +
                              std::string(kLongParagraph) + "- two  \n  three\n";
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t width;
    };
    const std::vector<Case> cases{
        {"mixed blocks", mixed, 20},
        {"mixed blocks, wide", mixed, 72},
        {"list item holding code", code_item, 20},
        {"list group kept as read", kept_group, 20},
    };
    for (const Case& c : cases) {
        const Source source = source_from_text(c.text);
        std::string outputs[2];
        for (const bool ahead : {false, true}) {
            auto parsed = parse(source, column_options(c.width));
            ASSERT_TRUE(parsed.has_value()) << c.name;
            FormatOptions options = column_options(c.width);
            plan_markdown_document(source, *parsed, options, true, ahead);
            reset_document_plans(*parsed);
            for (const BlockPlanSlot& slot : parsed->plans) {
                EXPECT_FALSE(slot.rendered && slot.written) << c.name;
                if (!ahead || slot.verbatim) {
                    EXPECT_EQ(slot.written, nullptr) << c.name;
                }
            }
            if (ahead && c.text == mixed) {
                std::size_t first = 0;
                while (first < parsed->blocks.size() &&
                       parsed->blocks[first].kind.variant != BlockVariant::Paragraph) {
                    ++first;
                }
                const BlockPlanSlot* paragraph = slot_of(*parsed, first);
                ASSERT_NE(paragraph, nullptr) << c.name;
                EXPECT_NE(paragraph->written, nullptr) << c.name;
                EXPECT_EQ(paragraph->rendered, nullptr) << c.name;
            }
            if (ahead && c.text == code_item) {
                const BlockPlanSlot* list = slot_of(*parsed, 0);
                ASSERT_NE(list, nullptr) << c.name;
                EXPECT_NE(list->rendered, nullptr) << c.name;
            }
            if (c.text == kept_group) {
                const BlockPlanSlot* list = slot_of(*parsed, 0);
                ASSERT_NE(list, nullptr) << c.name;
                EXPECT_FALSE(slot_is_rendered(*list)) << c.name;
            }
            const FormatterRegistry registry;
            auto emitted = emit_document(source, *parsed, FormatOptions{}, registry, true);
            ASSERT_TRUE(emitted.has_value()) << c.name;
            outputs[ahead ? 1 : 0] = emitted->text;
        }
        EXPECT_EQ(outputs[1], outputs[0]) << c.name;
        EXPECT_NE(outputs[0], c.text) << c.name << ": the case should change something";
    }
}

TEST(ParsedThenPlanned, TargetedUnsafeListFailsTheParse) {
    // An indented code block inside the item makes the list unsafe to plan.
    const std::string list = "- a\n\n      code\n- b\n";
    const Source targeted = source_from_text("<!-- fmt: markdown -->\n" + list);
    auto failed = parse(targeted, FormatOptions{});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, kUnsupported);
    EXPECT_EQ(failed.error().line, 2U);
    EXPECT_EQ(failed.error().column, 1U);

    // Without the directive the same list is written as read.
    const Source plain = source_from_text(list);
    auto parsed = parse(plain, column_options(20));
    ASSERT_TRUE(parsed.has_value());
    FormatOptions options = column_options(20);
    plan_markdown_document(plain, *parsed, options, true);
    EXPECT_EQ(write_planned(plain, *parsed), list);
}

TEST(ParsedThenPlanned, SkipFileKeepsEverything) {
    const Source source =
        source_from_text("<!-- fmt: skip file -->\r\n" + std::string(kLongParagraph));
    auto parsed = parse(source, column_options(20));
    ASSERT_TRUE(parsed.has_value());
    ASSERT_TRUE(parsed->skip);
    FormatOptions options = column_options(20);
    plan_markdown_document(source, *parsed, options, true);
    EXPECT_TRUE(parsed->plans.empty());
    EXPECT_EQ(options.newline, "\n");
}

TEST(ParsedThenPlanned, FencedDivContentIsPlanned) {
    const Source source = source_from_text("---\ntitle: x\n---\n\n::: note\n" +
                                           std::string(kLongParagraph) + ":::\n");
    auto parsed = parse(source, column_options(20));
    ASSERT_TRUE(parsed.has_value());
    FormatOptions options = column_options(20);
    plan_markdown_document(source, *parsed, options, true);
    const MarkdownBlock* div = nullptr;
    for (const MarkdownBlock& block : parsed->blocks) {
        if (block.kind.variant == BlockVariant::FencedDiv) {
            div = &block;
        }
    }
    ASSERT_NE(div, nullptr);
    const Document& child = parsed->children[div->kind.fields().child];
    EXPECT_EQ(write_planned(source, child), kNarrowParagraph);
}

// Lists split by blank lines read as one list: when the planner keeps one of
// them as read, the others keep their bullets too; a numbered list beside a
// bullet list is a list of its own.
TEST(ParsedThenPlanned, ListGroupIsWrittenAsReadWhenOneListIs) {
    const std::vector<PlannedCase> cases{
        {"task continuation short of its box", "* a\n\n* [x] done and\n  more\n",
         "* a\n\n* [x] done and\n  more\n"},
        {"heading inside the last item", "* a\n\n* b\n  # h\n\n1. x\n",
         "* a\n\n* b\n  # h\n\n1. x\n"},
        {"numbered list kept apart", "* a\n\n* b\n\n1. x\n   # h\n",
         "- a\n\n- b\n\n1. x\n   # h\n"},
        {"every list planned", "* a\n\n* b\n  c\n", "- a\n\n- b c\n"},
        // A list with text in its first item interrupts a paragraph line to
        // CommonMark, whatever its bullet (pandoc's reading is tested on
        // R Markdown, in the golden cases).
        {"star list under a paragraph", "two things:\n* a\n* b\n", "two things:\n- a\n- b\n"},
        {"dash list under a paragraph", "two things:\n- a\n- b  c\n", "two things:\n- a\n- b c\n"},
        {"list continued past a lazy line", "text:\n* a\nlazy\n\n* b\n",
         "text:\n- a lazy\n\n- b\n"},
        // A nested list after a blank line stays in its item's list block.
        {"new item right under an indented paragraph of an item", "* a\n\n  * b\n\n  para\n* c\n",
         "- a\n\n  - b\n\n  para\n- c\n"},
        {"nested items split by a blank line", "* a\n  * b\n\n  * c\n", "- a\n  - b\n\n  - c\n"},
        {"nested list of a later item after a blank line", "* a\n\n* b\n\n  * c\n",
         "- a\n\n- b\n\n  - c\n"},
        {"indented first list of a group", "  * a\n\n  * b\n", "  - a\n\n  - b\n"},
        {"paragraph at the margin ends the group", "* a\n\n* [x] b\n  c\n\ntext\n\n* d\n",
         "* a\n\n* [x] b\n  c\n\ntext\n\n- d\n"},
        // An empty "*" item right under a line of text is text of that line
        // to CommonMark; as "-" it would underline the line as a heading.
        {"empty star item under a table-like line", "| a |\n*\n", "| a |\n*\n"},
        {"empty star item under a lone bar", "|\n*\n", "|\n*\n"},
        {"empty plus item under a bar line", "|+\n+  \n", "|+\n+  \n"},
        {"empty star item under a colon line", ": x\n*\n", ": x\n*\n"},
        {"empty star item inside an item", "* a\n  *\n", "- a\n  *\n"},
        {"empty star item after a blank line", "x\n\n*\n* b\n", "x\n\n-\n- b\n"},
        {"item with text under a bar line", "|\n* b\n", "|\n- b\n"},
        // Lines that run on lazily from an item: no underline can follow.
        {"empty star item after a lazy line", "* a\n+b\n*\n", "- a\n+b\n-\n"},
        // Under an empty item no line is lazy: the text is a paragraph.
        {"empty plus item under text after an empty item", "x\n\n* \nx y\n+\n",
         "x\n\n* \nx y\n+\n"},
    };
    expect_planned_writes(cases);
}

// A list right under text whose first item cannot interrupt it ("2. b") is
// that text to CommonMark up to an item that can: a bullet with text, or a
// number read as 1, leading zeros and all. Before such an item, a "*" alone
// would be rewritten to a "-" that underlines the text, so the list is
// written as read; after it, the list is the reader's and is formatted.
TEST(ParsedThenPlanned, ListUnderTextIsFormattedOnlyPastAnItemThatInterruptsIt) {
    const std::vector<PlannedCase> cases{
        {"no item interrupts", "text\n2. b\n*\n", "text\n2. b\n*\n"},
        {"an item numbered 1", "text\n2. b\n1. c\n*\n", "text\n2. b\n1. c\n-\n"},
        {"an item numbered 01", "text\n2. b\n01. c\n*\n", "text\n2. b\n01. c\n-\n"},
        {"an item numbered 0001)", "text\n2. b\n0001) c\n+\n", "text\n2. b\n0001) c\n-\n"},
        {"an item numbered 0", "text\n2. b\n0. c\n*\n", "text\n2. b\n0. c\n*\n"},
        {"an item numbered 010", "text\n2. b\n010. c\n*\n", "text\n2. b\n010. c\n*\n"},
    };
    expect_planned_writes(cases);
}

// A rewritten list keeps what every line is: the lines after the block stay
// out of an item whose content column moved (or the item keeps its column),
// a block that may still continue an item keeps the list whole, an ordered
// marker alone stays an empty item, and a hard break before a lazy line stays.
TEST(ParsedThenPlanned, ListRewriteKeepsWhatEachLineBelongsTo) {
    const std::vector<PlannedCase> cases{
        {"paragraph after a wide item", "-    foo\n\n  bar\n", "-    foo\n\n  bar\n"},
        {"code after a wide item", " -    one\n\n     two\n", " -    one\n\n     two\n"},
        {"item continued by a lazy line",
         "  1.  A paragraph\nwith two lines.\n\n          indented code\n\n      > A block "
         "quote.\n",
         "  1.  A paragraph\nwith two lines.\n\n          indented code\n\n      > A block "
         "quote.\n"},
        {"line well left of a wide item", "-    foo\n\nbar\n", "- foo\n\nbar\n"},
        {"paragraph of the outer item after a nested list", "* a\n  * b\n\n  c\n* d\n",
         "- a\n  - b\n\n  c\n- d\n"},
        // Further in, the paragraph is text of the nested item, which goes
        // into the nested item's document and stays at its column.
        {"paragraph of the nested item after a blank line", "* a\n  * b\n\n    c\n* d\n",
         "- a\n  - b\n\n    c\n- d\n"},
        // Display math that nothing closes is text, not a block.
        {"item opening with unclosed math", "* \\[[`2b4`](u)] - fix\n* b\n",
         "- \\[[`2b4`](u)] - fix\n- b\n"},
        {"item opening with closed math", "* \\[ x \\] y\n* b\n", "* \\[ x \\] y\n* b\n"},
        {"paragraph after a nested fence moves with the item",
         "*   a\n\n    ```\n    x\n    ```\n\n    p q\n", "- a\n\n  ```\n  x\n  ```\n\n  p q\n"},
        // Right under a closing fence no line continues the code: the text
        // there is a paragraph of the item. A line that closes nothing for
        // CommonMark (four columns past the fence) leaves it code.
        {"paragraph right under a closed nested fence",
         "*   a\n    ```\n    x\n    ```\n    p q\n*   b\n",
         "- a\n  ```\n  x\n  ```\n  p q\n- b\n"},
        {"text under a fence closed too far in", "* a\n  ```\n  x\n      ```\n  p q\n* b\n",
         "* a\n  ```\n  x\n      ```\n  p q\n* b\n"},
        {"sibling indented past the new column", "+  a\n  +  b\n", "- a\n- b\n"},
        // Text lines of any indentation continue the paragraph they follow.
        {"indented line under a lazy line", "* a\n b\nc\n    d\n* e\n", "- a b c d\n- e\n"},
        {"item text two spaces past the content column", "* a\n    b\n\n    c\n\n* d\n",
         "- a b\n\n  c\n\n- d\n"},
        {"code four columns past the content column", "* a\n\n      code\n* d\n",
         "* a\n\n      code\n* d\n"},
        {"items inside a block some reader takes for text", "* a\n* b\n<span>\n* c\n",
         "* a\n* b\n<span>\n* c\n"},
        {"closed fence under a list", "* a\n```\n- x\n```\n", "- a\n```\n- x\n```\n"},
        {"hyphens after a bullet", "* -- End option parsing\n* two\n",
         "* -- End option parsing\n* two\n"},
        {"empty ordered item", "1.\nfoo\n", "1.\nfoo\n"},
        {"empty bullet item", "-\nfoo\n", "-\nfoo\n"},
        {"empty ordered item among others", "1. a\n2.\n3. c\n", "1. a\n2.\n3. c\n"},
        // A lazy line is the item's: the break stays inside its paragraph.
        {"hard break before a lazy line", "- a  \nb\n", "- a \\\n  b\n"},
        {"hard break in a numbered item before a lazy line", "1. Item  \nlazy\n",
         "1. Item \\\n   lazy\n"},
        {"numbered examples", "(@) a\n(@) b\n", "(@) a\n(@) b\n"},
        // Lists of other bullets are two lists; all "-" they would be one.
        {"lists of other bullets", "- a\n\n* b\n", "- a\n\n* b\n"},
        {"lists of other bullets under a lazy line", "* a\nb\n+ c\n", "* a\nb\n+ c\n"},
        {"bullet list under dash items of a numbered list", "1.\n- a\nb\n*\n", "1.\n- a\nb\n*\n"},
    };
    expect_planned_writes(cases);
}

// A GFM reader takes lines right under a pipe table for rows of it, one row
// a line, and a line without any "|" for a table head when a delimiter row
// of as many cells follows: such lines are written as read, never filled.
TEST(ParsedThenPlanned, TableRowsWithoutPipesAreWrittenAsRead) {
    const std::vector<PlannedCase> cases{
        {"text right under a table",
         "| a | b |\n|---|---|\n| 1 | 2 |\nSome text right after the table that runs on past the "
         "column of seventy-two.\nmore\n",
         "| a   | b   |\n| --- | --- |\n| 1   | 2   |\nSome text right after the table that runs "
         "on past the column of seventy-two.\nmore\n"},
        {"text after a blank line is a paragraph", "| a |\n|---|\n\nSome\ntext\n",
         "| a   |\n| --- |\n\nSome text\n"},
        {"head without a pipe", "p q\na\n-:\nx y\nz w\n", "p q\na\n-:\nx y\nz w\n"},
        {"head with a pipe over a row of one cell", "x y:\n| - |\n", "x y:\n| - |\n"},
        {"cells that do not match", "a | b\n-:\nc\n", "a | b -: c\n"},
        {"delimiter row under a line of another block", "+-1. > - a\n-|\n= b c\nd\n",
         "+-1. > - a\n-|\n= b c\nd\n"},
        // Hyphens and blanks alone are a list item, no delimiter row.
        {"list item under a bar line", "| a |\n- -\n", "| a |\n- -\n"},
    };
    expect_planned_writes(cases);
}

// Display math that nothing closes before a blank line is text to every
// reader: it is kept as read up to that line, and the document after it is
// formatted as usual.
TEST(ParsedThenPlanned, UnclosedDisplayMathEndsAtTheBlankLine) {
    const std::vector<PlannedCase> cases{
        {"unclosed bracket", "\\[a] foo\n\nnext\nline\n", "\\[a] foo\n\nnext line\n"},
        {"unclosed dollars", "$$ a\nb\n\nnext\nline\n", "$$ a\nb\n\nnext line\n"},
        {"closed past a blank line", "\\[ a\n\nb \\]\nc\n", "\\[ a\n\nb \\] c\n"},
        {"closed", "\\[\nx\n\\]\n\nnext\nline\n", "\\[\nx\n\\]\n\nnext line\n"},
    };
    expect_planned_writes(cases);
}

TEST(ParsedThenPlanned, MarkdownInYamlBlockScalarsIsPlanned) {
    const Source source =
        source_from_text("a: !md |\n  " + std::string(kLongParagraph) + "b: plain\n");
    FormatOptions yaml_options = column_options(20);
    auto region =
        format_yaml_child(source, 0, source.text.size(), yaml_options, default_config(), 0);
    ASSERT_TRUE(region.has_value());
    ASSERT_TRUE(region->has_markdown_plans);
    ASSERT_EQ(region->children.size(), 1U);

    FormatOptions options = column_options(20);
    plan_markdown_document(source, *region, options, false);
    const Document& nested = region->children[0];
    ASSERT_FALSE(nested.blocks.empty());
    const BlockPlanSlot* slot = slot_of(nested, 0);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->rendered, nullptr);
    ASSERT_TRUE(nested.source.has_value());
    EXPECT_EQ(written(*nested.source, nested, 0), kNarrowParagraph);
}

} // namespace
} // namespace core_markdown_planning_test
} // namespace tovrin
