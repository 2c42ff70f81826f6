// Where string literals lie as Python and R read them.
#include "core/host/literal_extents.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_host_literal_extents_test {
namespace {

// The literals of a text, each as the text it covers.
std::vector<std::string> literal_texts(std::string_view text, HostLanguage host) {
    // Owned copies of the covered text make a failed comparison readable, where bare offsets would
    // not be.
    std::vector<std::string> texts;
    for (const ByteRange& range : host_literal_extents(text, host)) {
        // Ranges are half open, so the length is end minus start and the closing quote is the last
        // character covered.
        texts.emplace_back(text.substr(range.start, range.end - range.start));
    }
    return texts;
}

// Compares whole lists, so a literal too many fails as surely as one missing or cut short. Rows
// without literals expect an empty list.
TEST(HostLiteralExtents, ReadLiteralsAsTheLanguageDoes) {
    struct Case {
        const char* name;
        HostLanguage host;
        const char* text;
        std::vector<std::string> literals;
    };
    // An unclosed one-line Python string stops before its line break, while an unclosed triple
    // quote takes everything to the end. In a raw Python string the backslash in r'a\'b' stays in
    // the value but still keeps the quote from closing. In r"-(a )" b)-" the inner )" lacks the
    // dash of the opener, so only )-" closes it.
    const std::vector<Case> cases = {
        {"triple quote closing mid-line",
         HostLanguage::Python,
         "x = \"\"\"doc\n#| a: 1\nend.\"\"\" + 'b'\n",
         {"\"\"\"doc\n#| a: 1\nend.\"\"\"", "'b'"}},
        {"prefix letters belong to the literal",
         HostLanguage::Python,
         "x = Rb'''a''' + f\"b\"\n",
         {"Rb'''a'''", "f\"b\""}},
        {"a name before a quote is no prefix", HostLanguage::Python, "x = name'a'\n", {"'a'"}},
        {"escaped quotes do not close",
         HostLanguage::Python,
         "s = 'it\\'s' \"\\\"\"\n",
         {"'it\\'s'", "\"\\\"\""}},
        {"raw strings still skip an escaped quote",
         HostLanguage::Python,
         "s = r'a\\'b'\n",
         {"r'a\\'b'"}},
        {"one-line string ends at its line",
         HostLanguage::Python,
         "s = 'open\n# comment\n",
         {"'open"}},
        {"backslash continues a one-line string",
         HostLanguage::Python,
         "s = 'a\\\nb'\n",
         {"'a\\\nb'"}},
        {"quotes in comments are no literals", HostLanguage::Python, "# don't\nx = 1 # \"\n", {}},
        {"f-string with nested quotes",
         HostLanguage::Python,
         "s = f\"{d[\"k\"]}\" + 'x'\n",
         {"f\"{d[\"k\"]}\"", "'x'"}},
        {"unterminated triple quote runs to the end",
         HostLanguage::Python,
         "s = '''\n# a\n",
         {"'''\n# a\n"}},
        {"R strings span lines",
         HostLanguage::R,
         "x <- 'a\n# b\n' ; y <- \"c\"\n",
         {"'a\n# b\n'", "\"c\""}},
        {"R raw strings with dashes",
         HostLanguage::R,
         "x <- r\"-(a )\" b)-\" ; 'c'\n",
         {"r\"-(a )\" b)-\"", "'c'"}},
        {"R raw brackets", HostLanguage::R, "r'[x]' R\"{y}\"\n", {"r'[x]'", "R\"{y}\""}},
        {"an identifier ending in r is no raw opener",
         HostLanguage::R,
         "bar\"(x)\"\n",
         {"\"(x)\""}},
        {"R backticked names hide quotes and hashes", HostLanguage::R, "`a'#b` <- 'c'\n", {"'c'"}},
        {"R comments hide quotes", HostLanguage::R, "# it's\nx <- 1\n", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(literal_texts(c.text, c.host), c.literals) << c.name;
    }
}

// The first literal covers offsets 4 to 8 and the second starts at 11 and ends before the final
// line break, end offsets excluded.
TEST(HostLiteralExtents, AnswerInsideAndWholeQuestions) {
    const std::string text = "x = 'ab' + \"\"\"c\nd\"\"\"\n";
    const std::vector<ByteRange> literals = host_literal_extents(text, HostLanguage::Python);
    ASSERT_EQ(literals.size(), 2u);
    // Being inside means strictly after the start: something that begins at the opening quote is
    // the literal, not a thing within it.
    EXPECT_FALSE(offset_inside_literal(literals, 4)); // the opening quote itself
    EXPECT_TRUE(offset_inside_literal(literals, 5));
    EXPECT_FALSE(offset_inside_literal(literals, 8)); // just past the end
    EXPECT_TRUE(offset_inside_literal(literals, text.find('d')));
    EXPECT_FALSE(offset_inside_literal(literals, 0));
    // Whole means both ends match one literal exactly. The next two checks move one end by a
    // single character, past the line break and then past the first quote, and each must fail.
    EXPECT_TRUE(is_whole_literal(literals, ByteRange{11, text.size() - 1}));
    EXPECT_FALSE(is_whole_literal(literals, ByteRange{11, text.size()}));
    EXPECT_FALSE(is_whole_literal(literals, ByteRange{12, text.size() - 1}));
    // Without any literals there is nothing to be inside of.
    EXPECT_FALSE(offset_inside_literal({}, 3));
}

// Reads one text twice, for names and for strings, so that each scan is shown to step over what
// belongs to the other.
TEST(HostLiteralExtents, RBacktickedNamesAreFoundApartFromStrings) {
    // A name spans lines and takes escapes; the quotes and hashes in it are
    // neither strings nor comments, and Python has no such names.
    const std::string text = "`a\n#| \\`b\"` <- 'c' # `d`\n`open\n";
    std::vector<std::string> names;
    for (const ByteRange& range : host_quoted_name_extents(text, HostLanguage::R)) {
        names.emplace_back(text.substr(range.start, range.end - range.start));
    }
    // The escaped backtick does not close the first name, `d` is missing because it stands in a
    // comment, and the unclosed name runs to the end with its line break.
    EXPECT_EQ(names, (std::vector<std::string>{"`a\n#| \\`b\"`", "`open\n"}));
    // The double quote inside the first name must not open a string, or it would swallow 'c'.
    EXPECT_EQ(literal_texts(text, HostLanguage::R), std::vector<std::string>{"'c'"});
    EXPECT_TRUE(host_quoted_name_extents(text, HostLanguage::Python).empty());
}

// Each turn opens another f-string inside a replacement field of the one before, and none is
// closed, so nesting grows with the input.
TEST(HostLiteralExtents, DeepFStringNestingStaysBounded) {
    std::string text = "s = f'";
    for (int i = 0; i < 100000; ++i) {
        text += "{f'";
    }
    text += "\n";
    // The nested strings belong to the outermost literal, so they add no ranges of their own.
    EXPECT_EQ(host_literal_extents(text, HostLanguage::Python).size(), 1u);
}

} // namespace
} // namespace core_host_literal_extents_test
} // namespace tovrin
