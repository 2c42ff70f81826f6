// Every word of the Markdown corpus that starts like a link or image is
// offered to the long-link splitter at a few limits: a split must give at
// least two pieces that, read in order, hold the word's text. Also every
// line of the corpus is asked whether it opens a block, which must not fail
// on any real text. The corpus is read when present and the test skipped
// otherwise.
#include "core/utf8.h"
#include "core/wrap/block_start.h"
#include "core/wrap/long_link.h"
#include "support/corpus_files.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_long_link_corpus_test {
namespace {

std::string without_spaces(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ') {
            out.push_back(c);
        }
    }
    return out;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

TEST(LongLinkCorpus, SplitsOfRealLinksHoldTheirText) {
    const std::vector<std::filesystem::path> files = testing::markdown_corpus_files();
    if (files.empty()) {
        GTEST_SKIP() << "no Markdown corpus";
    }
    std::size_t splits = 0;
    std::size_t block_lines = 0;
    for (const std::filesystem::path& file : files) {
        const std::string text = testing::read_corpus_file(file);
        if (!is_valid_utf8(text)) {
            continue;
        }
        std::size_t line_start = 0;
        while (line_start < text.size()) {
            std::size_t line_end = text.find('\n', line_start);
            if (line_end == std::string::npos) {
                line_end = text.size();
            }
            block_lines += starts_block_marker(
                std::string_view(text).substr(line_start, line_end - line_start));
            line_start = line_end + 1;
        }
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && is_blank(text[i])) {
                ++i;
            }
            const std::size_t start = i;
            while (i < text.size() && !is_blank(text[i])) {
                ++i;
            }
            const std::string_view word = std::string_view(text).substr(start, i - start);
            if (!word.starts_with('[') && !word.starts_with("![")) {
                continue;
            }
            // The limit matters only inside attribute blocks and linked images.
            const bool limit_matters =
                word.find('{') != std::string_view::npos || word.starts_with("[![");
            for (const std::uint64_t limit : {10u, 0u, 30u}) {
                if (limit != 10 && !limit_matters) {
                    break;
                }
                const auto pieces = split_long_link(word, limit);
                if (!pieces) {
                    continue;
                }
                ++splits;
                ASSERT_GE(pieces->size(), 2u) << file << ": " << word;
                std::string joined;
                for (const std::string& piece : *pieces) {
                    joined.append(piece);
                }
                EXPECT_EQ(without_spaces(joined), without_spaces(word)) << file << ": " << word;
            }
        }
    }
    EXPECT_GT(splits, 1000u);
    EXPECT_GT(block_lines, 1000u);
}

} // namespace
} // namespace core_wrap_long_link_corpus_test
} // namespace tovrin
