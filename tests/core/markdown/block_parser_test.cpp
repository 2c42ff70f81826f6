// The Markdown block parser: a table of small documents and the blocks they
// give (kind, category, lines), front matter, headings with template
// expressions, shortcodes and comments that run to the region's end, fenced
// divs with their child documents, the nesting bound, and generated hostile
// files that must parse in one pass.
#include "core/markdown/block_parser.h"
#include "core/markdown/nesting.h"
#include "core/markdown/paragraph_extent.h"
#include "core/options.h"
#include "core/pipeline.h"
#include "core/source.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_block_parser_test {
namespace {

// Turns a variant into the first half of the strings that the tables compare, so that a failing
// test prints names instead of numbers.
std::string variant_name(BlockVariant variant) {
    switch (variant) {
    case BlockVariant::Verbatim:
        return "Verbatim";
    case BlockVariant::DirectiveComment:
        return "DirectiveComment";
    case BlockVariant::AtxHeading:
        return "AtxHeading";
    case BlockVariant::SetextHeading:
        return "SetextHeading";
    case BlockVariant::ThematicBreak:
        return "ThematicBreak";
    case BlockVariant::Paragraph:
        return "Paragraph";
    case BlockVariant::PipeTable:
        return "PipeTable";
    case BlockVariant::Table:
        return "Table";
    case BlockVariant::List:
        return "List";
    case BlockVariant::DefinitionList:
        return "DefinitionList";
    case BlockVariant::BlockQuote:
        return "BlockQuote";
    case BlockVariant::FrontMatter:
        return "FrontMatter";
    case BlockVariant::FencedCode:
        return "FencedCode";
    case BlockVariant::FencedDiv:
        return "FencedDiv";
    case BlockVariant::Raw:
        return "Raw";
    // A variant without a case here shows as "other", so a table that expects its name fails until
    // a case is added.
    default:
        return "other";
    }
}

// The category's number is the index into the table, so the names have to stand in the order of
// the enumeration's values. For example 6 gives "Paragraph" and 8 gives "PipeTable"; the "-" holds
// the place of 7, and leaving it out would shift every name after it.
std::string category_name(std::uint8_t category) {
    static const char* const names[] = {"FrontMatter",
                                        "Blank",
                                        "DirectiveComment",
                                        "AtxHeading",
                                        "SetextHeading",
                                        "ThematicBreak",
                                        "Paragraph",
                                        "-",
                                        "PipeTable",
                                        "Table",
                                        "List",
                                        "DefinitionList",
                                        "FootnoteDefinition",
                                        "LinkReferenceDefinition",
                                        "BlockQuote",
                                        "CodeFence",
                                        "FencedDiv",
                                        "Shortcode",
                                        "DisplayMath",
                                        "HtmlComment",
                                        "Verbatim"};
    // The table has 21 names, so 20 is the last valid index and anything from 21 on gives "?"
    // instead of a read past the end.
    return category < std::size(names) ? names[category] : "?";
}

// The zero-based index of the line holding an offset.
std::size_t line_of(const Source& source, std::uint64_t offset) {
    const auto it = std::partition_point(
        source.lines.begin(), source.lines.end(),
        [&](const LineRecord& record) { return record.line().end_offset() <= offset; });
    // For an offset at or beyond the end of the text this is the number of lines, which is no
    // valid index.
    return static_cast<std::size_t>(it - source.lines.begin());
}

// "Variant/Category a-b": the block covers lines a to b - 1; a block that
// ends inside a line shows its end offset as "@offset".
std::vector<std::string> describe(const Source& source, const Document& document) {
    // One string per block, in document order. Blocks of child documents are not entered; a test
    // that wants them calls this again with the child and the same source.
    std::vector<std::string> out;
    for (const MarkdownBlock& block : document.blocks) {
        std::string text = variant_name(block.kind.variant) + "/" +
                           category_name(block.category.category) + " " +
                           std::to_string(line_of(source, block.start)) + "-";
        // The end is exclusive, so the byte before it decides the last line. With the end itself a
        // block that stops at a line break would seem to reach the following line. This needs a
        // block of at least one byte.
        const std::size_t last = line_of(source, block.end - 1);
        if (block.end == source.lines[last].line().end_offset()) {
            text += std::to_string(last + 1);
        } else {
            // A shortcode can stop before its line does. In "x\n\n{{< sc >}}\n" it starts at
            // offset 3 and is 10 bytes long, so it is shown as "2-@13".
            text += "@" + std::to_string(block.end);
        }
        out.push_back(std::move(text));
    }
    return out;
}

// Parses the whole text as a single region with default format options; only the configuration can
// be changed. Tests that need other options call parse_markdown_blocks themselves. The result may
// hold a Diagnostic instead of a document, so callers test it before they use it.
Expected<Document, Diagnostic> parse_text(const Source& source,
                                          const Config& config = default_config()) {
    return parse_markdown_blocks(source, 0, source.text.size(), FormatOptions{}, config, 1);
}

// The blocks are written in the form that describe gives, with zero-based lines and an exclusive
// end. The name appears in failure messages to tell the cases apart.
struct BlockCase {
    std::string_view name;
    std::string_view text;
    std::vector<std::string> blocks;
};

TEST(MarkdownBlockParserTest, BlocksOfSmallDocuments) {
    // The part before the slash tells how a block will be written and the part after it what it
    // was recognised as. "Verbatim/ThematicBreak" is thus a break that was understood but keeps
    // its bytes, while "ThematicBreak/ThematicBreak" may be rewritten. Blank lines form blocks of
    // their own. Blocks need not touch: after a shortcode that ends at "@13" the next block starts
    // on the next line, and the break between them belongs to neither.
    const std::vector<BlockCase> cases = {
        {"empty", "", {}},
        {"paragraph", "Hello\nworld\n", {"Paragraph/Paragraph 0-2"}},
        {"no final break", "Hello", {"Paragraph/Paragraph 0-1"}},
        {"heading, blank, text",
         "# Title\n\ntext\n",
         {"AtxHeading/AtxHeading 0-1", "Verbatim/Blank 1-2", "Paragraph/Paragraph 2-3"}},
        {"setext", "Title\n=====\n", {"SetextHeading/SetextHeading 0-2"}},
        // A break on the first line keeps every break of the region as read.
        {"stars above dashes are two breaks",
         "***\n---\n",
         {"Verbatim/ThematicBreak 0-1", "Verbatim/ThematicBreak 1-2"}},
        {"lone rule", "---\n", {"Verbatim/ThematicBreak 0-1"}},
        {"unclosed front matter is a break",
         "---\ntext\n",
         {"Verbatim/ThematicBreak 0-1", "Paragraph/Paragraph 1-2"}},
        // The heading stays: see "setext underline under a rule line".
        {"indented opener is no front matter",
         " ---\nx\n---\n",
         {"Verbatim/ThematicBreak 0-1", "Verbatim/SetextHeading 1-3"}},
        {"first-line break and a later one",
         "***\ntitle: x\n\n___\n",
         {"Verbatim/ThematicBreak 0-1", "Paragraph/Paragraph 1-2", "Verbatim/Blank 2-3",
          "Verbatim/ThematicBreak 3-4"}},
        {"first-line break over a blank line",
         "***\n\ntext\n\n___\n",
         {"Verbatim/ThematicBreak 0-1", "Verbatim/Blank 1-2", "Paragraph/Paragraph 2-3",
          "Verbatim/Blank 3-4", "Verbatim/ThematicBreak 4-5"}},
        {"break over a text line keeps the region's breaks",
         "a\n\n***\n\nb\n\n___\nc\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Blank 1-2", "Verbatim/ThematicBreak 2-3",
          "Verbatim/Blank 3-4", "Paragraph/Paragraph 4-5", "Verbatim/Blank 5-6",
          "Verbatim/ThematicBreak 6-7", "Paragraph/Paragraph 7-8"}},
        {"break directly under a rule line",
         "===\n___\n",
         {"Verbatim/Verbatim 0-1", "Verbatim/ThematicBreak 1-2"}},
        {"break directly under display math",
         "x\n\n$$\ny\n$$\n***\n\n___\n\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Blank 1-2", "Raw/DisplayMath 2-5",
          "Verbatim/ThematicBreak 5-6", "Verbatim/Blank 6-7", "ThematicBreak/ThematicBreak 7-8",
          "Verbatim/Blank 8-9"}},
        {"break directly under a shortcode",
         "x\n\n{{< sc >}}\n***\n\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Blank 1-2", "Raw/Shortcode 2-@13",
          "Verbatim/ThematicBreak 3-4", "Verbatim/Blank 4-5"}},
        // The lines after a byte-order mark are read as if it were not there.
        {"mark before indented code", "\xEF\xBB\xBF    code\n", {"Verbatim/Verbatim 0-1"}},
        {"mark before a div", "\xEF\xBB\xBF::: a\ntext\n:::\n", {"FencedDiv/FencedDiv 0-3"}},
        {"mark before a break", "\xEF\xBB\xBF***\n", {"Verbatim/ThematicBreak 0-1"}},
        {"mark before a list", "\xEF\xBB\xBF* a\n* b\n", {"List/List 0-2"}},
        {"front matter",
         "---\ntitle: x\n---\ntext\n",
         {"FrontMatter/FrontMatter 0-3", "Paragraph/Paragraph 3-4"}},
        {"front matter closed by dots",
         "---\ntitle: x\n... \t\n\ntext\n",
         {"Verbatim/FrontMatter 0-3", "Verbatim/Blank 3-4", "Paragraph/Paragraph 4-5"}},
        {"a dash closer wins over dots", "---\na: 1\n...\n---\n", {"FrontMatter/FrontMatter 0-4"}},
        {"paragraph then indented code",
         "para\n    code\n    more\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Verbatim 1-3"}},
        {"tab-indented code", "\tcode\n", {"Verbatim/Verbatim 0-1"}},
        {"blank line splits a list",
         "- a\n\n- b\n",
         {"List/List 0-1", "Verbatim/Blank 1-2", "List/List 2-3"}},
        {"item continued after a blank", "- a\n\n  more\n", {"List/List 0-3"}},
        {"paragraph ended by a list", "text\n- a\n", {"Paragraph/Paragraph 0-1", "List/List 1-2"}},
        {"quote", "> q\n> r\n", {"BlockQuote/BlockQuote 0-2"}},
        {"quote ends at a plain line",
         "> q\nr\n",
         {"BlockQuote/BlockQuote 0-1", "Paragraph/Paragraph 1-2"}},
        {"footnote", "[^1]: note\n  more\n", {"Paragraph/FootnoteDefinition 0-2"}},
        {"link reference", "[a]: http://x\n", {"Raw/LinkReferenceDefinition 0-1"}},
        {"closed comment",
         "<!-- a -->\ntext\n",
         {"Verbatim/HtmlComment 0-1", "Paragraph/Paragraph 1-2"}},
        {"comment closed later",
         "<!-- a\nb -->\ntext\n",
         {"Verbatim/HtmlComment 0-2", "Paragraph/Paragraph 2-3"}},
        {"unclosed comment runs to the end", "<!-- a\n\n# b\n", {"Verbatim/HtmlComment 0-3"}},
        {"display math", "$$\nx\n$$\nafter\n", {"Raw/DisplayMath 0-3", "Paragraph/Paragraph 3-4"}},
        {"latex environment", "\\begin{eq}\nx\n\\end{eq}\n", {"Raw/DisplayMath 0-3"}},
        {"html block", "<div>\nx\n</div>\n", {"Verbatim/Verbatim 0-3"}},
        {"closed code fence", "```\ncode\n```\n", {"FencedCode/CodeFence 0-3"}},
        {"longer closing run", "~~~ py\n# x\n~~~~~\n", {"FencedCode/CodeFence 0-3"}},
        {"unclosed code fence", "````\ncode\n```\n", {"Verbatim/Verbatim 0-3"}},
        {"closed div", "::: note\ntext\n:::\n", {"FencedDiv/FencedDiv 0-3"}},
        {"unclosed div", "::: note\ntext\n", {"Verbatim/FencedDiv 0-2"}},
        {"pipe table", "| a | b |\n|---|---|\n| 1 | 2 |\n", {"PipeTable/PipeTable 0-3"}},
        {"definition list", "Term\n: definition\n", {"DefinitionList/DefinitionList 0-2"}},
        {"simple table",
         "a   b\n--- ---\n1   2\n\nafter\n",
         {"Table/Table 0-3", "Verbatim/Blank 3-4", "Paragraph/Paragraph 4-5"}},
        {"grid table", "+---+\n| a |\n+---+\n", {"Table/Table 0-3"}},
        {"template line stays a paragraph without pairs", "{x}\n", {"Paragraph/Paragraph 0-1"}},
        {"paragraph stops at a fence",
         "text\n```\ncode\n```\n",
         {"Paragraph/Paragraph 0-1", "FencedCode/CodeFence 1-4"}},
        // Still a heading's block, kept as read: pandoc reads the line as
        // more of the paragraph's text.
        {"paragraph stops at a heading",
         "text\n# h\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/AtxHeading 1-2"}},
        {"heading after a blank line",
         "text\n\n# h\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Blank 1-2", "AtxHeading/AtxHeading 2-3"}},
        {"plus bullet", "+ item\n", {"List/List 0-1"}},
        {"caption line interrupts",
         "text\nTable: caption\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Verbatim 1-2"}},
        // Rewriting these would change how the file reads; they stay as read.
        {"pipe table without leading pipes",
         "Name | Desc\n--- | ---\nA | B\n\nafter\n",
         {"Verbatim/PipeTable 0-3", "Verbatim/Blank 3-4", "Paragraph/Paragraph 4-5"}},
        {"such a table ends a paragraph",
         "text\nName | Desc\n|---|---|\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/PipeTable 1-3"}},
        {"heading text over two lines", "a\nb\n===\n", {"Verbatim/SetextHeading 0-3"}},
        {"heading right under a rule line",
         "=====\nTitle\n=====\n",
         {"Verbatim/Verbatim 0-1", "Verbatim/SetextHeading 1-3"}},
        {"break directly under a paragraph",
         "text\n***\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/ThematicBreak 1-2"}},
        {"break directly under a quote",
         "> a\n***\n",
         {"BlockQuote/BlockQuote 0-1", "Verbatim/ThematicBreak 1-2"}},
        {"break directly under a link reference",
         "[a]: /url\n---\n",
         {"Raw/LinkReferenceDefinition 0-1", "Verbatim/ThematicBreak 1-2"}},
        {"deeply indented underline is paragraph text",
         "Foo\n    ---\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Verbatim 1-2"}},
        {"processing instruction over a blank line",
         "text\n<?php\n\na   b\n?>\nmore\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Verbatim 1-5", "Paragraph/Paragraph 5-6"}},
        {"tag without end tag ends at a blank line",
         "<img src=\"x\">\n\ntext\n",
         {"Verbatim/Verbatim 0-1", "Verbatim/Blank 1-2", "Paragraph/Paragraph 2-3"}},
        {"break after a blank line",
         "text\n\n***\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Blank 1-2", "ThematicBreak/ThematicBreak 2-3"}},
        // At the text column of the outer item, after a nested list.
        {"indented paragraph after a list", "- a\n  - b\n\n  more\n", {"List/List 0-4"}},
        {"indented paragraph after a list and a fence",
         "1. a\n\n   * b\n\n   ```\n   x\n   ```\n\n   more\n\ntext\n\n   indented\n",
         {"List/List 0-9", "Verbatim/Blank 9-10", "Paragraph/Paragraph 10-11",
          "Verbatim/Blank 11-12", "Verbatim/Paragraph 12-13"}},
        {"indented paragraph after a lazy line of a list",
         "- a\nlazy\n\n  para\n",
         {"List/List 0-4"}},
        {"lists of one kind split by a blank",
         "* a\n\n* b\n",
         {"List/List 0-1", "Verbatim/Blank 1-2", "List/List 2-3"}},
        {"lists of two kinds split by a blank",
         "- a\n\n* b\n",
         {"Verbatim/List 0-1", "Verbatim/Blank 1-2", "Verbatim/List 2-3"}},
        {"bullets and numbers are separate lists",
         "- a\n\n1. b\n\n2) c\n",
         {"List/List 0-1", "Verbatim/Blank 1-2", "List/List 2-3", "Verbatim/Blank 3-4",
          "List/List 4-5"}},
        {"one list of a group cannot be planned",
         "- a\n      code\n\n- b\n\n- c\n\ntext\n\n- d\n",
         {"Verbatim/List 0-2", "Verbatim/Blank 2-3", "Verbatim/List 3-4", "Verbatim/Blank 4-5",
          "Verbatim/List 5-6", "Verbatim/Blank 6-7", "Paragraph/Paragraph 7-8",
          "Verbatim/Blank 8-9", "List/List 9-10"}},
        {"crlf lines",
         "a\r\nb\r\n\r\n# h\r\n",
         {"Paragraph/Paragraph 0-2", "Verbatim/Blank 2-3", "AtxHeading/AtxHeading 3-4"}},
        // Only spaces and TABs make a line blank: a line of no-break spaces
        // is text, which goes on with the block above it.
        {"no-break space line inside a list item", "- a\n\xC2\xA0\n  b\n", {"List/List 0-3"}},
        {"no-break space line is heading text",
         "\xC2\xA0\nBug Fixes\n---\n",
         {"Verbatim/SetextHeading 0-3"}},
        {"no-break space line over a break",
         "Para\n\xC2\xA0\n- - -\n",
         {"Paragraph/Paragraph 0-2", "Verbatim/ThematicBreak 2-3"}},
        {"no-break space after a closing fence",
         "```\ncode\n```\xC2\xA0\ntext\n",
         {"Verbatim/Verbatim 0-4"}},
        // A backtick run with a backtick after it is inline code, no fence.
        {"line of inline code after a list",
         "- x\n```pip install x```\n- y\n",
         {"List/List 0-1", "Paragraph/Paragraph 1-2", "List/List 2-3"}},
        {"line of inline code",
         "```a```\n\n- y\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Blank 1-2", "List/List 2-3"}},
        {"tilde fence with a backtick in its info",
         "~~~ a`b\nx\n~~~\n",
         {"FencedCode/CodeFence 0-3"}},
        // Blank lines between two stretches of indented code are code too.
        {"indented code over blank lines",
         "    a\n      \n\n      b\n\ntext\n",
         {"Verbatim/Verbatim 0-4", "Verbatim/Blank 4-5", "Paragraph/Paragraph 5-6"}},
        // A setext underline that is a rule line, under a rule line with
        // only text between, keeps a multiline table from opening at that
        // line: the heading is written as read. The underline of a heading
        // that is rewritten goes, and counts as text; a blank or a dash
        // line between ends the table's header first.
        {"setext underline under a rule line",
         "---\nA\n===\n",
         {"Verbatim/ThematicBreak 0-1", "Verbatim/SetextHeading 1-3"}},
        {"setext underline under a star break",
         "x\n\n***\nA\nB\n===\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Blank 1-2", "Verbatim/ThematicBreak 2-3",
          "Verbatim/SetextHeading 3-6"}},
        {"setext underline under a rewritten one",
         "A\n---\nB\n===\n",
         {"SetextHeading/SetextHeading 0-2", "SetextHeading/SetextHeading 2-4"}},
        {"setext underline under one kept as read",
         "x\n\n***\nA\n---\nB\n===\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Blank 1-2", "Verbatim/ThematicBreak 2-3",
          "Verbatim/SetextHeading 3-5", "Verbatim/SetextHeading 5-7"}},
        {"setext underline too short to be a rule line",
         "---\nA\n==\n",
         {"Verbatim/ThematicBreak 0-1", "SetextHeading/SetextHeading 1-3"}},
        {"setext underline after a blank under a rule line",
         "x\n\n***\n\nA\n===\n",
         {"Paragraph/Paragraph 0-1", "Verbatim/Blank 1-2", "ThematicBreak/ThematicBreak 2-3",
          "Verbatim/Blank 3-4", "SetextHeading/SetextHeading 4-6"}},
        // A setext heading kept as read because its text may continue the
        // text above leaves that text open for the next line, unless its
        // underline is a break, which ends the text for every reader.
        {"heading continuing a quote's text, under a dash",
         ">,\n--\n-\n,\n--\n",
         {"BlockQuote/BlockQuote 0-1", "Verbatim/SetextHeading 1-3", "Verbatim/SetextHeading 3-5"}},
        {"heading continuing a quote's text, under a break",
         ">a\nb\n---\nc\n=\n",
         {"BlockQuote/BlockQuote 0-1", "Verbatim/SetextHeading 1-3",
          "SetextHeading/SetextHeading 3-5"}},
        // YAML that YAML readers refuse stays as read.
        {"front matter with an indented dots line",
         "---\na:\n    b: x\n    ...\n---\ntext\n",
         {"Verbatim/FrontMatter 0-5", "Paragraph/Paragraph 5-6"}},
    };
    for (const BlockCase& c : cases) {
        // The source stays in scope as long as the document is examined, because the blocks hold
        // only offsets and describe needs the lines to turn them into numbers.
        const Source source = source_from_text(std::string(c.text));
        Expected<Document, Diagnostic> document = parse_text(source);
        // The error is read only when the assertion fails, since GoogleTest evaluates the streamed
        // operands only then. The same assertion guards the dereferences below, and ends the whole
        // test at the first text that does not parse.
        ASSERT_TRUE(document.has_value()) << c.name << ": " << document.error().message;
        EXPECT_EQ(describe(source, *document), c.blocks) << c.name;
        // The plan index runs parallel to the blocks, with an entry even for those that have no
        // plan, so that one index serves for both. An empty document must leave both empty.
        EXPECT_EQ(document->plan_index.size(), document->blocks.size()) << c.name;
    }
}

// Whole files through the formatter: the output, which formats to itself
// and passes --verify. Breaks must never become a pair of "---" lines that
// reads as metadata, nor underline the line above them; a byte-order mark
// hides nothing from the recognisers and stays in place; lines are blank,
// fences and code as CommonMark readers take them, and YAML that YAML
// readers refuse is written as read.
TEST(MarkdownBlockParserTest, WholeFilesFormatAsTheyRead) {
    // The rule is the text that rewritten breaks get. It defaults to "---", so only the cases that
    // ask for "***" have to name it.
    struct Case {
        std::string_view input;
        std::string_view output;
        std::string_view rule = "---";
    };
    // Two cases show the condition for rewriting a break. In "Text\n\n***\n\nMore\n\n___\n" blank
    // lines surround the breaks and both become "---". In "Text\n\n***\ntitle: x\n\n___\n" text
    // follows the first one directly, and both stay, since two "---" lines around "title: x" would
    // read as metadata. Cases whose output equals the input check that nothing is touched,
    // trailing spaces included.
    const Case cases[] = {
        {"***\ntitle: Notes\n\n___\n", "***\ntitle: Notes\n\n___\n"},
        {"***\n\ntitle: Notes\n\n___\n", "***\n\ntitle: Notes\n\n___\n"},
        {"---\ntitle: Notes\n\n***\n", "---\ntitle: Notes\n\n***\n"},
        {"::: a\n***\ntitle: Notes\n\n___\n:::\n", "::: a\n***\ntitle: Notes\n\n___\n:::\n"},
        {"Text\n\n***\ntitle: x\n\n___\n", "Text\n\n***\ntitle: x\n\n___\n"},
        {"Text\n\n***\n\nMore\n\n___\n", "Text\n\n---\n\nMore\n\n---\n"},
        {"Text\n\n---\n\nMore\n", "Text\n\n***\n\nMore\n", "***"},
        {"Text\n\n---\ntitle: x\n\n---\n", "Text\n\n---\ntitle: x\n\n---\n", "***"},
        {"===\n___\n", "===\n___\n"},
        {"$$\nx\n$$\n***\n", "$$\nx\n$$\n***\n"},
        {"{{< sc >}}\n***\n", "{{< sc >}}\n***\n"},
        {"\xEF\xBB\xBF***\n", "\xEF\xBB\xBF***\n"},
        {"\xEF\xBB\xBF***\ntitle: x\n\n___\n", "\xEF\xBB\xBF***\ntitle: x\n\n___\n"},
        {"\xEF\xBB\xBF    code  \n", "\xEF\xBB\xBF    code  \n"},
        {"\xEF\xBB\xBF::: a\ntext\n:::\n", "\xEF\xBB\xBF::: a\ntext\n:::\n"},
        {"\xEF\xBB\xBF{{< sc >}}\n***\n", "\xEF\xBB\xBF{{< sc >}}\n***\n"},
        {"\xEF\xBB\xBF* a\n* b\n", "\xEF\xBB\xBF- a\n- b\n"},
        {"\xEF\xBB\xBF---\nt:   1\n---\n", "\xEF\xBB\xBF---\nt: 1\n---\n"},
        {"- a\n\xC2\xA0\n  b\n", "- a\n\xC2\xA0\n  b\n"},
        {"\xC2\xA0\nBug Fixes\n---\n", "\xC2\xA0\nBug Fixes\n---\n"},
        {"Para\n\xC2\xA0\n- - -\n", "Para\n\xC2\xA0\n- - -\n"},
        {"* x\n```pip install x```\n* y\n\nmore  text\n",
         "- x\n```pip install x```\n- y\n\nmore text\n"},
        {"    chunk1\n      \n      chunk2\n", "    chunk1\n      \n      chunk2\n"},
        {"<pre>\na  \n  \n</pre>\n", "<pre>\na  \n  \n</pre>\n"},
        {"```yaml\nserver:\n    host: x\n    ...\n```\n",
         "```yaml\nserver:\n    host: x\n    ...\n```\n"},
        {"```yaml\na:   1\nb\n```\n", "```yaml\na:   1\nb\n```\n"},
        {"```yaml\nname: a.b:\nx:   1\n```\n", "```yaml\nname: a.b:\nx:   1\n```\n"},
        {"```yaml\nurl: http://x\nx:   1\n```\n", "```yaml\nurl: http://x\nx: 1\n```\n"},
        {"---\nserver:\n    host: x\n    ...  \n---\n",
         "---\nserver:\n    host: x\n    ...  \n---\n"},
    };
    // With verify set, the formatter's own check also runs on each of the two passes, so a case
    // can fail with an error even before its output is compared.
    RunOptions verify;
    verify.verify = true;
    for (const Case& c : cases) {
        FormatOptions options;
        // Set anew for each case, as the options object is local to the loop; a "***" from one
        // case cannot reach the next.
        options.horizontal_rule = std::string(c.rule);
        const auto first = format_document("doc.md", std::string(c.input), DocumentKind::Markdown,
                                           options, default_config(), verify);
        ASSERT_TRUE(first.has_value()) << c.input << ": " << first.error().message;
        EXPECT_EQ(first->output, c.output) << c.input;
        // The second pass takes the first output as its input and has to keep the same options,
        // since another rule could rewrite the breaks and hide whether the output is stable.
        const auto second = format_document("doc.md", first->output, DocumentKind::Markdown,
                                            options, default_config(), verify);
        ASSERT_TRUE(second.has_value()) << c.input << ": " << second.error().message;
        // Compared with the first output, not with the table, so this tests stability by itself
        // even where the first comparison has already failed.
        EXPECT_EQ(second->output, first->output) << c.input;
    }
}

// Raw HTML that leaves a <pre> element open keeps the rest of the document as
// read; it counts only when a line of the block starts with a tag, and only
// its last "<pre" or "</pre" tag decides.
TEST(MarkdownBlockParserTest, PreLeftOpenByRawHtmlKeepsTheRestAsRead) {
    // The double space in "A  paragraph" is the probe: it survives where the rest of the document
    // is kept as read and shrinks to one space where the paragraph is formatted.
    struct Case {
        std::string_view input;
        std::string_view output;
    };
    // An unfinished "<pre" without its ">" is enough to open the element, and upper case counts as
    // well. "<prefix>" does not count although it begins with the same letters, so the character
    // after the name matters. In "    x <pre>" no line starts with a tag, so the text below is
    // formatted.
    const Case cases[] = {
        {"</b>\n  <pre>x\n\nA  paragraph\nof text.\n",
         "</b>\n  <pre>x\n\nA  paragraph\nof text.\n"},
        {"</b>\n\t<PRE>x\n\nA  paragraph\n", "</b>\n\t<PRE>x\n\nA  paragraph\n"},
        {"</b>\nx <pre\n\nA  paragraph\n", "</b>\nx <pre\n\nA  paragraph\n"},
        {"<pre>\n\nA  paragraph\n", "<pre>\n\nA  paragraph\n"},
        {"</b>\n  <pre>x</pre>\n\nA  paragraph\n", "</b>\n  <pre>x</pre>\n\nA paragraph\n"},
        {"</b>\n<prefix>\n\nA  paragraph\n", "</b>\n<prefix>\n\nA paragraph\n"},
        {"    x <pre>\n\nA  paragraph\n", "    x <pre>\n\nA paragraph\n"},
    };
    for (const Case& c : cases) {
        // Runs without verify and only once, so these cases say nothing about a second pass.
        const auto formatted =
            format_document("doc.md", std::string(c.input), DocumentKind::Markdown, FormatOptions{},
                            default_config(), RunOptions{});
        ASSERT_TRUE(formatted.has_value()) << c.input << ": " << formatted.error().message;
        EXPECT_EQ(formatted->output, c.output) << c.input;
    }
}

// The byte-order mark lies before the first block, never inside it.
TEST(MarkdownBlockParserTest, ByteOrderMarkStaysBeforeTheFirstBlock) {
    // The texts begin with the same three-byte mark but lead to different recognisers: a break, a
    // paragraph, indented code, both closers of front matter, and a shortcode. Each of them has to
    // step over the mark in the same way.
    for (const std::string_view text :
         {"\xEF\xBB\xBF***\n", "\xEF\xBB\xBFtext\n", "\xEF\xBB\xBF    code\n",
          "\xEF\xBB\xBF---\na: 1\n---\n", "\xEF\xBB\xBF---\na: 1\n...\n",
          "\xEF\xBB\xBF{{< sc >}}\n"}) {
        const Source source = source_from_text(std::string(text));
        Expected<Document, Diagnostic> document = parse_text(source);
        ASSERT_TRUE(document.has_value()) << text;
        // Without a first block the front() below would be undefined, so an empty result ends the
        // test here.
        ASSERT_FALSE(document->blocks.empty()) << text;
        EXPECT_EQ(document->start, 0u) << text;
        // The document still starts at 0 and so includes the mark, while its first block starts
        // after the three bytes. A block that started at 0 would carry the mark into the text that
        // is rewritten.
        EXPECT_EQ(document->blocks.front().start, 3u) << text;
    }
}

TEST(MarkdownBlockParserTest, TemplateLinesNeedTheirPairs) {
    Config config = default_config();
    // With this pair a line that starts with "{" and ends with "}" stands alone and interrupts the
    // paragraph around it. Without it, under the default configuration, the table above expects
    // "{x}" to be plain paragraph text.
    config.template_line_delimiters = {DelimiterPair{"{", "}"}};
    const Source source = source_from_text("text\n{name}\nmore\n");
    Expected<Document, Diagnostic> document = parse_text(source, config);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(describe(source, *document),
              (std::vector<std::string>{"Paragraph/Paragraph 0-1", "Verbatim/Verbatim 1-2",
                                        "Paragraph/Paragraph 2-3"}));
}

// Checks the offsets stored with a block, which the names and line numbers of the tables do not
// show. The one text holds front matter, a heading, a blank line, a div and a code fence.
TEST(MarkdownBlockParserTest, BlockPayloads) {
    const Source source =
        source_from_text("---\na: 1\n---\n## Title ##\n\n::: note\nin *div*\n:::\n```\nx\n```\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value()) << document.error().message;
    const std::vector<MarkdownBlock>& blocks = document->blocks;
    // The blank line after the heading is block 2, which is why the div is block 3 and the code
    // fence block 4. The assertion also guards the fixed indexes below.
    ASSERT_EQ(blocks.size(), 5u);

    const BlockFields& front = blocks[0].kind.fields();
    EXPECT_EQ(front.opener_start, 0u);
    EXPECT_EQ(front.opener_end, 4u);
    EXPECT_EQ(front.closer_start, 9u);
    EXPECT_EQ(front.closer_end, 13u);
    // The child field is an index into the children of the document that owns the block. A nested
    // document has its own list, so the index must not be used with another document.
    EXPECT_EQ(document->children.at(front.child).kind, DocumentKind::Yaml);

    // An ATX heading is its line; its parts are read from it when rebuilt.
    EXPECT_EQ(blocks[1].kind.variant, BlockVariant::AtxHeading);
    EXPECT_EQ(source.text.substr(blocks[1].start, blocks[1].end - blocks[1].start),
              "## Title ##\n");

    const BlockFields& div = blocks[3].kind.fields();
    EXPECT_EQ(source.text.substr(div.opener_start, div.opener_end - div.opener_start),
              "::: note\n");
    EXPECT_EQ(source.text.substr(div.closer_start, div.closer_end - div.closer_start), ":::\n");
    const Document& child = document->children.at(div.child);
    EXPECT_EQ(child.kind, DocumentKind::Markdown);
    EXPECT_EQ(child.start, div.opener_end);
    EXPECT_EQ(child.end, div.closer_start);
    EXPECT_EQ(describe(source, child), (std::vector<std::string>{"Paragraph/Paragraph 6-7"}));

    const BlockFields& code = blocks[4].kind.fields();
    // A fence without a language has no child document. The flag has to be tested before the child
    // index is used, since an index alone cannot say that there is none.
    EXPECT_FALSE(code.has_child);
    EXPECT_FALSE(code.normalized_opener.has_value());
    EXPECT_EQ(code.fence_length, 3u);
    EXPECT_EQ(code.fence_char, U'`');
    // The body includes the break of its last line and stops where the closing fence line starts.
    EXPECT_EQ(source.text.substr(code.body_start, code.body_end - code.body_start), "x\n");
    // The closing fence is the last line of the text, so its range, break included, has to end
    // with the text.
    EXPECT_EQ(code.closer_end, source.text.size());
}

// The directive stands inside the front matter but acts on the whole file: even the heading after
// the closing "---" gives no block. The skip flag tells this apart from an empty document, which
// has no blocks either.
TEST(MarkdownBlockParserTest, FrontMatterSkipFileGivesNoBlocks) {
    const Source source = source_from_text("---\n# fmt: skip file\na: 1\n---\n# Title\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value()) << document.error().message;
    EXPECT_TRUE(document->skip);
    EXPECT_TRUE(document->blocks.empty());
}

// A block's state field is an index into the document's list of states. The front matter takes
// effect only after itself: block 0 has no wrap setting and block 1 has the one that was read.
TEST(MarkdownBlockParserTest, FrontMatterEditorOptionsReachLaterBlocks) {
    const Source source =
        source_from_text("---\neditor_options:\n  markdown:\n    wrap: sentence\n---\ntext\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value()) << document.error().message;
    ASSERT_EQ(document->blocks.size(), 2u);
    EXPECT_FALSE(document->states[document->blocks[0].state].wrap.has_value());
    const DirectiveState& text_state = document->states[document->blocks[1].state];
    // Checked before the arrow below is used, because reading through an empty optional is
    // undefined.
    ASSERT_TRUE(text_state.wrap.has_value());
    EXPECT_EQ(text_state.wrap->kind, WrapKind::Sentence);
    // The document's own options stay as given.
    EXPECT_EQ(document->options.wrap.kind, FormatOptions{}.wrap.kind);

    // With this option off the same text still parses as front matter and a paragraph, but the
    // editor settings in it are not applied, so the wrap of the later block stays unset.
    FormatOptions git_filter;
    git_filter.read_front_matter_options = false;
    Expected<Document, Diagnostic> ignored =
        parse_markdown_blocks(source, 0, source.text.size(), git_filter, default_config(), 1);
    ASSERT_TRUE(ignored.has_value());
    EXPECT_FALSE(ignored->states[ignored->blocks[1].state].wrap.has_value());
}

TEST(MarkdownBlockParserTest, FrontMatterYamlErrorEndsTheParse) {
    // Front matter is looked for in nested regions too, where pandoc reads
    // the div; its YAML error is passed on unchanged.
    const Source source = source_from_text("text\n\n::: d\n---\na: 1\n# fmt: skip\n---\n:::\n");
    // The option changes how the div is read: with it the parser goes into the div and meets the
    // "---" lines as front matter. Without it the same text gives no error, as the second half
    // shows.
    FormatOptions pandoc;
    pandoc.pandoc_abbreviations = true;
    Expected<Document, Diagnostic> document =
        parse_markdown_blocks(source, 0, source.text.size(), pandoc, default_config(), 1);
    ASSERT_FALSE(document.has_value());
    EXPECT_EQ(document.error().message, "fmt: skip has no target");
    EXPECT_EQ(document.error().line, 6u);

    // To CommonMark the opener and the "---" under it are a heading, and
    // the lines below more text up to the next underline: the div is kept
    // as read and holds no front matter.
    Expected<Document, Diagnostic> commonmark = parse_text(source);
    ASSERT_TRUE(commonmark.has_value());
    EXPECT_EQ(describe(source, *commonmark),
              (std::vector<std::string>{"Paragraph/Paragraph 0-1", "Verbatim/Blank 1-2",
                                        "Verbatim/FencedDiv 2-8"}));
}

// Both kinds of heading are kept as read when their text holds a template expression, in either of
// the two forms used here. A shortcode in a heading is no such expression, so the last heading
// keeps its AtxHeading variant. The category names the heading in all three.
TEST(MarkdownBlockParserTest, HeadingsWithTemplateExpressionsStayAsRead) {
    const Source source =
        source_from_text("# Hello {{ name }}\n\nTitle <% x %>\n---\n\n# {{< sc >}}\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(describe(source, *document),
              (std::vector<std::string>{"Verbatim/AtxHeading 0-1", "Verbatim/Blank 1-2",
                                        "Verbatim/SetextHeading 2-4", "Verbatim/Blank 4-5",
                                        "AtxHeading/AtxHeading 5-6"}));
}

TEST(MarkdownBlockParserTest, ShortcodesEndAtTheirCloser) {
    // The end is given as a byte offset here, since most of these shortcodes stop before their
    // line does.
    struct ShortcodeCase {
        std::string_view text;
        std::vector<std::string> blocks;
    };
    // In the first text the quoted argument covers offsets 7 to 11, so the ">}}" at 8 is passed
    // over and the one at 13 ends the shortcode at 16. In the second a backslash keeps the inner
    // quote from closing the argument, which moves the end to 19. A shortcode may run over several
    // lines, and one without a closer takes everything to the end, blank lines and headings
    // included.
    const std::vector<ShortcodeCase> cases = {
        // The first ">}}" stands inside a quoted argument.
        {"{{< sc \">}}\" >}} tail\nnext\n", {"Raw/Shortcode 0-@16", "Paragraph/Paragraph 1-2"}},
        {"{{< sc 'a\\'>}}' >}}\n", {"Raw/Shortcode 0-@19"}},
        // Inside backticks a backslash is ordinary.
        {"{{< sc `a\\` >}}\nx\n", {"Raw/Shortcode 0-@15", "Paragraph/Paragraph 1-2"}},
        {"{{% note %}}\n", {"Raw/Shortcode 0-@12"}},
        {"{{< sc\n  arg=1\n>}}\nafter\n", {"Raw/Shortcode 0-@18", "Paragraph/Paragraph 3-4"}},
        {"{{% open\n\n# rest\n", {"Raw/Shortcode 0-3"}},
        {"\xEF\xBB\xBF{{< sc >}}\n", {"Raw/Shortcode 0-@13"}},
    };
    for (const ShortcodeCase& c : cases) {
        const Source source = source_from_text(std::string(c.text));
        Expected<Document, Diagnostic> document = parse_text(source);
        ASSERT_TRUE(document.has_value()) << c.text;
        EXPECT_EQ(describe(source, *document), c.blocks) << c.text;
    }
}

// Settings given before a div have to be in force inside it, and directives inside it have to work
// on the child's own blocks.
TEST(MarkdownBlockParserTest, FencedDivChildSettingsComeFromItsState) {
    const Source source = source_from_text(
        "<!-- fmt: markdown wrap=sentence -->\n::: d\n<!-- fmt: template.delimiters \"[[\" \"]]\" "
        "scope=next -->\n# [[ x ]]\n:::\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value()) << document.error().message;
    // Block 0 is the directive comment and block 1 the div, whose child is looked up next.
    ASSERT_EQ(document->blocks.size(), 2u);
    const Document& child = document->children.at(document->blocks[1].kind.fields().child);
    // The wrap was set by a directive outside the div, and the child has it in its options, not
    // merely in a state. Its blocks therefore start from the setting that held at the div.
    EXPECT_EQ(child.options.wrap.kind, WrapKind::Sentence);
    // The two blocks are the directive and the heading. The directive's scope is the next block,
    // which is this heading.
    ASSERT_EQ(child.blocks.size(), 2u);
    // The pair given inside the div applies there; the heading holds it.
    EXPECT_EQ(child.blocks[1].kind.variant, BlockVariant::Verbatim);
}

TEST(MarkdownBlockParserTest, NestingBeyondTheBoundIsWrittenAsRead) {
    // There have to be more divs than the parser goes into, or the walk below would end at the
    // paragraph "deep text" and not at a block kept as read.
    constexpr std::size_t levels = 150;
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) {
        text += "::: d\n";
    }
    text += "deep text\n";
    for (std::size_t i = 0; i < levels; ++i) {
        text += ":::\n";
    }
    const Source source = source_from_text(text);
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value());
    // Points into the document's own tree and copies nothing, so the document must stay alive and
    // unchanged during the walk.
    const Document* current = &*document;
    std::size_t depth = 1;
    // Goes down as long as a level holds exactly one block and that block is a parsed div. The
    // variant is tested before the child index is used, since a block kept as read has no child to
    // follow.
    while (current->blocks.size() == 1 &&
           current->blocks[0].kind.variant == BlockVariant::FencedDiv) {
        current = &current->children.at(current->blocks[0].kind.fields().child);
        ++depth;
    }
    // The document and the bound's number of divs nested inside it parse;
    // the next level is written as read.
    EXPECT_EQ(depth, kMaxMarkdownNestingDepth + 2);
    ASSERT_EQ(current->blocks.size(), 1u);
    EXPECT_EQ(current->blocks[0].kind.variant, BlockVariant::Verbatim);
    // The category is Verbatim as well, and so differs from an unclosed div, which keeps the
    // category FencedDiv.
    EXPECT_EQ(current->blocks[0].category.category,
              static_cast<std::uint8_t>(MarkdownBlockCategory::Verbatim));
    // The depth counter outlives a single parse, so it has to be back at zero afterwards. A count
    // left over would make the next document reach the bound too early.
    EXPECT_EQ(markdown_nesting_depth(), 0u);
}

// Large enough that work that grows with the square of the line count shows as a test that does
// not end, while work in one pass stays short.
constexpr std::size_t kHostileCount = 100000;

// Reserves the full size first, so that building the long inputs does not copy them again and
// again.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Hostile files: each must come back as a handful of blocks, in one pass.
// A scan from every line to the region's end would not finish here.
TEST(MarkdownBlockParserTest, HostileFilesParseInOnePass) {
    constexpr std::size_t count = kHostileCount;
    // An empty list of blocks means that the exact result is not compared; the test then asks only
    // that the blocks reach the end of the text.
    struct HostileCase {
        std::string name;
        std::string text;
        std::vector<std::string> blocks;
    };
    // The count as text, used as the end line in the expected strings where the input has exactly
    // that many lines. Inputs with an extra first or last line use count + 1 instead.
    const std::string n = std::to_string(count);
    // Pieces of several lines are repeated proportionally fewer times, which keeps the inputs at a
    // similar number of lines: "</pre>)\n- a\n\n  e\n" has four lines and is repeated count / 4
    // times, so its single block still ends at line n. Most of the patterns make a line's meaning
    // depend on lines above or below it, and would tempt the parser to look far in either
    // direction again for each one.
    const std::vector<HostileCase> cases = {
        {"quote lines", repeated("> x\n", count), {"BlockQuote/BlockQuote 0-" + n}},
        {"list lines", repeated("- x\n", count), {"List/List 0-" + n}},
        {"one deeply nested quote", repeated("> ", count) + "x\n", {"BlockQuote/BlockQuote 0-1"}},
        {"one deeply nested list", repeated("- ", count) + "x\n", {"List/List 0-1"}},
        {"one long paragraph", repeated("word and word\n", count), {"Paragraph/Paragraph 0-" + n}},
        {"paragraph of lines that need every test",
         repeated("-x *y*\n", count),
         {"Paragraph/Paragraph 0-" + n}},
        {"unclosed shortcode",
         "{{< x\n" + repeated("a >} b\n", count),
         {"Raw/Shortcode 0-" + std::to_string(count + 1)}},
        {"unclosed comment",
         "<!-- x\n" + repeated("a -- b\n", count),
         {"Verbatim/HtmlComment 0-" + std::to_string(count + 1)}},
        {"unclosed fence",
         "```\n" + repeated("a\n", count),
         {"Verbatim/Verbatim 0-" + std::to_string(count + 1)}},
        {"unclosed divs", repeated("::: d\n", count), {"Verbatim/FencedDiv 0-" + n}},
        // Each "===" underline looks up to the rule line above it, which the
        // underline before it is: kept (under "***") or rewritten alike.
        {"setext headings under a break", "x\n\n***\n" + repeated("h\n===\n", count / 2), {}},
        {"setext headings under text",
         repeated("t\n", count) + repeated("h\n===\n", count / 2),
         {}},
        // Every second list of this group is read as a simple table.
        {"list groups broken by tables", repeated("- a\n\n- b\n--- ---\n\n", count / 4), {}},
        {"lone markers under link definition lines", repeated("[]:\n*\n", count / 2), {}},
        {"block tags inside display math", repeated("$$\n<div\n$$\n", count / 3), {}},
        {"lists under raw-text end tags",
         repeated("</pre>)\n- a\n\n  e\n", count / 4),
         {"Verbatim/Verbatim 0-" + n}},
        {"TAB items under lazy text of a nested item",
         "* y\n   * =\n" + repeated("a\n", count) + "\t*\n",
         {}},
        {"tags in TAB-indented code", repeated("\t<n>\n-\n", count / 2), {}},
        {"items left of notes' text", repeated("[^a]: x\n  * y\n\n", count / 3), {}},
        {"bullets of a numbered list before a long bullet list",
         "1. a\n* b\n\n" + repeated("* c\n\n", count / 2),
         {}},
        {"dashes under item text", repeated("+ a\n  -\n    b\n", count / 3), {}},
        {"tags alone left of item text", repeated("1. o\n <m>\ny\n", count / 3), {}},
        {"items under text read as its text", repeated("a\n2. b\n+\n\n", count / 4), {}},
        {"empty numbered items over TAB blanks", repeated("1)\n\t\n\t.\n", count / 3), {}},
        {"divs right under items", repeated("+ b\n:::)\n\n  )\n:::\n", count / 5), {}},
        {"divs right under text over an underline",
         repeated("0. a\n:::l\ne\n-\n:::\n", count / 5),
         {}},
        {"delimiter rows under item text", repeated("2) ,\n a|*\n   |-|-\n", count / 3), {}},
        {"items under raw-text end tags before text",
         repeated("</pre>a\n* .\n\n*\n\n", count / 5),
         {}},
        {"lone tags under text", repeated("a\n<br>\n|x\n", count / 3), {}},
        {"lone tags under text over headings", repeated("a\n</b>\n# h\n", count / 3), {}},
        {"lines kept as read under text", repeated("a\n    x\n{.c}\n", count / 3), {}},
        {"lone tags under text after indented code", repeated("    c\nt\n<br>\n", count / 3), {}},
        {"lone tags right under div openers", repeated("::: d\n<br>\n# h\n:::\n", count / 4), {}},
        // The first div's text runs on to the underline: one block as read.
        {"divs in text over an underline",
         repeated("::: d\n:::\n", count / 2) + "-\n",
         {"Verbatim/FencedDiv 0-" + std::to_string(count + 1)}},
        {"divs under text over underlines", repeated("a\n::: d\nb\n:::\n=\n", count / 5), {}},
        {"incomplete tags as item text over pipe lines", repeated("- <b\n|\n", count / 2), {}},
        {"fmt: off to the end",
         "<!-- fmt: off -->\n" + repeated("# a\n", count),
         {"DirectiveComment/DirectiveComment 0-1",
          "DirectiveComment/Verbatim 1-" + std::to_string(count + 1)}},
    };
    for (const HostileCase& c : cases) {
        const Source source = source_from_text(c.text);
        Expected<Document, Diagnostic> document = parse_text(source);
        ASSERT_TRUE(document.has_value()) << c.name;
        if (!c.blocks.empty()) {
            EXPECT_EQ(describe(source, *document), c.blocks) << c.name;
        } else {
            // The last block has to end with the text, which shows that the parser got through the
            // whole input and did not stop early.
            EXPECT_EQ(document->blocks.back().end, source.text.size()) << c.name;
        }
    }
}

// Covers two shapes the table above leaves out: a result with very many blocks, and a list whose
// nesting grows by one level with each line.
TEST(MarkdownBlockParserTest, ManySmallBlocksAndDeepStaircasesParseInOnePass) {
    constexpr std::size_t count = kHostileCount;
    const Source paragraphs = source_from_text(repeated("p\n\n", count));
    Expected<Document, Diagnostic> document = parse_text(paragraphs);
    ASSERT_TRUE(document.has_value());
    // Each "p\n\n" gives a paragraph and a blank block, so 100000 pieces make 200000 blocks.
    ASSERT_EQ(document->blocks.size(), 2 * count);
    EXPECT_EQ(document->blocks.back().category.category,
              static_cast<std::uint8_t>(MarkdownBlockCategory::Blank));

    std::string staircase;
    for (std::size_t i = 0; i < 1000; ++i) {
        // Line i is indented by 2 * i spaces, which puts it at the text column of the item above
        // and so one level deeper. The 1000 lines come to about one million bytes, nearly all of
        // them spaces, so reading the indentation again for each level would be costly.
        staircase += std::string(2 * i, ' ') + "- x\n";
    }
    const Source stairs = source_from_text(staircase);
    Expected<Document, Diagnostic> nested = parse_text(stairs);
    ASSERT_TRUE(nested.has_value());
    // The whole staircase is one list block. Its inner lists do not appear as blocks of the
    // document.
    EXPECT_EQ(describe(stairs, *nested), (std::vector<std::string>{"List/List 0-1000"}));
}

// A plan index of 0 means that the block has no plan. The text mixes blocks that need one, such as
// the list and the quote, with blank lines and a heading, which do not.
TEST(MarkdownBlockParserTest, EveryPlannedBlockGetsAPlan) {
    const Source source = source_from_text("text\n\n- a\n\n> q\n\n| a |\n|---|\n\n# h\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value());
    for (std::size_t i = 0; i < document->blocks.size(); ++i) {
        const BlockVariant variant = document->blocks[i].kind.variant;
        // This compares positions in the enumeration, so it holds only while the variants that
        // need a plan stand together from Paragraph to BlockQuote. A variant inserted between them
        // counts as planned here.
        const bool planned =
            variant >= BlockVariant::Paragraph && variant <= BlockVariant::BlockQuote;
        EXPECT_EQ(document->plan_index[i] != 0, planned) << i;
    }
}

// The quick test of a paragraph line must never take a line that the full
// list of tests would stop at.
TEST(MarkdownBlockParserTest, PlainParagraphLinesNeverStopAParagraph) {
    // A mix of lines that are plain text and lines that begin, or almost begin, some other block.
    // Several of them matter only together with the line below: "a | b" over "--|--" can be the
    // head of a pipe table, for instance, while "a | b" over "text" cannot.
    const std::vector<std::string_view> lines = {
        "text",
        "\ttext",
        " \ttext",
        "   text",
        "    text",
        "1. item",
        "a) item",
        "i. x",
        "Table: c",
        "---",
        "===",
        "- x",
        ": def",
        "~ def",
        "   ~~~",
        "\xEF\xBB\xBF# h",
        "<div>",
        "{a}",
        "x | y",
        "--- ---",
        "\xE3\x80\x80text",
        "",
        "   ",
        "(a) x",
        "+",
        "#. x",
        "*a*",
        "text  ",
        "--|--",
        "| --- |",
        "a | b",
    };
    const std::vector<DelimiterPair> pairs = {DelimiterPair{"{", "}"}};
    // The 31 lines are combined in all ordered pairs, which gives 961 texts, and each is tested
    // with and without template pairs.
    for (const std::string_view first : lines) {
        for (const std::string_view second : lines) {
            const Source source = source_from_text("start\n" + std::string(first) + "\n" +
                                                   std::string(second) + "\n");
            for (const bool with_pairs : {false, true}) {
                // The span only refers to the vector of pairs, which is why that vector is
                // declared outside the loops. An empty span stands for a configuration without
                // template pairs.
                const std::span<const DelimiterPair> used =
                    with_pairs ? std::span<const DelimiterPair>(pairs)
                               : std::span<const DelimiterPair>();
                // The check goes one way only. A line that the quick test turns down may still
                // belong to the paragraph, which costs a run of the full tests but changes no
                // result. A line that it accepts is not looked at again, so a wrong yes would
                // swallow the start of another block.
                if (paragraph_line_is_plain(source, 1, source.lines.size(), used)) {
                    EXPECT_FALSE(line_ends_paragraph(source, 1, source.lines.size(), used))
                        << "'" << first << "' then '" << second << "'";
                }
            }
        }
    }
}

} // namespace
} // namespace core_markdown_block_parser_test
} // namespace tovrin
