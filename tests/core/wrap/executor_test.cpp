// The paragraph wrap executor in every wrap mode: sentences and their
// abbreviations, limits after prefixes, hard-break runs, plan choices and
// fallbacks, nested plans and documents, and the block-start guard, which
// holds for every written line in every mode and leaves the block as read
// when no safe layout exists.
#include "core/markdown/embedded_markdown.h"
#include "core/wrap/executor.h"
#include "core/wrap_mode.h"
#include "support/wrap_result_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_executor_test {
namespace {

using testing::wrap_result_text;

FormatOptions options_for(WrapMode mode) {
    FormatOptions options;
    options.wrap = mode;
    return options;
}

constexpr WrapMode kNone{WrapKind::None, 0};
constexpr WrapMode kParagraph{WrapKind::Paragraph, 0};
constexpr WrapMode kSentence{WrapKind::Sentence, 0};
WrapMode column(std::uint64_t width) {
    return WrapMode{WrapKind::Column, width};
}
WrapMode sentence_column(std::uint64_t width) {
    return WrapMode{WrapKind::SentenceColumn, width};
}

// The plan of a top-level paragraph as the paragraph planner makes it.
WrapPlan plain_plan(std::string_view text) {
    WrapPlan plan = new_paragraph_plan(text, text, "", "", "", false, false, true);
    plan.paragraph_single_line = text.find_first_of("\r\n") == std::string_view::npos;
    return plan;
}

// The plan of a paragraph inside a list item or quote: prefixes, a final
// line break forced.
WrapPlan prefixed_plan(std::string_view text, std::string_view first,
                       std::string_view continuation) {
    return new_paragraph_plan(text, text, first, continuation, "\n", true, false, false);
}

std::optional<std::string> wrapped(WrapPlan& plan, std::string_view text, WrapMode mode) {
    const std::optional<WrapResult> result =
        wrap_markdown_paragraph(plan, text, options_for(mode), {});
    if (!result) {
        return std::nullopt;
    }
    return wrap_result_text(*result, text);
}

std::optional<std::string> wrapped_plain(std::string_view text, WrapMode mode) {
    WrapPlan plan = plain_plan(text);
    return wrapped(plan, text, mode);
}

TEST(ExecutorSentences, EndsSentence) {
    const struct {
        std::string_view word;
        bool ends;
    } cases[] = {
        {"One.", true},    {"three!", true}, {"why?", true}, {"\"Done.\"", true},
        {"(end.)", true},  {"[x.]}'", true}, {"Mr.", true},  {"word", false},
        {"", false},       {"))\"'", false}, {"3.5", false}, {"e.g.", true},
        {"wait...", true}, {"a.)b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ends_sentence(c.word), c.ends) << c.word;
    }
}

TEST(ExecutorSentences, EndsWithAbbreviation) {
    const struct {
        std::string_view word;
        bool ends;
    } cases[] = {
        {"e.g.", true},    {"E.G.", true},         {"(e.g.", true},
        {"(e.g.)", false}, {"g.", false},          {"ie.g.", true},
        {"e.g.,", false},  {"\xC3\xA9.g.", false}, {"x\xC3\xA9.g", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ends_with_abbreviation(c.word, "e.g."), c.ends) << c.word;
    }
    EXPECT_TRUE(ends_with_abbreviation("I.E.", "i.e."));
}

struct ModeCase {
    std::string_view name;
    std::string_view text;
    WrapMode mode;
    std::optional<std::string_view> expected; // nothing: the block is written as read
};

void run_cases(std::span<const ModeCase> cases) {
    for (const ModeCase& c : cases) {
        const std::optional<std::string> out = wrapped_plain(c.text, c.mode);
        if (!c.expected) {
            EXPECT_FALSE(out.has_value()) << c.name << ": " << out.value_or("");
            continue;
        }
        ASSERT_TRUE(out.has_value()) << c.name;
        EXPECT_EQ(*out, *c.expected) << c.name;
    }
}

TEST(ExecutorModes, PlainParagraphsInEveryMode) {
    const ModeCase cases[] = {
        {"none copies lines", "one  two \nthree   four", kNone, "one  two\nthree   four"},
        {"paragraph joins lines", "one  two\nthree\n  four", kParagraph, "one two three four"},
        {"paragraph keeps a hard break", "alpha  \nbeta", kParagraph, "alpha \\\nbeta"},
        {"sentence per line", "One. Two three! Four", kSentence, "One.\nTwo three!\nFour"},
        {"sentence joins lines first", "One\ntwo. Three\nfour.", kSentence,
         "One two.\nThree four."},
        {"e.g. continues", "See e.g. this one. Next", kSentence, "See e.g. this one.\nNext"},
        {"E.G. continues", "See E.G. this one. Next", kSentence, "See E.G. this one.\nNext"},
        {"i.e. continues", "That is, i.e. the end. Yes", kSentence, "That is, i.e. the end.\nYes"},
        {"(e.g.) ends", "See (e.g.) this one.", kSentence, "See (e.g.)\nthis one."},
        {"quoted end", "He said \"Done.\" Then left", kSentence, "He said \"Done.\"\nThen left"},
        {"Mr. ends", "Ask Mr. Smith", kSentence, "Ask Mr.\nSmith"},
        {"column greedy", "aaaa bbbbb cc dd", column(10), "aaaa bbbbb\ncc dd"},
        {"column long word alone", "ab cdefghijklmn op", column(10), "ab\ncdefghijklmn\nop"},
        {"column hard break", "aaa bbb  \nccc ddd eee", column(7), "aaa bbb \\\nccc ddd\neee"},
        {"trailing spaces are no hard break", "aaa\nbbb  ", kParagraph, "aaa bbb"},
        {"trailing spaces, column", "aaa  \nbbb  ", column(72), "aaa \\\nbbb"},
        {"final backslash stays", "aaa\nbbb\\", column(72), "aaa bbb\\"},
        {"backslash hard break", "aaa\\\nbbb", column(72), "aaa\\\nbbb"},
        {"sentence-column", "One two three four. Five six.", sentence_column(11),
         "One two\nthree four.\nFive six."},
        {"sentence hard break", "One. Two  \nThree. Four", kSentence, "One.\nTwo \\\nThree.\nFour"},
        {"escape counted in the column", "1.\nfoo bar", column(6), "1.\nfoo\nbar"},
        {"escape fits the column", "+ foo\nbar", column(7), "\\+ foo\nbar"},
        {"escape, sentence-column", "- aa bb. cc", sentence_column(8), "\\- aa\nbb.\ncc"},
        {"long link split", "a b [the report](reports/2024/annual-summary-of-the-whole-year.pdf)",
         column(20), "a b [the report](\n  reports/2024/annual-summary-of-the-whole-year.pdf\n)"},
        {"long link kept whole beside a raw <",
         "a < [the report](reports/2024/annual-summary-of-the-whole-year.pdf)", column(20),
         "a <\n[the report](reports/2024/annual-summary-of-the-whole-year.pdf)"},
        {"lone backtick", "a ` b", column(72), std::nullopt},
        {"lone dollar", "costs $ 5", kSentence, std::nullopt},
    };
    run_cases(cases);
}

// The block-start guard on every written line, in every mode: where no word
// can move to make a line safe, the paragraph is written as read.
// A plain paragraph whose first line is escaped: the escape counts in the
// width, so wrapping the output again gives the same output.
TEST(ExecutorModes, EscapedFirstLineIsStable) {
    const struct {
        std::string_view text;
        WrapMode mode;
    } cases[] = {
        {"1.\nfoo bar", column(6)},          {"+ foo\nbar", column(7)},
        {"- aa bb cc dd", column(7)},        {"# aa bb cc", column(7)},
        {"- aa bb. cc", sentence_column(8)}, {"> aa bb", column(4)},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> once = wrapped_plain(c.text, c.mode);
        ASSERT_TRUE(once.has_value()) << c.text;
        std::size_t start = 0;
        while (start <= once->size()) {
            const std::size_t end = std::min(once->find('\n', start), once->size());
            EXPECT_LE(end - start, c.mode.width) << c.text << " -> " << *once;
            start = end + 1;
        }
        EXPECT_EQ(wrapped_plain(*once, c.mode), once) << c.text;
    }
}

// An escape that would change what the first line says: the paragraph is
// written as read. A backslash before a letter or digit is text; a numbered
// marker that stood alone on the first line makes a list item of the line
// below to pandoc whatever is escaped; and an escaped hyphen breaks up
// pandoc's "---" (em dash) and "--" (en dash).
TEST(ExecutorModes, EscapeThatWouldChangeTheTextLeavesTheParagraph) {
    const ModeCase cases[] = {
        {"digit", "1. foo\nbar", column(7), std::nullopt},
        {"letter marker alone", "A.\nSmith wrote this.", kParagraph, std::nullopt},
        {"letter marker alone, column", "A.\nSmith wrote this.", column(40), std::nullopt},
        {"parenthesised number", "(1)\nfoo", kParagraph, std::nullopt},
        {"example marker", "(@)\nfoo", column(72), std::nullopt},
        {"example marker with a label", "@good.\nfoo", kParagraph, std::nullopt},
        {"em dash alone on the first line", "--- https://example.com/a/long/path/to/it", column(20),
         std::nullopt},
        {"en dash and a hyphen", "-- - https://example.com/a/long/path/to/it", column(20),
         std::nullopt},
        // Punctuation that an escape leaves as it reads.
        {"bullet", "- aa bb. cc", sentence_column(8), "\\- aa\nbb.\ncc"},
        {"definition marker", "~\nfoo bar", kParagraph, "\\~ foo bar"},
        {"heading", "#\nfoo", column(72), "\\# foo"},
    };
    run_cases(cases);
}

// With the canonical rewrite on, an escaped "<" lets the next run tell the
// pairs of "_" that the raw "<" hid ("<e. _>_"): that text would change on
// the next run, so the paragraph is written as read. An escape that reveals
// nothing new leaves the rewrite as it was.
TEST(ExecutorModes, CanonicalEscapeThatRevealsEmphasisLeavesTheParagraph) {
    const struct {
        const char* text;
        WrapMode mode;
        std::optional<std::string> expected;
    } cases[] = {
        {"<e.\n_>_", kParagraph, std::nullopt},
        {"<e.\n_>_", column(72), std::nullopt},
        {"#\nsome _emphasis_", kParagraph, "\\# some *emphasis*"},
    };
    for (const auto& c : cases) {
        FormatOptions options = options_for(c.mode);
        options.canonical = true;
        WrapPlan plan = plain_plan(c.text);
        const std::optional<WrapResult> result = wrap_markdown_paragraph(plan, c.text, options, {});
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.text;
        if (result) {
            EXPECT_EQ(wrap_result_text(*result, c.text), *c.expected) << c.text;
        }
    }
}

// The canonical rewrite is judged on the text as every run reads it,
// whatever its line breaks: read afresh, each break as a space. A space
// after "s_-" lets "_- {`}_" pair in the scan that protects constructs,
// hiding the backtick that opens the code span "`}_V_{_`"; a line break
// there does not. Judged on the lines as read, the "_" around "`h``{`" were
// rewritten only from the broken form, so the text changed again on the run
// after the one that broke it.
TEST(ExecutorModes, CanonicalRewriteReadsTheJoinedText) {
    const std::string_view broken = "s_-\n{`}_V_{_`}_`h``{`_`#`";
    const std::string_view joined = "s_- {`}_V_{_`}_`h``{`_`#`";
    const struct {
        std::string_view text;
        WrapMode mode;
        std::optional<std::string_view> expected;
    } cases[] = {
        {broken, column(1), broken},
        {joined, column(1), broken},
        {broken, kParagraph, joined},
        {joined, column(72), joined},
        {"a `x` _b_\nc", column(1), "a\n`x`\n*b*\nc"},
        // The escaped backtick is text, so "`, `" is a code span and the
        // backtick after "b" opens none: with a space or a line break
        // before "`b`", the paragraph is written as read.
        {"*pts\\`a`, `b`,_cear_.", column(20), std::nullopt},
        {"*pts\\`a`,\n`b`,_cear_.", column(20), std::nullopt},
    };
    for (const auto& c : cases) {
        FormatOptions options = options_for(c.mode);
        options.canonical = true;
        WrapPlan plan = plain_plan(c.text);
        const std::optional<WrapResult> result = wrap_markdown_paragraph(plan, c.text, options, {});
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.text;
        if (result) {
            EXPECT_EQ(wrap_result_text(*result, c.text), *c.expected) << c.text;
        }
    }
}

TEST(ExecutorGuard, NoWrittenLineStartsABlock) {
    const ModeCase cases[] = {
        // A sentence that would start its line like a block stays on the
        // line before it.
        {"sentence: bullet", "Go. - Yes", kSentence, "Go. - Yes"},
        {"sentence: ordered", "Done. 2) Next", kSentence, "Done. 2) Next"},
        {"sentence: quote", "Go. > Yes", kSentence, "Go. > Yes"},
        {"sentence: heading", "Go. # Yes", kSentence, "Go. # Yes"},
        {"sentence: definition", "Hi. :) Bye. Ok.", kSentence, "Hi. :) Bye.\nOk."},
        {"sentence: credit", "Fixed in core. (@ann)", kSentence, "Fixed in core. (@ann)"},
        {"sentence: lone letter", "Read it, i. e. this one.", kSentence,
         "Read it, i. e.\nthis one."},
        {"column: credit moves", "aaaa bbbbb (@ann)", column(12), "aaaa\nbbbbb (@ann)"},
        {"sentence: safe", "Go. Yes - no", kSentence, "Go.\nYes - no"},
        {"column: word moves", "aaaa bbbb 1. cc", column(10), "aaaa\nbbbb 1. cc"},
        // Where no word can come down, the marker goes up to the line
        // before, which stands over the limit.
        {"column: nothing can move", "aaaaaaaaa 1. cc", column(10), "aaaaaaaaa 1.\ncc"},
        {"column: quote marker", "aaaaaaaaa > cc", column(10), "aaaaaaaaa >\ncc"},
        {"sentence-column: sentence starts a list", "Yes. + no", sentence_column(40), std::nullopt},
        {"sentence-column: inside a sentence", "aaaaaaaaa - bb cc.", sentence_column(10),
         "aaaaaaaaa -\nbb cc."},
        {"paragraph: indented line after hard break", "a\\\n    - b", kParagraph, std::nullopt},
        {"paragraph: quote after hard break", "a  \n > b", kParagraph, std::nullopt},
    };
    run_cases(cases);
}

TEST(ExecutorGuard, LaterLinesOfListItemsAndQuotes) {
    // A list item's paragraph: sentence mode would start a line with "- ",
    // so that sentence stays on the line before it.
    const std::string_view text = "Go. - Yes";
    for (const auto& [first, continuation] :
         {std::pair{"- ", "  "}, std::pair{"> ", "> "}, std::pair{"[^1]: ", "    "}}) {
        WrapPlan plan = prefixed_plan(text, first, continuation);
        const auto out = wrapped(plan, text, kSentence);
        ASSERT_TRUE(out.has_value()) << first;
        EXPECT_EQ(out->find('\n'), out->size() - 1) << first << *out;
    }
    // In column mode a later line of a list item takes a word from the line
    // before it rather than start with "1. ".
    const std::string_view ordered = "aaa bb 1. cc";
    WrapPlan ordered_item = prefixed_plan(ordered, "- ", "  ");
    EXPECT_EQ(wrapped(ordered_item, ordered, column(10)), "- aaa\n  bb 1. cc\n");
    // The same words where the break is safe.
    const std::string_view safe = "Go. Yes - no";
    WrapPlan safe_item = prefixed_plan(safe, "- ", "  ");
    EXPECT_EQ(wrapped(safe_item, safe, kSentence), "- Go.\n  Yes - no\n");
    // Under the mode none a quote deeper than one level keeps its line breaks
    // and tidies its lines; a line that would then open a list is refused.
    const std::string_view lazy = "a\n    - b";
    WrapPlan kept = new_paragraph_plan(lazy, lazy, "> > ", "> > ", "\n", true, true, false);
    EXPECT_FALSE(wrapped(kept, lazy, kNone).has_value());
    const std::string_view tidy = "a  \nb";
    WrapPlan kept_safe = new_paragraph_plan(tidy, tidy, "> > ", "> > ", "\n", true, true, false);
    EXPECT_EQ(wrapped(kept_safe, tidy, kNone), "> > a \\\n> > b\n");
}

// The first written line of a quoted paragraph: joining or filling must not
// make it open a block the source line did not open; then the paragraph is
// written as read.
TEST(ExecutorGuard, FirstLineOfNestedParagraphs) {
    const ModeCase cases[] = {
        {"column joins into a list", "1.\nfoo bar", column(72), std::nullopt},
        {"paragraph joins into a list", "1.\nfoo bar", kParagraph, std::nullopt},
        {"none joins into a list", "1.\nfoo bar", kNone, std::nullopt},
        {"none joins into a roman list", "iv)\n-\nword", kNone, std::nullopt},
        {"column cuts a thematic break", "--- x\n&amp;", column(1), std::nullopt},
        {"sentence keeps the number alone", "1.\nfoo bar", kSentence, "> 1.\n> foo bar\n"},
        {"source line opens the same block", "- item\nlike", kParagraph, "> - item like\n"},
        {"safe first line", "aa\n1. b", column(72), "> aa 1. b\n"},
    };
    for (const ModeCase& c : cases) {
        WrapPlan plan = prefixed_plan(c.text, "> ", "> ");
        const std::optional<std::string> out = wrapped(plan, c.text, c.mode);
        if (!c.expected) {
            EXPECT_FALSE(out.has_value()) << c.name << ": " << out.value_or("");
            continue;
        }
        ASSERT_TRUE(out.has_value()) << c.name;
        EXPECT_EQ(*out, *c.expected) << c.name;
    }
}

TEST(ExecutorLimits, PrefixesNarrowTheColumn) {
    // Column 80 with "- " and two spaces: both limits are 78.
    const std::string line78 = std::string(38, 'a') + " " + std::string(39, 'b');
    const std::string text = line78 + " c";
    WrapPlan plan = prefixed_plan(text, "- ", "  ");
    EXPECT_EQ(wrapped(plan, text, column(80)), "- " + line78 + "\n  c\n");
    // A first prefix of 12 characters under column 10: first limit 1, so the
    // first line holds one word.
    const std::string_view narrow = "ab cd ef";
    WrapPlan wide_prefix = prefixed_plan(narrow, "123456789012", "");
    EXPECT_EQ(wrapped(wide_prefix, narrow, column(10)), "123456789012ab\ncd ef\n");
    // Prefixes are counted in characters, not bytes.
    const std::string_view words = "aaa bbb ccc";
    WrapPlan accented = prefixed_plan(words, "\xC3\xA9\xC3\xA9\xC3\xA9 ", "    ");
    EXPECT_EQ(wrapped(accented, words, column(11)), "\xC3\xA9\xC3\xA9\xC3\xA9 aaa bbb\n    ccc\n");
}

TEST(ExecutorLimits, ColumnHardBreakRestartsAtTheFirstLimit) {
    // The line after a hard break is filled against the first-line limit (5)
    // although it is written with the continuation prefix (limit 10).
    const std::string_view text = "aa bb  \ncc dd ee ff";
    WrapPlan plan = prefixed_plan(text, "12345", "");
    EXPECT_EQ(wrapped(plan, text, column(10)), "12345aa bb \\\ncc dd\nee ff\n");
    // Sentence-column: the first sentence of each run uses the first limit,
    // later sentences the continuation limit.
    const std::string_view sentences = "aa bb kk. dd ee ff gg.  \nhh ii jj.";
    WrapPlan sentence_plan = prefixed_plan(sentences, "123456", "");
    EXPECT_EQ(wrapped(sentence_plan, sentences, sentence_column(12)),
              "123456aa bb\nkk.\ndd ee ff gg. \\\nhh ii\njj.\n");
}

TEST(ExecutorPieces, LineEndingsAndEscapes) {
    // A plain paragraph keeps its own final line ending when filled.
    const std::string_view text = "- item like";
    WrapPlan plan = new_paragraph_plan(text, text, "", "", "\r\n", false, false, true);
    plan.paragraph_single_line = true;
    std::optional<WrapResult> result =
        wrap_markdown_paragraph(plan, text, options_for(column(72)), {});
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->pieces.size(), 1u);
    EXPECT_TRUE(result->pieces[0].escape_first_line);
    EXPECT_EQ(wrap_result_text(*result, text), "\\- item like\r\n");
    // Under paragraph mode the unwrapped text of a plain paragraph is escaped too.
    WrapPlan paragraph_plan = plain_plan(text);
    EXPECT_EQ(wrapped(paragraph_plan, text, kParagraph), "\\- item like");
    // A non-plain paragraph is not escaped under paragraph mode.
    WrapPlan item = prefixed_plan(text, "> ", "> ");
    EXPECT_EQ(wrapped(item, text, kParagraph), "> - item like\n");
    // Forced line ending: the empty ending becomes the document newline.
    WrapPlan forced = new_paragraph_plan(text, "a b", "", "", "", true, false, false);
    FormatOptions crlf = options_for(column(72));
    crlf.newline = "\r\n";
    result = wrap_markdown_paragraph(forced, text, crlf, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(wrap_result_text(*result, text), "a b\r\n");
    crlf.wrap = kParagraph;
    result = wrap_markdown_paragraph(forced, text, crlf, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->pieces[0].line_ending, "\r\n");
}

TEST(ExecutorPieces, SingleLineCheck) {
    // With paragraph_single_line false the first line is still escaped and the
    // later lines are still checked.
    const std::string_view text = "# not\nheading";
    WrapPlan plan = plain_plan(text);
    ASSERT_EQ(plan.paragraph_single_line, false);
    EXPECT_EQ(wrapped(plan, text, column(72)), "\\# not heading");
    // Without paragraph_single_line (a paragraph in a list item) nothing escapes.
    WrapPlan item = prefixed_plan("x y", "- ", "  ");
    EXPECT_EQ(wrapped(item, "x y", column(72)), "- x y\n");
}

TEST(ExecutorPieces, LineEndingSegments) {
    const std::string_view text = "abc";
    const struct {
        std::string_view ending;
        std::string_view newline;
        std::optional<std::string_view> written; // nothing: no piece
    } cases[] = {
        {"\n", "\r\n", "\n"}, {"\r", "\n", "\r"},     {"\r\n", "\n", "\r\n"},
        {"", "\r\n", "\r\n"}, {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        WrapPlan plan = new_segment_sequence();
        plan_push_line_ending(plan, c.ending);
        FormatOptions options = options_for(column(72));
        options.newline = std::string(c.newline);
        const std::optional<WrapResult> result = wrap_markdown_paragraph(plan, text, options, {});
        ASSERT_TRUE(result.has_value());
        if (!c.written) {
            EXPECT_TRUE(result->pieces.empty());
            continue;
        }
        ASSERT_EQ(result->pieces.size(), 1u);
        EXPECT_EQ(wrap_result_text(*result, text), *c.written);
    }
}

TEST(ExecutorPlans, ChoicesAndFallbacks) {
    const std::string_view text = "alpha beta";
    auto paragraph = [&] { return prefixed_plan(text, "", ""); };
    auto verbatim = [&] {
        WrapPlan plan = new_segment_sequence();
        plan_push_verbatim_text(plan, text_fragment_of(text, text));
        return plan;
    };
    // WrapModeNone: the first alternative only under the mode none.
    WrapPlan choice = new_choice_plan(ChoiceSelector::WrapModeNone, verbatim(), paragraph());
    EXPECT_EQ(wrapped(choice, text, kNone), "alpha beta");
    EXPECT_EQ(wrapped(choice, text, column(5)), "alpha\nbeta\n");
    // FootnotesFormatted: the first unless footnotes are preserved.
    WrapPlan footnote =
        new_choice_plan(ChoiceSelector::FootnotesFormatted, paragraph(), verbatim());
    FormatOptions options = options_for(column(5));
    EXPECT_EQ(wrap_result_text(*wrap_markdown_paragraph(footnote, text, options, {}), text),
              "alpha\nbeta\n");
    options.format_footnotes = false;
    options.preserve_footnotes = true;
    EXPECT_EQ(wrap_result_text(*wrap_markdown_paragraph(footnote, text, options, {}), text),
              "alpha beta");
    // A chosen NoPlan leaves the block as read although the other has a plan.
    WrapPlan chosen_nothing =
        new_choice_plan(ChoiceSelector::WrapModeNone, WrapPlan{}, paragraph());
    EXPECT_FALSE(wrapped(chosen_nothing, text, kNone).has_value());
    // A choice inside a choice is resolved again.
    WrapPlan nested_choice = new_choice_plan(
        ChoiceSelector::FootnotesFormatted,
        new_choice_plan(ChoiceSelector::WrapModeNone, verbatim(), paragraph()), WrapPlan{});
    EXPECT_EQ(wrapped(nested_choice, text, column(5)), "alpha\nbeta\n");

    // Fallback: the second when the first gives nothing (here: a lone backtick).
    const std::string_view broken = "a ` b";
    WrapPlan fallback = new_fallback_plan(prefixed_plan(broken, "", ""), [&] {
        WrapPlan plan = new_segment_sequence();
        plan_push_verbatim_text(plan, text_fragment_of(broken, broken));
        return plan;
    }());
    EXPECT_EQ(wrapped(fallback, broken, column(72)), "a ` b");
    // A first alternative that gives a result: the second is never run (its
    // span cache stays unfilled).
    WrapPlan first_wins = new_fallback_plan(paragraph(), paragraph());
    EXPECT_EQ(wrapped(first_wins, text, column(72)), "alpha beta\n");
    EXPECT_EQ(first_wins.alternatives->second.segments[0].protected_spans.status,
              ProtectedSpansStatus::NotFilled);
    WrapPlan both_nothing = new_fallback_plan(WrapPlan{}, WrapPlan{});
    EXPECT_FALSE(wrapped(both_nothing, text, column(72)).has_value());
    WrapPlan none{};
    EXPECT_FALSE(wrapped(none, text, column(72)).has_value());
}

TEST(ExecutorPlans, NestedPlansAndDocuments) {
    // A nested plan runs on its own slice; its fragments are relative to it.
    const std::string_view block = "- > one two three";
    const std::string_view inner = block.substr(2);
    WrapPlan plan = new_segment_sequence();
    plan_push_verbatim_text(plan, text_fragment_of(block, "- "));
    plan_push_nested_plan(
        plan, new_paragraph_plan(inner, inner.substr(2), "> ", "  > ", "\n", true, false, false),
        text_fragment_of(block, inner));
    EXPECT_EQ(wrapped(plan, block, column(12)), "- > one two\n  > three\n");
    // A nested plan that gives nothing makes the whole result nothing.
    plan.segments[1].plan = std::make_unique<WrapPlan>();
    EXPECT_FALSE(wrapped(plan, block, column(12)).has_value());

    // A nested document is formatted as Markdown of its own, wrapped at the
    // column narrowed by its indent, and written with its line prefix.
    auto source = std::make_shared<const Source>(source_from_text("aaa bbb ccc\n\n* x\n"));
    WrapPlan document_plan = new_segment_sequence();
    plan_push_nested_document(document_plan, source,
                              NestedLinePrefix{NestedLinePrefixKind::Indent, 2, {}, {}}, 2);
    std::optional<WrapResult> result = wrap_markdown_paragraph(
        document_plan, "", options_for(column(12)), {}, 0, &format_embedded_markdown);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->pieces.size(), 1u);
    const WrapPiece& piece = result->pieces[0];
    EXPECT_EQ(piece.kind, WrapPieceKind::NestedDocumentResult);
    ASSERT_NE(piece.nested_document, nullptr);
    EXPECT_EQ(piece.nested_document->document->kind, EmbeddedMarkdownKind::Pieces);
    EXPECT_EQ(piece.nested_document->document->options.wrap, column(10));
    EXPECT_EQ(wrap_result_text(*result, ""), "  aaa bbb\n  ccc\n\n  - x\n");
    result = wrap_markdown_paragraph(document_plan, "", options_for(kSentence), {}, 0,
                                     &format_embedded_markdown);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->pieces[0].nested_document->document->options.wrap, kSentence);
    // A footnote's ending is normalised: the empty one becomes the newline.
    WrapPlan footnote_plan = new_segment_sequence();
    plan_push_nested_document(
        footnote_plan, source,
        NestedLinePrefix{NestedLinePrefixKind::IndentWithEnding, 0, "    ", ""}, 4);
    FormatOptions options = options_for(column(80));
    options.newline = "\r\n";
    result = wrap_markdown_paragraph(footnote_plan, "", options, {}, 0, &format_embedded_markdown);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->pieces[0].nested_document->line_prefix.line_ending, "\r\n");
}

// A list item's paragraph that cannot be wrapped keeps its own lines, as
// read, behind the prefixes written for its neighbours; every other item is
// still wrapped. A template tag it leaves open keeps the whole block.
TEST(ExecutorPlans, ParagraphThatCannotBeWrappedKeepsItsLinesAlone) {
    const std::string_view block = "a ` b\n  c [ d `e \nf`\none two three four";
    const std::size_t cut = block.rfind('\n');
    WrapPlan plan = new_segment_sequence();
    for (const std::string_view text : {block.substr(0, cut), block.substr(cut + 1)}) {
        PlanSegment segment = std::move(prefixed_plan(text, "- ", "  ").segments.front());
        segment.text = text_fragment_of(block, text);
        segment.first_prefix = TextFragment::owned("- ");
        segment.continuation_prefix = TextFragment::owned("  ");
        plan.segments.push_back(std::move(segment));
    }
    // Unmarked, the lone backtick and the bracket keep the whole block.
    EXPECT_FALSE(wrapped(plan, block, column(12)).has_value());
    plan.segments[0].lines_as_read_alone = true;
    plan.segments[1].lines_as_read_alone = true;
    for (const WrapMode mode : {column(12), kSentence, kNone}) {
        const std::optional<std::string> out = wrapped(plan, block, mode);
        ASSERT_TRUE(out.has_value());
        // The blank that ends a line inside the code span is kept.
        EXPECT_TRUE(out->starts_with("- a ` b\n    c [ d `e \n  f`\n- ")) << *out;
    }
    EXPECT_EQ(wrapped(plan, block, column(12)),
              "- a ` b\n    c [ d `e \n  f`\n- one two\n  three four\n");

    const std::string_view open_tag = "a {{ b [";
    WrapPlan tagged = prefixed_plan(open_tag, "- ", "  ");
    tagged.segments[0].lines_as_read_alone = true;
    const std::vector<DelimiterPair> pairs = {{"{{", "}}"}};
    EXPECT_FALSE(wrap_markdown_paragraph(tagged, open_tag, options_for(column(12)), pairs));
}

TEST(ExecutorPlans, TrimFinalNewlineAndCacheReuse) {
    const std::string_view text = "a b c";
    WrapPlan plan = prefixed_plan(text, "", "");
    plan.trim_final_newline = true;
    const std::optional<WrapResult> result =
        wrap_markdown_paragraph(plan, text, options_for(column(3)), {});
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->trim_final_newline);
    EXPECT_EQ(wrap_result_text(*result, text), "a b\nc");
    // The plan is executed again under another mode with the cached spans.
    EXPECT_NE(plan.segments[0].protected_spans.status, ProtectedSpansStatus::NotFilled);
    EXPECT_EQ(wrapped(plan, text, kSentence), "a b c");
}

} // namespace
} // namespace core_wrap_executor_test
} // namespace tovrin
