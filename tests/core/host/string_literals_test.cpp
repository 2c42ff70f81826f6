/*
 * Checks how multi-line string literals are found in Python and R source text. Small tests feed
 * one line to the helpers that read a prefix, a triple quote, a comment sign or a raw opener. The
 * table tests build a Source, index its closing lines once, and then ask two questions of one
 * line: is there a literal to step over, and is there a candidate whose body can be taken as
 * Markdown. The index and the Source have to belong together, and the index is built for one host
 * language. The last test puts both questions to each line of very long inputs.
 */
#include "core/host/closing_lines.h"
#include "core/host/string_literals.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_host_string_literals_test {
namespace {

// The prefix is read backwards from the last triple quote, so letters further left do not count:
// in "doc = b'''" the walk stops at the space and gives "b". An empty string means a triple quote
// without letters before it, whereas nullopt means that the text holds no triple quote at all.
TEST(PythonStringPrefix, ReadsTheLettersBeforeTheTripleQuoteLowerCased) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"\"\"\"", ""},
        {"    x = f\"\"\"", "f"},
        {"Rf'''", "rf"},
        {"FR\"\"\"", "fr"},
        {"doc = b'''", "b"},
        {"'", std::nullopt},
        {"\"", std::nullopt},
        {"r'''a''' + u\"\"\"", "u"},        // double quotes win over single ones
        {"x = \"\"\"a\"\"\" r\"\"\"", "r"}, // the last triple quote counts
        {"(\"\"\"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(python_string_prefix(text), expected) << text;
    }
}

// The second argument is the offset of the quote, and the result is the offset of the first prefix
// letter. In "x = rb'" the quote is at 6, b at 5 and r at 4, and the space at 3 ends the walk,
// which gives 4. Without letters the result is the quote's own offset, as in "1'".
TEST(StringPrefixStart, StopsAtTheFirstByteThatIsNoAsciiLetter) {
    EXPECT_EQ(string_prefix_start("x = rb'", 6), 4u);
    EXPECT_EQ(string_prefix_start("rb'", 2), 0u);
    EXPECT_EQ(string_prefix_start("1'", 1), 1u);
    // The two bytes C3 A9 are one non-ASCII letter in UTF-8. Neither byte is an ASCII letter, so
    // only the r at offset 2 belongs to the prefix.
    EXPECT_EQ(string_prefix_start("\xC3\xA9r'", 3), 2u);
}

// What the finders make of the literal that starts on one line of a file:
// a candidate (its string, body and closer as text), a stepped-over range
// (as text), or neither.
struct Outcome {
    std::string string; // the candidate's whole literal, or the skipped text; empty for neither
    std::string body;
    std::string closer;
    bool skipped = false;
    bool raw = false; // a candidate without a backslash message
    bool f_string = false;
};

// An empty string with skipped left false is the mark for "neither"; check_literal_cases tests for
// exactly that pair.
Outcome neither() {
    return Outcome{};
}

// The text is what the skipped range must cover. Body, closer and the two flags after skipped stay
// at their defaults, because the check does not look at them for a skipped literal.
Outcome skipped(std::string text) {
    return Outcome{std::move(text), "", "", true};
}

// The defaults describe a literal without r or f in its prefix: it carries a backslash message and
// is no f-string. Cases with such a prefix have to set the flags themselves.
Outcome candidate(std::string string, std::string body, std::string closer, bool raw = false,
                  bool f_string = false) {
    return Outcome{std::move(string), std::move(body), std::move(closer), false, raw, f_string};
}

// The line is zero-based and names the line that is asked about, not the one where the literal
// closes. The docstring case uses 1 because its opener stands under the "def" line.
struct LiteralCase {
    const char* name;
    std::string text;
    std::size_t line = 0;
    Outcome expected;
};

// The range is half-open and counted in bytes. The result is a view into the source's text, so the
// source has to outlive it.
std::string_view slice(const Source& source, ByteRange range) {
    return std::string_view(source.text).substr(range.start, range.end - range.start);
}

// Runs both finders on one line of each case and compares the ranges as text, which keeps offsets
// out of the tables. The ASSERT macros return from this function, so after a failed one the
// remaining cases of the table are not run.
void check_literal_cases(const std::vector<LiteralCase>& cases, HostLanguage host) {
    for (const LiteralCase& test : cases) {
        SCOPED_TRACE(test.name);
        const Source source = source_from_text(test.text);
        const ClosingLineIndex closers = index_closing_lines(source, host);
        // The limit is an exclusive line number; the line count lets the search for a closer run
        // to the end of the file.
        const std::size_t limit = source.lines.size();
        const auto skip = skip_string_literal(source, test.line, limit, host, closers);
        const auto found = markdown_string_candidate(source, test.line, limit, host, closers);
        const Outcome& expected = test.expected;
        if (expected.skipped) {
            ASSERT_TRUE(skip.has_value());
            EXPECT_EQ(slice(source, *skip), expected.string);
            // For a literal that is to be stepped over, the answer of the candidate finder is left
            // unchecked, so the tables make no promise about it.
            continue;
        }
        // A candidate must not be reported as a range to skip as well, so this holds both for
        // candidates and for lines that give neither.
        EXPECT_FALSE(skip.has_value()) << slice(source, skip.value_or(ByteRange{}));
        if (expected.string.empty()) {
            EXPECT_FALSE(found.has_value())
                << slice(source, found.value_or(HostStringCandidate{}).string);
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(slice(source, found->string), expected.string);
        EXPECT_EQ(slice(source, found->body), expected.body);
        EXPECT_EQ(slice(source, found->closer), expected.closer);
        // The opener, body and closer tile the literal.
        EXPECT_EQ(found->opener.start, found->string.start);
        // The opener reaches up to the body, so it takes in the white space, the lone backslash
        // and the line break after the quotes. For "x = \"\"\"\\\nA" the quotes start at 4, the
        // backslash is at 7, the break at 8 and the body at 9, which makes the opener 4 to 9.
        EXPECT_EQ(found->opener.end, found->body.start);
        EXPECT_EQ(found->body.end, found->closer.start);
        EXPECT_EQ(found->closer.end, found->string.end);
        // A raw literal gives no backslash message, and any other candidate must have one, so the
        // two flags are opposites.
        EXPECT_EQ(found->backslash_message.has_value(), !expected.raw);
        EXPECT_EQ(found->f_string, expected.f_string ? 1 : 0);
    }
}

// A closer on a later line counts only if nothing but white space stands before it. Prefixes with
// b or u, and names directly before the quotes, give a range to skip once a closer is found and
// nothing otherwise. Such a range starts at the quotes, while a candidate's string starts at its
// prefix.
TEST(PythonStringLiterals, FindCandidatesAndLiteralsToStepOver) {
    // In the case f("abc ''' the double quote opens a one-line string that does not end on its
    // line, so the triple quote lies inside it and opens nothing. In f('#', """ the hash lies
    // inside a finished one-line string, so it starts no comment and the triple quote after it is
    // found.
    const std::vector<LiteralCase> cases = {
        {"docstring", "def f():\n    \"\"\"\n    Text.\n    \"\"\"\n", 1,
         candidate("\"\"\"\n    Text.\n    \"\"\"", "    Text.\n    ", "\"\"\"")},
        {"body starts right after the opener", "x = '''Text\nmore\n'''\n", 0,
         candidate("'''Text\nmore\n'''", "Text\nmore\n", "'''")},
        {"white space after the opener", "x = \"\"\"  \t\nA\n\"\"\"", 0,
         candidate("\"\"\"  \t\nA\n\"\"\"", "A\n", "\"\"\"")},
        {"lone backslash after the opener", "x = \"\"\"\\\nA\n\"\"\"\n", 0,
         candidate("\"\"\"\\\nA\n\"\"\"", "A\n", "\"\"\"")},
        {"upper-case RF prefix", "x = RF\"\"\"\nA\n\"\"\"\n", 0,
         candidate("RF\"\"\"\nA\n\"\"\"", "A\n", "\"\"\"", true, true)},
        {"fR prefix", "x = fR'''\nA\n'''\n", 0,
         candidate("fR'''\nA\n'''", "A\n", "'''", true, true)},
        {"F prefix keeps the backslash message", "x = F\"\"\"\nA\n\"\"\"\n", 0,
         candidate("F\"\"\"\nA\n\"\"\"", "A\n", "\"\"\"", false, true)},
        {"R prefix drops it", "x = R\"\"\"\nA\n\"\"\"\n", 0,
         candidate("R\"\"\"\nA\n\"\"\"", "A\n", "\"\"\"", true)},
        {"bytes prefix closed later", "x = b'''\nA\n'''\ny\n", 0, skipped("'''\nA\n'''")},
        {"upper-case unicode prefix closed later", "x = U\"\"\"\nA\n\"\"\"\n", 0,
         skipped("\"\"\"\nA\n\"\"\"")},
        {"Rb prefix closed later", "x = Rb\"\"\"\nA\n\"\"\"\n", 0, skipped("\"\"\"\nA\n\"\"\"")},
        {"identifier before the quote", "x = name\"\"\"\nA\n\"\"\"\n", 0,
         skipped("\"\"\"\nA\n\"\"\"")},
        {"bytes prefix never closed", "x = b'''\nA\n", 0, neither()},
        {"closed on its line", "x = \"\"\"one\"\"\" + 1\n", 0, skipped("\"\"\"one\"\"\"")},
        {"closed on its line with a prefix", "x = rb'''one''' # c\n", 0, skipped("'''one'''")},
        {"the other triple quote does not close", "x = \"\"\"a'''\n\"\"\"\n", 0,
         candidate("\"\"\"a'''\n\"\"\"", "a'''\n", "\"\"\"")},
        {"triple quote after a comment sign", "x = 1  # \"\"\"\nA\n\"\"\"\n", 0, neither()},
        {"one-line string before the triple quote", "f('#', \"\"\"\nA\n\"\"\")\n", 0,
         candidate("\"\"\"\nA\n\"\"\"", "A\n", "\"\"\"")},
        {"escaped quote in the one-line string", "f(\"a\\\"#\", '''\nA\n''')\n", 0,
         candidate("'''\nA\n'''", "A\n", "'''")},
        {"unterminated one-line string hides the rest", "f(\"abc '''\nA\n'''\n", 0, neither()},
        {"a closer after text is not seen, a later one is",
         "x = \"\"\"\nA \"\"\"\ny = 1\n  \"\"\" tail\n", 0,
         candidate("\"\"\"\nA \"\"\"\ny = 1\n  \"\"\"", "A \"\"\"\ny = 1\n  ", "\"\"\"")},
        {"closer only after text", "x = \"\"\"\nA \"\"\"\ny = 1\n", 0, neither()},
        {"opening line without terminator", "x = \"\"\"", 0, neither()},
        {"opener and text on the last line", "x = \"\"\"abc", 0, neither()},
        {"code line", "x = 'a' + \"b\"\n", 0, neither()},
        {"CRLF lines", "x = \"\"\"\r\nA\r\n\"\"\"\r\n", 0,
         candidate("\"\"\"\r\nA\r\n\"\"\"", "A\r\n", "\"\"\"")},
        {"closer indented by an ideographic space", "x = \"\"\"\nA\n\xE3\x80\x80\"\"\"\n", 0,
         candidate("\"\"\"\nA\n\xE3\x80\x80\"\"\"", "A\n\xE3\x80\x80", "\"\"\"")},
    };
    check_literal_cases(cases, HostLanguage::Python);
}

// A plain quote runs to the next line that begins with the same quote after white space. A raw
// opener is tried first and ends at the first matching closer anywhere: if that closer begins its
// line the literal is a candidate, and if text stands before it the literal is skipped. The loose
// form, with letters between quote and bracket, is skipped too and needs a line that holds nothing
// but its closer.
TEST(RStringLiterals, FindCandidatesAndLiteralsToStepOver) {
    // The raw opener r"-( can be closed only by )-", so in that case the lines )" and )--" and )-'
    // all stay in the body: they differ in the number of dashes or in the quote. Unlike Python's,
    // a skipped raw range here starts at its r.
    const std::vector<LiteralCase> cases = {
        {"plain double quote", "x <- \"\nText\n\"\n", 0, candidate("\"\nText\n\"", "Text\n", "\"")},
        {"plain single quote, body on the opening line", "x <- 'Text\n  more\n  '\n", 0,
         candidate("'Text\n  more\n  '", "Text\n  more\n  ", "'")},
        {"a one-line string and a later quote line make one literal", "f('a')\ny\n'b'\n", 0,
         candidate("'a')\ny\n'", "a')\ny\n", "'")},
        {"comment before any quote", "x <- 1 # 'a\n'\n", 0, neither()},
        {"no closing line", "x <- \"\nText\n", 0, neither()},
        {"opening line without terminator", "x <- \"a", 0, neither()},
        {"raw with parentheses", "x <- r\"(\nText\n)\"\n", 0,
         candidate("r\"(\nText\n)\"", "Text\n", ")\"", true)},
        {"raw with brackets, dashes and single quotes", "x <- R'--[\nText\n  ]--'\n", 0,
         candidate("R'--[\nText\n  ]--'", "Text\n  ", "]--'", true)},
        {"raw with braces", "x <- r\"{\nA\n}\"\n", 0,
         candidate("r\"{\nA\n}\"", "A\n", "}\"", true)},
        {"raw with bars", "x <- r'|\nA\n|'\n", 0, candidate("r'|\nA\n|'", "A\n", "|'", true)},
        {"raw closer needs the same dashes and quote", "x <- r\"-(\nA\n)\"\n)--\"\n)-'\n)-\"\n", 0,
         candidate("r\"-(\nA\n)\"\n)--\"\n)-'\n)-\"", "A\n)\"\n)--\"\n)-'\n", ")-\"", true)},
        {"raw body on the opening line", "x <- r\"(Text\n)\"\n", 0,
         candidate("r\"(Text\n)\"", "Text\n", ")\"", true)},
        {"raw closed on its line", "x <- r\"(a)\" # c\n", 0, skipped("r\"(a)\"")},
        {"raw closed mid-line later", "x <- r\"(\n# not a comment\ny)\"\n", 0,
         skipped("r\"(\n# not a comment\ny)\"")},
        {"raw closer first found mid-line although a later line begins with it",
         "x <- r\"(\na)\"\n)\"\n", 0, skipped("r\"(\na)\"")},
        {"raw opener after a comment sign", "x <- 1 # r\"(\nA\n)\"\n", 0, neither()},
        {"loose raw form", "x <- r\"abc(\nA\nabc)\"\n)abc\"\n", 0,
         skipped("r\"abc(\nA\nabc)\"\n)abc\"")},
        {"loose raw form indented closer", "x <- R\"m(\nA\n  )m\"  \n", 0,
         skipped("R\"m(\nA\n  )m\"")},
        {"loose raw form needs a line that is only its closer", "x <- r\"abc(\nA\n)abc\" + 1\n", 0,
         neither()},
        {"then the plain rule reads from its quote", "x <- r\"abc(\nA\n)abc\" + 1\n\"\n", 0,
         candidate("\"abc(\nA\n)abc\" + 1\n\"", "abc(\nA\n)abc\" + 1\n", "\"")},
    };
    check_literal_cases(cases, HostLanguage::R);
}

// The limit is exclusive, so a closer on line n is seen from limit n + 1 on. The index covers the
// whole text, closers beyond the limit included, so the finders have to apply the limit
// themselves.
TEST(HostStringLiterals, TheLineLimitEndsTheSearchForACloser) {
    const Source source = source_from_text("x = \"\"\"\nA\n\"\"\"\n");
    const ClosingLineIndex closers = index_closing_lines(source, HostLanguage::Python);
    EXPECT_FALSE(markdown_string_candidate(source, 0, 2, HostLanguage::Python, closers));
    EXPECT_TRUE(markdown_string_candidate(source, 0, 3, HostLanguage::Python, closers));

    // The same bound must hold for a literal that is only stepped over, which here is one with a
    // bytes prefix.
    const Source bytes = source_from_text("x = b\"\"\"\nA\n\"\"\"\n");
    const ClosingLineIndex byte_closers = index_closing_lines(bytes, HostLanguage::Python);
    EXPECT_FALSE(skip_string_literal(bytes, 0, 2, HostLanguage::Python, byte_closers));
    EXPECT_TRUE(skip_string_literal(bytes, 0, 3, HostLanguage::Python, byte_closers));

    const Source raw = source_from_text("x <- r\"(\nA)\"\n)\"\n");
    const ClosingLineIndex raw_closers = index_closing_lines(raw, HostLanguage::R);
    EXPECT_FALSE(skip_string_literal(raw, 0, 1, HostLanguage::R, raw_closers));
    EXPECT_TRUE(skip_string_literal(raw, 0, 2, HostLanguage::R, raw_closers));
}

// The result is the offset of the quotes together with the quotes themselves, which tells the
// caller what closes the literal. In "a = '#' + " the one-line string covers offsets 4 to 6, so
// its hash is passed over and the triple quote is found at 10.
TEST(FindTripleQuote, PassesOverCommentsAndOneLineStrings) {
    const std::pair<std::string, std::optional<TripleQuote>> cases[] = {
        {"x = \"\"\"", TripleQuote{4, "\"\"\""}},
        {"'''", TripleQuote{0, "'''"}},
        {"# \"\"\"", std::nullopt},
        {"a = '#' + \"\"\"", TripleQuote{10, "\"\"\""}},
        {"'\\'' '''", TripleQuote{5, "'''"}},
        {"\"\" '''", TripleQuote{3, "'''"}}, // an empty one-line string
        {"x = \"abc", std::nullopt},
        {"x = '", std::nullopt},
        {"\"\"", std::nullopt},
        {"x = 1", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(find_triple_quote(text), expected) << text;
    }
}

// A backslash keeps the next quote from ending a string. In "a\"#" # the string covers offsets 0
// to 5, its inner hash at 4 is ignored, and the comment starts at 7. A string left open hides the
// rest of the line.
TEST(FindRComment, FindsTheFirstHashOutsideQuotes) {
    const std::pair<std::string, std::optional<std::size_t>> cases[] = {
        {"x # c", 2},          {"'#' # c", 4},           {"\"a\\\"#\" #", 7},
        {"\"#", std::nullopt}, {"x <- '", std::nullopt}, {"x", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(find_r_comment(text), expected) << text;
    }
}

// The expected values are the closer, the offset of the r and the offset just after the bracket.
// In x <- R'---[abc the R is at 5 and the bracket at 10, which gives 5 and 11, and the closer
// mirrors the bracket and repeats the three dashes and the quote. A failed attempt does not end
// the search: after r"<( the opener at offset 5 is still found.
TEST(ParseRRawOpener, ReadsBracketDashesAndQuote) {
    const std::pair<std::string, std::optional<RRawOpener>> cases[] = {
        {"r\"(", RRawOpener{")\"", 0, 3}},
        {"x <- R'---[abc", RRawOpener{"]---'", 5, 11}},
        {"r\"{", RRawOpener{"}\"", 0, 3}},
        {"r'|", RRawOpener{"|'", 0, 3}},
        {"bar(r\"(", RRawOpener{")\"", 4, 7}}, // the r of "bar" has no quote after it
        {"r\"<( r'[", RRawOpener{"]'", 5, 8}},
        {"r\"<(", std::nullopt},
        {"r\"--", std::nullopt}, // the dashes run to the end
        {"# r\"(", std::nullopt},
        {"r\"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_r_raw_opener(text), expected) << text;
    }
}

// The third argument is the offset just after the opening quotes. Text after them makes the body
// start right there; white space, a lone backslash or nothing moves the start past the line break.
TEST(StringBodyStart, StartsAfterTheOpenerOrOnTheNextLine) {
    // Lines: 0 "a = \"\"\"x", 1 "b = \"\"\"  ", 2 "c = \"\"\"\\", 3 "\"\"\"", 4 "\"\"\"x" (no
    // break).
    const Source source =
        source_from_text("a = \"\"\"x\nb = \"\"\"  \nc = \"\"\"\\\n\"\"\"\n\"\"\"x");
    EXPECT_EQ(string_body_start(source, 0, 7), 7u);            // text follows the opener
    EXPECT_EQ(string_body_start(source, 1, 16), 19u);          // only white space follows
    EXPECT_EQ(string_body_start(source, 2, 26), 28u);          // a lone backslash follows
    EXPECT_EQ(string_body_start(source, 3, 31), 32u);          // nothing follows
    EXPECT_EQ(string_body_start(source, 3, 32), std::nullopt); // beyond the content
    // The x at 35 would be body text, but the line has no break, so no multi-line body can follow.
    EXPECT_EQ(string_body_start(source, 4, 35), std::nullopt); // no line break
}

// Asks both questions at every line, as the host parser does, and checks
// that the answers stay inside the text.
std::size_t scan_every_line(const std::string& text, HostLanguage host) {
    const Source source = source_from_text(text);
    // Built once for the whole text and shared by all lines; building it anew for each line would
    // make the scan quadratic.
    const ClosingLineIndex closers = index_closing_lines(source, host);
    std::size_t found = 0;
    for (std::size_t line = 0; line < source.lines.size(); ++line) {
        const auto skip = skip_string_literal(source, line, source.lines.size(), host, closers);
        const auto literal =
            markdown_string_candidate(source, line, source.lines.size(), host, closers);
        // An empty range takes the place of a missing answer, so the same two bounds can be
        // checked whether or not a literal was found.
        for (const ByteRange range :
             {skip.value_or(ByteRange{}), literal ? literal->string : ByteRange{}}) {
            EXPECT_LE(range.start, range.end);
            EXPECT_LE(range.end, source.text.size());
        }
        // The count goes up once per answer, so a line that was both skipped and taken as a
        // candidate would count twice and break the exact totals expected below.
        found += (skip ? 1 : 0) + (literal ? 1 : 0);
    }
    return found;
}

std::string repeat(std::string_view line, std::size_t times) {
    std::string text;
    text.reserve(line.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text.append(line);
    }
    return text;
}

// Each of these would take hours if a line's question walked the rest of the
// file: the openers never close, or close only at the very end.
TEST(HostStringLiterals, LongGeneratedInputsStayLinear) {
    // With 100000 lines, a walk from each line to the end would visit about five thousand million
    // lines.
    constexpr std::size_t kLines = 100000;
    EXPECT_EQ(scan_every_line(repeat("x = \"\"\"abc\n", kLines), HostLanguage::Python), 0u);
    EXPECT_EQ(scan_every_line(repeat("x = b'''\n", kLines), HostLanguage::Python), 0u);
    EXPECT_EQ(scan_every_line("x = \"\"\"\n" + repeat("y = 1\n", kLines), HostLanguage::Python),
              0u);
    EXPECT_EQ(scan_every_line(repeat("x <- \"a\n", kLines), HostLanguage::R), 0u);
    EXPECT_EQ(scan_every_line(repeat("x <- r\"---(\n", kLines), HostLanguage::R), 0u);
    // All openers share the single closer on the last line, so each has an answer although it lies
    // far away. The last line holds a quote of its own but nothing closes it, hence kLines and not
    // one more.
    EXPECT_EQ(scan_every_line(repeat("x <- r\"abc(\n", kLines) + ")abc\"\n", HostLanguage::R),
              kLines);
    // The shared closer stands after an "a" on the last line, so this goes through the mid-line
    // search for a raw closer and not through lines that begin with one.
    EXPECT_EQ(scan_every_line(repeat("x <- r\"(a\n", kLines) + "a)\"\n", HostLanguage::R), kLines);
    // Long lines of openers.
    EXPECT_EQ(
        scan_every_line(repeat("r\"", kLines) + "(\n" + repeat("R\"-(x ", kLines), HostLanguage::R),
        0u);
    EXPECT_EQ(scan_every_line(repeat("'a' ", kLines) + "\n", HostLanguage::Python), 0u);
}

} // namespace
} // namespace core_host_string_literals_test
} // namespace tovrin
