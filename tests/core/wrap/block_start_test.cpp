// One-line block-start tests: tables of lines that open, or only look as if
// they open, headings, breaks, fences, quotes, list items, HTML blocks,
// attribute and template lines, and the lines that end a paragraph; the
// list-marker grammar, table rows and the tests line filling asks of the
// lines it would write.
#include "core/wrap/block_start.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_block_start_test {
namespace {

// Pins down how the start of a line is read as Markdown structure, mainly by running tables of
// inputs through one function each and naming the input when a row fails. The first group of tests
// asks about raw lines with their indentation. The second covers list markers, table rows and HTML
// tags, and the questions line filling asks about a line it is about to write. The groups can
// answer differently for the same text, so a change to one table does not carry over to the other.
// The tests share no state.
struct BoolCase {
    std::string_view line;
    bool expected;
};

// Three spaces of indentation are allowed before any of these markers and four are too many. A
// leading TAB is refused for lists, ordered markers and quotes alike.
TEST(BlockStartTest, MarkersAfterIndentation) {
    // A marker needs a blank or the line end behind it: "-" alone is an item, "-item" and "1.item"
    // are text. Indentation without a marker is no item either.
    const std::vector<BoolCase> lists = {
        {"- item", true},    {"   1. item", true}, {"    - item", false}, {"-", true},
        {"    ", false},     {"", false},          {"-item", false},      {"1.item", false},
        {"\t- item", false}, {"(ii) item", true},  {"+ x", true},
    };
    for (const BoolCase& c : lists) {
        EXPECT_EQ(list_marker_after_indent(c.line), c.expected) << c.line;
    }
    // This test is for ordered markers with nothing but blanks behind them, so "1. x" fails here
    // although it is a list item. Nine digits pass and ten fail, and neither a letter nor the
    // "(1)" form is accepted.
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
    // The ">" must be the first thing after the indentation but needs no text behind it. In "x >
    // y" it is ordinary text.
    const std::vector<BoolCase> quotes = {
        {">", true},    {"   > x", true}, {"    > x", false}, {"", false},
        {"   ", false}, {"\t> x", false}, {"x > y", false},
    };
    for (const BoolCase& c : quotes) {
        EXPECT_EQ(is_blockquote_marker(c.line), c.expected) << c.line;
    }
    // The label must not be empty, yet a lone "]" is a label, so "[^]]: x" passes while "[^]: x"
    // fails. One ideographic space is accepted as indentation and two are not.
    const std::vector<BoolCase> footnotes = {
        {"[^1]: note", true},
        {"   [^a]: x", true},
        {"    [^a]: x", false},
        {"[^a] x", false},
        {"[a]: x", false},
        {"[^]: x", false},
        {"[^]]: x", true},
        {"\xE3\x80\x80[^a]: x", true},
        {"\xE3\x80\x80\xE3\x80\x80[^a]: x", false},
    };
    for (const BoolCase& c : footnotes) {
        EXPECT_EQ(is_footnote_definition(c.line), c.expected) << c.line;
    }
}

TEST(BlockStartTest, CodeFenceOpeners) {
    // An empty run means that the line must not open a fence. The fence character is then not
    // compared, and the 0 in those rows is only a filler.
    struct Case {
        std::string_view line;
        std::optional<std::size_t> run;
        char fence;
    };
    // The run length leaves out the indentation and the info string, so "   ~~~~ python" gives 4.
    // The other fence character may follow in the info string, as in "```js ~~~", without changing
    // the result.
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
        // A mismatch has to end the test here, because the lines below dereference c.run, which is
        // undefined for an empty optional.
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
    // A line opens a div only if something other than colons and blanks follows the first run:
    // "::: :::" is a fence of 3 but no opener. Colons at the end do not add to the count, so "::::
    // x ::::" gives 4. With four spaces of indentation or fewer than three colons the count is 0.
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

// The marker and content are compared only when a heading is expected, so rows without one leave
// both empty.
struct HeadingCase {
    std::string_view text; // the heading is on the last line
    bool heading;
    std::string_view marker;
    std::string_view content;
};

// One to six "#" make a marker, and a space, a TAB or the line end must follow. That is why "#5
// bolts" and "#hashtag" are text and seven signs are no heading.
TEST(BlockStartTest, AtxHeadings) {
    // A closing run of "#" is cut off only when whitespace stands before it: "## word ##   "
    // yields "word", while "# word#" keeps its sign. The limit of three spaces is counted after a
    // byte order mark, so the mark with three spaces passes and with four it does not.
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
        // The index of the last line. The row ending in a newline expects "## Second ##" here,
        // which holds only if a final newline adds no empty line. The subtraction needs at least
        // one line, since it would wrap around on zero.
        const std::size_t last = source.lines.size() - 1;
        const std::optional<AtxHeading> heading = parse_atx_heading(source, last);
        // Both outcomes have to agree before going on: a heading where none is expected would
        // otherwise be compared with the empty marker and content of its row.
        ASSERT_EQ(heading.has_value(), c.heading) << c.text;
        if (!heading) {
            continue;
        }
        // The offsets count from the start of the whole source and not from the line. In the row
        // that begins with "first\n" the marker starts at 6.
        EXPECT_EQ(range_text(source.text, heading->marker_start, heading->marker_end), c.marker)
            << c.text;
        EXPECT_EQ(range_text(source.text, heading->content_start, heading->content_end), c.content)
            << c.text;
    }
}

// A heading without text still reports a content range. It is empty and lies at the end of the
// line, not right behind the marker, so in "# ###" it comes after the closing run.
TEST(BlockStartTest, EmptyHeadingContentSitsAtTheLineEnd) {
    for (const std::string_view text : {"#", "##   ", "# ###", "x\n#\n"}) {
        const Source source = source_from_text(std::string(text));
        // Line indexes start at 0, and the text beginning with "x" is the one with its heading on
        // the second line.
        const std::size_t last = text.starts_with("x") ? 1 : 0;
        const std::optional<AtxHeading> heading = parse_atx_heading(source, last);
        // The checks below read through the optional, so a missing heading must stop the test
        // first.
        ASSERT_TRUE(heading.has_value()) << text;
        EXPECT_EQ(heading->content_start, heading->content_end) << text;
        EXPECT_EQ(heading->content_end, source.lines[last].content_end) << text;
    }
}

TEST(BlockStartTest, ThematicBreaks) {
    // At least three markers of the same kind are needed, which rules out "--" and "-*-".
    // Indentation has no limit here: eight spaces before "* * *" still give a break, so a caller
    // that wants indented code told apart must test for it separately. Byte order marks in front
    // are skipped, even two of them with a space behind.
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
    // The marks "-", ":" and "=" may be mixed, and blanks around them are ignored. "--" is too
    // short, yet "  = =  " passes with two marks and the blank between them.
    const std::vector<BoolCase> rules = {
        {":::", true}, {" -:= \t", true}, {"--", false}, {"-- x", false}, {"  = =  ", true},
    };
    for (const BoolCase& c : rules) {
        EXPECT_EQ(is_rule_line(c.line), c.expected) << c.line;
    }
    // There must be at least two groups, so "-------" fails, and a group of two such as the last
    // one in "--- --" is too short. Colons may edge a group but cannot make one up, as ":::"
    // shows. An ideographic space separates groups like a blank.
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
    // A line that is no border must report zero segments, so the segments can be compared in every
    // row.
    struct BorderCase {
        std::string_view line;
        bool border;
        std::size_t segments;
    };
    // Segments are the filled stretches between "+" signs, and an empty stretch is not counted:
    // "+--++--+" has a gap in the middle and gives 2. "++" has nothing filled and is no border. A
    // border must also end in "+", which "+---" does not.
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
        // An empty optional means the line has no quoted text to offer. An empty string means it
        // is a quote with nothing in it, and callers have to keep the two apart.
        std::optional<std::string_view> content;
    };
    // One space after a ">" belongs to the marker. ">    four" therefore has three spaces left and
    // gives "four", while "> >     text" has four left and is code. A TAB behind a marker also
    // gives no content. Later ">" signs stay in the text, as in "a > b".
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
    // The two markers with a blank behind each take four bytes, so the content begins at offset 4
    // of the same buffer.
    EXPECT_EQ(strip_quote_markers(line)->data(), line.data() + 4);
}

TEST(BlockStartTest, ListItemContentAndTaskWindows) {
    struct Case {
        std::string_view line;
        // Where the content of the item starts, counted from the start of the line. It is empty
        // when the line is no list item.
        std::optional<std::size_t> content;
        std::optional<std::size_t> window_from; // window_to is always from + 4
    };
    // A checkbox counts only if a blank or the line end follows its "]". The content then starts
    // behind the box and its blanks, as in "  * [X]   spaced", where it is at 10. The window
    // starts one place after the position behind "]", here 8, however many blanks follow. For "- [
    // ]", which is 5 long, the window runs from 6 to 10, so it can lie beyond the line and must
    // not be used as an index unchecked.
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
        // The rows without a window hold an empty optional, so the test must stop on a mismatch
        // before window_from is dereferenced below.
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
    // The name comes back as written, with its case kept. A line that also closes the tag gives
    // nothing, and the end tag is matched without regard to case and with blanks before its ">",
    // as in "</DIV >". "</divx>" closes another name, so "div" is still returned. Self-closing
    // tags, autolinks, comments and end tags give nothing.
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
    // These are tags whose ">" is still to come on a later line, so "<div" passes and "<div>" does
    // not. That is the reverse of html_block_tag, which returns nothing for "<div". A ":", "@" or
    // "." right after the name refuses the line, while a no-break space ends the name like a
    // blank.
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
    // The name is given in lower case and matched in any case. Blanks may stand between the name
    // and ">", but nothing else may. The search goes on after a tag that does not fit:
    // "</di></div>" is still found.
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
    // Inside the braces stand "#id", ".class", "key=value" or a lone "-", and at least one of them
    // is needed. A value in double quotes may contain blanks and must be closed, while single
    // quotes are refused. An empty name, key or value spoils the whole line, and so does a bare
    // word.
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
    // The table below keeps pointers to these two vectors, so they have to stay alive and unmoved
    // until the loop has finished.
    const std::vector<DelimiterPair> braces = {{"{", "}"}};
    const std::vector<DelimiterPair> jinja = {{"{%", "%}"}, {"{{", "}}"}};
    struct Case {
        std::string_view line;
        const std::vector<DelimiterPair>* pairs;
        bool expected;
    };
    // One template tag must cover the line from its first to its last non-blank character, so "{a}
    // {b}" and "{{ a }} tail" fail. Nesting is allowed, as in "{a {b} c}", but "{%%}" has nothing
    // inside and fails. The answer depends on the pairs passed in: "{{x}}" is refused with the
    // single braces and accepted with the jinja pairs.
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
    // Without delimiter pairs there is nothing a line could open with, so no line counts as a
    // template.
    EXPECT_FALSE(is_template_line("{x}", {}));
}

TEST(BlockStartTest, LinesThatInterruptAParagraph) {
    // Four spaces or a TAB in the indentation interrupt a paragraph even when nothing follows,
    // while three spaces do not. Headings, quotes and items such as "- word" or "1. word" give
    // false, although they start blocks, so this test alone does not find every block start.
    // parser_reads_block_start in the agreement test combines it with the tests for those. Of the
    // bullets shown, "+" does count here.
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

namespace tovrin {
namespace core_wrap_markdown_marker_test {
namespace {

TEST(ParseListMarker, FindsEachFormWithItsLength) {
    // The length covers the marker with its brackets and closing punctuation but not the
    // whitespace behind it: "(iv) x" gives 4 and "(@good) x" gives 7. Letters count as a marker
    // when they form a Roman numeral or stand alone, which is why "A. Smith" is one.
    const std::pair<std::string_view, std::uint64_t> cases[] = {
        {"-", 1},
        {"- x", 1},
        {"*\tx", 1},
        {"+\nx", 1},
        {"1. x", 2},
        {"42) x", 3},
        {"123456789012. x", 13}, // no upper limit on digits
        {"(12) x", 4},
        {"(iv) x", 4},
        {"(c) x", 3},
        {"(IV) x", 4},
        {"iv. x", 3},
        {"iv) x", 3},
        {"B) x", 2},
        {"A. Smith", 2},
        {"mcmxc. x", 6},
        {"Q. x", 2},
        // pandoc's example lists, numbered across the document.
        {"(@) x", 3},
        {"(@good) x", 7},
        {"(@my-label_2)\tx", 13},
        {"@. x", 2},
        {"@smith2020. Says", 11},
        {"@x) y", 3},
        {"(@good_one-2) x", 13},
        {"@x) x", 3},
    };
    for (const auto& [text, length] : cases) {
        const auto marker = parse_list_marker(text);
        // The value is read through the optional on the next line, so a missing marker has to end
        // the test.
        ASSERT_TRUE(marker.has_value()) << text;
        EXPECT_EQ(*marker, length) << text;
    }
}

TEST(ParseListMarker, RefusesWhatOnlyLooksLikeAMarker) {
    // A bullet may end the text, but "1." and "i." may not: they need whitespace behind them.
    // Inside parentheses the run has a limit, so nine digits fail there, although twelve pass in
    // "123456789012. x". A label opened with "(@" must be closed by ")" and then whitespace, which
    // refuses "(@x). y" and "(@ok.x) y".
    const std::string_view cases[] = {
        "",
        "-x",
        "--",
        "**",
        "1.", // nothing after the period
        "i.", // nothing after the period
        "1.x",
        "1 x",
        "iiii. x",
        "ab. x",
        "(1a) x",
        "(abcdefghi) x",
        "(123456789) x", // run of nine
        "(iv)x",
        "(iv)",
        "(",
        "()",
        "( x",
        "(ab) x",
        "1\v x",       // vertical tab is not ASCII whitespace
        "\xC3\xA9. x", // a non-ASCII letter
        "x\xC2\xA0. x",
        "(@)x",
        "(@ok.x) y", // a citation in parentheses
        "(@o:k) y",
        "(@x). y",
        "@x y",
        "@x.y z",
        "(@x",
        "(@ ) x",
        "(@a.b) x", // a citation to pandoc
        "(@.) x",
        "@ x",
        "@x x",
    };
    for (const std::string_view text : cases) {
        EXPECT_FALSE(parse_list_marker(text).has_value()) << text;
    }
}

TEST(IsRomanNumeral, AcceptsOnlyCanonicalNumeralsAndSingleLetters) {
    // Any single letter is accepted, numeral or not, and upper and lower case may be mixed. Longer
    // runs must be in canonical form, so "iiii" and "il" fail. "mmmm" passes, so it is the length
    // that rules out "MMMMDCCCL", not its four leading letters.
    const std::pair<std::string_view, bool> cases[] = {
        {"iv", true},         {"IV", true},  {"Iv", true},   {"xii", true},      {"mcmxc", true},
        {"mmmm", true},       {"Q", true},   {"z", true},    {"MMMDCCCL", true}, // eight letters
        {"iiii", false},      {"vx", false}, {"iix", false}, {"IIX", false},     {"", false},
        {"MMMMDCCCL", false}, // nine letters
        {"ab", false},        {"i1", false}, {"1", false},   {"vv", false},      {"il", false},
    };
    for (const auto& [letters, expected] : cases) {
        EXPECT_EQ(is_roman_numeral(letters), expected) << letters;
    }
}

TEST(StartsBlockMarker, RecognisesEveryBlockStart) {
    // One TAB before "#" is accepted, so a TAB does not count as four columns here, unlike in
    // list_marker_after_indent, which refuses it. Hyphens between no-break spaces open a block
    // too, although is_thematic_break says no to the same line. An inline tag such as "<span>"
    // counts because it is alone on its line.
    const std::string_view opens[] = {
        "# Title",
        "###### Six",
        "######",
        "#",
        "   # three spaces",
        "\t# one tab",
        "---",
        "- - -",
        "* * *",
        "___",
        "-\xC2\xA0-\xC2\xA0-", // hyphens between no-break spaces
        "> quote",
        ">",
        "```",
        "~~~ python",
        "$$",
        "\\[ x",
        "| a | b |",
        ": definition",
        "~ definition",
        "\\begin{align}",
        "Table: caption",
        "<!-- comment",
        "<!DOCTYPE html>",
        "<?php",
        "<DIV class=\"x\">",
        "</p>",
        "<span>",
        "<custom-tag>  ",
        "[label]: https://example.com",
        "[^note]: text",
        "[a [b] c]: /url", // nested brackets: a label to pandoc
        "[`a]`]: /url",    // a code span's "]" does not close pandoc's label
        "[a\\]]: /url",
        "- item",
        "12. item",
        "(iv) item",
        "A. Smith",
    };
    for (const std::string_view text : opens) {
        EXPECT_TRUE(starts_block_marker(text)) << text;
    }
}

TEST(StartsBlockMarker, LeavesProseAlone) {
    // The line is judged by itself, without regard to a paragraph above it. "--" is therefore
    // prose here, while continuation_starts_block refuses it as an underline. "<div" differs in
    // the same way. A label needs its colon right after the closing bracket, so "[V8][]: the
    // engine" is a reference link and not a definition.
    const std::string_view prose[] = {
        "",
        "   ",
        " \t ",
        "    # four spaces",
        "\t\t\t\t# four tabs",
        "#######",
        "#hashtag",
        "-*-",
        "--",
        "-- x",
        "__",
        "** bold",
        "plain words",
        "<span>text</span>",
        "<em>x",
        "<div", // no ">" anywhere
        "[link](url)",
        "[label] text",
        // A reference link before a colon; no reader closes a label there.
        "[see] this text]: later",
        "[V8][]: the engine",
        "[`exec()`][]: runs a shell",
        "[a\\]: escaped",
        "e.g. this",
        "iiii. x",
        "Tables: plural",
        "1.5 apples",
        "$5",
        "\\(x\\)",
        "~~strike~~",
        "~x",
        "``code``",
    };
    for (const std::string_view text : prose) {
        EXPECT_FALSE(starts_block_marker(text)) << text;
    }
}

TEST(LineStartsBlockMarker, JoinsTheWordsWithSingleSpacesIntoTheBuffer) {
    // The buffer starts with old text so that the check for "- yes" shows it is replaced and not
    // appended to.
    std::string buffer = "left over";
    const std::vector<std::string_view> item = {"-", "yes"};
    EXPECT_TRUE(line_starts_block_marker(item, buffer));
    EXPECT_EQ(buffer, "- yes");
    // The break reads as one only once the words are joined.
    const std::vector<std::string_view> rule = {"*", "*", "*"};
    EXPECT_TRUE(line_starts_block_marker(rule, buffer));
    // A dash behind the first word is no marker. The same dash would open an item if the line were
    // broken just before it.
    const std::vector<std::string_view> prose = {"Go.", "-", "Yes"};
    EXPECT_FALSE(line_starts_block_marker(prose, buffer));
    // A lone "--" would underline the line before it.
    EXPECT_TRUE(line_starts_block_marker(std::vector<std::string_view>{"--"}, buffer));
    // "1." is a marker followed by a word and alone on its line (an empty
    // item), not when glued to a word.
    EXPECT_TRUE(line_starts_block_marker(std::vector<std::string_view>{"1."}, buffer));
    EXPECT_FALSE(line_starts_block_marker(std::vector<std::string_view>{"1.x"}, buffer));
    EXPECT_TRUE(line_starts_block_marker(std::vector<std::string_view>{"1.", "x"}, buffer));
    // No words make an empty line, which starts no block. The buffer must be emptied as well, or
    // the words of the call before would still be in it.
    EXPECT_FALSE(line_starts_block_marker(std::vector<std::string_view>{}, buffer));
    EXPECT_EQ(buffer, "");
}

// Words of lines whose answer depends on text far from their start: the
// answer must equal starts-block of the whole joined line.
TEST(LineStartsBlockMarker, AnswersForTheWholeLine) {
    // The rows carry no expected answers. They are compared with continuation_starts_block, whose
    // own answers are fixed by its table further down.
    const std::vector<std::vector<std::string_view>> lines = {
        {"[label", "with", "words]:", "target"},
        {"[label", "with", "words]", "only"},
        {"<span", "class=\"a\">", " "},
        {"<span", "class=\"a\">", "text"},
        {"-", "-", "-", "-"},
        {"*", "*", "-"},
        {"=", "=", "=", "="},
        {"\xC2\xA0", "-", "-", "-"}, // a no-break space is whitespace to a thematic break
        {"\v", "*", "*", "*"},
        {"word", "-", "-", "-"},
        {"1.", "x", "y", "z"},
        {"Table:", "a", "b"},
        {"~", "a", "b"},
        {"  reports/2024/x.pdf", "a", "b"}, // an indented piece of a split link
    };
    // One buffer serves all calls, so text left over from a longer line would show up as a wrong
    // answer for a shorter one.
    std::string buffer;
    const auto check = [&buffer](const std::vector<std::string_view>& words) {
        std::string joined;
        for (std::size_t i = 0; i < words.size(); ++i) {
            // The first word gets no space in front. A piece that is itself a blank stays as it
            // is, so the row ending in " " joins to a line with two blanks at its end.
            joined.append(i == 0 ? "" : " ").append(words[i]);
        }
        EXPECT_EQ(line_starts_block_marker(words, buffer), continuation_starts_block(joined))
            << joined;
    };
    for (const auto& words : lines) {
        check(words);
    }
    // Some pieces matter only together: "[a" followed later by "b]:" makes a label, and "{.a" with
    // "b}" makes an attribute line. The answer then hangs on a word far from the start, which a
    // test of the first word alone would miss.
    const std::string_view pool[] = {
        "-",  "*",   "_", "=", ":", "[a",       "b]:",          "]", "<p>",    "<em>", ">", "x",
        "1.", "iv)", "#", "~", "+", "\xC2\xA0", "\xE3\x80\x80", "|", "Table:", "{.a",  "b}"};
    // A fixed starting state draws the same lines on every run, so a failure can be repeated.
    std::uint64_t state = 99;
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::string_view> words;
        // The multiplication is meant to wrap, which is well defined for an unsigned 64-bit value.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top four bits give 0 to 15, and the remainder by 6 plus 1 makes one to six words.
        // Top bits of 13 leave 1 and so give two words. The empty line cannot come up here.
        const std::uint64_t count = 1 + (state >> 60) % 6;
        for (std::uint64_t i = 0; i < count; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The low bits of this kind of generator repeat after a short period, so the index is
            // taken from the upper 31 bits.
            words.push_back(pool[(state >> 33) % std::size(pool)]);
        }
        check(words);
    }
}

TEST(ContinuationStartsBlock, RefusesLinesThatChangeTheParagraphBefore) {
    // A line filled into a paragraph has a line above it, so this test refuses more than
    // starts_block_marker does. "==" would underline that line, "-:" would make it a table head,
    // and "12." alone would become an empty item. Refusing too little would change the meaning of
    // a re-wrapped paragraph.
    const std::pair<std::string_view, bool> cases[] = {
        // Everything that opens a block.
        {"- Yes", true},
        {"> quoted", true},
        {"1. x", true},
        // A setext underline would make a heading of the line before.
        {"=", true},
        {"==", true},
        {"--", true},
        {"  ===  ", true},
        {"== ==", true}, // a rule line
        {"-- --", true},
        {"-=-", true},
        {"=:", false}, // too short for a rule line, no underline
        // A delimiter row would make a table head of the line before.
        {"-:", true},
        {"-|", true},
        {":-", true},
        {"-: | :-:", true},
        {"-x", false},
        {"=x", false},
        {"== x", false},
        // A "~" definition marker would make a term of the line before.
        {"~ definition", true},
        {"~\tdefinition", true},
        {"~~ strike", false},
        {"~x", false},
        // Lines the block parser takes as the end of a paragraph.
        {"+5 points", true},
        {"#. item", true},
        {"{{< video x >}}", true},
        {"{{% note %}}", true},
        {"<div", true},
        {"</div>", true},
        {"   +1", true},
        // A tag left open on its line starts a block kept as written.
        {"<g>#", true},
        {"<i>y", true},
        {"<i>y</i> z", false},
        {"<httpk \\", true},
        {"{{ value }}", false},
        {"#hashtag", false},
        {"plain words", false},
        // A list marker alone on its line is an empty item to pandoc.
        {"R.", true},
        {"iv)", true},
        {"12.", true},
        {"  B.  ", true},
        {"(@silverwind)", true}, // a credit at the end of an item
        {"@gaborcsardi)", true},
        {"@mujx.", true},
        {"(@x). and", false},
        {"R.C.", false},
        {"etc.", false},
        {"e.g. this", false},
        {"C++ code", false},
        {"", false},
        // Lines starting with a letter, a digit, a link, a code span or
        // emphasis, which the test settles by their first bytes.
        {"Table: results", true},
        {"Tables: results", false},
        {"2024 was", false},
        {"2024. was", true},
        {"a) b", true},
        {"ab) b", false},
        {"x1. b", false},
        {"[x]: https://example.com", true},
        {"[x] and [y]: z", false},
        {"[x][]: z", false},
        {"[x] [y]: z", false},
        {"[x [y]]: z", true},
        {"[x](y) z", false},
        {"```r", true},
        {"`code` x", false},
        {"*emphasis* x", false},
        {"*1 x", false},
        {"** x", false},
        {"* x", true},
        {"***", true},
        {"* * *", true},
        // A run of "*" before other text: a changelog's "**doc**:", bold
        // credits. What follows the run decides whether it can be a rule or
        // a bullet.
        {"**doc**: add", false},
        {"***strong*** x", false},
        {"**(SEMVER-MINOR)** x", false},
        {"*", true},
        {"**", false},
        {"*** *", true},
        {"**\t*", true},
        {"*-*", false},
        {"**_x_** y", false},
        {"*\u00a0x", false},
        // The block parser looks past a form feed, a no-break space and
        // U+FEFF before some block starts: so does this test.
        {"\f:::", true},
        {"\u00a0::: note", true},
        {" \u00a0:::", true},
        {"\u00a0[^a]: x", true},
        {"\ufeff---", true},
        {"\ufeff\ufeff***", true},
        {"\ufeff## x", true},
        {"\u00a0x y", false},
        {"\ufeffword", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(continuation_starts_block(text), expected) << text;
    }
}

TEST(StartsWithStarRunBeforeText, NeedsPrintableAsciiOtherThanRuleMarksAfterTheRun) {
    // After the run of "*" a printable ASCII character must follow that is neither a blank nor one
    // of the rule marks "-" and "_". False is not a claim that the line opens a block: "*-" gives
    // false, and "*-*" opens none either.
    const std::pair<std::string_view, bool> cases[] = {
        {"*a", true},  {"**doc**:", true}, {"***1", true},     {"*(x)", true}, {"*~", true},
        {"", false},   {"*", false},       {"***", false},     {"* a", false}, {"*\ta", false},
        {"*-", false}, {"*_a", false},     {"*\u00e9", false}, {"a*", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(starts_with_star_run_before_text(text), expected) << text;
        // The promise behind the name: such a line never opens a block,
        // whatever comes after its first word.
        if (expected) {
            // These endings look like a bullet, a rule, an ordered item and a hard line break. For
            // "*a" the second one gives "*a - x", which must stay prose.
            for (const std::string_view rest : {"", " - x", " * * *", " 1. y", " \\"}) {
                const std::string line = std::string(text) + std::string(rest);
                // Both functions are asked, because the promise has to hold for a line on its own
                // as well as for one below a paragraph.
                EXPECT_FALSE(continuation_starts_block(line)) << line;
                EXPECT_FALSE(starts_block_marker(line)) << line;
            }
        }
    }
}

TEST(TableDelimiterCells, CountsTheCellsOfADelimiterRow) {
    // The result is the number of cells, or empty when the line is no delimiter row. A pipe or a
    // colon is needed besides the hyphens. Pipes at the edges add no cell, so "|---|---|" gives 2.
    // A cell takes at most one colon at each end with no blank inside, which refuses "-::" and ":
    // - :".
    const std::pair<std::string_view, std::optional<std::size_t>> cases[] = {
        {"|---|---|", 2},
        {"| :-- | --: |", 2},
        {"-:", 1},
        {":-", 1},
        {":-:", 1},
        {"-|", 1},
        {"|-", 1},
        {"-:|-", 2},
        {" \t-: |\t", 1},
        // Hyphens alone are a setext underline or a rule.
        {"---", std::nullopt},
        {"-", std::nullopt},
        {"|", std::nullopt},
        {"||", std::nullopt},
        {"-||-", std::nullopt}, // an empty cell
        {"-::", std::nullopt},
        {": - :", std::nullopt},
        {"-x|", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(table_delimiter_cells(text), expected) << text;
    }
}

TEST(TableRowCells, SplitsOnPipesThatAreNotEscaped) {
    // Pipes at the edges only frame the row: "| a | b |" has three pipes and two cells, and "a |"
    // has one. Backslashes pair off from the left, so after two of them the pipe splits the row
    // again.
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"a", 1},         {"| a |", 1},   {"a | b", 2},
        {"| a | b |", 2}, {"a \\| b", 1}, // an escaped pipe is text
        {"a \\\\| b", 2},                 // an escaped backslash before it is not
        {"a `|` b", 2},                   // a code span does not protect it
        {"a |", 1},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(table_row_cells(text), expected) << text;
    }
}

TEST(StartsHtmlBlock, TellsBlockTagsFromInlineTags) {
    // A block tag counts whatever follows it, as in "<figcaption>text", while an inline tag counts
    // only if nothing but blanks follow. The ">" must be on the line, so "<div" fails here
    // although is_open_tag_line accepts it. The tag must also come first, and a backslash before
    // it makes it text.
    const std::pair<std::string_view, bool> cases[] = {
        {"<!-- x -->", true},
        {"<?xml version=\"1.0\"?>", true},
        {"<TABLE border=\"1\">", true},
        {"</div>", true},
        {"<figcaption>text", true},
        {"<blockquote>", true},
        {"<span>", true}, // alone on its line
        {"<span> \t", true},
        {"<span>text", false},
        {"<a href=\"x\">link</a>", false},
        {"<div", false},      // no ">"
        {"< div>", false},    // no tag
        {"<x@y.org>", false}, // an autolink is no tag
        {"text <div>", false},
        {"\\<div>", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(starts_html_block(text), expected) << text;
    }
}

TEST(StartsNestedBlock, KnowsTheNestedStarts) {
    // Quotes and headings are not among these starts, so a caller that cares about them has to ask
    // separately. The double braces need "<" or "%" behind them, which leaves "{{ x }}" as text.
    const std::pair<std::string_view, bool> cases[] = {
        {"| a |", true},        {"```r", true},        {"~~~", true},
        {"$$", true},           {"\\[", true},         {"\\begin{x}", true},
        {":::", true},          {"::: {.note}", true}, {"{{< video >}}", true},
        {"{{% note %}}", true}, {"- x", true},         {"1) x", true},
        {"> quote", false},     {"# heading", false},  {"::", false},
        {"{{ x }}", false},     {"text", false},       {"", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(starts_nested_block(text), expected) << text;
    }
}

TEST(IndentedNestedBlock, CountsSpacesAndTestsWhatFollows) {
    struct Case {
        std::string_view text;
        bool opens;
        // The number of leading spaces, reported even when no block opens, as the 2 for "  text"
        // shows.
        std::uint64_t spaces;
    };
    // Counting stops at the first character that is not a space, but further whitespace is skipped
    // before the block test, so " \t- x" opens with a count of 1. At least one space is needed,
    // and "\t- x" gives 0 and does not open. The row with the no-break space is split into two
    // literals because a hex escape takes in every hex digit that follows, and "\xA0" would
    // swallow the "1".
    const Case cases[] = {
        {"- x", false, 0},   // not indented
        {"\t- x", false, 0}, // a TAB is not a space here
        {"  - x", true, 2},
        {"    ```", true, 4},
        {" \t- x", true, 1}, // further whitespace is skipped
        {"  \xC2\xA0"
         "1. x",
         true, 2},
        {"   ", false, 3},            // blank
        {"  \xE3\x80\x80", false, 2}, // ideographic space only
        {"  text", false, 2},
    };
    for (const Case& c : cases) {
        const IndentedNestedBlock result = indented_nested_block(c.text);
        EXPECT_EQ(result.opens, c.opens) << c.text;
        EXPECT_EQ(result.spaces, c.spaces) << c.text;
    }
}

} // namespace
} // namespace core_wrap_markdown_marker_test
} // namespace tovrin
