// Rendering executed wrap plans: filled lines with prefixes, escapes, hard
// breaks and line endings; protected output ranges that keep trailing blanks
// inside code spans through the writer's trimming; CRLF output; nested plans
// and nested documents with their line prefixes; trimming the final newline.
#include "core/document/blocks.h"
#include "core/source.h"
#include "core/wrap/executor.h"
#include "core/wrap/render.h"
#include "core/wrap_mode.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_render_test {
namespace {

TextFragment span_fragment(std::size_t start, std::size_t end) {
    return TextFragment::from_span(new_span(start, end));
}

// A filled paragraph over an owned prepared text; words are zero-based spans
// of it and each line is a count of words.
WrapPiece wrapped_lines(std::string_view prepared, const std::vector<ByteRange>& words,
                        const std::vector<std::uint64_t>& line_words, std::string_view first,
                        std::string_view continuation, std::string_view ending) {
    WrapPiece piece;
    piece.kind = WrapPieceKind::WrappedLines;
    piece.text = TextFragment::owned(prepared);
    for (const ByteRange& word : words) {
        piece.fragments.push_back(span_fragment(word.start, word.end));
    }
    std::uint64_t next = 0;
    for (const std::uint64_t count : line_words) {
        piece.lines.push_back(WrappedLine{next, next + count, HardBreakKind::None, false});
        next += count;
    }
    piece.first_prefix = TextFragment::owned(first);
    piece.continuation_prefix = TextFragment::owned(continuation);
    piece.line_ending = static_line_break(ending);
    piece.final_line_ending = static_line_break(ending);
    return piece;
}

// A paragraph written with its own line breaks, without prefixes.
WrapPiece unwrapped_paragraph(TextFragment text, std::vector<ByteRange> no_split,
                              std::string_view ending) {
    WrapPiece piece;
    piece.kind = WrapPieceKind::UnwrappedParagraph;
    piece.text = std::move(text);
    piece.no_split = std::move(no_split);
    piece.first_prefix = TextFragment::owned("");
    piece.continuation_prefix = TextFragment::owned("");
    piece.line_ending = static_line_break(ending);
    return piece;
}

WrapResult result_of(WrapPiece piece, bool trim_final_newline = false) {
    WrapResult result;
    result.pieces.push_back(std::move(piece));
    result.trim_final_newline = trim_final_newline;
    return result;
}

RenderedText rendered(const WrapResult& result, std::string_view text = "") {
    RenderedText out;
    emit_wrap_plan(result, text, out);
    return out;
}

// The text a trimming writer keeps of rendered output.
std::string trimmed(const RenderedText& text) {
    OutputWriter writer = new_output_writer("\n", true, 0);
    write_protected_text(writer, text);
    return writer.text;
}

// The protected stretches of rendered output, joined.
std::string protected_text(const RenderedText& text) {
    std::string joined;
    for (const ByteRange& range : text.protected_ranges) {
        joined += text.text.substr(range.start, range.end - range.start);
    }
    return joined;
}

TEST(WrapRenderWrappedLines, PrefixesEscapesBreaksAndEndings) {
    // "one two three four": words at 0-3, 4-7, 8-13, 14-18.
    const std::string_view prepared = "one two three four";
    const std::vector<ByteRange> words{{0, 3}, {4, 7}, {8, 13}, {14, 18}};

    WrapPiece three = wrapped_lines(prepared, words, {2, 1, 1}, "- ", "  ", "\n");
    EXPECT_EQ(rendered(result_of(std::move(three))).text, "- one two\n  three\n  four\n");

    // Ending after every line: the last line gets it too, then the final one.
    WrapPiece every = wrapped_lines(prepared, words, {2, 2}, "> ", "> ", "\n");
    every.ending_after_every_line = true;
    every.final_line_ending = "";
    EXPECT_EQ(rendered(result_of(std::move(every))).text, "> one two\n> three four\n");
    WrapPiece every_final = wrapped_lines(prepared, words, {4}, "", "", "\r\n");
    every_final.ending_after_every_line = true;
    EXPECT_EQ(rendered(result_of(std::move(every_final))).text, "one two three four\r\n\r\n");

    // The escape goes after the first prefix, on the first line only; hard
    // breaks end their own line, before the line ending.
    WrapPiece escaped = wrapped_lines(prepared, words, {1, 2, 1}, "- ", "  ", "\n");
    escaped.escape_first_line = true;
    escaped.lines[0].hard_break = HardBreakKind::Backslash;
    escaped.lines[1].hard_break = HardBreakKind::SpaceBackslash;
    escaped.final_line_ending = "";
    EXPECT_EQ(rendered(result_of(std::move(escaped))).text, "- \\one\\\n  two three \\\n  four");

    // An owned fragment (a split link) is written as it is, a span fragment
    // holding a line break continues after the continuation prefix.
    const std::string_view code = "a `x\ny` b";
    WrapPiece mixed = wrapped_lines(code, {{0, 1}, {2, 7}, {8, 9}}, {3}, "1. ", "   ", "\n");
    mixed.fragments.insert(mixed.fragments.begin() + 1, TextFragment::owned("[l](u)"));
    mixed.lines[0].end_fragment = 4;
    EXPECT_EQ(rendered(result_of(std::move(mixed))).text, "1. a [l](u) `x\n   y` b\n");
}

TEST(WrapRenderProtectedRanges, CodeSpansKeepTrailingBlanksThroughTrimming) {
    // A code span whose first line ends in blanks, inside a list item (a
    // tab last, so that plain text would lose them: no hard break).
    const std::string_view prepared = "see `a \t\nb` end  ";
    WrapPiece piece = wrapped_lines(prepared, {{0, 3}, {4, 11}, {12, 15}}, {3}, "- ", "  ", "\n");
    piece.no_split = {{4, 11}};
    const RenderedText out = rendered(result_of(std::move(piece)));
    EXPECT_EQ(out.text, "- see `a \t\n  b` end\n");
    // Clipped to each written stretch, moved past the prefixes.
    EXPECT_EQ(out.protected_ranges, (std::vector<ByteRange>{{6, 11}, {13, 15}}));
    EXPECT_EQ(trimmed(out), "- see `a \t\n  b` end\n");
    RenderedText unprotected = out;
    unprotected.protected_ranges.clear();
    EXPECT_EQ(trimmed(unprotected), "- see `a\n  b` end\n");

    // The same through the executor, in a mode that keeps line breaks and in
    // one that fills: the code span's inside survives, the blanks after
    // "end" on an ordinary line do not.
    const std::string_view text = "see `a  \nb` end  \nmore";
    for (const WrapMode mode : {WrapMode{WrapKind::None, 0}, WrapMode{WrapKind::Column, 40}}) {
        WrapPlan plan = new_paragraph_plan(text, text, "", "", "\n", true, false, false);
        FormatOptions options;
        options.wrap = mode;
        const std::optional<WrapResult> result = wrap_markdown_paragraph(plan, text, options, {});
        ASSERT_TRUE(result.has_value());
        const RenderedText written = rendered(*result, text);
        EXPECT_FALSE(written.protected_ranges.empty());
        EXPECT_NE(trimmed(written).find("`a  \n"), std::string::npos) << trimmed(written);
    }
}

TEST(WrapRenderLineEndings, CrlfOutputAndUnwrappedParagraphs) {
    const std::string_view text = "alpha beta gamma";
    WrapPlan plan = new_paragraph_plan(text, text, "- ", "  ", "\r\n", true, false, false);
    FormatOptions options;
    options.wrap = WrapMode{WrapKind::Column, 12};
    std::optional<WrapResult> result = wrap_markdown_paragraph(plan, text, options, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(rendered(*result, text).text, "- alpha beta\r\n  gamma\r\n");

    // An empty ending with a forced line break becomes the document newline.
    WrapPlan forced = new_paragraph_plan(text, text, "", "", "", true, false, false);
    options.newline = "\r\n";
    result = wrap_markdown_paragraph(forced, text, options, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(rendered(*result, text).text, "alpha beta\r\ngamma\r\n");

    // Kept line breaks: the continuation prefix goes before every later line,
    // whatever its terminator, and the escape after the first prefix.
    WrapPiece unwrapped;
    unwrapped.kind = WrapPieceKind::UnwrappedParagraph;
    unwrapped.text = TextFragment::owned("one `a  \r\nb`\rtwo");
    unwrapped.no_split = {{4, 12}};
    unwrapped.first_prefix = TextFragment::owned("> ");
    unwrapped.continuation_prefix = TextFragment::owned("> ");
    unwrapped.line_ending = "\r\n";
    unwrapped.escape_first_line = true;
    const RenderedText out = rendered(result_of(std::move(unwrapped)));
    EXPECT_EQ(out.text, "> \\one `a  \r\n> b`\r> two\r\n");
    EXPECT_EQ(out.protected_ranges, (std::vector<ByteRange>{{7, 13}, {15, 17}}));
    EXPECT_EQ(trimmed(out), out.text);
}

WrapPiece nested_document(std::string_view text, NestedLinePrefix prefix,
                          EmbeddedMarkdownKind kind = EmbeddedMarkdownKind::Verbatim) {
    WrapPiece piece;
    piece.kind = WrapPieceKind::NestedDocumentResult;
    piece.nested_document = std::make_unique<NestedDocumentPiece>();
    piece.nested_document->line_prefix = std::move(prefix);
    auto& document = piece.nested_document->document;
    document = std::make_unique<EmbeddedMarkdownResult>();
    document->kind = kind;
    document->source = std::make_shared<const Source>(source_from_text(std::string(text)));
    return piece;
}

TEST(WrapRenderNestedDocuments, LinePrefixesForBlankAndNonBlankLines) {
    const NestedLinePrefix indent{NestedLinePrefixKind::Indent, 2, {}, {}};
    const NestedLinePrefix quote{NestedLinePrefixKind::QuotePrefix, 0, "  ", {}};
    const NestedLinePrefix footnote{NestedLinePrefixKind::IndentWithEnding, 0, "    ", "\r\n"};
    const struct {
        std::string_view nested;
        const NestedLinePrefix& prefix;
        std::string_view written;
    } cases[] = {
        {"para\n\n- x\n", indent, "  para\n\n  - x\n"},
        {"para\n\n- x\n", quote, "  > para\n  >\n  > - x\n"},
        {"para\r\n\r\nend", quote, "  > para\r\n  >\r\n  > end"},
        // Only a last line without a break, and with content, gets the ending.
        {"para\n\nend", footnote, "    para\n\n    end\r\n"},
        {"para\n\n", footnote, "    para\n\n"},
        {"", indent, ""},
        {"", quote, ""},
        {"", footnote, ""},
    };
    for (const auto& c : cases) {
        for (const EmbeddedMarkdownKind kind :
             {EmbeddedMarkdownKind::Verbatim, EmbeddedMarkdownKind::Document}) {
            NestedLinePrefix prefix = c.prefix;
            const RenderedText out =
                rendered(result_of(nested_document(c.nested, std::move(prefix), kind)));
            EXPECT_EQ(out.text, c.written) << c.nested;
            // What is written as read is protected line by line; the
            // prefixes and an added ending are not.
            EXPECT_EQ(protected_text(out), c.nested);
        }
    }
}

// A code fence in a list item written as read keeps the blanks that end its
// lines through a trimming writer: they are part of the rendered code.
TEST(WrapRenderNestedDocuments, TextWrittenAsReadKeepsTrailingBlanksThroughTrimming) {
    const NestedLinePrefix indent{NestedLinePrefixKind::Indent, 4, {}, {}};
    const NestedLinePrefix quote{NestedLinePrefixKind::QuotePrefix, 0, "", {}};
    const struct {
        std::string_view nested;
        const NestedLinePrefix& prefix;
        std::string_view written;
    } cases[] = {
        {"```{r}\nx %>% \n  nest(a) \n```\n", indent,
         "    ```{r}\n    x %>% \n      nest(a) \n    ```\n"},
        {"text\n\n    code  \n", quote, "> text\n>\n>     code  \n"},
    };
    for (const auto& c : cases) {
        for (const EmbeddedMarkdownKind kind :
             {EmbeddedMarkdownKind::Verbatim, EmbeddedMarkdownKind::Document}) {
            NestedLinePrefix prefix = c.prefix;
            const RenderedText out =
                rendered(result_of(nested_document(c.nested, std::move(prefix), kind)));
            EXPECT_EQ(out.text, c.written) << c.nested;
            EXPECT_EQ(trimmed(out), c.written) << c.nested;
        }
    }
}

TEST(WrapRenderNestedDocuments, PiecesFormCarriesProtectedRangesPerLine) {
    // The nested result keeps a code span across its line break; each of the
    // nested lines gets the quote prefix and the range is split around it.
    WrapPiece piece = nested_document(
        "x `a  \nb` y\n", NestedLinePrefix{NestedLinePrefixKind::QuotePrefix, 0, "", {}},
        EmbeddedMarkdownKind::Pieces);
    piece.nested_document->document->pieces.pieces.push_back(
        unwrapped_paragraph(span_fragment(0, 11), {{2, 9}}, "\n"));
    const RenderedText out = rendered(result_of(std::move(piece)));
    EXPECT_EQ(out.text, "> x `a  \n> b` y\n");
    EXPECT_EQ(out.protected_ranges, (std::vector<ByteRange>{{4, 9}, {11, 13}}));
    EXPECT_EQ(trimmed(out), out.text);
}

// A nested document whose formatting was put off until it is written; it
// formats with `format`.
WrapPiece put_off(EmbeddedMarkdownResult (*format)(const DeferredMarkdown&),
                  NestedLinePrefix prefix) {
    WrapPiece piece = nested_document("", std::move(prefix), EmbeddedMarkdownKind::Deferred);
    EmbeddedMarkdownResult& document = *piece.nested_document->document;
    document.source.reset();
    auto deferred = std::make_shared<DeferredMarkdown>();
    deferred->format = format;
    document.deferred = std::move(deferred);
    return piece;
}

const NestedLinePrefix kIndent{NestedLinePrefixKind::Indent, 2, {}, {}};

EmbeddedMarkdownResult as_read(std::string_view text) {
    EmbeddedMarkdownResult result;
    result.kind = EmbeddedMarkdownKind::Verbatim;
    result.source = std::make_shared<const Source>(source_from_text(std::string(text)));
    return result;
}

EmbeddedMarkdownResult code_as_read(const DeferredMarkdown&) {
    return as_read("b  \n");
}

EmbeddedMarkdownResult last_as_read(const DeferredMarkdown&) {
    return as_read("d\n");
}

// A fragment holding text, a document (put off or not), more text, a
// document written as read, a paragraph with a code span over a line break
// and a last document (put off or not): ranges and the end mark are
// written on both sides of each document.
EmbeddedMarkdownResult fragment(bool put_off_inside, bool trim_final_newline) {
    EmbeddedMarkdownResult result;
    result.kind = EmbeddedMarkdownKind::Pieces;
    result.source = std::make_shared<const Source>(source_from_text("p `a  \nb` q"));
    WrapResult& pieces = result.pieces;
    WrapPiece text;
    text.kind = WrapPieceKind::TextPiece;
    text.text = TextFragment::owned("x\n");
    pieces.pieces.push_back(std::move(text));
    pieces.pieces.push_back(put_off_inside ? put_off(&code_as_read, kIndent)
                                           : nested_document("b  \n", kIndent));
    WrapPiece more;
    more.kind = WrapPieceKind::TextPiece;
    more.text = TextFragment::owned("y\n");
    pieces.pieces.push_back(std::move(more));
    pieces.pieces.push_back(nested_document("c  \n", kIndent));
    pieces.pieces.push_back(unwrapped_paragraph(span_fragment(0, 11), {{2, 9}}, "\n"));
    pieces.pieces.push_back(put_off_inside ? put_off(&last_as_read, kIndent)
                                           : nested_document("d\n", kIndent));
    pieces.trim_final_newline = trim_final_newline;
    return result;
}

EmbeddedMarkdownResult fragment_putting_off(const DeferredMarkdown&) {
    return fragment(true, false);
}

EmbeddedMarkdownResult trimmed_fragment_putting_off(const DeferredMarkdown&) {
    return fragment(true, true);
}

TEST(WrapRenderNestedDocuments, PutOffDocumentsAreWrittenAsFormattedOnes) {
    const NestedLinePrefix quote{NestedLinePrefixKind::QuotePrefix, 0, "", {}};
    for (const bool trim : {false, true}) {
        WrapPiece formatted = nested_document("", quote, EmbeddedMarkdownKind::Pieces);
        *formatted.nested_document->document = fragment(false, trim);
        const RenderedText expected = rendered(result_of(std::move(formatted)));
        const RenderedText out = rendered(result_of(
            put_off(trim ? &trimmed_fragment_putting_off : &fragment_putting_off, quote)));
        EXPECT_EQ(out.text, expected.text) << trim;
        EXPECT_EQ(out.protected_ranges, expected.protected_ranges) << trim;
        EXPECT_EQ(out.end_mark, expected.end_mark) << trim;
        EXPECT_EQ(trimmed(out), out.text) << trim;
    }
}

TEST(WrapRenderNestedPlans, ResolveAgainstTheNestedText) {
    // The outer text is "- item"; the nested plan was made for "item", so its
    // spans count from there.
    const std::string_view text = "- item";
    WrapResult nested;
    WrapPiece word;
    word.text = span_fragment(0, 4);
    nested.pieces.push_back(std::move(word));
    WrapPiece marker;
    marker.text = span_fragment(0, 2);
    WrapPiece holder;
    holder.kind = WrapPieceKind::NestedPlanResult;
    holder.text = span_fragment(2, 6);
    holder.nested = std::make_unique<WrapResult>(std::move(nested));
    WrapResult result;
    result.pieces.push_back(std::move(marker));
    result.pieces.push_back(std::move(holder));
    EXPECT_EQ(rendered(result, text).text, "- item");
}

TEST(WrapRenderTrimFinalNewline, RemovesOneBreakWrittenByThisResultOnly) {
    const struct {
        std::string_view before;
        std::string_view written;
        std::string_view expected;
    } cases[] = {
        {"", "a\r\n", "a"}, {"", "a\n\n", "a\n"}, {"", "a\r", "a"},     {"", "\r\n", ""},
        {"x\n", "", "x\n"}, {"x\r", "\n", "x\r"}, {"x\n", "a", "x\na"},
    };
    for (const auto& c : cases) {
        WrapPiece piece;
        piece.text = TextFragment::owned(c.written);
        RenderedText out;
        out.text = std::string(c.before);
        emit_wrap_plan(result_of(std::move(piece), true), "", out);
        EXPECT_EQ(out.text, c.expected) << c.written;
    }

    // Ranges are clipped to what remains; one left empty is dropped.
    const RenderedText out = rendered(result_of(
        unwrapped_paragraph(TextFragment::owned("a `b\n`\n"), {{2, 5}, {5, 7}}, ""), true));
    EXPECT_EQ(out.text, "a `b\n`");
    EXPECT_EQ(out.protected_ranges, (std::vector<ByteRange>{{2, 5}, {5, 6}}));
    EXPECT_TRUE(
        rendered(result_of(unwrapped_paragraph(TextFragment::owned("a\n"), {{1, 2}}, ""), true))
            .protected_ranges.empty());
}

} // namespace
} // namespace core_wrap_render_test
} // namespace tovrin
