// Tests of the line cutter and the long-scalar rewrites that the scalar
// emission tests do not reach: items of flow collections written in block
// form, and the value-keeping refusals of the re-folder.
#include "core/yaml/flow_render_fixture.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/scalar_rewrite.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_write_scalar_rewrite_test {
namespace {

struct FoldCase {
    const char* name;
    const char* text;
    // Counted in characters, not bytes: three two-byte letters fill a width of 3.
    std::uint64_t width;
    // The cut lines without indentation or line ends; empty text gives no line at all, not one
    // empty line.
    std::vector<std::string> lines;
};

// A cut replaces one space that has a non-space on both sides. Double spaces, tabs and spaces at
// the edges are never cut, because a folded block would not give them back unchanged.
TEST(FoldScalarLines, CutsAtSingleSpacesGreedily) {
    // Lines are filled greedily: at width 3, "a b" fits and adding " c" would make 5, so the cut
    // falls before c. A word longer than the width stands whole on its own line.
    const FoldCase cases[] = {
        {"empty text", "", 5, {}},
        {"exactly the width", "abcdefghij", 10, {"abcdefghij"}},
        {"one over the width", "abcde fghij", 10, {"abcde", "fghij"}},
        {"greedy filling", "a b c d e", 3, {"a b", "c d", "e"}},
        {"long word stands whole", "a verylongword b", 5, {"a", "verylongword", "b"}},
        {"long first word", "verylongword b c", 3, {"verylongword", "b c"}},
        {"two spaces never break", "aaa  bbb", 3, {"aaa  bbb"}},
        {"edge spaces never break", " aaa bbb ", 4, {" aaa", "bbb "}},
        {"a tab is no space", "aa\tbb cc", 3, {"aa\tbb", "cc"}},
        {"width counts characters",
         "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9",
         3,
         {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9"}},
        {"width one", "ab cd ef", 1, {"ab", "cd", "ef"}},
        {"cut again when the rest is long", "aaaa bb cc", 4, {"aaaa", "bb", "cc"}},
        {"rest fits after a cut", "aaaa bb c", 4, {"aaaa", "bb c"}},
        {"no candidate at all", "abcdefgh", 3, {"abcdefgh"}},
    };
    for (const FoldCase& c : cases) {
        EXPECT_EQ(fold_scalar_lines(c.text, c.width), c.lines) << c.name;
    }
}

// Checks the rule that folding rests on: a reader turns each cut back into one space, so the
// joined lines must equal the text.
TEST(FoldScalarLines, JoiningTheLinesGivesTheText) {
    const std::string text = "The quick brown fox jumps over the lazy dog and keeps running "
                             "through the field until dusk falls";
    for (std::uint64_t width = 1; width < 40; ++width) {
        const std::vector<std::string> lines = fold_scalar_lines(text, width);
        std::string joined;
        for (const std::string& line : lines) {
            // No line of this text is empty, so an empty string means that the first line is still
            // to come and needs no space before it.
            if (!joined.empty()) {
                joined += ' ';
            }
            joined += line;
            // A line may exceed the width when it has no space left to cut at. Comparing bytes is
            // enough here, as the text is ASCII.
            EXPECT_TRUE(line.size() <= width || line.find(' ') == std::string::npos)
                << "width " << width << ": " << line;
        }
        EXPECT_EQ(joined, text) << "width " << width;
    }
}

struct ItemCase {
    const char* name;
    const char* text;     // the item is the first of the flow sequence under "k"
    const char* expected; // nullptr: the item stays a flow scalar
};

// Items are decoded first and then judged by their value: \x20 counts as an ordinary space to fold
// at. Text that needs escapes in quotes and is not safe as plain becomes a literal block, while
// plain-safe text folds if it is too long.
TEST(RewriteExpandedItemScalar, LiteralForEscapesFoldedForLongText) {
    const ItemCase cases[] = {
        {"backslash escape", "k: [\"a\\nb\", x]\n", "|-\n    a\n    b\n"},
        {"doubled quote and double quote", "k: ['it''s \"x\" #y', x]\n", "|-\n    it's \"x\" #y\n"},
        {"both quotes but plain-safe folds", "k: ['it''s \"x\" ''y''', x]\n",
         ">-\n    it's \"x\"\n    'y'\n"},
        {"doubled quote alone", "k: ['it''s', x]\n", nullptr},
        {"long text folds", "k: ['aaaa bbbb cccc', x]\n", ">-\n    aaaa bbbb\n    cccc\n"},
        {"escaped space folds", "k: [\"aaaa\\x20bbbb\\x20cccc\", x]\n",
         ">-\n    aaaa bbbb\n    cccc\n"},
        {"short text stays", "k: ['a b', x]\n", nullptr},
        {"no space stays", "k: [aaaaaaaaaaaaaaaa, x]\n", nullptr},
    };
    for (const ItemCase& c : cases) {
        FormatOptions options;
        // At 10, "aaaa bbbb" with 9 characters fits and " cccc" moves to the next line.
        options.prose_width = 10;
        FlowRenderText parsed(c.text, options);
        // The first index picks the value under "k", the second the first item of that sequence.
        const std::uint32_t item = parsed.at({0, 0});
        parsed.node(item).plan =
            RenderPlan{RenderPlanKind::Rendered, RenderStyle::RenderedScalar, 0};
        // The 4 is the column of the body lines, and the last argument is the line break written
        // between them.
        const std::optional<std::string> text =
            rewrite_expanded_item_scalar(parsed.context, item, 4, options, "\n");
        if (c.expected == nullptr) {
            // An unexpected rewrite is printed with the failure; value_or supplies an empty string
            // when there is none.
            EXPECT_FALSE(text.has_value()) << c.name << ": " << text.value_or("");
        } else {
            EXPECT_EQ(text, std::optional<std::string>(c.expected)) << c.name;
        }
    }
}

// The same 14 characters fold at this width when the plan is Rendered, so the refusal here comes
// from the Verbatim kind alone.
TEST(RewriteExpandedItemScalar, OnlyRenderedScalars) {
    FormatOptions options;
    options.prose_width = 10;
    FlowRenderText parsed("k: ['aaaa bbbb cccc']\n", options);
    const std::uint32_t item = parsed.at({0, 0});
    parsed.node(item).plan = RenderPlan{RenderPlanKind::Verbatim, RenderStyle::RenderedScalar, 0};
    EXPECT_FALSE(rewrite_expanded_item_scalar(parsed.context, item, 4, options, "\n").has_value());
}

TEST(ReflowBlockScalarText, RefusesWhatFoldingWouldChange) {
    FormatOptions options;
    // Small enough that the content of each text below is over the width, so being short cannot
    // explain a refusal.
    options.prose_width = 5;
    const char* const kept[] = {
        "k: >\n\n  aaaa bbbb cccc\n",         // a leading blank line
        "k: >\n  aaaa bbbb\n\n  cccc dddd\n", // two paragraphs
        "k: >\n  aaaa bbbb \n",               // trailing space
        "k: >\n  aaaa\n   bbbb\n",            // a more-indented line
        "k: >\n  aaaa\tbbbb cccc\n",          // a tab
        "k: >+\n  aaaa bbbb cccc\n",          // keep
        "k: >2\n  aaaa bbbb cccc\n",          // an indentation digit
        "k: !!str >\n  aaaa bbbb cccc\n",     // a tag
        "k: > # c\n  aaaa bbbb cccc\n",       // a comment
        "k: |\n  aaaa bbbb cccc\n",           // literal
        "k: >\n  aaaa bbbb cccc\n      \n",   // a deeper line of spaces is content
        "k: >\n  aaaa bbbb #cc\n",            // a line would start with "#"
        "k: >\n  %\\Aaaa{b}\n  %\\Bbbb{c}\n", // R reads vignette entries line by line
        "k: >\n  aaaa bbbb\n  %\\Bbbb{c}\n",  // even after ordinary text
    };
    for (const char* text : kept) {
        FlowRenderText parsed(text, options);
        // The empty result is the refusal, which leaves the caller to keep the body as it was
        // read.
        EXPECT_FALSE(reflow_block_scalar_text(parsed.source.text, parsed.node(parsed.at({0})),
                                              options, std::nullopt)
                         .has_value())
            << text;
    }
}

// The result is the body without its header line. It keeps the CR LF breaks and empties the final
// line of spaces, which is not part of the value under >-.
TEST(ReflowBlockScalarText, RefoldsOneParagraphAtItsOwnOrTheGivenColumn) {
    FormatOptions options;
    // "aaaa bbbb" is exactly 9 characters, so the cut stays where it was and the two calls differ
    // in indentation alone.
    options.prose_width = 9;
    FlowRenderText parsed("k: >-\r\n    aaaa bbbb\r\n    cccc\r\n  \r\n", options);
    const YamlNode& node = parsed.node(parsed.at({0}));
    EXPECT_EQ(reflow_block_scalar_text(parsed.source.text, node, options, std::nullopt),
              "    aaaa bbbb\r\n    cccc\r\n\r\n");
    // The given column replaces the body's own: the lines move from column 4 to 2.
    EXPECT_EQ(reflow_block_scalar_text(parsed.source.text, node, options, 2),
              "  aaaa bbbb\r\n  cccc\r\n\r\n");
}

} // namespace
} // namespace core_yaml_write_scalar_rewrite_test
} // namespace tovrin
