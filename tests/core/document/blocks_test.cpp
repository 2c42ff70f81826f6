// The helpers that append blocks and children to a Document and copy block
// kinds.
#include "core/document/blocks.h"
#include "core/document/document.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace core_blocks_test {
namespace {

// Appending a block must keep the plan list as long as the block list. With the list emptied while
// one block is stored, the second push has to add two zeros, one for the gap and one for the new
// block.
TEST(MarkdownBlockHelpersTest, PlanIndexKeepsOneEntryPerBlock) {
    Document document = new_document(DocumentKind::Markdown, 0, 10);
    MarkdownBlock first;
    first.end = 4;
    push_block(document, first);
    // A planner may have left the list short; the next block still lands at
    // its own position.
    document.plan_index.clear();
    MarkdownBlock second;
    second.start = 4;
    second.end = 10;
    push_block(document, second);
    EXPECT_EQ(document.blocks.size(), 2u);
    EXPECT_EQ(document.plan_index, (std::vector<std::uint32_t>{0, 0}));

    // The return value is the position of the new child in the document's list, counted from 0,
    // which lets the caller refer to it later.
    EXPECT_EQ(push_child_document(document, new_document(DocumentKind::Yaml, 0, 4)), 0u);
    EXPECT_EQ(push_child_document(document, new_document(DocumentKind::Markdown, 4, 10)), 1u);
    EXPECT_EQ(document.children[1].kind, DocumentKind::Markdown);
}

// Every text of the original is cleared or replaced after cloning, so a clone that still shared
// storage with it would show the change.
TEST(MarkdownBlockHelpersTest, ClonesOwnTheirTexts) {
    BlockKind kind;
    kind.variant = BlockVariant::EmbeddedCode;
    kind.edit().formatter = "ruff";
    kind.edit().normalized_opener = "```python\n";
    kind.edit().marker = TextFragment::owned("#'");
    kind.edit().body_start = 3;
    BlockKind copy = clone_markdown_block(kind);
    kind.edit().formatter.clear();
    kind.edit().normalized_opener.reset();
    kind.edit().marker = TextFragment::owned("x");
    EXPECT_EQ(copy.fields().formatter, "ruff");
    EXPECT_EQ(copy.fields().normalized_opener, "```python\n");
    EXPECT_TRUE(copy.fields().marker.is_owned());
    EXPECT_EQ(copy.fields().marker.text(""), "#'");
    EXPECT_EQ(copy.fields().body_start, 3u);

    // A marker given as a span holds offsets instead of text. Cloning keeps it that way and does
    // not turn it into an owned string.
    BlockKind spanned;
    spanned.edit().marker = TextFragment::from_span(new_span(2, 4));
    const BlockKind spanned_copy = clone_markdown_block(spanned);
    EXPECT_FALSE(spanned_copy.fields().marker.is_owned());
    EXPECT_EQ(spanned_copy.fields().marker.span(), new_span(2, 4));
}

// Reading goes through fields() and writing through edit(). A kind that was never written reads as
// defaults, and a write reaches only the object it is made on.
TEST(MarkdownBlockHelpersTest, KindFieldsReadAsDefaultsUntilWrittenAndCopyApart) {
    BlockKind plain;
    plain.variant = BlockVariant::Paragraph;
    EXPECT_EQ(plain.fields().child, 0u);
    EXPECT_EQ(plain.fields().fence_char, U'`');
    EXPECT_FALSE(plain.fields().normalized_opener.has_value());
    // Reading leaves nothing behind: a second kind still reads the defaults.
    EXPECT_EQ(BlockKind{}.fields().body_end, 0u);

    BlockKind fence = plain;
    fence.variant = BlockVariant::FencedCode;
    fence.edit().has_child = true;
    fence.edit().child = 7;
    EXPECT_EQ(block_kind_number(fence), 1u);
    EXPECT_EQ(plain.fields().child, 0u) << "writing a copy must not reach the original";

    // The separation must hold for assignment as well as construction: after the copy is set to 9,
    // assigning the fence brings back 7.
    BlockKind copy = fence;
    copy.edit().child = 9;
    EXPECT_EQ(fence.fields().child, 7u);
    copy = fence;
    EXPECT_EQ(copy.fields().child, 7u);
    // Assigning a kind without written fields has to drop those the target had, or has_child would
    // stay true.
    copy = plain;
    EXPECT_FALSE(copy.fields().has_child);
    EXPECT_EQ(copy.variant, BlockVariant::Paragraph);
}

} // namespace
} // namespace core_blocks_test
} // namespace tovrin
