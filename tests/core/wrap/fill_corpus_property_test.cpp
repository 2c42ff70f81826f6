// Paragraphs of real Markdown files, prepared and filled at several widths.
// Filling may refuse a paragraph, but what it writes must hold the same words
// in the same order, must never start a line after the first with text that
// opens a Markdown block, must keep every multi-word line within its limit,
// and must read back (prepared again) to the same text up to blanks.
#include "core/lines.h"
#include "core/options.h"
#include "core/utf8.h"
#include "core/wrap/block_start.h"
#include "core/wrap/line_fill.h"
#include "core/wrap/paragraph_prep.h"
#include "core/wrap/protected_spans.h"
#include "support/corpus_files.h"
#include "support/markdown_paragraphs.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_fill_corpus_property_test {
namespace {

std::string without_blanks(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
            out += c;
        }
    }
    return out;
}

// The corpus paragraphs that carry no hard break: the whole paragraph is
// then one run of words, as it is for segment preparation.
std::vector<std::string> paragraphs_of(std::string_view text) {
    std::vector<std::string> paragraphs;
    for (std::string& paragraph : testing::markdown_paragraphs(text)) {
        bool hard_break = false;
        LineIterator lines{paragraph, 0};
        while (const std::optional<SourceLine> line = next_source_line(lines)) {
            hard_break = hard_break || detect_hard_break(line->content).kind != HardBreakKind::None;
        }
        if (!hard_break) {
            paragraphs.push_back(std::move(paragraph));
        }
    }
    return paragraphs;
}

std::optional<PreparedParagraph> prepare_joined(std::string_view text,
                                                const std::vector<DelimiterPair>& pairs) {
    const ProtectedSpans spans = find_protected_spans(text, pairs);
    if (spans.status == ProtectedSpansStatus::CannotWrap) {
        return std::nullopt;
    }
    return prepare_paragraph_text(protected_spans_view(spans), text, WrapBehaviour::JoinLines,
                                  false, pairs, true, false);
}

struct Counts {
    std::size_t paragraphs = 0;
    std::size_t prepared = 0;
    std::size_t filled = 0;
    std::size_t refused = 0;
    std::size_t not_rewrappable = 0;
};

void check_paragraph(const std::string& paragraph, const std::string& label,
                     const std::vector<DelimiterPair>& pairs, Counts& counts) {
    ++counts.paragraphs;
    const std::optional<PreparedParagraph> prepared = prepare_joined(paragraph, pairs);
    if (!prepared) {
        return;
    }
    ++counts.prepared;
    const std::string& text = prepared->text;

    // Words: in order, never starting or ending with a blank, covering every
    // byte that is not a blank, and never cutting a no-split range.
    std::string words_joined;
    std::size_t covered_to = 0;
    std::size_t next_range = 0;
    for (const WrapWord& word : prepared->words) {
        const std::size_t start = word.span.begin_offset();
        const std::size_t end = word.span.end_offset();
        ASSERT_LT(start, end) << label;
        ASSERT_LE(covered_to, start) << label;
        EXPECT_EQ(without_blanks(text.substr(covered_to, start - covered_to)), "") << label;
        EXPECT_EQ(word.width, count_utf8_chars(text.substr(start, end - start))) << label;
        while (next_range < prepared->no_split.size() &&
               prepared->no_split[next_range].end <= start) {
            ++next_range;
        }
        for (std::size_t r = next_range;
             r < prepared->no_split.size() && prepared->no_split[r].start < end; ++r) {
            const ByteRange& range = prepared->no_split[r];
            EXPECT_TRUE(range.start >= start && range.end <= end)
                << label << ": " << text.substr(start, end - start);
        }
        words_joined += without_blanks(text.substr(start, end - start));
        covered_to = end;
    }
    EXPECT_EQ(without_blanks(text.substr(covered_to)), "") << label;

    const std::pair<std::uint64_t, std::uint64_t> limits[] = {{20, 20}, {40, 38}, {78, 80}};
    for (const auto& [first, continuation] : limits) {
        std::vector<WrappedLine> lines;
        std::vector<TextFragment> fragments;
        LineFiller filler(lines, fragments, text, prepared->no_split, "", "", true);
        if (!fill_lines(filler, FillRun{text, prepared->words}, first, continuation, {})) {
            ++counts.refused;
            continue;
        }
        ++counts.filled;
        std::string written;
        std::string all_lines;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            const WrappedLine& line = lines[index];
            std::string joined;
            for (std::uint64_t f = line.first_fragment; f < line.end_fragment; ++f) {
                if (f > line.first_fragment) {
                    joined += ' ';
                }
                joined += fragments[f].text(text);
            }
            LineIterator sub_lines{joined, 0};
            bool first_sub_line = true;
            while (const std::optional<SourceLine> sub = next_source_line(sub_lines)) {
                if (index > 0 || !first_sub_line) {
                    EXPECT_FALSE(starts_block_marker(sub->content))
                        << label << " at " << first << ": " << sub->content;
                }
                first_sub_line = false;
            }
            const std::uint64_t limit = index == 0 ? first : continuation;
            if (joined.find(' ') != std::string::npos &&
                joined.find_first_of("\r\n") == std::string::npos &&
                line.end_fragment - line.first_fragment > 1) {
                EXPECT_LE(count_utf8_chars(joined), limit) << label << ": " << joined;
            }
            written += joined;
            all_lines += joined;
            all_lines += '\n';
        }
        EXPECT_EQ(without_blanks(written), words_joined) << label << " at " << first;
        // Read back: prepared again, the written lines give the same text.
        // A line may break inside a construct that starts within a word
        // (intraword emphasis, a template tag inside it); such a paragraph
        // is then left as read on the next run, which is stable too.
        if (first != limits[0].first) {
            continue; // the narrowest fill breaks most; reading it back is enough
        }
        const std::optional<PreparedParagraph> again = prepare_joined(all_lines, pairs);
        if (!again) {
            ++counts.not_rewrappable;
            continue;
        }
        EXPECT_EQ(without_blanks(again->text), without_blanks(text)) << label << " at " << first;
    }
}

TEST(FillCorpusProperty, WrittenLinesKeepTheWordsAndStartNoBlock) {
    const std::vector<std::filesystem::path> files = testing::markdown_corpus_files();
    if (files.empty()) {
        GTEST_SKIP() << "no Markdown corpus";
    }
    const std::vector<DelimiterPair> pairs = default_config().template_delimiters;
    Counts counts;
    for (const std::filesystem::path& file : files) {
        const std::string text = testing::read_corpus_file(file);
        if (!is_valid_utf8(text)) {
            continue;
        }
        for (const std::string& paragraph : paragraphs_of(text)) {
            check_paragraph(paragraph, file.filename().string(), pairs, counts);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    RecordProperty("paragraphs", static_cast<int>(counts.paragraphs));
    RecordProperty("filled", static_cast<int>(counts.filled));
    RecordProperty("refused", static_cast<int>(counts.refused));
    std::cout << counts.paragraphs << " paragraphs, " << counts.prepared << " prepared, "
              << counts.filled << " fills, " << counts.refused << " refused, "
              << counts.not_rewrappable << " not wrappable again\n";
    EXPECT_GT(counts.paragraphs, 1000u);
    EXPECT_GT(counts.prepared, counts.paragraphs / 2);
    EXPECT_GT(counts.filled, counts.refused * 10);
    EXPECT_LT(counts.not_rewrappable * 100, counts.filled);
}

} // namespace
} // namespace core_wrap_fill_corpus_property_test
} // namespace tovrin
