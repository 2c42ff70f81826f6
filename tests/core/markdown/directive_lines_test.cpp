// fmt: directives in Markdown regions: off regions, the errors of directive
// lines with their positions, the scope a template.delimiters directive takes
// from its surroundings, skip file, file-wide settings that reach the blocks
// and children already read, and the blocks a fmt: markdown directive may or
// may not target.
#include "core/markdown/block_parser.h"
#include "core/options.h"
#include "core/source.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_directive_lines_test {
namespace {

// Parses the whole text from offset 0 with default options and configuration, so block offsets and
// error positions in the tests count from the start of the test string. Tests that need another
// setting get it from a directive in the text.
Expected<Document, Diagnostic> parse_text(const Source& source) {
    return parse_markdown_blocks(source, 0, source.text.size(), FormatOptions{}, default_config(),
                                 1);
}

// Kind and category numbers of every block, as "variant/category".
std::vector<std::string> kinds(const Document& document) {
    // Lists the top-level blocks in document order and does not descend into children, so a fenced
    // div counts as one entry however much it holds.
    std::vector<std::string> out;
    for (const MarkdownBlock& block : document.blocks) {
        out.push_back(std::to_string(static_cast<int>(block.kind.variant)) + "/" +
                      std::to_string(static_cast<int>(block.category.category)));
    }
    return out;
}

// These strings hold the numeric values of the enumerators, so renumbering BlockVariant or the
// category enum breaks the expectations here even when parsing has not changed.
constexpr std::string_view kComment = "3/2";    // DirectiveComment / DirectiveComment
// Shares its variant with kComment; only the category tells the skipped text from the directive
// lines around it.
constexpr std::string_view kOffRegion = "3/20"; // DirectiveComment / Verbatim
constexpr std::string_view kParagraph = "7/6";
constexpr std::string_view kBlank = "2/1";

// The views point into string literals, which outlive the tests. The expected list uses the
// "variant/category" form that kinds() returns.
struct OffCase {
    std::string_view text;
    std::vector<std::string_view> blocks;
};

// The off and on lines remain blocks of their own, and all text between them becomes one block. In
// the first case the heading and the unclosed fence collapse into a single region, and the fence
// does not swallow the fmt: on line. In the second case nothing stands between the lines, so no
// empty region block appears.
TEST(MarkdownDirectiveLinesTest, OffRegions) {
    const std::vector<OffCase> cases = {
        {"<!-- fmt: off -->\n# x\n```\n<!-- fmt: on -->\ntext\n",
         {kComment, kOffRegion, kComment, kParagraph}},
        {"<!-- fmt: off -->\n<!-- fmt: on -->\n", {kComment, kComment}},
        // Never closed: the region runs to the end, without an error; a
        // malformed directive inside it is part of it.
        {"<!-- fmt: off -->\na\n\n<!-- fmt: bogus -->\n", {kComment, kOffRegion}},
        // A stray fmt: on is accepted.
        {"<!-- fmt: on -->\ntext\n", {kComment, kParagraph}},
        {"text\n<!-- fmt: off -->\n", {kParagraph, kComment}},
    };
    for (const OffCase& c : cases) {
        const Source source = source_from_text(std::string(c.text));
        Expected<Document, Diagnostic> document = parse_text(source);
        // The message is only evaluated when the assertion fails, so error() is not called on a
        // successful parse.
        ASSERT_TRUE(document.has_value()) << c.text << ": " << document.error().message;
        // The expected views are copied into strings because the two vectors must have the same
        // element type to compare.
        EXPECT_EQ(kinds(*document), std::vector<std::string>(c.blocks.begin(), c.blocks.end()))
            << c.text;
    }
    const Source source = source_from_text("<!-- fmt: off -->\n# x\n<!-- fmt: on -->\n# y\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value());
    ASSERT_EQ(document->blocks.size(), 4u);
    // A block holds an index into the document's states, not the state itself, so its settings are
    // looked up through that table.
    EXPECT_EQ(document->states[document->blocks[1].state].skip, TriState::Yes);
    // The first line, "<!-- fmt: off -->", has 17 characters and a newline, so the region starts
    // at 18. "# x" and its newline add 4, which gives an exclusive end of 22; the newline belongs
    // to the region.
    EXPECT_EQ(document->blocks[1].start, 18u);
    EXPECT_EQ(document->blocks[1].end, 22u);
    // The heading after fmt: on must have left the skipped state, or the region would leak into
    // the rest of the document.
    EXPECT_NE(document->states[document->blocks[3].state].skip, TriState::Yes);
}

// Line and column count from 1, and the column refers to the line of the whole text even when the
// error arises inside a div.
struct ErrorCase {
    std::string_view name;
    std::string_view text;
    std::string_view message;
    std::uint64_t line;
    std::uint64_t column;
};

// The position depends on the error. A directive that is malformed or lacks a scope is reported at
// its "fmt:", column 6 after "<!-- ", or 8 with two spaces of indent. An unsupported target is
// reported at the start of the target's line. A missing target is reported at the last character
// of the region: the newline at column 23 after a 22-character comment, or the final ">" at column
// 10 of "<!-- x -->".
TEST(MarkdownDirectiveLinesTest, ErrorsWithTheirPositions) {
    constexpr std::string_view unsupported = "fmt: markdown targets an unsupported Markdown block";
    constexpr std::string_view needs_scope = "fmt: template.delimiters needs explicit scope";
    const std::vector<ErrorCase> cases = {
        {"pending at the end", "text\n<!-- fmt: markdown -->\n", "fmt: markdown has no target", 2,
         23},
        {"pending past blank lines and comments", "text\n\n<!-- fmt: markdown -->\n\n<!-- x -->",
         "fmt: markdown has no target", 5, 10},
        {"malformed directive at its fmt:", "text\n  <!-- fmt: skip bogus -->\n",
         "invalid fmt: skip directive", 2, 8},
        {"delimiters above indented code",
         "text\n<!-- fmt: template.delimiters \"[[\" \"]]\" -->\n    code\n", needs_scope, 2, 6},
        {"delimiters as the last line after text",
         "text\n<!-- fmt: template.delimiters \"[[\" \"]]\" -->\n", needs_scope, 2, 6},
        {"delimiters after text before a blank",
         "text\n<!-- fmt: template.delimiters \"[[\" \"]]\" -->\n\nmore\n", needs_scope, 2, 6},
        {"delimiters above another directive",
         "<!-- fmt: template.delimiters \"[[\" \"]]\" -->\n<!-- fmt: skip -->\ntext\n", needs_scope,
         1, 6},
        {"delimiters above an html block",
         "<!-- fmt: template.delimiters \"[[\" \"]]\" -->\n<div>\n</div>\n", needs_scope, 1, 6},
        {"markdown above an html block", "<!-- fmt: markdown -->\n<div>\nx\n</div>\n", unsupported,
         2, 1},
        {"markdown above indented code", "<!-- fmt: markdown -->\n    code\n", unsupported, 2, 1},
        {"markdown above an interrupting line", "<!-- fmt: markdown -->\nTable: x\n", unsupported,
         2, 1},
        {"markdown above an unclosed div", "<!-- fmt: markdown -->\n::: d\nx\n", unsupported, 2, 1},
        {"markdown above an unclosed fence", "<!-- fmt: markdown -->\n```\nx\n", unsupported, 2, 1},
        {"markdown above a templated heading", "<!-- fmt: markdown -->\n# {{ x }}\n", unsupported,
         2, 1},
        {"markdown inside a div fails there", "::: d\n<!-- fmt: markdown -->\n:::\n",
         "fmt: markdown has no target", 2, 23},
    };
    for (const ErrorCase& c : cases) {
        const Source source = source_from_text(std::string(c.text));
        Expected<Document, Diagnostic> document = parse_text(source);
        // Stops the whole test at the first text that parses, since the checks below read error(),
        // which exists only after a failure.
        ASSERT_FALSE(document.has_value()) << c.name;
        EXPECT_EQ(document.error().message, c.message) << c.name;
        EXPECT_EQ(document.error().line, c.line) << c.name;
        EXPECT_EQ(document.error().column, c.column) << c.name;
    }
}

// Only acceptance is checked here, not the resulting blocks. The div and the fence are closed,
// unlike their rejected counterparts in the error cases. The text with the note shows that a
// pending directive passes over blank lines and ordinary comments to reach the heading. The last
// text shows that a pending fmt: skip may end the document without a target, where fmt: markdown
// may not.
TEST(MarkdownDirectiveLinesTest, TargetsThatAcceptMarkdown) {
    const std::vector<std::string_view> texts = {
        "<!-- fmt: markdown -->\n---\n",
        "<!-- fmt: markdown -->\n{{< sc >}}\n",
        "<!-- fmt: markdown -->\n$$ x $$\n",
        "<!-- fmt: markdown -->\n[a]: http://x\n",
        "<!-- fmt: markdown -->\n::: d\ntext\n:::\n",
        "<!-- fmt: markdown -->\n```text\nx\n```\n",
        "<!-- fmt: markdown -->\n\n<!-- note -->\n# Title\n",
        "<!-- fmt: markdown -->\nSome *text*.\n",
        "text\n<!-- fmt: skip -->\n",
    };
    for (const std::string_view text : texts) {
        const Source source = source_from_text(std::string(text));
        Expected<Document, Diagnostic> document = parse_text(source);
        EXPECT_TRUE(document.has_value()) << text << ": " << document.error().message;
    }
}

// Whether the heading blocks of a document keep their text as read (they
// hold an expression of their state's pairs).
std::vector<bool> headings_as_read(const Document& document) {
    // A heading kept as read still has the AtxHeading category and changes only its variant to
    // Verbatim. The category therefore finds the headings and the variant gives the answer, one
    // entry per heading in document order.
    std::vector<bool> out;
    for (const MarkdownBlock& block : document.blocks) {
        if (block.category.category ==
            static_cast<std::uint8_t>(MarkdownBlockCategory::AtxHeading)) {
            out.push_back(block.kind.variant == BlockVariant::Verbatim);
        }
    }
    return out;
}

// The effect of the pair shows in the headings: "[[ a ]]" counts as an expression only where the
// "[[" pair is in force. With {true, false} the directive reached the next block alone, with
// {true, true} the rest of the text. A heading before the directive stays false. In the case with
// scope=next the indented code uses up the directive, so the later heading is not reached.
TEST(MarkdownDirectiveLinesTest, TemplateDelimitersScopeFromSurroundings) {
    struct ScopeCase {
        std::string_view name;
        std::string_view text;
        std::vector<bool> as_read;
    };
    const std::vector<ScopeCase> cases = {
        {"between blank lines: from here",
         "\n<!-- fmt: template.delimiters \"[[\" \"]]\" -->\n\n# [[ a ]]\n\n# [[ b ]]\n",
         {true, true}},
        {"first line above a heading: next",
         "<!-- fmt: template.delimiters \"[[\" \"]]\" -->\n# [[ a ]]\n\n# [[ b ]]\n",
         {true, false}},
        {"last line after a blank: from here",
         "# [[ a ]]\n\n<!-- fmt: template.delimiters \"[[\" \"]]\" -->\n",
         {false}},
        {"explicit scope needs no inference",
         "text\n<!-- fmt: template.delimiters \"[[\" \"]]\" scope=next -->\n    code\n\n# [[ b "
         "]]\n",
         {false}},
        {"explicit from-here",
         "text\n<!-- fmt: template.delimiters \"[[\" \"]]\" scope=from-here -->\n\n# [[ b ]]\n",
         {true}},
    };
    for (const ScopeCase& c : cases) {
        const Source source = source_from_text(std::string(c.text));
        Expected<Document, Diagnostic> document = parse_text(source);
        // The vector of flags below is read from the parsed document, so a failed parse must end
        // the test here.
        ASSERT_TRUE(document.has_value()) << c.name << ": " << document.error().message;
        EXPECT_EQ(headings_as_read(*document), c.as_read) << c.name;
    }

    // Above a paragraph the pair reaches that paragraph only.
    const Source source =
        source_from_text("<!-- fmt: template.delimiters \"[[\" \"]]\" -->\ntext [[ a ]]\n\nmore\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value());
    // The four blocks are the directive, its paragraph, a blank and the second paragraph, which is
    // why the checks below use indices 1 and 3.
    ASSERT_EQ(document->blocks.size(), 4u);
    // Searches the whole list, so the result does not depend on the pair's place or on other pairs
    // in the state.
    const auto has_pair = [&](const MarkdownBlock& block) {
        for (const DelimiterPair& pair : document->states[block.state].delimiters) {
            if (pair.open == "[[" && pair.close == "]]") {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has_pair(document->blocks[1]));
    EXPECT_FALSE(has_pair(document->blocks[3]));
}

// Reading stops at the directive. The paragraph "b" yields no block, and the malformed directive
// after it raises no error, although the same kind of line fails a normal parse.
TEST(MarkdownDirectiveLinesTest, SkipFileKeepsTheBlocksReadSoFar) {
    const Source source =
        source_from_text("a\n\n<!-- fmt: skip file -->\nb\n\n<!-- fmt: bogus -->\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value());
    EXPECT_TRUE(document->skip);
    EXPECT_EQ(kinds(*document),
              (std::vector<std::string>{std::string(kParagraph), std::string(kBlank),
                                        std::string(kComment)}));
    EXPECT_EQ(document->plan_index[0], 0u); // no planning after a skip
}

// The directive is the last line, so the first paragraph and the div were read before the setting
// was known. Both must still end up with sentence wrapping.
TEST(MarkdownDirectiveLinesTest, FileScopeSettingsReachEarlierBlocksAndChildren) {
    const Source source = source_from_text(
        "text\n\n::: d\ninside\n:::\n\n<!-- fmt: markdown wrap=sentence scope=file -->\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value()) << document.error().message;
    const DirectiveState& first = document->states[document->blocks[0].state];
    ASSERT_TRUE(first.wrap.has_value());
    EXPECT_EQ(first.wrap->kind, WrapKind::Sentence);
    // Block 2 is the div, after the paragraph and a blank. Its content is a separate document,
    // found through the child index in the block's fields.
    const Document& child = document->children.at(document->blocks[2].kind.fields().child);
    ASSERT_EQ(child.blocks.size(), 1u);
    // The child has its own table of states, so its block's index must be used with child.states
    // and not with the outer document's table.
    const DirectiveState& inside = child.states[child.blocks[0].state];
    ASSERT_TRUE(inside.wrap.has_value());
    EXPECT_EQ(inside.wrap->kind, WrapKind::Sentence);
}

} // namespace
} // namespace core_markdown_directive_lines_test
} // namespace tovrin
