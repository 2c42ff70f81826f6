// Fenced code blocks: the traits an opener and its "#|" lines give, the
// block each fence becomes (YAML or Markdown child, code for a formatter,
// code kept as read), the unsupported-target error, the child settings, and
// generated inputs nested far past the depth bound.
#include "core/markdown/block_parser.h"
#include "core/markdown/code_fence.h"
#include "core/markdown/nesting.h"
#include "core/options.h"
#include "core/pipeline.h"
#include "core/source.h"
#include "core/verification.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_code_fence_test {
namespace {

Expected<Document, Diagnostic> parse_text(const Source& source,
                                          const Config& config = default_config()) {
    return parse_markdown_blocks(source, 0, source.text.size(), FormatOptions{}, config, 1);
}

// The traits of a fence opened on the text's first line and closed on its
// last line.
CodeFenceTraits traits_of(std::string_view text, const Config& config = default_config()) {
    const Source source = source_from_text(std::string(text));
    return code_fence_traits(source, 0, source.lines.size() - 1, config);
}

TEST(CodeFenceTraits, ReadsLanguageAndWhatCanFormatTheBlock) {
    struct Case {
        std::string_view text;
        std::optional<std::string> language;
        bool raw, code_cell, has_formatter, supported;
    };
    const Case cases[] = {
        {"```python\n```", "python", false, false, true, true},
        {"```Python {.numberLines}\n```", "python", false, false, true, true},
        {"```\n```", std::nullopt, false, false, false, true}, // an empty info string
        {"```{r, echo=FALSE}\n```", "r", false, false, true, true},
        {"```{#fig .R}\n```", "r", false, false, true, true},
        {"```{r .python}\n```", "python", false, false, true, true},
        {"```{code-cell} ipython3\n```", "python", false, false, true, true},
        {"```{code-cell}\n```", "code-cell", false, true, false, true},
        {"```{=html}\n```", std::nullopt, true, false, false, true},
        {"~~~ { =latex }\n~~~", std::nullopt, true, false, false, true},
        {"```yaml\n```", "yaml", false, false, false, true},
        {"```YML\n```", "yml", false, false, false, true},
        {"```{.markdown}\n```", "markdown", false, false, false, true},
        {"```text\n```", "text", false, false, false, true},
        {"```powershell\n```", "powershell", false, false, false, true},
        {"```ts\n```", "ts", false, false, true, true},
        {"```cobol\n```", "cobol", false, false, false, false},
        {"```py\n```", "py", false, false, false, false}, // only names of the alias table
        {"```{#id}\n```", std::nullopt, false, false, false, false},
        {"```c++\n```", "c++", false, false, false, false},
    };
    for (const Case& c : cases) {
        const CodeFenceTraits traits = traits_of(c.text);
        EXPECT_EQ(traits.language, c.language) << c.text;
        EXPECT_EQ(traits.raw, c.raw) << c.text;
        EXPECT_EQ(traits.code_cell, c.code_cell) << c.text;
        EXPECT_EQ(traits.has_formatter, c.has_formatter) << c.text;
        EXPECT_EQ(traits.supported, c.supported) << c.text;
        EXPECT_FALSE(traits.skip) << c.text;
    }
}

TEST(CodeFenceTraits, ConfiguredFormattersCountByTheirKey) {
    Config config = default_config();
    config.embedded["cobol"] = FormatterCommand{{"cobfmt"}, ".cob", false};
    const CodeFenceTraits traits = traits_of("```cobol\n```", config);
    EXPECT_TRUE(traits.has_formatter);
    EXPECT_TRUE(traits.supported);
    EXPECT_FALSE(traits_of("```COBOL-x\n```", config).has_formatter);
}

TEST(CodeFenceTraits, SkipMarkersInTheInfoStringOrTheOptionLines) {
    struct Case {
        std::string_view text;
        bool skip;
    };
    const Case cases[] = {
        {"```python fmt: skip\n```", true},
        {"```python fmt:skip\n```", true},
        {"```{python fmt:skip}\n```", true},
        {"```{r, fmt:skip}\n```", true},
        {"```python fmt: skip scope=next\n```", true},
        {"```python fmt:skip scope=next\n```", true},
        {"```python fmt: skip extra\n```", false}, // only scope=next may follow
        {"```python fmt: skip scope=next extra\n```", false},
        {"```python fmt: noskip\n```", false},
        {"```fmt:\n```", false},
        {"```python\n#| fmt: skip\nx = 1\n```", true},
        {"```python\n#| label: a\n  #|   fmt:skip  \nx = 1\n```", true},
        {"```python\n#| fmt: skip scope=next\n```", true},
        {"```python\n#| fmt: skip please\n```", false},
        {"```python\n#|fmt: skip it\n```", false},
        {"```python\nx = 1\n#| fmt: skip\n```", false}, // the option lines come first
        {"```python\n\n#| fmt: skip\n```", false},
        {"```python\n# | fmt: skip\n```", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(traits_of(c.text).skip, c.skip) << c.text;
    }
    // The closing line is not read as an option line.
    const Source source = source_from_text("```python\n#| a: 1\n#| fmt: skip\n");
    EXPECT_FALSE(code_fence_traits(source, 0, 2, default_config()).skip);
}

// A short picture of a code block: its kind, its child's kind, the opener
// written in its place and, for code for a formatter, its body and name.
std::string describe_fence(const Source& source, const Document& document,
                           const MarkdownBlock& block) {
    std::string out;
    switch (block.kind.variant) {
    case BlockVariant::FencedCode:
        out = "FencedCode";
        break;
    case BlockVariant::EmbeddedCode:
        out = "EmbeddedCode " + block.kind.fields().formatter + " [" +
              std::string(range_text(source.text, block.kind.fields().body_start,
                                     block.kind.fields().body_end)) +
              "]";
        break;
    case BlockVariant::Verbatim:
        out = "Verbatim";
        break;
    default:
        out = "other";
        break;
    }
    if (block.kind.fields().has_child) {
        const Document& child = document.children.at(block.kind.fields().child);
        out += child.kind == DocumentKind::Yaml ? " yaml child" : " markdown child";
    }
    if (block.kind.fields().normalized_opener) {
        out += " opener " + *block.kind.fields().normalized_opener;
    }
    return out;
}

TEST(CodeFenceBlocks, EachFenceBecomesTheBlockItsLanguageAsksFor) {
    struct Case {
        std::string_view text;
        std::string block;
    };
    const Case cases[] = {
        {"```yaml\na:   1\n```\n", "FencedCode yaml child"},
        {"```   yml\na: 1\n```\n", "FencedCode yaml child opener ``` yml\n"},
        {"~~~{.yaml #cfg}\na: 1\n~~~\n", "FencedCode yaml child"},
        {"````md\n* a\n````\n", "FencedCode markdown child"},
        {"```markdown\n```\n", "FencedCode markdown child"},
        {"```python\nx=1\n```\n", "EmbeddedCode python [x=1\n]"},
        {"```  python\nx=1\n\n```\n", "EmbeddedCode python [x=1\n\n] opener ``` python\n"},
        {"``` {r, echo=FALSE}\nplot(1)\n```\n",
         "EmbeddedCode r [plot(1)\n] opener ```{r, echo=FALSE}\n"},
        // A code cell hands the formatter only the lines after its options.
        {"```{code-cell} ipython3\n:tags: [x]\n  :other: y\n\nx=1\n```\n",
         "EmbeddedCode python [\nx=1\n]"},
        {"```{code-cell} ipython3\nx=1\n:y\n```\n", "EmbeddedCode python [x=1\n:y\n]"},
        {"```{code-cell} ipython3\n:tags: [x]\n```\n", "EmbeddedCode python []"},
        // Skipped: no child, no formatter, the opener as written.
        {"```  python fmt: skip\nx=1\n```\n", "FencedCode"},
        {"```python\n#| fmt: skip\nx=1\n```\n", "FencedCode"},
        {"```yaml fmt:skip\na: [\n```\n", "FencedCode"},
        {"```md fmt:skip\n* a\n```\n", "FencedCode"},
        // Code no formatter serves is kept; its opener is still tidied.
        {"```   text\nx\n```\n", "FencedCode opener ``` text\n"},
        {"```   cobol   code\nx\n```\n", "FencedCode opener ``` cobol   code\n"},
        {"```   text   code\nx\n```\n", "FencedCode opener ``` text code\n"},
        {"```{=html}\n<b>\n```\n", "FencedCode"},
        // Long chunk headers become "#|" lines only for engines that read
        // "#" comments.
        {"```{bash, echo=FALSE, eval=TRUE, results=hide, message=FALSE, warning=FALSE}\nls\n```\n",
         "FencedCode opener ```{bash}\n#| echo: false\n#| eval: true\n#| results: !expr hide\n"
         "#| message: false\n#| warning: false\n"},
        {"```  {sql, connection=con, output.var=rows, max.print=20, tab.cap=First, echo=TRUE}\n"
         "SELECT 1\n```\n",
         "FencedCode opener ```{sql, connection=con, output.var=rows, max.print=20, "
         "tab.cap=First, echo=TRUE}\n"},
        {"```{cobol, echo=FALSE, eval=TRUE, results=hide, message=FALSE, warning=FALSE}\nx\n```\n",
         "FencedCode"},
        {"````\n```\n````\n", "FencedCode"},
        // Unclosed: verbatim to the region's end.
        {"```yaml\na: [\n", "Verbatim"},
    };
    for (const Case& c : cases) {
        const Source source = source_from_text(std::string(c.text));
        Expected<Document, Diagnostic> document = parse_text(source);
        ASSERT_TRUE(document.has_value()) << c.text << ": " << document.error().message;
        ASSERT_EQ(document->blocks.size(), 1u) << c.text;
        const MarkdownBlock& block = document->blocks[0];
        EXPECT_EQ(describe_fence(source, *document, block), c.block) << c.text;
        EXPECT_EQ(block.category.category,
                  static_cast<std::uint8_t>(block.kind.variant == BlockVariant::Verbatim
                                                ? MarkdownBlockCategory::Verbatim
                                                : MarkdownBlockCategory::CodeFence))
            << c.text;
        EXPECT_EQ(block.start, 0u) << c.text;
        EXPECT_EQ(block.end, source.text.size()) << c.text;
    }
}

TEST(CodeFenceBlocks, YamlAndMarkdownStayChildrenWhateverFormatterIsConfigured) {
    Config config = default_config();
    config.embedded["yaml"] = FormatterCommand{{"yamlfmt"}, ".yaml", false};
    config.embedded["md"] = FormatterCommand{{"mdfmt"}, ".md", false};
    for (const std::string_view text : {"```yaml\na: 1\n```\n", "```md\ntext\n```\n"}) {
        const Source source = source_from_text(std::string(text));
        Expected<Document, Diagnostic> document = parse_text(source, config);
        ASSERT_TRUE(document.has_value()) << text;
        EXPECT_EQ(document->blocks.at(0).kind.variant, BlockVariant::FencedCode) << text;
        EXPECT_TRUE(document->blocks.at(0).kind.fields().has_child) << text;
    }
}

TEST(CodeFenceBlocks, FencedCodePayloadCoversOpenerBodyAndCloser) {
    const Source source = source_from_text("intro\n\n~~~~ yaml\na: 1\n~~~~~~  \nafter\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value());
    const MarkdownBlock& block = document->blocks.at(2);
    ASSERT_EQ(block.kind.variant, BlockVariant::FencedCode);
    EXPECT_EQ(block.kind.fields().fence_length, 4u);
    EXPECT_EQ(block.kind.fields().fence_char, U'~');
    EXPECT_EQ(
        range_text(source.text, block.kind.fields().opener_start, block.kind.fields().body_start),
        "~~~~ yaml\n");
    EXPECT_EQ(range_text(source.text, block.kind.fields().body_start, block.kind.fields().body_end),
              "a: 1\n");
    EXPECT_EQ(range_text(source.text, block.kind.fields().body_end, block.kind.fields().closer_end),
              "~~~~~~  \n");
    const Document& child = document->children.at(block.kind.fields().child);
    EXPECT_EQ(child.start, block.kind.fields().body_start);
    EXPECT_EQ(child.end, block.kind.fields().body_end);
    EXPECT_EQ(document->blocks.at(3).category.category,
              static_cast<std::uint8_t>(MarkdownBlockCategory::Paragraph));
}

TEST(CodeFenceBlocks, UnsupportedTargetsAndChildErrorsEndTheParse) {
    constexpr std::string_view kUnsupported = "fmt: markdown targets an unsupported Markdown block";
    struct Case {
        std::string_view text;
        std::optional<std::string_view> error; // nothing: the parse succeeds
        std::uint64_t line = 0;
    };
    const Case cases[] = {
        {"<!-- fmt: markdown -->\n```cobol\nx\n```\n", kUnsupported, 2},
        {"<!-- fmt: markdown -->\n```{#id}\nx\n```\n", kUnsupported, 2},
        {"<!-- fmt: markdown -->\n```cobol\nx\n", kUnsupported, 2}, // unclosed
        {"<!-- fmt: markdown -->\n```\nx\n", kUnsupported, 2},
        {"<!-- fmt: markdown -->\n```text\nx\n```\n", std::nullopt},
        {"<!-- fmt: markdown -->\n```python\nx\n```\n", std::nullopt},
        {"<!-- fmt: markdown -->\n```cobol fmt:skip\nx\n```\n", std::nullopt},
        {"```cobol\nx\n```\n", std::nullopt},
        // Errors of YAML and Markdown children, at their own lines.
        {"text\n\n```yaml\na: 1\n# fmt: skip\n```\n", "fmt: skip has no target", 5},
        {"::: d\n```md\n---\na: 1\n# fmt: skip\n---\n```\n:::\n", "fmt: skip has no target", 5},
        {"```md\n<!-- fmt: markdown -->\n```\n", "fmt: markdown has no target", 2},
    };
    for (const Case& c : cases) {
        const Source source = source_from_text(std::string(c.text));
        Expected<Document, Diagnostic> document = parse_text(source);
        if (!c.error) {
            EXPECT_TRUE(document.has_value()) << c.text << ": " << document.error().message;
            continue;
        }
        ASSERT_FALSE(document.has_value()) << c.text;
        EXPECT_NE(document.error().message.find(*c.error), std::string::npos)
            << c.text << ": " << document.error().message;
        if (c.line != 0) {
            EXPECT_EQ(document.error().line, c.line) << c.text;
        }
    }
}

TEST(CodeFenceBlocks, ChildrenTakeTheSettingsOfTheBlockState) {
    const Source source = source_from_text(
        "<!-- fmt: markdown wrap=sentence -->\n```md\ntext\n```\n\n"
        "<!-- fmt: template.delimiters \"[[\" \"]]\" scope=next -->\n```yaml\na: 1\n```\n");
    Expected<Document, Diagnostic> document = parse_text(source);
    ASSERT_TRUE(document.has_value()) << document.error().message;
    std::vector<const Document*> children;
    for (const MarkdownBlock& block : document->blocks) {
        if (block.kind.fields().has_child) {
            children.push_back(&document->children.at(block.kind.fields().child));
        }
    }
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->options.wrap.kind, WrapKind::Sentence);
    EXPECT_EQ(children[1]->kind, DocumentKind::Yaml);
}

// The verification pass re-reads the YAML code blocks of a Markdown output
// and compares their values, anchors and tags with those of the input.
TEST(CodeFenceVerification, YamlCodeBlocksMustKeepTheirValues) {
    const std::string input = "Text\n\n```yaml\na:   1\nb: &x [1,2]\nc: !t 3\n```\n";
    struct Case {
        std::string_view output;
        std::optional<std::string_view> error;
    };
    const Case cases[] = {
        {"Text\n\n```yaml\na: 1\nb: &x [1, 2]\nc: !t 3\n```\n", std::nullopt},
        {"Text\n\n~~~ {.yaml}\na: 1\nb: &x [1, 2]\nc: !t 3\n~~~\n", std::nullopt},
        {"Text\n\n```yaml\na: 2\nb: &x [1, 2]\nc: !t 3\n```\n", "formatter changed the YAML value"},
        {"Text\n\n```yaml\na: 1\nb: &y [1, 2]\nc: !t 3\n```\n", "formatter changed the YAML value"},
        {"Text\n\n```yaml\na: 1\nb: &x [1, 2]\nc: 3\n```\n", "formatter changed the YAML value"},
        {"Text\n\n```text\na: 1\nb: &x [1, 2]\nc: !t 3\n```\n", "formatter changed the YAML value"},
        // A control character makes the block no YAML: the re-parse keeps
        // it as text, so the YAML the input held is gone.
        {"Text\n\n```yaml\na: \"\x01\"\nb: &x [1, 2]\nc: !t 3\n```\n",
         "formatter changed the YAML value"},
    };
    for (const Case& c : cases) {
        const Source source = source_from_text(input);
        Expected<Document, Diagnostic> document = parse_text(source);
        ASSERT_TRUE(document.has_value());
        const auto verified =
            verify_formatted_output(std::move(*document), input, c.output, DocumentKind::Markdown,
                                    FormatOptions{}, default_config());
        if (!c.error) {
            EXPECT_TRUE(verified.has_value()) << c.output << ": " << verified.error().message;
        } else {
            ASSERT_FALSE(verified.has_value()) << c.output;
            EXPECT_EQ(verified.error().message, *c.error) << c.output;
        }
    }
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

std::size_t count_of(std::string_view text, std::string_view piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos;
         at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

Expected<FormattedDocument, Diagnostic> format_markdown(std::string text) {
    RunOptions verify;
    verify.verify = true;
    return format_document("doc.md", std::move(text), DocumentKind::Markdown, FormatOptions{},
                           default_config(), verify);
}

// 50,000 div openers then 50,000 closers: the nesting bound stops the
// parse at its depth and writes the rest as read, in one pass per level.
TEST(CodeFenceNesting, HundredThousandLinesOfDivFencesComeBackAsRead) {
    constexpr std::size_t half = 50000;
    const std::string text = repeated("::: d\n", half) + repeated(":::\n", half);
    const auto formatted = format_markdown(text);
    ASSERT_TRUE(formatted.has_value()) << formatted.error().message;
    EXPECT_FALSE(formatted->changed);
    EXPECT_EQ(formatted->output, text);

    // Openers of growing width close with lines of their own width. A blank
    // line ends each item: an opener right under it could be text of the
    // item to a reader who knows no divs, which keeps the list as read.
    std::string staircase;
    for (std::size_t i = 0; i < 300; ++i) {
        staircase += std::string(3 + i, ':') + " d\n* item\n\n";
    }
    for (std::size_t i = 300; i-- > 0;) {
        staircase += std::string(3 + i, ':') + "\n";
    }
    const auto steps = format_markdown(staircase);
    ASSERT_TRUE(steps.has_value()) << steps.error().message;
    // One item in each div's parse, down to the bound's number of levels.
    EXPECT_EQ(count_of(steps->output, "- item"), kMaxMarkdownNestingDepth);
    const auto again = format_markdown(steps->output);
    ASSERT_TRUE(again.has_value()) << again.error().message;
    EXPECT_EQ(again->output, steps->output);
}

// Markdown code blocks with a div in each, nested 2 x 150 levels deep: the
// outer hundred levels are formatted, everything deeper is written as read.
TEST(CodeFenceNesting, MarkdownCodeBlocksAndDivsNestedPastTheBoundStopThere) {
    constexpr std::size_t levels = 150;
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) {
        text += std::string(levels + 3 - i, '`') + "md\n::: d\n* item\n\n";
    }
    for (std::size_t i = levels; i-- > 0;) {
        text += ":::\n" + std::string(levels + 3 - i, '`') + "\n";
    }
    const auto formatted = format_markdown(text);
    ASSERT_TRUE(formatted.has_value()) << formatted.error().message;
    const std::string& out = formatted->output;
    // Each code block and each div opens one more parse; the items sit in
    // the parses of the divs, at levels 2, 4, ... up to the bound.
    EXPECT_EQ(count_of(out, "- item"), kMaxMarkdownNestingDepth / 2);
    EXPECT_EQ(out.size(), text.size());
    const auto again = format_markdown(out);
    ASSERT_TRUE(again.has_value()) << again.error().message;
    EXPECT_EQ(again->output, out);
}

} // namespace
} // namespace core_markdown_code_fence_test
} // namespace tovrin
