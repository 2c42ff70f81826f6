// Long lists written in stretches: split at every line where a stretch may
// end, a list must come out exactly as planned, run and written whole, and
// be written as read exactly when the whole list is. The cases are the
// shapes whose reading reaches from one item to the next: fences, display
// math, hard breaks, bullets, the line after the block.
#include "core/wrap/long_list.h"
#include "support/planned_text.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_long_list_test {
namespace {

// The list planned, run and written whole; nothing when written as read.
std::optional<std::string> written_whole(std::string_view text, WrapMode mode,
                                         const ListFollower& follower) {
    WrapPlan plan = plan_list_block(text, follower);
    return testing::planned_text(plan, text, mode);
}

struct Case {
    const char* name;
    std::string_view text;
    bool formatted;          // the whole list is formatted, not written as read
    ListFollower follower{}; // what follows the block
    // Holds a nested document that only the output assembly writes (code
    // may go to a formatter): the list is left to the whole plan.
    bool assembled = false;
};

const Case kCases[] = {
    {"bullets rewritten", "* a\n* b\n* c\n", true},
    {"task boxes", "- [ ] a\n- [x]   b\n- [X] c\n", true},
    {"numbers kept", "1. a\n2.  b\n10. c\n", true},
    {"continuation lines refilled",
     "- one two three four five six\n  seven eight\n- nine ten eleven twelve\n  thirteen\n", true},
    {"lazy lines", "- one two\nthree four\n- five\nsix seven eight nine ten\n", true},
    {"loose items", "- a\n\n- b\n\n\n- c\n", true},
    {"further paragraphs", "- a\n\n  more of a\n- b\n\n  more of b\n", true},
    {"nested lists", "- a\n  * b\n  * c\n- d\n  1. e\n", true},
    {"closed fences", "- a\n\n  ```\n  code\n  ```\n- b\n", true, {}, true},
    {"quotes in items", "- a\n  > q r\n- b\n  > s\n", true},
    {"crlf", "- a\r\n- b\r\n- c\r\n", true},
    {"white space kept in a blank line", "- a\n  \n- b\n", true},
    {"a fence left open runs over the next item", "- a\n\n  ```\n  code\n- b\n  ```\n- c\n", false},
    {"a fence never closed ends the block", "- a\n- b\n\n  ```\n  code\n", true, {}, true},
    {"display math closed in a later item", "- \\[x\n- b\n- c \\]\n- d\n", false},
    {"display math never closed is text", "- a\n- \\[x y z\n- b\n", true},
    {"display math after the last closer is text", "- a \\]\n- b\n- \\[x y\n- c\n", true},
    {"dollars closed in a later item", "- $$x\n- b\n- $$\n", false},
    {"a hard break over a pandoc item", "1. x\n2. a  \nb. c\n3. d\n", false},
    {"a hard break over a common item", "- a  \n- b\n- c\n", true},
    {"bullets that differ", "- a\n- b\n* c\n- d\n", false},
    {"a rule in an item", "- a\n- --\n- b\n", false},
    {"the last item keeps its column", "- a\n- b\n-   c\n", true, ListFollower{4, false, {}}},
    {"the last item moved left of its place", "- a\n-   b\n  -  c\n", false,
     ListFollower{5, false, {}}},
    {"a hard break before a lazy line after", "- a\n- b  \n", false, ListFollower{{}, true, {}}},
};

TEST(LongList, StretchesWriteWhatTheWholeListWrites) {
    const WrapMode modes[] = {{WrapKind::Column, 72},
                              {WrapKind::Column, 12},
                              {WrapKind::None, 0},
                              {WrapKind::Sentence, 0}};
    for (const Case& c : kCases) {
        for (const WrapMode mode : modes) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(mode.width));
            const std::optional<std::string> whole = written_whole(c.text, mode, c.follower);
            FormatOptions options;
            options.wrap = mode;
            const auto stretched = write_list_in_stretches(c.text, c.follower, options, {},
                                                           &format_embedded_markdown, false, 1);
            EXPECT_EQ(whole.has_value(), c.formatted);
            ASSERT_EQ(stretched.has_value(), !c.assembled);
            if (c.assembled) {
                continue;
            }
            if (!whole) {
                EXPECT_EQ(*stretched, nullptr);
                continue;
            }
            ASSERT_NE(*stretched, nullptr);
            EXPECT_EQ((*stretched)->text, *whole);
        }
    }
}

// Lists that are planned whole: too short for two stretches, no line where
// a stretch may end, a first line that is no item at the margin.
TEST(LongList, ListsThatDoNotSplitAreLeftToTheWholePlan) {
    const FormatOptions options;
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"- a\n- b\n", 4},           {"- a\n- b\n- c\n", 12},
        {"- a\n  b\n  c\n  d\n", 1}, {"  - a\n  - b\n  - c\n", 1},
        {"\n- a\n- b\n- c\n", 1},    {"- a  \n* b\n* c\n", 1},
        {" - a\n- b\n- c\n", 1},
    };
    for (const auto& [text, stretch] : cases) {
        EXPECT_FALSE(write_list_in_stretches(text, {}, options, {}, &format_embedded_markdown,
                                             false, stretch)
                         .has_value())
            << text;
    }
}

// A list gated item by item (a LaTeX command without braces in one item)
// keeps that item's lines as read in stretches as it does planned whole; a
// quote inside an item leaves the whole list as read either way.
TEST(LongList, ListGatedItemByItemInStretches) {
    FormatOptions options;
    options.wrap = WrapMode{WrapKind::Column, 12};
    const std::string_view text = "* a b c d e f g h\n* \\alpha x y z w v\n* c d e f g h i j\n";
    WrapPlan plan = plan_list_block(text, {});
    ASSERT_TRUE(plan_gate_each_paragraph(plan));
    const std::optional<std::string> whole = testing::planned_text(plan, text, options.wrap);
    EXPECT_EQ(whole, "- a b c d e\n  f g h\n- \\alpha x y z w v\n- c d e f g\n  h i j\n");
    const auto stretched =
        write_list_in_stretches(text, {}, options, {}, &format_embedded_markdown, true, 1);
    ASSERT_TRUE(stretched.has_value() && *stretched != nullptr);
    EXPECT_EQ((*stretched)->text, whole);

    const std::string_view quoted = "- \\alpha b\n- c\n  > q\n- d\n";
    WrapPlan quoted_plan = plan_list_block(quoted, {});
    EXPECT_FALSE(plan_gate_each_paragraph(quoted_plan));
    const auto quoted_stretched =
        write_list_in_stretches(quoted, {}, options, {}, &format_embedded_markdown, true, 1);
    ASSERT_TRUE(quoted_stretched.has_value());
    EXPECT_EQ(*quoted_stretched, nullptr);
}

} // namespace
} // namespace core_wrap_long_list_test
} // namespace tovrin
