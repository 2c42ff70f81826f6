/*
 * Checks, table by table, how the opening line of a code fence is read: first the line gives its
 * trimmed info string, then the info gives words, a raw-content verdict or a language name. The
 * tests share no state and can run in any order; each loops over its own local cases and prints
 * the failing input. Where an answer is optional, nullopt means that there is nothing to read,
 * which is distinct from an empty string.
 */
#include "core/markdown/fence_info.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_fence_info_test {
namespace {

TEST(FenceInfo, ReadsTheInfoStringOfOpenersOnly) {
    struct Case {
        std::string_view line;
        std::optional<std::string_view> info;
    };
    // A bare "~~~" does open a fence, so its info is "" and not nullopt. The fence must be three
    // or more of one character: "`~~" mixes two and is refused, while "````" is consumed whole
    // before the info starts.
    const Case cases[] = {
        {"```python   ", "python"},
        {"   ```python", "python"},
        {"    ```python", std::nullopt}, // four spaces: indented code
        {"\t```python", std::nullopt},   // a tab is no indentation here
        {"``python", std::nullopt},
        {"~~~", ""},
        {"~~~~~~  ", ""},
        {"```` {r, echo=FALSE}\t", "{r, echo=FALSE}"},
        {"``` a ` b", std::nullopt},       // inline code: no backtick after backticks
        {"~~~ a ` b", "a ` b"},            // a tilde fence's info may hold them
        {"```\xC2\xA0r\xE3\x80\x80", "r"}, // trimmed of Unicode white space
        {"`~~", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"text ```", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fence_info(c.line), c.info) << c.line;
    }
}

// Splitting comes first, then each word loses its outer braces and only afterwards its commas. In
// "{r, echo=FALSE}, x" the second word is "echo=FALSE},": its brace is hidden behind the comma
// when braces are stripped, so it survives. Words cleaned down to nothing stay in the list as
// empty strings, so "{{ }} ,, {,}" still gives four.
TEST(FenceInfoWords, CleansBracesThenCommasInOrder) {
    struct Case {
        std::string_view info;
        std::vector<std::string_view> words;
    };
    const Case cases[] = {
        {"{r, echo=FALSE}", {"r", "echo=FALSE"}},
        {"{r, fmt:skip}", {"r", "fmt:skip"}},
        {"{r, echo=FALSE}, x", {"r", "echo=FALSE}", "x"}}, // commas go after braces
        {"{python} fmt: skip", {"python", "fmt:", "skip"}},
        {"{{ }} ,, {,}", {"", "", "", ""}},
        {"  a\xE2\x80\x83\tb  ", {"a", "b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fence_info_words(c.info), c.words) << c.info;
    }
}

TEST(IsRawAttribute, NeedsBracesAroundAnEqualsSignAndAName) {
    const std::string_view accepted[] = {"{=html}", "{ =latex }", "{=open_xml-2}", "{=a}"};
    // Blanks may stand just inside the braces but not between "=" and the name, and text outside
    // the braces, even one leading space, is refused.
    const std::string_view refused[] = {"{=}",      "{=c++}",   "{html}",   "{}",
                                        "{",        "=html",    " {=html}", "{=ht ml}",
                                        "{= html}", "{==html}", "{=html}x"};
    for (std::string_view text : accepted) {
        EXPECT_TRUE(is_raw_attribute(text)) << text;
    }
    for (std::string_view text : refused) {
        EXPECT_FALSE(is_raw_attribute(text)) << text;
    }
}

TEST(NormalizeFenceLanguage, CutsLowersAndAliasesOnlyIpython3) {
    struct Case {
        std::string_view token;
        std::optional<std::string> language;
    };
    // Leading dots are dropped and the token ends at a comma or closing brace, so ",r" has nothing
    // left. An "=" or "#" rejects the token instead of cutting it: "a=b" does not become "a".
    const Case cases[] = {
        {".Python", "python"},
        {"..R", "r"},
        {"r,", "r"},
        {"r}", "r"},
        {"c++", "c++"},
        {"IPython3", "python"},
        {"ipython", "ipython"},
        {"Ünï", "Ünï"}, // only ASCII letters are lowered
        {"#include", std::nullopt},
        {"a=b", std::nullopt},
        {"...", std::nullopt},
        {",r", std::nullopt},
        {"}", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalize_fence_language(c.token), c.language) << c.token;
    }
}

TEST(CodeFenceLanguage, ReadsEveryInfoForm) {
    struct Case {
        std::string_view info;
        std::optional<std::string> language;
    };
    // A plain info is decided by its first word alone: "a=b python" gives nothing, although the
    // second word would do. In a block, ids and key=value entries never supply the language.
    const Case cases[] = {
        // plain words: the first one only
        {"python", "python"},
        {"  Python  ", "python"},
        {"python {.numberLines}", "python"},
        {"c++ extra", "c++"},
        {"#include <x>", std::nullopt},
        {"a=b python", std::nullopt},
        // chunk headers and attribute blocks: a class wins over a bare word
        {"{r, echo=FALSE}", "r"},
        {"{r echo=TRUE}", "r"},
        {"{#fig .R}", "r"},
        {"{r .python}", "python"},
        {"{r python}", "r"}, // the first bare word stays the fallback
        {"{.python .numberLines}", "python"},
        {"{#id echo=TRUE}", std::nullopt},
        {"{. r}", "r"}, // a class with no name gives nothing, the bare word remains
        {"{}", std::nullopt},
        {"{ }", std::nullopt},
        // raw content has no language
        {"{=html}", std::nullopt},
        {" {=latex} ", std::nullopt},
        // MyST code cells
        {"{code-cell} ipython3", "python"},
        {"{code-cell}   R  :tags: x", "r"},
        {"{code-cell}", "code-cell"},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(code_fence_language(c.info), c.language) << c.info;
    }
}

// White space at either end yields no empty words, and text made only of it yields an empty list.
TEST(SplitWhiteSpaceWords, SplitsAtUnicodeWhiteSpaceRuns) {
    EXPECT_EQ(split_white_space_words(" a \u0085 b\u2028c "),
              (std::vector<std::string_view>{"a", "b", "c"}));
    EXPECT_EQ(split_white_space_words("\u00A0\t"), std::vector<std::string_view>{});
    EXPECT_EQ(split_white_space_words("\u00E9t\u00E9"),
              std::vector<std::string_view>{"\u00E9t\u00E9"});
    EXPECT_TRUE(contains_white_space("a\u3000b"));
    // In UTF-8, U+00A9 starts with the same byte as the no-break space U+00A0, so this fails if
    // only lead bytes are compared.
    EXPECT_FALSE(contains_white_space("a\u00A9b"));
}

} // namespace
} // namespace core_markdown_fence_info_test
} // namespace tovrin
