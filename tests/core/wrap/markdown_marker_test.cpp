#include "core/wrap/markdown_marker.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_markdown_marker_test {
namespace {

TEST(ParseListMarker, FindsEachFormWithItsLength) {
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
        ASSERT_TRUE(marker.has_value()) << text;
        EXPECT_EQ(*marker, length) << text;
    }
}

TEST(ParseListMarker, RefusesWhatOnlyLooksLikeAMarker) {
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
        "[see] this text]: later",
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
    std::string buffer = "left over";
    const std::vector<std::string_view> item = {"-", "yes"};
    EXPECT_TRUE(line_starts_block_marker(item, buffer));
    EXPECT_EQ(buffer, "- yes");
    // The break reads as one only once the words are joined.
    const std::vector<std::string_view> rule = {"*", "*", "*"};
    EXPECT_TRUE(line_starts_block_marker(rule, buffer));
    const std::vector<std::string_view> prose = {"Go.", "-", "Yes"};
    EXPECT_FALSE(line_starts_block_marker(prose, buffer));
    // A lone "--" would underline the line before it.
    EXPECT_TRUE(line_starts_block_marker(std::vector<std::string_view>{"--"}, buffer));
    // "1." is a marker followed by a word and alone on its line (an empty
    // item), not when glued to a word.
    EXPECT_TRUE(line_starts_block_marker(std::vector<std::string_view>{"1."}, buffer));
    EXPECT_FALSE(line_starts_block_marker(std::vector<std::string_view>{"1.x"}, buffer));
    EXPECT_TRUE(line_starts_block_marker(std::vector<std::string_view>{"1.", "x"}, buffer));
    EXPECT_FALSE(line_starts_block_marker(std::vector<std::string_view>{}, buffer));
    EXPECT_EQ(buffer, "");
}

// Words of lines whose answer depends on text far from their start: the
// answer must equal starts-block of the whole joined line.
TEST(LineStartsBlockMarker, AnswersForTheWholeLine) {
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
    std::string buffer;
    const auto check = [&buffer](const std::vector<std::string_view>& words) {
        std::string joined;
        for (std::size_t i = 0; i < words.size(); ++i) {
            joined.append(i == 0 ? "" : " ").append(words[i]);
        }
        EXPECT_EQ(line_starts_block_marker(words, buffer), continuation_starts_block(joined))
            << joined;
    };
    for (const auto& words : lines) {
        check(words);
    }
    const std::string_view pool[] = {
        "-",  "*",   "_", "=", ":", "[a",       "b]:",          "]", "<p>",    "<em>", ">", "x",
        "1.", "iv)", "#", "~", "+", "\xC2\xA0", "\xE3\x80\x80", "|", "Table:", "{.a",  "b}"};
    std::uint64_t state = 99;
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::string_view> words;
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::uint64_t count = 1 + (state >> 60) % 6;
        for (std::uint64_t i = 0; i < count; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            words.push_back(pool[(state >> 33) % std::size(pool)]);
        }
        check(words);
    }
}

TEST(ContinuationStartsBlock, RefusesLinesThatChangeTheParagraphBefore) {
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
        {"[x] and [y]: z", true},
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
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(continuation_starts_block(text), expected) << text;
    }
}

TEST(StartsWithStarRunBeforeText, NeedsPrintableAsciiOtherThanRuleMarksAfterTheRun) {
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
            for (const std::string_view rest : {"", " - x", " * * *", " 1. y", " \\"}) {
                const std::string line = std::string(text) + std::string(rest);
                EXPECT_FALSE(continuation_starts_block(line)) << line;
                EXPECT_FALSE(starts_block_marker(line)) << line;
            }
        }
    }
}

TEST(TableDelimiterCells, CountsTheCellsOfADelimiterRow) {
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
        std::uint64_t spaces;
    };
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
