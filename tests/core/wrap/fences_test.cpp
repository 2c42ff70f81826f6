#include "core/wrap/fences.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_fences_test {
namespace {

struct ClosingCase {
    std::string text; // the opener is line 0
    std::optional<std::size_t> closing;
};

TEST(FencedDivClosingLine, FollowsTheDepthOfFencesWithAtLeastTheOpenersColons) {
    const ClosingCase cases[] = {
        // A longer run of colons closes a shorter opener.
        {"::: {.note}\ntext\n::::::\n", 2},
        // Inside a four-colon div a three-colon opener does not nest and a
        // three-colon line does not close.
        {":::: a\n::: b\n:::\n::::\n", 3},
        // Openers with at least as many colons nest.
        {"::: a\n::: b\nx\n:::\n:::\n", 4},
        {"::: a\n:::: b\n::::\n:::\n", 3},
        // Whitespace around the colons does not matter.
        {"::: a\ntext\n  :::  \n", 2},
        // A colon line with text after it closes nothing.
        {"::: a\n::: b\n", std::nullopt},
        {"::: a\ntext\n", std::nullopt},
        {"::: a\n::\n", std::nullopt},
        // Colon lines inside a closed code fence are code.
        {"::: a\n```\n:::\n```\n:::\n", 4},
        {"::: a\n~~~~\n:::\n~~~\n::: b\n~~~~\nx\n:::\n", 7},
        // An unclosed code fence does not hide the div's closer.
        {"::: a\n```\n:::\n~~~\n", 2},
        {"::: a\n````\n```\n:::\n", 3},
    };
    for (const ClosingCase& c : cases) {
        const Source source = source_from_text(c.text);
        const FencedDivFence opener = fenced_div_fence(line_content_text(source, 0));
        ASSERT_TRUE(opener.is_opener) << c.text;
        EXPECT_EQ(
            fenced_div_closing_line(source, 0, source.lines.size(), opener.colon_count, false),
            c.closing)
            << c.text;
    }
}

TEST(FencedDivClosingLine, AtTheMarginIndentedFencesNeitherCloseNorNest) {
    const ClosingCase cases[] = {
        {"::: a\ntext\n  :::\n:::\n", 3},
        {"::: a\n  ::: b\n:::\n:::\n", 2},
        {"::: a\ntext\n   :::\n", std::nullopt},
        {"::: a\n\t:::\n", std::nullopt},
    };
    for (const ClosingCase& c : cases) {
        const Source source = source_from_text(c.text);
        EXPECT_EQ(fenced_div_closing_line(source, 0, source.lines.size(), 3, true), c.closing)
            << c.text;
    }
    // Read at any indentation, the first indented fence closes.
    const Source source = source_from_text("::: a\ntext\n  :::\n:::\n");
    EXPECT_EQ(fenced_div_closing_line(source, 0, source.lines.size(), 3, false), 2U);
}

TEST(FencedDivClosingLine, ReadsNothingAtOrAfterTheRegionsEnd) {
    const Source source = source_from_text("::: a\ntext\n:::\n");
    EXPECT_EQ(fenced_div_closing_line(source, 0, 2, 3, false), std::nullopt);
    EXPECT_EQ(fenced_div_closing_line(source, 0, 3, 3, false), 2U);
}

TEST(FencedDivClosingLine, ManyNestedOpenersThenTheirClosers) {
    constexpr std::size_t n = 50000;
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        text += "::: level\n";
    }
    for (std::size_t i = 0; i < n; ++i) {
        text += ":::\n";
    }
    const Source source = source_from_text(std::move(text));
    EXPECT_EQ(fenced_div_closing_line(source, 0, 2 * n, 3, false), 2 * n - 1);
    EXPECT_EQ(fenced_div_closing_line(source, n - 1, 2 * n, 3, false), n);
    // One closer short: unclosed.
    EXPECT_EQ(fenced_div_closing_line(source, 0, 2 * n - 1, 3, false), std::nullopt);
}

TEST(FencedDivClosingLine, ManyUnclosedCodeFencesInsideADiv) {
    // Fences of falling length, none closed: each must be read as an
    // ordinary line without a scan to the end of the div.
    constexpr std::size_t n = 3000;
    std::string text = "::: a\n";
    for (std::size_t i = 0; i < n; ++i) {
        text += std::string(n + 3 - i, '`') + "x\n";
    }
    text += ":::\n";
    const Source source = source_from_text(std::move(text));
    EXPECT_EQ(fenced_div_closing_line(source, 0, n + 2, 3, false), n + 1);
}

TEST(CodeFenceClosingLine, NeedsTheSameCharacterAtLeastAsOftenAndNothingAfter) {
    const ClosingCase cases[] = {
        // Four backticks: not closed by three backticks, four tildes, or four
        // backticks followed by text.
        {"````\ncode\n```\n~~~~\n```` x\n````\n", 5},
        {"````\n```\n~~~~\n```` x\n", std::nullopt},
        // A longer run closes; trailing whitespace is allowed.
        {"~~~\n``` \n~~~~~  \n", 2},
        // At most three spaces before the run.
        {"```\n    ```\n   ```\n", 2},
        {"```\n\t```\n", std::nullopt},
        // An info string on the opener does not matter; the first closer wins.
        {"```python\nx = 1\n```\n```\n", 2},
        {"```\n", std::nullopt},
        {"```\r\ncode\r\n```\r\n", 2},
    };
    for (const ClosingCase& c : cases) {
        const Source source = source_from_text(c.text);
        const auto opener = fence_opener(line_content_text(source, 0));
        ASSERT_TRUE(opener.has_value()) << c.text;
        EXPECT_EQ(code_fence_closing_line(source, 0, source.lines.size(), *opener), c.closing)
            << c.text;
    }
}

TEST(CodeFenceClosingLine, ReadsNothingAtOrAfterTheRegionsEnd) {
    const Source source = source_from_text("```\ncode\n```\n");
    const FenceOpener opener{3, '`'};
    EXPECT_EQ(code_fence_closing_line(source, 0, 2, opener), std::nullopt);
    EXPECT_EQ(code_fence_closing_line(source, 0, 3, opener), 2U);
}

} // namespace
} // namespace core_markdown_fences_test
} // namespace tovrin
