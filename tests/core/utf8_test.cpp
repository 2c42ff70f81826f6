/*
 * Checks the UTF-8 helpers on byte strings written as hex escapes: validation, character counting,
 * encoding and decoding, lossy repair and boundary tests. Malformed input is covered from two
 * sides, since validation names the first fault while lossy conversion replaces faults and carries
 * on. Counting is compared with a plain byte loop, and decoding is fed by the encoder, so those
 * two need few hand-written results. The tests share no state and can run in any order.
 */
#include "core/utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_utf8_test {
namespace {

struct ValidationCase {
    std::string bytes;
    std::string expected; // empty when valid
};

// The length covers the lead byte and the continuation bytes accepted before the fault: E2 82
// followed by "(" gives 2, but E0 80 80 gives 1 because 80 may not follow E0. Input that ends
// inside a sequence still valid so far is reported as incomplete, without a length.
TEST(Utf8Validation, ReportsTheFirstFaultWithItsLength) {
    const ValidationCase cases[] = {
        {"", ""},
        {"plain ascii text that is longer than one machine word", ""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", ""},
        {"\xEF\xBB\xBFwith mark", ""},
        {"ab\x80", "invalid utf-8 sequence of 1 bytes from index 2"},
        {"\xFF", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0"}, // overlong lead
        {"\xC3(", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"}, // overlong
        {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"}, // surrogate
        {"\xE2\x82(", "invalid utf-8 sequence of 2 bytes from index 0"},
        {"\xF0\x9F\x98(", "invalid utf-8 sequence of 3 bytes from index 0"},
        {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"}, // above U+10FFFF
        {"\xF5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"0123456789\xE2\x82", "incomplete utf-8 byte sequence from index 10"},
        {"\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 0"},
        {"\xC3", "incomplete utf-8 byte sequence from index 0"},
        {"\xE0", "incomplete utf-8 byte sequence from index 0"},
    };
    for (const ValidationCase& c : cases) {
        const auto error = validate_utf8(c.bytes);
        // No error becomes the empty string, so valid and invalid rows share one comparison.
        const std::string described = error ? describe_utf8_error(*error) : "";
        EXPECT_EQ(described, c.expected) << "input of " << c.bytes.size() << " bytes";
    }
}

TEST(Utf8Counting, CountsCharactersInShortAndLongRuns) {
    EXPECT_EQ(count_utf8_chars(""), 0u);
    EXPECT_EQ(count_utf8_chars("abc"), 3u);
    EXPECT_EQ(count_utf8_chars("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 3u);
    // Long runs go through the block counter; mixing widths checks its edges.
    std::string long_text;
    std::size_t expected = 0;
    for (int i = 0; i < 50; ++i) {
        long_text += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
        expected += 4;
    }
    // Each unit is 10 bytes, so moving the start shifts every character against the blocks. Some
    // cuts land inside a character: cut 2 starts at A9, a continuation byte that must add nothing.
    for (std::size_t cut = 0; cut <= 40; ++cut) {
        std::string text = long_text.substr(cut);
        std::size_t slow = 0;
        for (unsigned char byte : text) {
            // Continuation bytes have the form 10xxxxxx; counting all others counts one per
            // character.
            slow += (byte & 0xC0) != 0x80 ? 1 : 0;
        }
        EXPECT_EQ(count_utf8_chars(text), slow) << "cut " << cut;
    }
    EXPECT_EQ(count_utf8_chars(long_text), expected);
    // ASCII words and blocks are passed without counting: one character
    // beyond ASCII anywhere in a long ASCII text must still be seen.
    for (std::size_t before = 0; before <= 40; ++before) {
        for (std::size_t after : {0u, 1u, 7u, 8u, 31u, 33u}) {
            const std::string text =
                std::string(before, 'a') + "\xE2\x82\xAC" + std::string(after, 'b');
            EXPECT_EQ(count_utf8_chars(text), before + 1 + after) << before << " " << after;
        }
    }
}

TEST(Utf8Decoding, RoundTripsThroughEncoding) {
    for (char32_t c : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600', U'\u0085', U'\U0010FFFF'}) {
        std::string encoded;
        append_utf8(encoded, c);
        // The encoded bytes must be valid before they are decoded.
        EXPECT_FALSE(validate_utf8(encoded).has_value());
        const DecodedChar decoded = decode_utf8_char(encoded, 0);
        EXPECT_EQ(decoded.code_point, c);
        EXPECT_EQ(decoded.length, encoded.size());
    }
}

TEST(Utf8Lossy, ReplacesEachInvalidSequenceOnce) {
    EXPECT_EQ(lossy_utf8("plain"), "plain");
    // The literal is split because "b" would otherwise be read as another hex digit of the escape.
    EXPECT_EQ(lossy_utf8("a\xFF"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
    // The truncated pair E2 82 becomes one U+FFFD, and the "(" that broke it is kept.
    EXPECT_EQ(lossy_utf8("\xE2\x82(x"), "\xEF\xBF\xBD(x");
    EXPECT_EQ(lossy_utf8("x\xF0\x9F\x98"), "x\xEF\xBF\xBD");
    EXPECT_EQ(lossy_utf8("\x80\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8Boundaries, KnowsCharacterStarts) {
    const std::string text = "a\xC3\xA9z";
    EXPECT_TRUE(is_char_boundary(text, 0));
    EXPECT_TRUE(is_char_boundary(text, 1));
    EXPECT_FALSE(is_char_boundary(text, 2));
    EXPECT_TRUE(is_char_boundary(text, 3));
    // The end of the text, index 4, counts as a boundary; an index past it does not.
    EXPECT_TRUE(is_char_boundary(text, 4));
    EXPECT_FALSE(is_char_boundary(text, 5));
}

} // namespace
} // namespace core_utf8_test
} // namespace tovrin
