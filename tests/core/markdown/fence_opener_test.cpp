#include "core/markdown/fence_opener.h"
#include "support/internal_error_matchers.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_fence_opener_test {
namespace {

constexpr WrapMode kDefaultWrap{WrapKind::Column, 72};

std::optional<std::string> normalize_line(std::string_view text, std::size_t line_index = 0,
                                          bool spacing = true, WrapMode wrap = kDefaultWrap) {
    const Source source = source_from_text(std::string(text));
    FormatOptions options;
    options.wrap = wrap;
    return normalize_fence_opener(source, line_index, spacing, options);
}

struct Case {
    std::string_view line;
    std::optional<std::string_view> expected; // nothing: the line stays as read
    WrapMode wrap = kDefaultWrap;
};

void expect_cases(std::span<const Case> cases, bool spacing = true) {
    for (const Case& c : cases) {
        const std::optional<std::string> result = normalize_line(c.line, 0, spacing, c.wrap);
        EXPECT_EQ(result, c.expected) << c.line;
    }
}

TEST(NormalizeFenceOpener, TidiesSpacingAfterTheFence) {
    const Case cases[] = {
        {"```  python\n", "``` python\n"},
        {"``` {r}\n", "```{r}\n"},
        {"```   foo\n", "``` foo\n"},                 // any first word is a language
        {"```\t{=html}\n", "```{=html}\n"},           // raw-content marker
        {"~~~~ \xC2\xA0python  \n", "~~~~ python\n"}, // Unicode white space, trailing spaces go too
        {"   ```  python\n", "   ``` python\n"},      // indentation kept as read
        {"``` {#fig .R}\n", "```{#fig .R}\n"}, // first word is an id, the class names the language
        // Left as read: spacing already uniform, info directly after the fence
        // (its trailing spaces stay), or an info that names nothing.
        {"``` python\n", std::nullopt},
        {"```python   \n", std::nullopt},
        {"```{r}\n", std::nullopt},
        {"```   #x\n", std::nullopt},
        {"```   a=b\n", std::nullopt},
        {"```  {#id}\n", std::nullopt},
    };
    expect_cases(cases);
}

TEST(NormalizeFenceOpener, DropsRepeatedClassesInAttributeBlocks) {
    const Case cases[] = {
        {"```{.python  .python   #main}\n", "```{.python #main}\n"},
        {"``` {r .r}\n", "```{r}\n"}, // the engine word registers its name
        {"```{.Python .python}\n", "```{.Python}\n"},
        {"```{.r r}\n", "```{.r}\n"}, // a later bare word repeating a class goes
        {"```{#id .r R x=1 x=1 #id}\n", "```{#id .r x=1 x=1 #id}\n"}, // ids and key=value stay
        {"```{r, .r}\n", std::nullopt},                               // "r," is not the name r
        {"```{r   echo=TRUE}\n", "```{r echo=TRUE}\n"},
        {"```{.r title='a  b' .r}\n", std::nullopt},               // quotes: left alone
        {"``` {.r title=\"a\" .r}\n", "```{.r title=\"a\" .r}\n"}, // ...apart from the spacing
        {"```{}\n", std::nullopt},
    };
    expect_cases(cases);
}

TEST(NormalizeFenceOpener, DropsTheClassThatRepeatsTheLanguage) {
    const Case cases[] = {
        {"~~~ python {.python .numberLines}\n", "~~~ python {.numberLines}\n"},
        {"~~~ python {.python}\n", "~~~ python\n"},
        {"```python {.PYTHON}\n", "```python\n"}, // no space after the fence in, none out
        {"``` Python  { .python   #x }\n", "``` Python {#x}\n"},
        {"``` python {.numberLines   .x}\n", "``` python {.numberLines .x}\n"}, // spacing path
        {"``` python {.python title=\"t\"}\n", std::nullopt},
        {"``` #x {.#x}\n", std::nullopt},
    };
    expect_cases(cases);
}

TEST(NormalizeFenceOpener, SpacingFlagOnlyJoinsTheWordsOfAPlainInfo) {
    const Case joined[] = {
        {"```  python   extra  words\n", "``` python extra words\n"},
        {"```   #x   y\n", "``` #x y\n"},
        {"```python  x\n", "```python x\n"},
        // A quoted value keeps its spaces: only the spacing after the fence.
        {"```python   title=\"a  b\"\n", std::nullopt},
        {"```  python   title='a  b'\n", "``` python   title='a  b'\n"},
    };
    const Case kept[] = {
        {"```  python   extra  words\n", "``` python   extra  words\n"},
        {"```   #x   y\n", std::nullopt},
        {"```python  x\n", std::nullopt},
        {"```  {r .r}\n", "```{r}\n"}, // block clean-up does not depend on the flag
        {"``` python {.python   .x}\n", "``` python {.x}\n"}, // nor does the language class
        {"``` python {.x   .y}\n", std::nullopt}, // nothing to drop: the block stays as read
    };
    expect_cases(joined, true);
    expect_cases(kept, false);
}

TEST(NormalizeFenceOpener, RewritesLongChunkHeadersIntoOptionLines) {
    constexpr WrapMode k20{WrapKind::Column, 20};
    const Case cases[] = {
        {"```{r, echo=FALSE, fig.width=7}\n", "```{r}\n#| echo: false\n#| fig.width: 7\n", k20},
        {"``` {r, echo=FALSE, fig.width=7}\r\n", "```{r}\r\n#| echo: false\r\n#| fig.width: 7\r\n",
         k20},
        {"  ````{r, echo = TRUE}\n", "  ````{r}\n#| echo: true\n", k20},
        {"```{.r, a=1}\n", "```{r}\n#| a: 1\n", {WrapKind::Column, 5}},
        // Each R value takes the YAML form knitr reads back as the same value:
        // logical constants and NULL as YAML's, other names and code as !expr
        {"```{r, a=T, b=yes, c=True, d=False, e=TRUE, f=false, g=NA, h=F, i=NULL}\n",
         "```{r}\n#| a: true\n#| b: !expr yes\n#| c: true\n#| d: false\n#| e: true\n"
         "#| f: !expr false\n#| g: !expr NA\n#| h: false\n#| i: null\n",
         k20},
        {"```{python, my_key-2.x=c(1,2)}\n", std::nullopt, k20}, // the value's comma splits it
        {"```{python, my_key-2.x=c(1)}\n", "```{python}\n#| my_key-2.x: !expr c(1)\n", k20},
        // Numbers stay as written only in the forms every YAML reader takes
        // for the same number
        {"```{r, a=7, b=-3, c=0.5, d=-12.25, e=123456789, f=0}\n",
         "```{r}\n#| a: 7\n#| b: -3\n#| c: 0.5\n#| d: -12.25\n#| e: 123456789\n#| f: 0\n", k20},
        {"```{r, a=1e3, b=010, c=.5, d=5., e=1234567890, f=0x10, g=+3, h=7L}\n",
         "```{r}\n#| a: !expr 1e3\n#| b: !expr 010\n#| c: !expr .5\n#| d: !expr 5.\n"
         "#| e: !expr 1234567890\n#| f: !expr 0x10\n#| g: !expr +3\n#| h: !expr 7L\n",
         k20},
        {"```{r, fig.width=w, out.width=x/2, a=-x, b=1:3, c=a$b}\n",
         "```{r}\n#| fig.width: !expr w\n#| out.width: !expr x/2\n#| a: !expr -x\n"
         "#| b: !expr 1:3\n#| c: !expr a$b\n",
         k20},
        // Code that a YAML reader would not read back as written keeps the
        // whole header as read
        {"```{r, a=1, b=!x}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, a=1, b=@x}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, a=1, b=x:}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, a=1, b=%in%}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, a=1, b=-}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, a=1, b=*x}\n", std::nullopt, {WrapKind::Column, 5}},
        // So does a name that YAML readers take for a boolean, null or number
        {"```{r, a=1, n=0}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, a=1, On=0}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, a=1, null=0}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, a=1, 1.5=0}\n", std::nullopt, {WrapKind::Column, 5}},
        // Refused forms stay as read (or only lose the space after the fence)
        {"```{r, echo=FALSE, fig.cap=\"A\"}\n", std::nullopt, k20},
        {"``` {r, fig.cap='A', echo=FALSE}\n", "```{r, fig.cap='A', echo=FALSE}\n", k20},
        {"```{r setup, echo=FALSE}\n", std::nullopt, k20},
        {"```{r, fig.cap=[1]}\n", std::nullopt, {WrapKind::Column, 10}},
        {"```{r, a=1,}\n", std::nullopt, {WrapKind::Column, 10}},
        {"```{r, echo}\n", std::nullopt, {WrapKind::Column, 10}},
        {"```{r, =1}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, a:b=1}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, a=x y}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, a={1}}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{#id, a=1}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{a=1, b=2}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{., a=1}\n", std::nullopt, {WrapKind::Column, 5}},
        {"```{r, echo=FALSE, fig.width=7}\n", std::nullopt, {WrapKind::None, 0}},
    };
    expect_cases(cases);
}

TEST(NormalizeFenceOpener, ChunkHeaderLengthCountsCharactersOfTheWholeLine) {
    // 13 characters, 14 bytes: "  ```{r, a=é}"
    const std::string_view line = "  ```{r, a=\xC3\xA9}\n";
    EXPECT_EQ(normalize_line(line, 0, true, {WrapKind::Column, 13}), std::nullopt);
    EXPECT_EQ(normalize_line(line, 0, true, {WrapKind::Column, 12}),
              "  ```{r}\n#| a: !expr \xC3\xA9\n");
    EXPECT_EQ(normalize_line(line, 0, true, {WrapKind::SentenceColumn, 12}),
              "  ```{r}\n#| a: !expr \xC3\xA9\n");

    // Paragraph and sentence modes measure against 72 whatever the prose width.
    const std::string header72 = "```{r, " + std::string(62, 'k') + "=1}\n";
    const std::string header73 = "```{r, " + std::string(63, 'k') + "=1}\n";
    ASSERT_EQ(header72.size(), 73u);
    for (WrapKind kind : {WrapKind::Paragraph, WrapKind::Sentence}) {
        FormatOptions options;
        options.wrap = {kind, 0};
        options.prose_width = 10;
        EXPECT_EQ(normalize_fence_opener(source_from_text(header72), 0, true, options),
                  std::nullopt);
        EXPECT_EQ(normalize_fence_opener(source_from_text(header73), 0, true, options),
                  "```{r}\n#| " + std::string(63, 'k') + ": 1\n");
    }
}

TEST(NormalizeFenceOpener, LastLineWithoutTerminatorIsNeverSplit) {
    const std::string_view text = "```\n```{r, echo=FALSE, fig.width=7}";
    EXPECT_EQ(normalize_line(text, 1, true, {WrapKind::Column, 5}), std::nullopt);
    EXPECT_EQ(normalize_line("``` {r, echo=FALSE}", 0, true, {WrapKind::Column, 5}),
              "```{r, echo=FALSE}");
    EXPECT_EQ(normalize_line("x\r``` python\r", 1), std::nullopt);
    EXPECT_EQ(normalize_line("x\r```  python\r", 1), "``` python\r");
}

TEST(NormalizeFenceOpener, ReadsOnlyTheGivenLine) {
    const std::string_view text = "text\n```  python\ncode\n```\n";
    EXPECT_EQ(normalize_line(text, 1), "``` python\n");
    EXPECT_EQ(normalize_line(text, 0), std::nullopt);
    EXPECT_EQ(normalize_line(text, 3), std::nullopt); // a bare fence has no info
    EXPECT_EQ(normalize_line(text, 4), std::nullopt); // past the last line
    EXPECT_EQ(normalize_line(text, 99), std::nullopt);
    EXPECT_EQ(normalize_line("    ```  python\n"), std::nullopt);
    EXPECT_EQ(normalize_line("``  python\n"), std::nullopt);
    EXPECT_EQ(normalize_line("\n"), std::nullopt);
}

TEST(NormalizeFenceOpener, ZeroWrapColumnIsAnInternalError) {
    EXPECT_INTERNAL_ERROR(normalize_line("```{r, a=1}\n", 0, true, {WrapKind::Column, 0}),
                          "Markdown wrap column width must be positive");
}

} // namespace
} // namespace core_markdown_fence_opener_test
} // namespace tovrin
