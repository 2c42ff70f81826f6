// Tests of the plain, quoted and tagged scalar writers and the re-indenters.
#include "core/utf8.h"
#include "core/yaml/flow_render_fixture.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/scalar_writers.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_write_scalar_writers_test {
namespace {

// Feeds small YAML texts to the scalar writers and re-indenters and compares the results with
// expected text held in tables. The re-indent tests pass plain strings and column counts straight
// in. The scalar tests parse a one-entry document with FlowRenderText, look the node up by its
// path through at(), and hand node and source to the writer; nullptr in a table stands for a
// writer that declines. A further test runs the width measure and the inline writer over the same
// nodes, so a change to one has to be matched in the other.
struct ReindentCase {
    const char* name;
    const char* text;
    // For a line with content the removal is all or nothing: with 4 removed and 2 added, "    a"
    // becomes "  a", while "  b" has fewer than 4 spaces, keeps its 2 and ends up with 4. A line
    // of spaces alone is cut instead: 6 spaces become 2 + 2, and 4 or fewer leave an empty line.
    std::uint64_t removed;
    std::uint64_t added;
    const char* expected;
};

TEST(ReindentText, MovesEveryLineAndKeepsItsEnding) {
    // CR LF, lone CR and LF each end a line, so the text between two lone CRs is an empty line and
    // gets no spaces.
    const ReindentCase cases[] = {
        {"removes four adds two", "    a\n  b\n   \n", 4, 2, "  a\n    b\n\n"},
        {"keeps each ending", "  a\r\n  b\r  c", 2, 4, "    a\r\n    b\r    c"},
        {"empty lines stay empty", "a\n\nb\n", 0, 2, "  a\n\n  b\n"},
        {"spaces beyond the removal stay", "      \n", 4, 2, "    \n"},
        {"spaces up to the removal go", "    \n  \n", 4, 2, "\n\n"},
        {"a tab is content", "\tx\n", 2, 2, "  \tx\n"},
        {"a tab behind few spaces gets the column", "  \t\n", 4, 4, "      \t\n"},
        {"no final break", "  a", 2, 0, "a"},
        {"same column keeps deeper lines", "  a\n    b\n", 2, 2, "  a\n    b\n"},
        {"empty text", "", 3, 3, ""},
        {"lone CR lines", "a\r\rb", 0, 1, " a\r\r b"},
    };
    for (const ReindentCase& c : cases) {
        EXPECT_EQ(reindent_text(c.text, c.removed, c.added), c.expected) << c.name;
    }
}

struct ShiftCase {
    const char* name;
    const char* text;
    std::int64_t shift;
    const char* expected;
};

TEST(ContinuationIndent, MovesTheLinesAfterTheFirst) {
    // A line with content that is too shallow for a left move keeps the whole text unchanged: " b"
    // has 1 space and -2 needs 2, so even the deeper "    c" does not move. A white line that is
    // too short just stays put while the others move.
    const ShiftCase cases[] = {
        {"left by two, blank line stays empty", "a\n    b\n\n    c", -2, "a\n  b\n\n  c"},
        {"right by two", "a\n  b\n", 2, "a\n    b\n"},
        {"no shift", "a\n b", 0, "a\n b"},
        {"one line", "abc", 5, "abc"},
        {"short white line keeps its place", "a\n \n   b", -2, "a\n \n b"},
        {"CR LF kept", "a\r\n   b", -2, "a\r\n b"},
        // A quoted scalar's line left of the move: the text is kept whole.
        {"too little indentation keeps the text", "'a\n b\n    c'", -2, "'a\n b\n    c'"},
    };
    for (const ShiftCase& c : cases) {
        EXPECT_EQ(continuation_indent(c.text, c.shift), c.expected) << c.name;
    }
}

TEST(ContinuationBaseColumn, FollowsTheOutputLineOrTheContinuationColumn) {
    const Source source = source_from_text("    k: a\n      b\nj:\n    c\n    d\n");
    // Value on its key line: the output's current line decides.
    EXPECT_EQ(continuation_base_column("x\n  k: ", source, 7, std::nullopt), -2);
    // The expected shift is the new indentation minus the old: the output line starts at column 0
    // and the source line at 4, so 0 - 4 = -4. The continuation column 2 would give -2 and has no
    // effect here.
    EXPECT_EQ(continuation_base_column("k: ", source, 7, 2), -4);
    // Value on its own line below its key: the continuation column decides.
    const std::uint64_t c_start = source.text.find('c');
    // The c stands at column 4 on a line of its own, so the given column 2 yields 2 - 4 = -2.
    EXPECT_EQ(continuation_base_column("j: ", source, c_start, 2), -2);
    EXPECT_EQ(continuation_base_column("j: ", source, c_start, std::nullopt), -4);
}

struct InlineCase {
    const char* name;
    const char* text; // the scalar is the value of the first entry
    bool inside_flow;
    const char* expected; // nullptr: not written
};

// Picks the first entry's value with the path {0} and returns an owned string, which outlives the
// document parsed here.
std::optional<std::string> inline_text(const char* text, bool inside_flow) {
    FlowRenderText parsed(text);
    return render_inline_scalar_text(parsed.source.text, parsed.node(parsed.at({0})), inside_flow);
}

TEST(RenderInlineScalar, NormalisesQuotesAndTypesAsTheWidthsCount) {
    // Quotes go when the plain text reads back as the same string and stay when it would change
    // type: 'x y' loses them, '42' keeps them. If quotes are needed, the shorter style wins:
    // 'it''s: x' takes 10 characters, "it's: x" takes 9. A core tag settles the type, so !!int
    // '42' becomes !!int 42 and !!str 42 becomes !!str '42'.
    const InlineCase cases[] = {
        {"bool spelling", "k: True\n", true, "true"},
        {"null spelling", "k: NULL\n", false, "null"},
        {"tilde stays", "k: ~\n", true, "~"},
        {"odd case is a string", "k: tRUE\n", true, "tRUE"},
        {"flow indicator quoted inside flow", "k: a,b\n", true, "'a,b'"},
        {"flow indicator plain in block", "k: a,b\n", false, "a,b"},
        {"int plain", "k: 0x1F\n", true, "0x1F"},
        {"quoted plain-safe text unquoted", "k: 'x y'\n", true, "x y"},
        {"quoted int stays quoted", "k: '42'\n", true, "'42'"},
        {"double-quoted int keeps its quotes", "k: \"42\"\n", true, "\"42\""},
        {"doubled quote goes plain", "k: 'it''s'\n", true, "it's"},
        {"shorter quoting", "k: 'it''s: x'\n", true, "\"it's: x\""},
        {"escapes decoded and chosen again", "k: \"a\\tb\"\n", true, "\"a\\tb\""},
        {"bool tag normalised", "k: !!bool True\n", true, "!!bool true"},
        {"int tag drops quotes", "k: !!int '42'\n", true, "!!int 42"},
        {"str tag quotes a number", "k: !!str 42\n", true, "!!str '42'"},
        {"str tag inside flow quotes a comma", "k: !!str a,b\n", true, "!!str 'a,b'"},
        {"null tag on text", "k: !!null x\n", true, nullptr},
        {"other tag", "k: !t x\n", true, nullptr},
        {"anchor", "k: &a x\n", true, nullptr},
        {"anchored bool", "k: &a TRUE\n", false, nullptr},
    };
    for (const InlineCase& c : cases) {
        const std::optional<std::string> text = inline_text(c.text, c.inside_flow);
        if (c.expected == nullptr) {
            EXPECT_FALSE(text.has_value()) << c.name << ": " << text.value_or("");
        } else {
            // Comparing two optionals makes a declined scalar a plain test failure; dereferencing
            // an empty text would be undefined.
            EXPECT_EQ(text, std::optional<std::string>(c.expected)) << c.name;
        }
    }
}

// The planner promises a width before anything is written; the text written
// must have exactly that many characters.
TEST(RenderInlineScalar, WritesExactlyTheMeasuredWidth) {
    // The accented texts tell characters from bytes: \xC3\xA9 is one character in two bytes, so a
    // width counted in bytes would not match.
    const char* const texts[] = {
        "k: True\n",       "k: NULL\n",
        "k: ~\n",          "k: tRUE\n",
        "k: a,b\n",        "k: a#b\n",
        "k: 0x1F\n",       "k: 'x y'\n",
        "k: '42'\n",       "k: \"42\"\n",
        "k: 'it''s'\n",    "k: 'it''s: x'\n",
        "k: \"a\\tb\"\n",  "k: \"\\u00e9t\u00e9\"\n",
        "k: '\xC3\xA9'\n", "k: !!bool True\n",
        "k: !!int '42'\n", "k: !!str 42\n",
        "k: !!str a,b\n",  "k: !!null ~\n",
        "k: !!str 'x'\n",  "k: !!float 1.5\n",
        "k: \"yes\"\n",    "k: a\tb\n",
    };
    // A scalar without a width skips the comparison in the loop, so the widths are counted and the
    // total is checked at the end: 24 texts in two contexts give 48.
    std::size_t measured = 0;
    for (const char* text : texts) {
        for (const bool inside_flow : {false, true}) {
            FlowRenderText parsed(text);
            const std::uint32_t index = parsed.at({0});
            const std::optional<std::string> written =
                render_inline_scalar_text(parsed.source.text, parsed.node(index), inside_flow);
            const YamlMeasureContext measure =
                measure_context_for_emit(parsed.source, *parsed.document.yaml);
            const std::optional<std::uint64_t> width =
                yaml_inline_width(measure, index, inside_flow);
            if (width) {
                ++measured;
                ASSERT_TRUE(written.has_value()) << text << " flow=" << inside_flow;
                EXPECT_EQ(count_utf8_chars(*written), *width)
                    << text << " flow=" << inside_flow << ": " << *written;
            }
        }
    }
    EXPECT_EQ(measured, 2 * std::size(texts));
}

TEST(RenderInlineScalar, WritesIntoTheOutputOrNothing) {
    FlowRenderText parsed("k: [Null, &a x]\n");
    std::string output = "[";
    EXPECT_TRUE(render_inline_scalar(output, parsed.context, parsed.at({0, 0}), true));
    EXPECT_FALSE(render_inline_scalar(output, parsed.context, parsed.at({0, 1}), true));
    EXPECT_EQ(output, "[null");
}

TEST(RenderTaggedCoreScalar, KeepsAFoldedTextOverSeveralLines) {
    // Written again on one line or quoted, "a b" would become "a\n  b".
    FlowRenderText parsed("k: !!str a\n  b\n");
    EXPECT_FALSE(render_tagged_core_scalar(parsed.source.text, parsed.node(parsed.at({0})), false)
                     .has_value());
}

TEST(QuoteUnsafePlainScalar, QuotesOnlyWhatPlainTextWouldChange) {
    struct Case {
        const char* text;
        const char* expected; // nullptr: declines
    };
    // The expected text covers the rest of the line, not just the scalar: the anchor stays, the
    // gap before a comment shrinks to one space, spaces after the comment go, and the line ending
    // is kept. In YAML a plain scalar cannot start with % or @.
    const Case cases[] = {
        {"k: %x\n", "'%x'\n"},   {"k: &a @x   # note  \r\n", "&a '@x' # note\r\n"},
        {"k: a:\n", "'a:'\n"},   {"k: plain text\n", nullptr},
        {"k: !t %x\n", nullptr}, // tagged: not this writer's
        {"k: '%x'\n", nullptr},  // quoted already
        {"k: 12\n", nullptr},    // not a string
    };
    for (const Case& c : cases) {
        FlowRenderText parsed(c.text);
        const std::optional<std::string> text =
            quote_unsafe_plain_scalar(parsed.source, parsed.node(parsed.at({0})));
        if (c.expected == nullptr) {
            EXPECT_FALSE(text.has_value()) << c.text;
        } else {
            EXPECT_EQ(text, std::optional<std::string>(c.expected)) << c.text;
        }
    }
}

} // namespace
} // namespace core_yaml_write_scalar_writers_test
} // namespace tovrin
