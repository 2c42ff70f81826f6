// The answers a scanner gives through its caches (backtick runs, bracket map,
// brace map, the memo of the next ">", the closing-tag index, the backslash
// run memo) equal the direct answers of the plain recognisers, on random
// texts built from inline punctuation and on long hostile ones, whatever
// order the questions come in.
#include "core/utf8.h"
#include "core/wrap/inline/attribute_block.h"
#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/html.h"
#include "core/wrap/inline/scanner.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_scanner_cache_property_test {
namespace {

using End = std::optional<std::uint64_t>;

// Appends whole pieces until `length` is reached, so the result may run up to four bytes over (the
// longest pieces have five) and never ends inside a two-byte character. Length 0 gives the empty
// text.
std::string random_text(std::mt19937& random, std::size_t length) {
    static const std::vector<std::string> pieces = {
        "`",      "``", "$",        "[",        "]",   "(",    ")",   "\\",   "{",     "}",
        "<",      ">",  "/",        "!",        "?",   "~",    "*",   "_",    "\"",    "'",
        "#",      " ",  "\n",       "@",        ":",   ";",    ".",   "-",    "a",     "b",
        "Z",      "1",  "\xC3\xA9", "\xC2\xA0", "<a>", "</a>", "<b ", "</B>", "http:", "x@y.z",
        "\\frac", "{#", "#}",       "\\[",      "\\]", "\\`",  "\\$", "\\<",  "\\{",   "\\\\",
    };
    // Both bounds are inclusive, hence the minus one; without it `pieces` could be read past its
    // end.
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string text;
    while (text.size() < length) {
        text += pieces[pick(random)];
    }
    return text;
}

// Positions inside a character are left out because the recognisers throw InternalError there. The
// end of the text is included, so every recogniser is also asked where no byte follows: a two-byte
// character and a backtick give 0, 2 and 3.
std::vector<std::uint64_t> boundaries(const std::string& text) {
    std::vector<std::uint64_t> positions;
    for (std::uint64_t p = 0; p <= text.size(); ++p) {
        if (is_char_boundary(text, p)) {
            positions.push_back(p);
        }
    }
    return positions;
}

// The escape test stands only before code spans: `code_span_at` ignores backslashes, while
// `math_span_at` refuses an escaped dollar itself.
End direct_code_or_math(const std::string& text, std::uint64_t p) {
    if (p < text.size() && text[p] == '$') {
        return math_span_at(text, p);
    }
    if (p < text.size() && text[p] == '`' && !is_escaped(text, p)) {
        return code_span_at(text, p);
    }
    return std::nullopt;
}

// `matching_bracket` takes the position just after the opening bracket. For "![a][b]" at 0, `open`
// is 1, the first search starts at 2 and finds 3, the second starts at 5 and finds 6, and the
// answer is 7, one past the last bracket.
End direct_reference(const std::string& text, std::uint64_t p) {
    std::uint64_t open = p;
    if (p + 1 < text.size() && text[p] == '!' && text[p + 1] == '[') {
        open = p + 1;
    } else if (p >= text.size() || text[p] != '[') {
        return std::nullopt;
    }
    const End close = matching_bracket(text, open + 1);
    // The bound is tested before the byte is read. The second bracket must follow at once, so "[a]
    // [b]" is no reference.
    if (!close || *close + 1 >= text.size() || text[*close + 1] != '[') {
        return std::nullopt;
    }
    const End second = matching_bracket(text, *close + 2);
    return second ? End(*second + 1) : std::nullopt;
}

// `matching_brace` sees only the text from `p` on and answers relative to it, so `p` is added back
// to compare with the scanner's absolute positions.
End direct_brace(const std::string& text, std::uint64_t p) {
    if (p >= text.size()) {
        return std::nullopt;
    }
    const End end = matching_brace(std::string_view(text).substr(p));
    return end ? End(p + *end) : std::nullopt;
}

// Asks every cached question at the given positions, in that order, on one
// scanner, and compares each with the direct answer.
void check_in_order(const std::string& text, const std::vector<std::uint64_t>& order,
                    const std::string& label) {
    // One scanner serves the whole order, so each answer may rest on what earlier questions left
    // in the caches; a scanner per position would miss stale entries.
    InlineScanner scanner(text);
    for (const std::uint64_t p : order) {
        SCOPED_TRACE(label + " @" + std::to_string(p));
        ASSERT_EQ(is_escaped(scanner, p), is_escaped(text, p));
        ASSERT_EQ(find_code_span_close(scanner, p), code_span_at(text, p));
        ASSERT_EQ(code_or_math_span_at(scanner, p), direct_code_or_math(text, p));
        ASSERT_EQ(matching_bracket_cached(scanner, p), matching_bracket(text, p));
        ASSERT_EQ(reference_link_span_at(scanner, p), direct_reference(text, p));
        ASSERT_EQ(matching_brace_at(scanner, p), direct_brace(text, p));
        ASSERT_EQ(attribute_span_at(scanner, p), attribute_span_at(text, p));
        ASSERT_EQ(latex_command_span_at(scanner, p), latex_command_span_at(text, p));
        ASSERT_EQ(html_tag_at(scanner, p), html_tag_at(text, p));
        ASSERT_EQ(autolink_span_at(scanner, p), autolink_span_at(text, p));
        ASSERT_EQ(html_element_span_at(scanner, p), html_element_span_at(text, p));
        ASSERT_EQ(closing_tag_end(scanner, p, "a"), closing_tag_end(text, p, "a"));
        const auto plain_block = normalize_attribute_block(text, p);
        const auto scanned_block = normalize_attribute_block(scanner, p);
        // Presence is compared first, and a mismatch leaves the function, so `scanned_block` is
        // dereferenced only when both hold a value.
        ASSERT_EQ(plain_block.has_value(), scanned_block.has_value());
        if (plain_block) {
            ASSERT_EQ(plain_block->end, scanned_block->end);
        }
    }
}

// Each order gets a scanner of its own. Going backward asks about positions before those a map was
// first built from. The shuffle draws from `random`, so it also affects the texts of later rounds.
void check_all_orders(const std::string& text, std::mt19937& random, const std::string& label) {
    std::vector<std::uint64_t> order = boundaries(text);
    check_in_order(text, order, label + " forward");
    std::reverse(order.begin(), order.end());
    check_in_order(text, order, label + " backward");
    std::shuffle(order.begin(), order.end(), random);
    check_in_order(text, order, label + " shuffled");
}

TEST(InlineScannerCaches, EqualTheDirectAnswersOnRandomTexts) {
    // The fixed seed makes a failing round repeatable with the same standard library;
    // distributions and shuffles may differ between libraries.
    std::mt19937 random(20260214);
    std::uniform_int_distribution<std::size_t> length(0, 120);
    for (int round = 0; round < 300; ++round) {
        const std::string text = random_text(random, length(random));
        check_all_orders(text, random, "round " + std::to_string(round));
        // A failed ASSERT leaves only the function it stands in, so the test has to look for it
        // here. The label holds just the round, hence the text is printed.
        if (HasFatalFailure()) {
            ADD_FAILURE() << "text: " << text;
            return;
        }
    }
}

TEST(InlineScannerCaches, EqualTheDirectAnswersOnLongHostileTexts) {
    // Long enough that the direct searches give up and the maps answer.
    std::mt19937 random(7);
    // Balanced nesting puts the partner of the first bracket at the far end, while in the second
    // text only a search starting directly at the "]" finds it. The 1000 backslashes are an even
    // number, so the "[" after them is not escaped.
    std::vector<std::string> texts = {
        std::string(1500, '[') + "a" + std::string(1500, ']'),
        std::string(2000, '[') + "]",
        std::string(1500, '{') + "a" + std::string(1500, '}'),
        "\\frac" + std::string(1200, '{') + std::string(1200, '}') + "{x}",
        std::string(3000, '`'),
        std::string(1500, '`') + "a" + std::string(1500, '`'),
        std::string(1000, '\\') + "[a]`b`",
    };
    std::string escaped_brackets;
    // Each unit closes its first bracket and leaves its last one open, so 300 stay unmatched; the
    // escaped one must not be counted.
    for (int i = 0; i < 300; ++i) {
        escaped_brackets += "[a \\[ b] [";
    }
    texts.push_back(escaped_brackets);
    std::string spaced;
    // No "]" or "}" occurs here, so every search for one fails.
    for (int i = 0; i < 700; ++i) {
        spaced += i % 2 == 0 ? "` [ { < " : "`` \\[ <a> ";
    }
    texts.push_back(spaced);
    // Backtick runs of many lengths, so that code spans close far away and
    // the runs are listed: cycling lengths, and lengths that rise then fall.
    std::string cycling;
    // A run closes on the next one at least as long: one backtick closes on the following run of
    // two, but nine must wait nine units for the next nine.
    for (int i = 0; i < 300; ++i) {
        cycling += std::string(static_cast<std::size_t>(i % 9 + 1), '`') + "a ";
    }
    texts.push_back(cycling);
    std::string rising_falling;
    // Asked from its start, a rising run closes on the next, longer one; the run of 40 and the
    // falling runs after it find none long enough.
    for (int i = 1; i <= 40; ++i) {
        rising_falling += std::string(static_cast<std::size_t>(i), '`') + " ";
    }
    for (int i = 39; i >= 1; --i) {
        rising_falling += std::string(static_cast<std::size_t>(i), '`') + "x";
    }
    texts.push_back(rising_falling);
    texts.push_back(random_text(random, 2500));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // These texts are asked in forward order only.
        check_in_order(texts[i], boundaries(texts[i]), "hostile " + std::to_string(i));
        if (HasFatalFailure()) {
            return;
        }
    }
    // One shuffled order over a long random text reaches the map rebuilds.
    const std::string text = random_text(random, 2500);
    std::vector<std::uint64_t> order = boundaries(text);
    std::shuffle(order.begin(), order.end(), random);
    check_in_order(text, order, "long shuffled");
}

} // namespace
} // namespace core_wrap_inline_scanner_cache_property_test
} // namespace tovrin
