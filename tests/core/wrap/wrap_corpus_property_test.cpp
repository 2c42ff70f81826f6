// The paragraphs of real Markdown files, wrapped in every mode as top-level
// paragraphs. Whatever the executor writes, read back, must start no block
// where the source did not (the first line is escaped or starts as the source
// did; no later line opens a block or ends the paragraph), and must hold the
// same text in the same order, up to blanks, as the paragraph prepared as one
// joined line; no two words may run together. Under the mode none a plain
// paragraph keeps its lines. The corpus lives outside the
// repository; without it the test is skipped.
#include "core/wrap/executor.h"

#include "core/options.h"
#include "core/utf8.h"
#include "core/wrap.h"
#include "core/wrap/protected_spans.h"
#include "support/markdown_paragraphs.h"
#include "support/wrap_result_text.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace tovrin {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string without_blanks(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (!is_blank(c)) {
            out += c;
        }
    }
    return out;
}

std::size_t token_count(std::string_view text) {
    std::size_t count = 0;
    bool in_token = false;
    for (const char c : text) {
        if (is_blank(c)) {
            in_token = false;
        } else if (!in_token) {
            in_token = true;
            ++count;
        }
    }
    return count;
}

struct Counts {
    std::size_t paragraphs = 0;
    std::size_t wrapped = 0;
    std::size_t as_read = 0;
    std::size_t as_read_by_mode[5] = {};
};

void check_paragraph(const std::string& text, const std::string& label, const std::vector<DelimiterPair>& pairs,
                     Counts& counts) {
    ++counts.paragraphs;
    // The reference: the paragraph's text prepared as one joined paragraph.
    FormatOptions reference_options;
    reference_options.wrap = WrapMode{WrapKind::Paragraph, 0};
    WrapPlan reference_plan = new_paragraph_plan(text, text, "", "", "", false, false, true);
    const std::optional<WrapResult> reference = wrap_markdown_paragraph(reference_plan, text, reference_options, pairs);
    LineIterator source_lines{text, 0};
    const bool source_starts_block = starts_block_marker(next_source_line(source_lines)->content);

    const WrapMode modes[] = {{WrapKind::None, 0},       {WrapKind::Paragraph, 0}, {WrapKind::Sentence, 0},
                              {WrapKind::Column, 20},    {WrapKind::SentenceColumn, 40}};
    for (const WrapMode& mode : modes) {
        const std::string where = label + " (mode " + std::to_string(static_cast<int>(mode.kind)) + "/" +
                                  std::to_string(mode.width) + ")";
        WrapPlan plan = new_paragraph_plan(text, text, "", "", "", false, false, true);
        plan.paragraph_single_line = text.find_first_of("\r\n") == std::string::npos;
        FormatOptions options;
        options.wrap = mode;
        const std::optional<WrapResult> result = wrap_markdown_paragraph(plan, text, options, pairs);
        if (!result) {
            ++counts.as_read;
            ++counts.as_read_by_mode[static_cast<std::size_t>(mode.kind)];
            continue;
        }
        ++counts.wrapped;
        std::string written = testing::wrap_result_text(*result, text);
        if (mode.kind == WrapKind::None) {
            EXPECT_EQ(count_source_lines(written), count_source_lines(text)) << where;
        }
        ASSERT_TRUE(reference.has_value()) << where << ": wrapped, yet not prepared as one line";
        const std::string reference_text = testing::wrap_result_text(*reference, text);

        const bool escaped = result->pieces.size() == 1 && result->pieces[0].escape_first_line;
        LineIterator lines{written, 0};
        bool first = true;
        while (const std::optional<SourceLine> line = next_source_line(lines)) {
            if (first) {
                EXPECT_TRUE(escaped || source_starts_block || !starts_block_marker(line->content))
                    << where << ": " << line->content;
                first = false;
                continue;
            }
            EXPECT_FALSE(testing::is_blank_line(line->content)) << where << ": a blank line";
            EXPECT_FALSE(continuation_starts_block(line->content)) << where << ": " << line->content;
        }
        const std::string_view unescaped = std::string_view(written).substr(escaped ? 1 : 0);
        const bool reference_escaped = reference->pieces[0].escape_first_line;
        const std::string_view reference_unescaped = std::string_view(reference_text).substr(reference_escaped ? 1 : 0);
        EXPECT_EQ(without_blanks(unescaped), without_blanks(reference_unescaped)) << where;
        EXPECT_GE(token_count(unescaped), token_count(reference_unescaped)) << where << ": words ran together";
    }
}

TEST(WrapCorpusProperty, EveryModeKeepsTheWordsAndStartsNoBlock) {
    const auto files = testing::corpus_markdown_files();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus at " << testing::corpus_markdown_root();
    }
    const Config config = default_config();
    Counts counts;
    for (const auto& [path, text] : files) {
        if (!is_valid_utf8(text)) {
            continue;
        }
        std::size_t index = 0;
        for (const std::string& paragraph : testing::markdown_paragraphs(text)) {
            check_paragraph(paragraph, path.filename().string() + " #" + std::to_string(index++),
                            config.template_delimiters, counts);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
    std::cout << "[ corpus ] " << counts.paragraphs << " paragraphs, " << counts.wrapped << " wrapped, "
              << counts.as_read << " left as read (none " << counts.as_read_by_mode[0] << ", paragraph "
              << counts.as_read_by_mode[1] << ", sentence " << counts.as_read_by_mode[2] << ", column 20 "
              << counts.as_read_by_mode[3] << ", sentence:40 " << counts.as_read_by_mode[4] << ")\n";
    EXPECT_GT(counts.wrapped, counts.as_read);
}

} // namespace
} // namespace tovrin
