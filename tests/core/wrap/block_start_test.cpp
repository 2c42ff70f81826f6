// One-line block-start tests: tables of lines that open, or only look as if
// they open, headings, breaks, fences, quotes, list items, HTML blocks,
// attribute and template lines, and the lines that end a paragraph.
#include "core/wrap/block_start.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_block_start_test {
namespace {

struct BoolCase {
    std::string_view line;
    bool expected;
};

TEST(BlockStartTest, MarkersAfterIndentation) {
    const std::vector<BoolCase> lists = {
        {"- item", true},    {"   1. item", true}, {"    - item", false}, {"-", true},
        {"    ", false},     {"", false},          {"-item", false},      {"1.item", false},
        {"\t- item", false}, {"(ii) item", true},  {"+ x", true},
    };
    for (const BoolCase& c : lists) {
        EXPECT_EQ(list_marker_after_indent(c.line), c.expected) << c.line;
    }
    const std::vector<BoolCase> bare_ordered = {
        {"1.", true},      {"   123456789)", true},
        {"2. \t", true},   {"1234567890.", false},
        {"    1.", false}, {"1.x", false},
        {"a.", false},     {"1", false},
        {"1. x", false},   {".", false},
        {"(1)", false},    {"\t1.", false},
    };
    for (const BoolCase& c : bare_ordered) {
        EXPECT_EQ(is_bare_ordered_marker_line(c.line), c.expected) << c.line;
    }
    const std::vector<BoolCase> quotes = {
        {">", true},    {"   > x", true}, {"    > x", false}, {"", false},
        {"   ", false}, {"\t> x", false}, {"x > y", false},
    };
    for (const BoolCase& c : quotes) {
        EXPECT_EQ(is_blockquote_marker(c.line), c.expected) << c.line;
    }
    const std::vector<BoolCase> footnotes = {
        {"[^1]: note", true},
        {"   [^a]: x", true},
        {"    [^a]: x", false},
        {"[^a] x", false},
        {"[a]: x", false},
        {"\xE3\x80\x80[^a]: x", true},
        {"\xE3\x80\x80\xE3\x80\x80[^a]: x", false},
    };
    for (const BoolCase& c : footnotes) {
        EXPECT_EQ(is_footnote_definition(c.line), c.expected) << c.line;
    }
}

TEST(BlockStartTest, CodeFenceOpeners) {
    struct Case {
        std::string_view line;
        std::optional<std::size_t> run;
        char fence;
    };
    const std::vector<Case> cases = {
        {"```", 3, '`'},
        {"   ~~~~ python", 4, '~'},
        {"    ```", {}, 0},
        {"``", {}, 0},
        {"`~`", {}, 0},
        {"   ", {}, 0},
        {"", {}, 0},
        {"\t```", {}, 0},
        // A backtick fence's info string holds no backtick: such a line is
        // inline code. A tilde fence's may.
        {"``` a ```", {}, 0},
        {"```pip install x```", {}, 0},
        {"````js `x`", {}, 0},
        {"~~~ a`b`", 3, '~'},
        {"```js ~~~", 3, '`'},
    };
    for (const Case& c : cases) {
        const std::optional<FenceOpener> opener = fence_opener(c.line);
        ASSERT_EQ(opener.has_value(), c.run.has_value()) << c.line;
        if (opener) {
            EXPECT_EQ(opener->run_length, *c.run) << c.line;
            EXPECT_EQ(opener->fence_char, c.fence) << c.line;
        }
    }
}

TEST(BlockStartTest, FencedDivFences) {
    struct Case {
        std::string_view line;
        bool opener;
        std::size_t colons; // 0: no fence at all
    };
    const std::vector<Case> cases = {
        {"::: note", true, 3}, {":::{.callout}", true, 3}, {"::::", false, 4},
        {"::: :::", false, 3}, {"   :::", false, 3},       {"    ::: note", false, 0},
        {"::", false, 0},      {": ::", false, 0},         {":::: x ::::", true, 4},
        {":::   ", false, 3},
    };
    for (const Case& c : cases) {
        const FencedDivFence fence = fenced_div_fence(c.line);
        EXPECT_EQ(fence.is_opener, c.opener) << c.line;
        EXPECT_EQ(fence.colon_count, c.colons) << c.line;
    }
}

struct HeadingCase {
    std::string_view text; // the heading is on the last line
    bool heading;
    std::string_view marker;
    std::string_view content;
};

TEST(BlockStartTest, AtxHeadings) {
    const std::vector<HeadingCase> cases = {
        {"# Title", true, "#", "Title"},
        {"   ### Three", true, "###", "Three"},
        {"    # code", false, "", ""},
        {"#5 bolts", false, "", ""},
        {"#hashtag", false, "", ""},
        {"####### seven", false, "", ""},
        {"###### six", true, "######", "six"},
        {"## word ##   ", true, "##", "word"},
        {"# word#", true, "#", "word#"},
        {"# word \t###\t", true, "#", "word"},
        {"# ###", true, "#", ""},
        {"#\tTab", true, "#", "Tab"},
        {"# a # b", true, "#", "a # b"},
        {"\xEF\xBB\xBF# After mark", true, "#", "After mark"},
        // The file's byte order mark is no indentation.
        {"\xEF\xBB\xBF # After mark", true, "#", "After mark"},
        {"\xEF\xBB\xBF   # After mark", true, "#", "After mark"},
        {"\xEF\xBB\xBF    # After mark", false, "", ""},
        {"first\n## Second ##\n", true, "##", "Second"},
    };
    for (const HeadingCase& c : cases) {
        const Source source = source_from_text(std::string(c.text));
        const std::size_t last = source.lines.size() - 1;
        const std::optional<AtxHeading> heading = parse_atx_heading(source, last);
        ASSERT_EQ(heading.has_value(), c.heading) << c.text;
        if (!heading) {
            continue;
        }
        EXPECT_EQ(range_text(source.text, heading->marker_start, heading->marker_end), c.marker)
            << c.text;
        EXPECT_EQ(range_text(source.text, heading->content_start, heading->content_end), c.content)
            << c.text;
    }
}

TEST(BlockStartTest, EmptyHeadingContentSitsAtTheLineEnd) {
    for (const std::string_view text : {"#", "##   ", "# ###", "x\n#\n"}) {
        const Source source = source_from_text(std::string(text));
        const std::size_t last = text.starts_with("x") ? 1 : 0;
        const std::optional<AtxHeading> heading = parse_atx_heading(source, last);
        ASSERT_TRUE(heading.has_value()) << text;
        EXPECT_EQ(heading->content_start, heading->content_end) << text;
        EXPECT_EQ(heading->content_end, source.lines[last].content_end) << text;
    }
}

TEST(BlockStartTest, ThematicBreaks) {
    const std::vector<BoolCase> cases = {
        {"- - -", true},
        {"   ***", true},
        {"\xEF\xBB\xBF***", true},
        {"___", true},
        {"-*-", false},
        {"--", false},
        {"", false},
        {"   ", false},
        {"        * * *", true},
        {"***a", false},
        {"\xEF\xBB\xBF\xEF\xBB\xBF - - -", true},
        // Only spaces and TABs separate the markers; other whitespace makes
        // the line text.
        {"*\xC2\xA0*\xE3\x80\x80*", false},
        {"-\xC2\xA0-\xC2\xA0-", false},
        {"\xE3\x80\x80***", false},
        {"***\xC2\xA0", false},
        {"*\t*  *\t", true},
    };
    for (const BoolCase& c : cases) {
        EXPECT_EQ(is_thematic_break(c.line), c.expected) << c.line;
    }
}

TEST(BlockStartTest, RuleDashAndBorderLines) {
    const std::vector<BoolCase> rules = {
        {":::", true}, {" -:= \t", true}, {"--", false}, {"-- x", false}, {"  = =  ", true},
    };
    for (const BoolCase& c : rules) {
        EXPECT_EQ(is_rule_line(c.line), c.expected) << c.line;
    }
    const std::vector<BoolCase> dashes = {
        {"--- ---", true},
        {"  :--:   ==== ", true},
        {"-------", false},
        {"--- --", false},
        {"--- :::", false},
        {"--- -x-", false},
        {"--- ---x", false},
        {"", false},
        {"---\t=\xE3\x80\x80===", false},
        {"---\xE3\x80\x80===", true},
    };
    for (const BoolCase& c : dashes) {
        EXPECT_EQ(is_dash_line(c.line), c.expected) << c.line;
    }
    struct BorderCase {
        std::string_view line;
        bool border;
        std::size_t segments;
    };
    const std::vector<BorderCase> borders = {
        {"+---+:==+", true, 2}, {"++", false, 0},    {"+", false, 0},    {"  +--++--+  ", true, 2},
        {"+---", false, 0},     {"+-x-+", false, 0}, {"+===+", true, 1},
    };
    for (const BorderCase& c : borders) {
        const GridBorder border = grid_border(c.line);
        EXPECT_EQ(border.is_border, c.border) << c.line;
        EXPECT_EQ(border.segments, c.segments) << c.line;
    }
}

TEST(BlockStartTest, QuoteMarkersAreStripped) {
    struct Case {
        std::string_view line;
        std::optional<std::string_view> content;
    };
    const std::vector<Case> cases = {
        {"> > text", "text"},
        {">>text", "text"},
        {"> >     text", std::nullopt}, // indented code inside the quote
        {">\ttext", std::nullopt},
        {"> \t> x", std::nullopt},
        {">", ""},
        {"> >  ", ""},
        {"   > x", "x"},
        {"    > x", std::nullopt},
        {"x > y", std::nullopt},
        {">    four", "four"},
        {"> a > b", "a > b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip_quote_markers(c.line), c.content) << c.line;
    }
    // The content is a view into the line, so callers can take its offset.
    const std::string_view line = "> > deep";
    EXPECT_EQ(strip_quote_markers(line)->data(), line.data() + 4);
}

TEST(BlockStartTest, ListItemContentAndTaskWindows) {
    struct Case {
        std::string_view line;
        std::optional<std::size_t> content;
        std::optional<std::size_t> window_from; // window_to is always from + 4
    };
    const std::vector<Case> cases = {
        {"- [x] word", 6, 6},
        {"- [x]word", 2, std::nullopt},
        {"- [ ]", 5, 6},
        {"  * [X]   spaced", 10, 8},
        {"10. [ ] ten", 8, 8},
        {"- word", 2, std::nullopt},
        // Nothing after the marker: one column after it, blanks or not.
        {"-", 2, std::nullopt},
        {"-   ", 2, std::nullopt},
        {"  1. ", 5, std::nullopt},
        {"-    far", 5, std::nullopt},
        {"      - deep", 8, std::nullopt},
        {"- [y] no", 2, std::nullopt},
        {"word", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list_item_content(c.line), c.content) << c.line;
        const std::optional<TaskCheckboxSpan> span = task_checkbox_span(c.line);
        ASSERT_EQ(span.has_value(), c.window_from.has_value()) << c.line;
        if (span) {
            EXPECT_EQ(span->from, *c.window_from) << c.line;
            EXPECT_EQ(span->to, *c.window_from + 4) << c.line;
        }
    }
}

TEST(BlockStartTest, HtmlBlockTags) {
    struct Case {
        std::string_view line;
        std::optional<std::string> tag;
    };
    const std::vector<Case> cases = {
        {"<div class=\"x\">", "div"},
        {"  <Custom-Tag2 a=1>text", "Custom-Tag2"},
        {"<div class=\"x\">text</div>", std::nullopt},
        {"<div>text</DIV >", std::nullopt},
        {"<div>text</divx>", "div"},
        {"<br/>", std::nullopt},
        {"<img src=x />  ", std::nullopt},
        {"<https://example.com>", std::nullopt},
        {"<me@example.com>", std::nullopt},
        {"</div>", std::nullopt},
        {"<!-- c -->", std::nullopt},
        {"<?php ?>", std::nullopt},
        {"<div", std::nullopt},
        {"<1a>", std::nullopt},
        {"< div>", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(html_block_tag(c.line), c.tag) << c.line;
    }
}

TEST(BlockStartTest, OpenTagLines) {
    const std::vector<BoolCase> cases = {
        {"<div", true},        {"<div class=\"a\"", true},
        {"  </section", true}, {"<a:b", false},
        {"<a@b", false},       {"<br/", true},
        {"<div>", false},      {"<!-- x", false},
        {"<!DOCTYPE", false},  {"<?xml", false},
        {"", false},           {"<", false},
        {"<1", false},         {"<a.b", false},
        {"<a\xC2\xA0x", true},
    };
    for (const BoolCase& c : cases) {
        EXPECT_EQ(is_open_tag_line(c.line), c.expected) << c.line;
    }
}

TEST(BlockStartTest, HtmlEndTags) {
    struct Case {
        std::string_view text;
        std::string_view name;
        bool found;
    };
    const std::vector<Case> cases = {
        {"text</div>", "div", true},  {"</DIV \t>", "div", true}, {"</divx>", "div", false},
        {"</div", "div", false},      {"</div x>", "div", false}, {"</span></div>", "div", true},
        {"</di></div>", "div", true}, {"<div>", "div", false},    {"</pre>", "div", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_html_end_tag(c.text, c.name), c.found) << c.text;
    }
}

TEST(BlockStartTest, AttributeLines) {
    const std::vector<BoolCase> cases = {
        {"{#id .class key=\"two words\"}", true},
        {"{-}", true},
        {"{ .a  .b }", true},
        {"{data-x:y_z=1}", true},
        {"{key=}", false},
        {"{.}", false},
        {"{key='v'}", false},
        {"{key=\"open}", false},
        {"{}", false},
        {"{   }", false},
        {"{=v}", false},
        {"{k!=v}", false},
        {"{.a{b}", false},
        {"{word}", false},
        {"{#a\"b}", false},
        {"x{.a}", false},
    };
    for (const BoolCase& c : cases) {
        EXPECT_EQ(is_attribute_line(c.line), c.expected) << c.line;
    }
}

TEST(BlockStartTest, TemplateLines) {
    const std::vector<DelimiterPair> braces = {{"{", "}"}};
    const std::vector<DelimiterPair> jinja = {{"{%", "%}"}, {"{{", "}}"}};
    struct Case {
        std::string_view line;
        const std::vector<DelimiterPair>* pairs;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"{a} {b}", &braces, false},      {"  {a {b} c}  ", &braces, true},
        {"{{x}}", &braces, false},        {"{a}}", &braces, false},
        {"{a", &braces, false},           {"{% if x %}", &jinja, true},
        {"  {{ value }} ", &jinja, true}, {"{%%}", &jinja, false},
        {"{{ a }} tail", &jinja, false},  {"{{x}}", &jinja, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_template_line(c.line, *c.pairs), c.expected) << c.line;
    }
    EXPECT_FALSE(is_template_line("{x}", {}));
}

TEST(BlockStartTest, LinesThatInterruptAParagraph) {
    const std::vector<BoolCase> cases = {
        {"    ", true},
        {"    code", true},
        {"\tcode", true},
        {"  \tcode", true},
        {"   code", false},
        {"$$", true},
        {"\\[", true},
        {"\\begin{x}", true},
        {"\\begin", false},
        {"{{< ref >}}", true},
        {"{{% note %}}", true},
        {"{{ x }}", false},
        {"| a |", true},
        {"{.class}", true},
        {": def", true},
        {"Table: cap", true},
        {"<!-- c", true},
        {"<div", true},
        {"</div>", true},
        {"<pre>", true},
        {"<custom", true},
        {"<span>x</span>", false},
        {"[a]: /url", true},
        {"[a] b", false},
        {"#. item", true},
        {"+ item", true},
        {"+", true},
        {":::", true},
        {"- - -", true},
        {"- word", false},
        {"1. word", false},
        {"plain", false},
        {"", false},
        {"   ===", true},
        {"# heading", false},
        {"> quote", false},
    };
    for (const BoolCase& c : cases) {
        EXPECT_EQ(line_interrupts_paragraph(c.line), c.expected) << c.line;
    }
}

} // namespace
} // namespace core_markdown_block_start_test
} // namespace tovrin
