#include "core/byte_search.h"

#include <cstddef>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_byte_search_test {
namespace {

// The searches stand in for find_first_of and find_last_of with a set of two
// bytes, so they must answer exactly as those do, at the edges too: an empty
// text, a start or end position at or past the end, the first and last
// byte, bytes of 0x80 and above (a signed char must not match them by
// accident), and texts long enough to be read a word at a time.
TEST(ByteSearch, AnswersAsTheStandardSearchesDo) {
    const std::string_view texts[] = {
        "",
        "a",
        "|",
        "ab|cd>ef",
        ">only at start",
        "only at end|",
        "\r\n",
        "x\ry\nz",
        "\xC3\xA9|\xE2\x80\xA8>",
        "no match here",
        // Long enough to be searched a word at a time, the match in a
        // later word or past the last whole word.
        "0123456789abcdef0123456789|bcdef>",
        "a line of text without either byte, of forty",
        "0123456789abcdefghij\r",
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xA8z",
        // Long enough to be searched sixteen bytes at a time, the match in
        // a later block, in the word after the blocks, or in the last bytes.
        "0123456789abcdef01234567|9abcdef01234567>",
        "0123456789abcdef0123456789abcdef012345\r\n",
        "0123456789abcdef0123456789abcdef0123456789abcdef>",
        "0123456789abcdef0123456789abcdef0123456789abcdef01234567>z",
    };
    const std::size_t positions[] = {
        0, 1, 2, 5, 11, 12, 13, 16, 17, 21, 24, 27, 33, 100, std::string_view::npos};
    const char pairs[][2] = {{'|', '>'}, {'\r', '\n'}, {'>', '|'}, {'\xA8', '\xC3'}};
    for (const std::string_view text : texts) {
        for (const auto& pair : pairs) {
            const char set[] = {pair[0], pair[1]};
            const std::string_view both(set, 2);
            for (const std::size_t at : positions) {
                EXPECT_EQ(find_either_byte(text, pair[0], pair[1], at),
                          text.find_first_of(both, at))
                    << "first in \"" << text << "\" from " << at;
                EXPECT_EQ(find_last_either_byte(text, pair[0], pair[1], at),
                          text.find_last_of(both, at))
                    << "last in \"" << text << "\" until " << at;
            }
            EXPECT_EQ(find_either_byte(text, pair[0], pair[1]), text.find_first_of(both));
            EXPECT_EQ(find_last_either_byte(text, pair[0], pair[1]), text.find_last_of(both));
        }
    }
}

} // namespace
} // namespace core_byte_search_test
} // namespace tovrin
