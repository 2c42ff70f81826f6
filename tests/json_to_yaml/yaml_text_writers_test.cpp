/*
 * Checks the functions that append YAML text to a caller's string: double-quoted scalars, comment
 * lines, and the ending of a block mapping key. Small helpers give the scalar and comment writers
 * an empty string and return the result, so the tables compare the complete output, line ends
 * included. The key test instead starts from a buffer that already holds text, because closing a
 * key may insert characters in front of it.
 */
#include "json_to_yaml/yaml_text_writers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_yaml_text_writers_test {
namespace {

std::string scalar_of(std::string_view text) {
    std::string out;
    write_double_quoted_scalar(out, text);
    return out;
}

std::string comment_line(std::string_view text, std::size_t indent = 0,
                         std::string_view label = "jsonc") {
    std::string out;
    write_yaml_comment_line(out, text, indent, label);
    return out;
}

// Both members are std::string so that an input can hold a NUL byte; a C string pointer would end
// at it.
struct Case {
    std::string input;
    std::string expected;
};

TEST(DoubleQuotedScalar, EscapesEveryCharacterAYamlReaderWouldNotKeep) {
    // Escapes name the code point, not its UTF-8 bytes: the two bytes C2 80 are U+0080 and come
    // out as the single escape \x80.
    const std::vector<Case> cases = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {std::string("\0", 1), R"("\0")"},
        {"\x07", R"("\a")"},
        {"\b", R"("\b")"},
        {"\t", R"("\t")"},
        {"\n", R"("\n")"},
        {"\v", R"("\v")"},
        {"\f", R"("\f")"},
        {"\r", R"("\r")"},
        {"\x1B", R"("\e")"},
        {"\x01", R"("\u0001")"},
        {"\x1F", R"("\u001F")"},
        {"\"", R"("\"")"},
        {"\\", R"("\\")"},
        {"\x7F", R"("\x7F")"},
        {"\xC2\x80", R"("\x80")"},
        {"\xC2\x85", R"("\N")"},
        {"\xC2\x9F", R"("\x9F")"},
        {"\xC2\xA0", R"("\_")"},
        {"\xE2\x80\xA8", R"("\L")"},
        {"\xE2\x80\xA9", R"("\P")"},
        {"\xEF\xBF\xBE", R"("\uFFFE")"},
        {"\xEF\xBF\xBF", R"("\uFFFF")"},
        // Neighbours of the escaped characters stay as they are.
        {"\xC2\xA1\xE2\x80\xA7\xEF\xBF\xBD\xF0\x9F\x98\x80",
         "\"\xC2\xA1\xE2\x80\xA7\xEF\xBF\xBD\xF0\x9F\x98\x80\""},
        {"a'b # c: d", R"("a'b # c: d")"},
        {"say \"hi\"\n\tC:\\", R"("say \"hi\"\n\tC:\\")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scalar_of(c.input), c.expected) << c.input;
    }
}

TEST(DoubleQuotedScalar, AppendsToWhatIsThere) {
    std::string out = "key: ";
    write_double_quoted_scalar(out, "v");
    EXPECT_EQ(out, "key: \"v\"");
}

TEST(YamlCommentLine, TrimsSpacesAndTabsAndEscapesControls) {
    // YAML has no escapes inside comments, so a control character becomes visible backslash text,
    // and a raw carriage return would end the comment early. Tabs are trimmed at the ends but kept
    // inside, and U+00A0 stays as it is, unlike in a quoted scalar.
    const std::vector<Case> cases = {
        {"", "#\n"},
        {" \t ", "#\n"},
        {"  note\t ", "# note\n"},
        {"a\tb", "# a\tb\n"},
        {"a\x01z", "# a\\x01z\n"},
        {"a\x1F\x7Fz", "# a\\x1F\\x7Fz\n"},
        {"a\rz", "# a\\x0Dz\n"},
        {"a\xC2\x85z", "# a\\x85z\n"},
        {"a\xC2\xA0z", "# a\xC2\xA0z\n"},
        {"a\xE2\x80\xA8z\xE2\x80\xA9", "# a\\u2028z\\u2029\n"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "# \\uFFFE\\uFFFF\n"},
        {"caf\xC3\xA9 \xE2\x9C\x93", "# caf\xC3\xA9 \xE2\x9C\x93\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(comment_line(c.input), c.expected) << c.input;
    }
    // The indentation goes before the "#", and an empty text leaves no space after it.
    EXPECT_EQ(comment_line("x", 4), "    # x\n");
    EXPECT_EQ(comment_line("", 2), "  #\n");
}

TEST(YamlCommentLine, LabelsEveryTextAYamlReaderWouldTakeForADirective) {
    // Some literals are split before "fmt" because f is a hex digit and would otherwise be read as
    // part of the preceding \x escape.
    const std::vector<Case> cases = {
        {" fmt: skip", "# [jsonc] fmt: skip\n"},
        {"fmt:off", "# [jsonc] fmt:off\n"},
        {"fmt:", "# [jsonc] fmt:\n"},
        // White_Space beyond spaces and tabs is trimmed by the YAML reader too.
        {"\xC2\xA0"
         "fmt: off",
         "# [jsonc] \xC2\xA0"
         "fmt: off\n"},
        {"\xE3\x80\x80"
         "fmt: off",
         "# [jsonc] \xE3\x80\x80"
         "fmt: off\n"},
        {"\xE2\x80\x83\xC2\x85"
         "fmt: on",
         "# [jsonc] \xE2\x80\x83\\x85fmt: on\n"},
        {"\x0B"
         "fmt: off",
         "# [jsonc] \\x0Bfmt: off\n"},
        // Not directives: other case, something before it, a mark that is not White_Space.
        {"FMT: off", "# FMT: off\n"},
        {"see fmt: off", "# see fmt: off\n"},
        {"fmt off", "# fmt off\n"},
        {"\xEF\xBB\xBF"
         "fmt: off",
         "# \xEF\xBB\xBF"
         "fmt: off\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(comment_line(c.input), c.expected) << c.input;
    }
    // The caller's label replaces the helper's default one and follows the indentation.
    EXPECT_EQ(comment_line("fmt: off", 2, "json5"), "  # [json5] fmt: off\n");
}

} // namespace
} // namespace json_to_yaml_yaml_text_writers_test
} // namespace tovrin

namespace tovrin {
namespace json_to_yaml_yaml_text_writers_test {
namespace {

// A key of up to 1,024 bytes stays an implicit key; a longer one (readers
// refuse an implicit key over 1,024 characters) gets "? " and its ":" on the
// next line, at the key's indentation.
TEST(BlockKey, KeysTooLongForAnImplicitKeyBecomeExplicit) {
    // The start offset is taken after the indentation, just before the key. With an indent of 2 it
    // is 6: four bytes of earlier line plus two spaces. The "? " must land there, leaving the
    // earlier line untouched.
    const auto closed = [](std::string key, std::size_t indent) {
        std::string out = "  x\n" + std::string(indent, ' ');
        const std::size_t start = out.size();
        out += key;
        close_block_key(out, start, indent);
        return out;
    };
    const std::string fits(1024, 'k');
    const std::string over(1025, 'k');
    EXPECT_EQ(closed(fits, 2), "  x\n  " + fits + ":");
    EXPECT_EQ(closed(over, 2), "  x\n  ? " + over + "\n  :");
    // Bytes, not characters: 600 two-byte letters are too long.
    std::string letters;
    // 600 letters of two bytes plus two quotes make 1,202 bytes but only 602 characters, so a
    // count of characters would wrongly leave this key implicit.
    for (int i = 0; i < 600; ++i) {
        letters += "\xC3\xA9";
    }
    EXPECT_EQ(closed("\"" + letters + "\"", 0), "  x\n? \"" + letters + "\"\n:");
}

} // namespace
} // namespace json_to_yaml_yaml_text_writers_test
} // namespace tovrin
