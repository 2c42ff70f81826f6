#include "config/toml_guard.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace config_toml_guard_test {
namespace {

constexpr std::string_view kBareKey = "bare keys may only contain A-Z, a-z, 0-9, '_' and '-'";
constexpr std::string_view kNonAscii =
    "characters outside ASCII may only appear in strings and comments";
constexpr std::string_view kHexFloat = "hexadecimal floats are not allowed";
constexpr std::string_view kNesting = "keys and values may nest at most 64 levels deep";

// `count` components "a" joined by dots.
std::string dotted(std::size_t count) {
    std::string key = "a";
    for (std::size_t i = 1; i < count; ++i) {
        key += ".a";
    }
    return key;
}

struct RefusalCase {
    std::string_view name;
    std::string text;
    std::string_view description;
    std::uint64_t line;
    std::uint64_t column;
};

// Columns count characters, not bytes; a byte-order mark takes none.
const RefusalCase kRefusals[] = {
    // Keys: toml++ would take "+" and letters outside ASCII into bare keys.
    {"letter outside ASCII as a key", "\xC3\xA9 = 1\n", kBareKey, 1, 1},
    {"Cyrillic key after a byte-order mark", "\xEF\xBB\xBF\xD0\xBA\xD0\xBB = 1\n", kBareKey, 1, 1},
    {"header component", "[paths.d\xC3\xA9]\n", kBareKey, 1, 9},
    {"plus in a header", "[embedded.c++]\nformatter = \"ruff\"\n", kBareKey, 1, 12},
    {"plus in a dotted key", "a.b+ = 1\n", kBareKey, 1, 4},
    {"after a dot", "a . \xC3\xA9 = 1\n", kBareKey, 1, 5},
    {"after a quoted key", "\"\xC3\xA9\" \xC3\xA9 = 1\n", kBareKey, 1, 5},
    {"inline table key", "a = { b = 1,\n  \xC3\xA9 = 2 }\n", kBareKey, 2, 3},
    // Values and what follows them.
    {"bare value", "a = \xC3\xA9\n", kNonAscii, 1, 5},
    {"inside a number", "a = 12\xC3\xA9\n", kNonAscii, 1, 7},
    {"after a string", "a = \"\xC3\xA9\"\xC3\xA9\n", kNonAscii, 1, 8},
    {"after a header", "[a] \xC2\xA0\n", kNonAscii, 1, 5},
    {"array item", "a = [\n  \"x\", # \xC3\xA9\n  \xC3\xA9,\n]\n", kNonAscii, 3, 3},
    {"after an inline pair", "a = {b = 1 \xC3\xA9}\n", kNonAscii, 1, 12},
    {"quote inside a number is no string", "a = 1\"\xC3\xA9\"\n", kNonAscii, 1, 7},
    // The library reads a date, a space, a digit and one more character
    // ahead, whatever it is.
    {"time looked for on the next line", "a = 1979-05-27 0\n\xC3\xA9 = 1\n", kNonAscii, 2, 1},
    {"line numbers over CRLF", "# \xC3\xA9\r\n\r\na = [1,\r\n \xC3\xA9]\r\n", kNonAscii, 4, 2},
    // Hexadecimal floats, which toml++ takes and TOML has not.
    {"hex float", "a = 0x1.8p1\n", kHexFloat, 1, 5},
    {"hex float without point", "a = [1, -0X1P-2]\n", kHexFloat, 1, 9},
    {"hex float with underscores", "a = 0_x1_p1\n", kHexFloat, 1, 5},
    // Multi-line basic strings: the character after a backslash.
    {"escape outside ASCII", "a = \"\"\"x\\\xC3\xA9\"\"\"\n", "unknown escape sequence", 1, 10},
    {"text after a line-ending backslash", "a = \"\"\"x\\  \xC3\xA9\n\"\"\"\n",
     "line-ending backslashes must be the last non-whitespace character on the line", 1, 12},
    // Nesting, counted over headers, dotted keys and brackets together.
    {"header of 65 components", "[" + dotted(65) + "]\n", kNesting, 1, 130},
    {"dotted key of 65 components", dotted(65) + " = 1\n", kNesting, 1, 129},
    {"array of tables one level too deep", "[[" + dotted(64) + "]]\n", kNesting, 1, 1},
    {"dotted key below a header", "[" + dotted(60) + "]\n" + dotted(5) + " = 1\n", kNesting, 2, 9},
    {"arrays 65 deep", "a = " + std::string(65, '[') + std::string(65, ']') + "\n", kNesting, 1,
     69},
    {"inline tables and keys",
     "a = {b.c = {d = [{e = 1}]}}\n[x]\n" + dotted(3) + " = " + std::string(62, '[') + "\n",
     kNesting, 3, 70},
    {"invalid UTF-8", "a = \"x\xFF\"\n", "invalid UTF-8", 1, 7},
};

TEST(TomlGuard, RefusesWhatTheLibraryCannotTakeWithItsPosition) {
    for (const RefusalCase& test : kRefusals) {
        SCOPED_TRACE(std::string(test.name));
        auto guarded = guard_toml_text(test.text);
        ASSERT_FALSE(guarded.has_value());
        EXPECT_EQ(guarded.error().description, test.description);
        EXPECT_EQ(guarded.error().position, (TomlPosition{test.line, test.column}));
    }
}

TEST(TomlGuard, PassesValidTextUnchanged) {
    // Everything outside ASCII here stands in strings or comments, or after
    // an escape that is no line-ending backslash.
    const std::string texts[] = {
        "",
        "\xEF\xBB\xBF# \xC3\xA9 comment only",
        "# \xE3\x81\x82\n[\"d\xC3\xA9\".'\xE2\x82\xAC'] # \xC3\xA9\n\"k\xC3\xA9y\" = \"v\xC3\xA9\" "
        "# x\n",
        "a = '\xC3\xA9\\'\nb = '''\n\xC3\xA9 '' \\\n \xC3\xA9'''''\nc = \"\\u00E9\\\"\xC3\xA9\"\n",
        "s = \"\"\"\n\xC3\xA9\\n\\\"\"\"\xC3\xA9\"\" \xC3\xA9\"\"\"\"\"\n",
        "d = 1979-05-27 07:32:00Z\nt = 07:32\nf = +1_0.5e-3\nh = 0xDEAD_beef\nb = [true, -inf, "
        "nan,]\n",
        "t = {\n  a = 1, # \xC3\xA9\n  b.c = [{}, { x = \"\xC3\xA9\" },],\n}\n[[arr.of]]\nk = 1\n",
        "a = " + std::string(64, '[') + std::string(64, ']') + "\n",
        "[" + dotted(64) + "]\n",
        "[[" + dotted(63) + "]]\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        auto guarded = guard_toml_text(text);
        ASSERT_TRUE(guarded.has_value()) << guarded.error().description;
        EXPECT_EQ(guarded->text, text);
        EXPECT_TRUE(guarded->rewrites.empty());
    }
}

TEST(TomlGuard, StopsAtSyntaxFaultsThatTheLibraryReports) {
    // The library faults at the "x" or the "@" and reads no further, so what
    // follows is not looked at.
    for (std::string_view text : {"a = 1 x \xC3\xA9\n", "a b = \xC3\xA9\n", "[a] x \xC3\xA9\n",
                                  "a = [1 2 \xC3\xA9]\n", "@ \xC3\xA9\n", "a = \"x\n\xC3\xA9\n"}) {
        SCOPED_TRACE(std::string(text));
        auto guarded = guard_toml_text(text);
        ASSERT_TRUE(guarded.has_value()) << guarded.error().description;
        EXPECT_EQ(guarded->text, text);
    }
}

TEST(TomlGuard, WritesTheFirstCharacterAfterALineEndingBackslashAsAnEscape) {
    // Blanks and line breaks after the backslash are trimmed up to that
    // character; the escape gives the same string.
    const std::string text = "a = \"\"\"x\\  \r\n"
                             "\n"
                             "  \xC3\xA9\xC3\xA9 \\\n"
                             "\xF0\x9F\x98\x80\"\"\" # \\\n"
                             "b = \"\"\"\\\n"
                             "\t\xC2\xA0\"\"\"\n";
    auto guarded = guard_toml_text(text);
    ASSERT_TRUE(guarded.has_value()) << guarded.error().description;
    EXPECT_EQ(guarded->text, "a = \"\"\"x\\  \r\n"
                             "\n"
                             "  \\u00E9\xC3\xA9 \\\n"
                             "\\U0001F600\"\"\" # \\\n"
                             "b = \"\"\"\\\n"
                             "\t\\u00A0\"\"\"\n");
    ASSERT_EQ(guarded->rewrites.size(), 3u);
    EXPECT_EQ(guarded->rewrites[0].position, (TomlPosition{3, 3}));
    EXPECT_EQ(guarded->rewrites[0].extra, 5u);
    EXPECT_EQ(guarded->rewrites[1].position, (TomlPosition{4, 1}));
    EXPECT_EQ(guarded->rewrites[1].extra, 9u);
    EXPECT_EQ(guarded->rewrites[2].position, (TomlPosition{6, 2}));
}

TEST(TomlGuard, MapsLibraryPositionsBackToTheOriginalText) {
    GuardedToml guarded;
    guarded.rewrites = {{{2, 3}, 5}, {{2, 10}, 9}, {{4, 1}, 5}};
    struct Case {
        TomlPosition reported;
        TomlPosition original;
    };
    const Case cases[] = {
        {{1, 40}, {1, 40}}, // another line
        {{2, 2}, {2, 2}},   // before the first escape
        {{2, 3}, {2, 3}},   // its backslash
        {{2, 8}, {2, 3}},   // its last digit
        {{2, 9}, {2, 4}},   // just after it
        {{2, 15}, {2, 10}}, // the second escape, shifted by the first
        {{2, 25}, {2, 11}}, // after both
        {{4, 7}, {4, 2}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(original_toml_position(guarded, test.reported), test.original)
            << test.reported.line << ":" << test.reported.column;
    }
}

} // namespace
} // namespace config_toml_guard_test
} // namespace tovrin
