#include "core/document/document.h"
#include "core/emit_document.h"
#include "core/markdown/embedded_markdown.h"
#include "core/markdown/nesting.h"
#include "core/wrap/render.h"
#include "core/wrap_mode.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_embedded_markdown_test {
namespace {

const std::vector<DelimiterPair> kPairs{DelimiterPair{"{{", "}}"}};

FormatOptions options_with(WrapMode mode) {
    FormatOptions options;
    options.wrap = mode;
    options.newline = "\n";
    return options;
}

FormatOptions column_options(std::uint64_t width) {
    return options_with(WrapMode{WrapKind::Column, width});
}

std::shared_ptr<const Source> source_of(std::string_view text) {
    return std::make_shared<const Source>(source_from_text(std::string(text)));
}

// What the wrap renderer writes for the result, as the nested document of a
// piece behind an indentation of `indent` spaces.
RenderedText rendered(EmbeddedMarkdownResult result, std::uint64_t indent) {
    WrapResult outer;
    WrapPiece piece;
    piece.kind = WrapPieceKind::NestedDocumentResult;
    piece.nested_document = std::make_unique<NestedDocumentPiece>();
    piece.nested_document->line_prefix =
        NestedLinePrefix{NestedLinePrefixKind::Indent, indent, {}, {}};
    piece.nested_document->document = std::make_unique<EmbeddedMarkdownResult>(std::move(result));
    outer.pieces.push_back(std::move(piece));
    RenderedText out;
    const std::optional<Diagnostic> error =
        emit_wrap_plan(outer, "", out, NestedEmission{nullptr, 1, &emit_document});
    EXPECT_FALSE(error.has_value());
    return out;
}

// The same with no line prefix, its text only.
std::string written(EmbeddedMarkdownResult result) {
    return rendered(std::move(result), 0).text;
}

std::vector<WrapPieceKind> piece_kinds(const WrapResult& result) {
    std::vector<WrapPieceKind> kinds;
    for (const WrapPiece& piece : result.pieces) {
        kinds.push_back(piece.kind);
    }
    return kinds;
}

TEST(EmbeddedMarkdown, ResultFormAndWrittenText) {
    struct Case {
        const char* name;
        std::string_view input;
        EmbeddedMarkdownKind kind;
        std::string_view output;
    };
    const Case cases[] = {
        {"empty fragment", "", EmbeddedMarkdownKind::Pieces, ""},
        {"paragraph refilled", "aaa bbb ccc\nddd\n", EmbeddedMarkdownKind::Pieces,
         "aaa bbb\nccc ddd\n"},
        {"paragraph without a final break", "aaa bbb ccc", EmbeddedMarkdownKind::Pieces,
         "aaa bbb\nccc"},
        {"blank lines between paragraphs become one", "aaa\n\n\n\nbbb\n",
         EmbeddedMarkdownKind::Pieces, "aaa\n\nbbb\n"},
        {"blank lines kept with the line breaks read", "aaa\r\n\r\n\r\nbbb\r\n",
         EmbeddedMarkdownKind::Pieces, "aaa\r\n\r\nbbb\r\n"},
        {"heading after a blank line", "aaa bbb ccc\n\n#   Title  #\n",
         EmbeddedMarkdownKind::Pieces, "aaa bbb\nccc\n\n# Title\n"},
        {"nested list gets the usual marker", "* aaa bbb ccc\n* d\n", EmbeddedMarkdownKind::Pieces,
         "- aaa\n  bbb\n  ccc\n- d\n"},
        {"paragraph kept by a gate copied", "aaa\n\nbbb {{ ccc ddd\n\neee fff ggg\n",
         EmbeddedMarkdownKind::Pieces, "aaa\n\nbbb {{ ccc ddd\n\neee fff\nggg\n"},
        // Blocks that the assembly copies protected make a Document, so that
        // their trailing blanks survive as they do at the top of a file.
        {"indented code", "aaa\n\n    code  \n\nbbb ccc ddd\n", EmbeddedMarkdownKind::Document,
         "aaa\n\n    code  \n\nbbb ccc\nddd\n"},
        {"paragraph under fmt: off", "<!-- fmt: off -->\naaa bbb ccc \n<!-- fmt: on -->\n",
         EmbeddedMarkdownKind::Document, "<!-- fmt: off -->\naaa bbb ccc \n<!-- fmt: on -->\n"},
        {"thematic break", "aaa bbb ccc\n\n***\n", EmbeddedMarkdownKind::Document,
         "aaa bbb\nccc\n\n---\n"},
        {"code fence", "```\nx  y\n```\n\naaa bbb ccc\n", EmbeddedMarkdownKind::Document,
         "```\nx  y\n```\n\naaa bbb\nccc\n"},
        {"fenced div", "::: note\naaa bbb ccc\n:::\n", EmbeddedMarkdownKind::Document,
         "::: note\naaa bbb\nccc\n:::\n"},
        {"skip file", "<!-- fmt: skip file -->\naaa bbb ccc ddd\n", EmbeddedMarkdownKind::Document,
         "<!-- fmt: skip file -->\naaa bbb ccc ddd\n"},
        // Only a file has front matter: here it is a rule and text.
        {"front matter", "---\na: 'x'\nb:\n- c\n---\n\naaa bbb ccc\n",
         EmbeddedMarkdownKind::Verbatim, "---\na: 'x'\nb:\n- c\n---\n\naaa bbb ccc\n"},
        {"parse error", "<!-- fmt: wrap=bogus -->\naaa bbb ccc ddd\n",
         EmbeddedMarkdownKind::Verbatim, "<!-- fmt: wrap=bogus -->\naaa bbb ccc ddd\n"},
    };
    for (const Case& c : cases) {
        EmbeddedMarkdownResult result =
            format_embedded_markdown(source_of(c.input), column_options(8), kPairs);
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_EQ(written(std::move(result)), c.output) << c.name;
    }
}

TEST(EmbeddedMarkdown, PiecesKeepTheSourceBetweenPlannedBlocks) {
    // A lone paragraph covering the whole fragment is its own rendered plan,
    // with no wrapper pieces around it.
    EmbeddedMarkdownResult single =
        format_embedded_markdown(source_of("aaa bbb ccc\n"), column_options(8), kPairs);
    ASSERT_EQ(single.kind, EmbeddedMarkdownKind::Pieces);
    EXPECT_EQ(piece_kinds(single.pieces), std::vector{WrapPieceKind::WrappedLines});

    // Three blank lines between two paragraphs give one line break piece.
    EmbeddedMarkdownResult bridged =
        format_embedded_markdown(source_of("aaa\n\n\n\nbbb\n"), column_options(8), kPairs);
    ASSERT_EQ(bridged.kind, EmbeddedMarkdownKind::Pieces);
    EXPECT_EQ(piece_kinds(bridged.pieces),
              (std::vector{WrapPieceKind::NestedPlanResult, WrapPieceKind::TextPiece,
                           WrapPieceKind::NestedPlanResult}));
    EXPECT_EQ(bridged.pieces.pieces[1].text.text(bridged.source->text), "\n");

    // Before a heading the blank line is copied as read; the heading's
    // rebuilt line is a nested result over its range.
    EmbeddedMarkdownResult heading =
        format_embedded_markdown(source_of("aaa\n\n#  T\n"), column_options(8), kPairs);
    ASSERT_EQ(heading.kind, EmbeddedMarkdownKind::Pieces);
    ASSERT_EQ(piece_kinds(heading.pieces),
              (std::vector{WrapPieceKind::NestedPlanResult, WrapPieceKind::TextPiece,
                           WrapPieceKind::NestedPlanResult}));
    EXPECT_EQ(heading.pieces.pieces[1].text.text(heading.source->text), "\n");
    EXPECT_EQ(heading.pieces.pieces[2].text.text(heading.source->text), "#  T\n");

    // A paragraph a gate keeps as read is source text between the plans.
    EmbeddedMarkdownResult kept =
        format_embedded_markdown(source_of("aaa\n\nbbb {{ ccc ddd\n"), column_options(8), kPairs);
    ASSERT_EQ(kept.kind, EmbeddedMarkdownKind::Pieces);
    ASSERT_EQ(piece_kinds(kept.pieces),
              (std::vector{WrapPieceKind::NestedPlanResult, WrapPieceKind::TextPiece,
                           WrapPieceKind::TextPiece}));
    EXPECT_EQ(kept.pieces.pieces[2].text.text(kept.source->text), "bbb {{ ccc ddd\n");
}

TEST(EmbeddedMarkdown, ResultCarriesTheCallersSettings) {
    const auto source = source_of("aaa bbb\n\n---\n");
    FormatOptions options = options_with(WrapMode{WrapKind::Sentence, 0});
    options.newline = "\r\n";
    const std::vector<DelimiterPair> pairs{DelimiterPair{"<%", "%>"}};
    EmbeddedMarkdownResult result = format_embedded_markdown(source, options, pairs);
    ASSERT_EQ(result.kind, EmbeddedMarkdownKind::Document);
    EXPECT_EQ(result.source, source);
    EXPECT_EQ(result.options.wrap, options.wrap);
    EXPECT_EQ(result.options.newline, "\r\n");
    EXPECT_EQ(result.document_options.wrap, options.wrap);
    EXPECT_EQ(result.delimiters, pairs);
    ASSERT_NE(result.document, nullptr);
    // The skip flag of a skipped fragment is the document's: it has no plans.
    EmbeddedMarkdownResult skipped = format_embedded_markdown(
        source_of("<!-- fmt: skip file -->\naaa bbb ccc\n"), column_options(8), kPairs);
    ASSERT_EQ(skipped.kind, EmbeddedMarkdownKind::Document);
    EXPECT_TRUE(skipped.document->skip);
    EXPECT_TRUE(skipped.document->plans.empty());
}

TEST(EmbeddedMarkdown, TemplatePairsProtectTheirTags) {
    // The caller's pairs, not the built-in ones, mark template code that a
    // line break may not cut.
    const std::vector<DelimiterPair> pairs{DelimiterPair{"<%", "%>"}};
    EmbeddedMarkdownResult result =
        format_embedded_markdown(source_of("aa <% x y z %> bb\n"), column_options(6), pairs);
    EXPECT_EQ(written(std::move(result)), "aa\n<% x y z %>\nbb\n");
}

// Lists nested in items are formatted when their level is written and
// written behind the indentation of every level above them at once; what
// comes out is what writing each level behind its own indentation gives:
// blank lines bare, text after a nested list, quotes and code in items,
// CRLF, and a last line without a line break. Code keeps its trailing
// blanks protected.
TEST(EmbeddedMarkdown, NestedListsWrittenBehindTheirLevels) {
    struct Case {
        const char* name;
        std::string_view input;
        std::string_view output;
        std::string_view protected_text; // the protected ranges, each in brackets
    };
    const Case cases[] = {
        {"three levels and text after each",
         "* a b c d\n  * e f g h\n    * i j k l\n\n    m n o p\n\n  q r s t\n* u\n",
         "  - a b c d\n    - e f g h\n      - i j k\n        l\n\n      m n o p\n\n    q r s "
         "t\n  - u\n",
         ""},
        {"code with trailing blanks three levels in",
         "* a\n  * b\n    * c\n\n      ```\n      x  \n      ```\n\n  d e f g h\n",
         "  - a\n    - b\n      - c\n\n        ```\n        x  \n        ```\n\n    d e f g h\n",
         "[x  \n]"},
        {"CRLF", "* a b c d\r\n  * e f g h\r\n\r\n    i j k l\r\n",
         "  - a b c d\r\n    - e f g h\r\n\r\n      i j k l\r\n", ""},
        {"no line break at the end", "* a b c d\n  * e f g h\n    * i j k l",
         "  - a b c d\n    - e f g h\n      - i j k\n        l\n", ""},
        {"a quote under an item's text", "* a b\n  * c d\n    > e f g h i j k\n\n  l\n",
         "  - a b\n    - c d\n      > e f g\n      > h i j\n      > k\n\n    l\n", ""},
        {"a paragraph without a line break at the end", "* a b\n  * c d\n\n    e f g h i j k",
         "  - a b\n    - c d\n\n      e f g h\n      i j k\n", ""},
        {"a quote without a line break at the end", "* a b\n  * c d\n    > e f g h i j k",
         "  - a b\n    - c d\n      > e f g\n      > h i j\n      > k\n", ""},
    };
    for (const Case& c : cases) {
        const RenderedText out =
            rendered(format_embedded_markdown(source_of(c.input), column_options(12), kPairs), 2);
        EXPECT_EQ(out.text, c.output) << c.name;
        std::string protected_text;
        for (const ByteRange& range : out.protected_ranges) {
            protected_text += "[" + out.text.substr(range.start, range.end - range.start) + "]";
        }
        EXPECT_EQ(protected_text, c.protected_text) << c.name;
    }
}

TEST(EmbeddedMarkdown, DeepNestingStopsAtTheBound) {
    // Lists nested far beyond the bound: each level formats the next as a
    // fragment of its own (its marker becomes "-") down to the bound, below
    // which the text is kept as read.
    std::string text;
    for (std::size_t level = 0; level < 300; ++level) {
        text += std::string(level * 2, ' ') + "* x\n";
    }
    const std::string output =
        written(format_embedded_markdown(source_of(text), column_options(80), kPairs));
    std::size_t formatted = 0;
    while (formatted < 300 &&
           output.find(std::string(formatted * 2, ' ') + "- x\n") != std::string::npos) {
        ++formatted;
    }
    // Each fragment is one level, its parse included: the outermost one
    // and the bound's number of levels inside it are formatted.
    EXPECT_EQ(formatted, kMaxMarkdownNestingDepth + 1);
    std::string expected;
    for (std::size_t level = 0; level < 300; ++level) {
        expected += std::string(level * 2, ' ') + (level < formatted ? "- x\n" : "* x\n");
    }
    EXPECT_EQ(output, expected);
}

// Numbered items nested 300 levels, three columns a level, which is how
// deep numbered lists are written: every level down to the bound reads the
// lines of all the levels under it, their indentation growing to hundreds
// of spaces. Their items are re-filled at the narrow width down to the
// bound, the text below it is kept as read, and the output formats again
// to itself.
TEST(EmbeddedMarkdown, DeepNumberedListStopsAtTheBound) {
    constexpr std::size_t kLevels = 300;
    std::string text;
    std::string expected;
    for (std::size_t level = 0; level < kLevels; ++level) {
        const std::string indent(level * 3, ' ');
        const std::string marker = std::to_string(level % 9 + 1) + ". ";
        text += indent + marker + "x y\n";
        // "x y" fits behind the first two markers; the bound's number of
        // levels inside the outermost fragment are formatted.
        if (level < 2 || level > kMaxMarkdownNestingDepth) {
            expected += indent + marker + "x y\n";
        } else {
            expected += indent + marker + "x\n" + indent + "   y\n";
        }
    }
    const std::string output =
        written(format_embedded_markdown(source_of(text), column_options(10), kPairs));
    EXPECT_EQ(output, expected);
    EXPECT_EQ(written(format_embedded_markdown(source_of(output), column_options(10), kPairs)),
              output);
}

} // namespace
} // namespace core_markdown_embedded_markdown_test
} // namespace tovrin
