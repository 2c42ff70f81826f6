// The paragraphs of real Markdown files, wrapped in every mode as top-level
// paragraphs. Whatever the executor writes, read back, must start no block
// where the source did not (the first line is escaped or starts as the source
// did; no later line opens a block or ends the paragraph), and must hold the
// same text in the same order, up to blanks, as the paragraph prepared as one
// joined line; no two words may run together. Under the mode none a plain
// paragraph keeps its lines. The corpus lives outside the
// repository; without it the test is skipped.
//
// Formatting is stable: every corpus paragraph, and a generated set of short
// hostile paragraphs over the bytes of Markdown punctuation, formatted in
// every mode with canonical emphasis on and off, reads back unchanged when
// its output is formatted again with the same options; the heading rewrites
// are held to the same on the generated texts.
#include "core/options.h"
#include "core/utf8.h"
#include "core/wrap/executor.h"
#include "core/wrap/heading_text.h"
#include "core/wrap/paragraph_planner.h"
#include "core/wrap/protected_spans.h"
#include "core/wrap_mode.h"
#include "support/markdown_paragraphs.h"
#include "support/wrap_result_text.h"

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_wrap_corpus_property_test {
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

void check_paragraph(const std::string& text, const std::string& label,
                     const std::vector<DelimiterPair>& pairs, Counts& counts) {
    ++counts.paragraphs;
    // The reference: the paragraph's text prepared as one joined paragraph.
    FormatOptions reference_options;
    reference_options.wrap = WrapMode{WrapKind::Paragraph, 0};
    WrapPlan reference_plan = new_paragraph_plan(text, text, "", "", "", false, false, true);
    const std::optional<WrapResult> reference =
        wrap_markdown_paragraph(reference_plan, text, reference_options, pairs);
    LineIterator source_lines{text, 0};
    const bool source_starts_block = starts_block_marker(next_source_line(source_lines)->content);

    const WrapMode modes[] = {{WrapKind::None, 0},
                              {WrapKind::Paragraph, 0},
                              {WrapKind::Sentence, 0},
                              {WrapKind::Column, 20},
                              {WrapKind::SentenceColumn, 40}};
    for (const WrapMode& mode : modes) {
        const std::string where = label + " (mode " + std::to_string(static_cast<int>(mode.kind)) +
                                  "/" + std::to_string(mode.width) + ")";
        WrapPlan plan = new_paragraph_plan(text, text, "", "", "", false, false, true);
        plan.paragraph_single_line = text.find_first_of("\r\n") == std::string::npos;
        FormatOptions options;
        options.wrap = mode;
        const std::optional<WrapResult> result =
            wrap_markdown_paragraph(plan, text, options, pairs);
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
            EXPECT_FALSE(continuation_starts_block(line->content))
                << where << ": " << line->content;
        }
        const std::string_view unescaped = std::string_view(written).substr(escaped ? 1 : 0);
        const bool reference_escaped = reference->pieces[0].escape_first_line;
        const std::string_view reference_unescaped =
            std::string_view(reference_text).substr(reference_escaped ? 1 : 0);
        EXPECT_EQ(without_blanks(unescaped), without_blanks(reference_unescaped)) << where;
        EXPECT_GE(token_count(unescaped), token_count(reference_unescaped))
            << where << ": words ran together";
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
    std::cout << "[ corpus ] " << counts.paragraphs << " paragraphs, " << counts.wrapped
              << " wrapped, " << counts.as_read << " left as read (none "
              << counts.as_read_by_mode[0] << ", paragraph " << counts.as_read_by_mode[1]
              << ", sentence " << counts.as_read_by_mode[2] << ", column 20 "
              << counts.as_read_by_mode[3] << ", sentence:40 " << counts.as_read_by_mode[4]
              << ")\n";
    EXPECT_GT(counts.wrapped, counts.as_read);
}

const WrapMode kStabilityModes[] = {{WrapKind::None, 0},     {WrapKind::Paragraph, 0},
                                    {WrapKind::Sentence, 0}, {WrapKind::Column, 20},
                                    {WrapKind::Column, 72},  {WrapKind::SentenceColumn, 40}};

// The block as the paragraph path writes it: planned, executed and rendered,
// or as read when the executor gives nothing.
std::string format_paragraph(const std::string& text, const WrapMode& mode, bool canonical,
                             const std::vector<DelimiterPair>& pairs) {
    WrapPlan plan = plan_paragraph(text);
    FormatOptions options;
    options.wrap = mode;
    options.canonical = canonical;
    const std::optional<WrapResult> result = wrap_markdown_paragraph(plan, text, options, pairs);
    return result ? testing::wrap_result_text(*result, text) : text;
}

std::string shown(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c == '\n'   ? std::string("\\n")
               : c == '\t' ? std::string("\\t")
               : c == '\r' ? std::string("\\r")
                           : std::string(1, c);
    }
    return out;
}

// Formats the paragraph (text with its final line break) in every mode, with
// and without canonical emphasis, and once more from the output; counts the
// texts whose second output differs. An internal error ends the whole run.
std::size_t check_stable(const std::string& text, const std::string& label,
                         const std::vector<DelimiterPair>& pairs) {
    std::size_t unstable = 0;
    for (const WrapMode& mode : kStabilityModes) {
        for (const bool canonical : {false, true}) {
            const std::string once = format_paragraph(text, mode, canonical, pairs);
            const std::string twice = format_paragraph(once, mode, canonical, pairs);
            if (twice != once) {
                ++unstable;
                ADD_FAILURE() << label << " (mode " << static_cast<int>(mode.kind) << "/"
                              << mode.width << (canonical ? ", canonical" : "") << "): ["
                              << shown(text) << "] -> [" << shown(once) << "] -> [" << shown(twice)
                              << "]";
            }
        }
    }
    return unstable;
}

// Every tenth corpus paragraph by default (all of them take minutes under
// the sanitizers); TOVRIN_STABILITY_FULL=1 checks every one.
std::size_t corpus_stride() {
    const char* full = std::getenv("TOVRIN_STABILITY_FULL");
    return full != nullptr && std::string_view(full) == "1" ? 1 : 10;
}

TEST(WrapStabilityProperty, CorpusParagraphsFormatTheSameTwice) {
    const auto files = testing::corpus_markdown_files();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus at " << testing::corpus_markdown_root();
    }
    const std::vector<DelimiterPair> pairs = default_config().template_delimiters;
    const std::size_t stride = corpus_stride();
    std::size_t seen = 0;
    std::size_t paragraphs = 0;
    std::size_t unstable = 0;
    for (const auto& [path, text] : files) {
        if (!is_valid_utf8(text)) {
            continue;
        }
        std::size_t index = 0;
        for (std::string paragraph : testing::markdown_paragraphs(text)) {
            if (seen++ % stride != 0) {
                ++index;
                continue;
            }
            paragraph += '\n';
            ++paragraphs;
            unstable += check_stable(
                paragraph, path.filename().string() + " #" + std::to_string(index++), pairs);
            if (unstable > 20) {
                FAIL() << "too many unstable paragraphs";
            }
        }
    }
    std::cout << "[ corpus ] " << paragraphs << " paragraphs formatted twice\n";
}

// Paragraphs that once read differently on the second run, with what the
// first run writes in the mode paragraph (the whole text when left as read).
TEST(WrapStabilityProperty, OnceUnstableParagraphsFormatTheSameTwice) {
    const std::vector<DelimiterPair> pairs = default_config().template_delimiters;
    const std::pair<std::string, std::string> cases[] = {
        {"*c\n>*[\ta*\n", "*c\n>*[\ta*\n"},     // a continuation line opens a quote
        {"x *c\nd*[\ta*\n", "x *c\nd*[\ta*\n"}, // an unclosed "[" keeps it as read
        {"x\t\\\t\ny\n", "x\\\ny\n"},           // a backslash before a trailing TAB
        {"<a\t>\n", "<a\t>\n"},                 // an escape would undo the tag
        {"_[ _[_a_\n", "_[ _[_a_\n"},
        {"_~~_~~_b_\n", "_~~_~~_b_\n"},
        {"*~`_(-\t#a}_a\n", "*~`_(-\t#a}_a\n"},
        // Written alike whether or not the destination spans lines, so the
        // mode none reaches this form at once rather than on a second run.
        {"[link](   /uri\n  \"title\"  )\n", "[link](/uri \"title\")\n"},
        // A no-break space is part of the URL: nothing to rewrite.
        {"[link](/url\u00a0\"title\")\n", "[link](/url\u00a0\"title\")\n"},
        // No emphasis for a renderer, so no canonical rewrite either.
        {"a_\"foo\"_\n", "a_\"foo\"_\n"},
        {"__(__foo)\n", "__(__foo)\n"},
        {"*foo __bar *baz bim__ bam*\n", "*foo __bar *baz bim__ bam*\n"},
        {"_foo [bar_](/url)\n", "_foo [bar_](/url)\n"},
        {"__a<http://foo.bar/?q=__>\n", "__a<http://foo.bar/?q=__>\n"},
        // Emphasis runs across a hard break: the "_" pair is no emphasis.
        {"*a\\\n_b* c_\n", "*a\\\n_b* c_\n"},
        {"_a_\\\n_b_ c\n", "*a*\\\n*b* c\n"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(format_paragraph(text, {WrapKind::Paragraph, 0}, true, pairs), expected)
            << shown(text);
        EXPECT_EQ(check_stable(text, "fixture", pairs), 0u);
    }
}

// Short texts over Markdown punctuation, blanks and two letters, shaped like
// a paragraph: no blank line, not indented as code. The sample is fixed; set
// TOVRIN_STABILITY_SAMPLES for a longer run.
std::vector<std::string> hostile_paragraphs(std::size_t count) {
    static constexpr std::string_view kAlphabet = "*_[]()`~<>!\\ \t\n#>-|{}ab$";
    std::mt19937 random(20261215);
    std::vector<std::string> texts;
    while (texts.size() < count) {
        const std::size_t length = 1 + random() % 12;
        std::string text;
        for (std::size_t k = 0; k < length; ++k) {
            text += kAlphabet[random() % kAlphabet.size()];
        }
        bool blank_line = false;
        LineIterator lines{text, 0};
        while (const std::optional<SourceLine> line = next_source_line(lines)) {
            blank_line = blank_line || testing::is_blank_line(line->content);
        }
        if (blank_line || text.starts_with('\t') || text.starts_with("    ") ||
            text.ends_with('\n')) {
            continue;
        }
        texts.push_back(text);
    }
    return texts;
}

std::size_t stability_samples() {
    const char* configured = std::getenv("TOVRIN_STABILITY_SAMPLES");
    return configured ? static_cast<std::size_t>(std::strtoull(configured, nullptr, 10)) : 5000;
}

TEST(WrapStabilityProperty, HostileParagraphsFormatTheSameTwice) {
    const std::vector<DelimiterPair> pairs = default_config().template_delimiters;
    std::size_t unstable = 0;
    for (const std::string& text : hostile_paragraphs(stability_samples())) {
        unstable += check_stable(text + "\n", "generated", pairs);
        if (unstable > 20) {
            FAIL() << "too many unstable paragraphs";
        }
    }
}

// Each heading rewrite is a fixed point on its own output, and so is the
// pair a heading line goes through (emphasis, then the heading text) on text
// of one line. Over several lines (a setext heading) emphasis refused for its
// line break is found once the text is one line, so there the heading text
// must be made one line before emphasis is rewritten.
TEST(WrapStabilityProperty, HostileHeadingTextsRewriteTheSameTwice) {
    for (const std::string& text : hostile_paragraphs(stability_samples())) {
        const std::string normalized = normalize_heading_text(text);
        EXPECT_EQ(normalize_heading_text(normalized), normalized) << "[" << shown(text) << "]";
        const std::string canonical = canonicalize_emphasis(text, {}, 0);
        EXPECT_EQ(canonicalize_emphasis(canonical, {}, 0), canonical) << "[" << shown(text) << "]";
        const std::string one_line =
            normalize_heading_text(canonicalize_emphasis(normalized, {}, 0));
        EXPECT_EQ(normalize_heading_text(canonicalize_emphasis(one_line, {}, 0)), one_line)
            << "canonical: [" << shown(text) << "]";
    }
}

// A long run of one character, or of a short unit, is formatted in time
// linear in its length: a scan that went back over the run, or searched to
// the end of the text, from each of its characters would not finish here
// (a quadratic scan of the megabyte of backslashes takes hours under the
// sanitizers, one of the other texts many minutes).
std::string repeated(std::string_view unit, std::size_t size) {
    std::string text = "x ";
    while (text.size() < size) {
        text += unit;
    }
    return text + "\n";
}

TEST(WrapLinearTime, LongRunsOfInlineMarkupFormat) {
    const std::vector<DelimiterPair> pairs = default_config().template_delimiters;
    const std::string backslashes = repeated("\\", 1 << 20);
    // (The outputs are only measured: a failure must not print megabytes.)
    EXPECT_TRUE(format_paragraph(backslashes, {WrapKind::Column, 40}, true, pairs).size() ==
                backslashes.size());
    EXPECT_TRUE(format_paragraph(backslashes, {WrapKind::None, 0}, false, pairs) == backslashes);
    const std::string units[] = {"*", "_",   "[",   "`",   "<",  "(",    "~",    "$",
                                 "{", "\\_", "_a ", "*a ", "<_", "[a](", "_a_ ", "a\\\n"};
    for (const std::string& unit : units) {
        const std::string text = repeated(unit, 1 << 17);
        const std::string out = format_paragraph(text, {WrapKind::Column, 40}, true, pairs);
        EXPECT_TRUE(out.size() >= text.size() / 2) << shown(unit);
    }
}

} // namespace
} // namespace core_wrap_wrap_corpus_property_test
} // namespace tovrin
