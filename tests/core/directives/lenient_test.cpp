/*
 * Checks how the forgiving readers turn directive text into a result, with each result flattened
 * to a short string so that a row is simply text in and text out. Reading is tried at three
 * depths: a bare directive, a token list from which only Markdown options are taken, and a
 * complete comment whose frame must be recognised before its body is classified. Broken quoting
 * gives "none", whereas unknown words and option values are ignored or end up as a formatter name.
 * The rows share no state, so they can be reordered or extended freely.
 */
#include "core/directives/describe_directive.h"
#include "core/directives/lenient.h"

#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_directives_lenient_test {
namespace {

// One input and the description expected for it. The classification test passes the text as a bare
// directive while the peek test passes a complete comment, so a row cannot move between the two
// unchanged.
struct ClassifyCase {
    std::string text;
    std::string expected;
};

// The outcome depends on the order of the attempts: the whole text is compared first, then the
// first token decides. "skip file" with one space matches as a whole; with two spaces that match
// fails, the first token is "skip", and it is taken as a formatter name.
TEST(LenientClassify, NeverFailsOnTokenizableText) {
    // Settings that stay unset are left out of the expected string, so "markdown file" alone means
    // file scope and nothing set. When an option repeats, the last readable value counts: "wrap=40
    // wrap=bad" still gives 40, and "open=a open=b" gives b.
    const ClassifyCase cases[] = {
        // whole-text forms compare exactly, after trimming
        {"on", "on"},
        {"off", "off"},
        {"off scope=from-here", "off"},
        {"skip", "skip"},
        {"skip scope=next", "skip"},
        {"skip file", "skip file"},
        {"skip scope=file", "skip file"},
        {"\u3000 skip file\u00A0", "skip file"},
        // other spellings fall through to the token path
        {"skip  file", "formatter [skip]"},
        {"skip\tfile", "formatter [skip]"},
        {"off scope=next", "formatter [off]"},
        {"on scope=next", "formatter [on]"},
        {"skip scope=from-here", "formatter [skip]"},
        // no token
        {"", "markdown file"},
        {" \u3000 ", "markdown file"},
        // table
        {"table", "table"},
        {"table scope=file compact", "compact table"},
        {"table compact=true", "compact table"},
        {"table compact=false", "table"},
        {"compact table", "compact table"},
        {"compact table scope=file", "compact table"},
        {"compact", "formatter [compact]"},
        {"compact=true", "markdown file"},
        // markdown: the flag only with scope next; unknown values ignored
        {"markdown", "markdown next markdown=1"},
        {"markdown scope=file", "markdown file"},
        {"markdown scope=from-here scope=bogus", "markdown from-here"},
        {"markdown wrap=40 wrap=bad", "markdown next wrap=40 markdown=1"},
        {"markdown table-widths=fit compact=true skip table",
         "markdown next markdown=1 table-widths=0"},
        {"markdown template.delimiters \"a\" \"b\"", "markdown next markdown=1"},
        // embedded takes the next token whatever it is
        {"embedded", "formatter [default]"},
        {"embedded ruff black", "formatter [ruff]"},
        {"embedded scope=next", "formatter [scope=next]"},
        {"embedded \"\"", "formatter []"},
        // template.delimiters: quoted pair, else open=/close=, else {{ }}
        {"template.delimiters \"<%\" \"%>\" scope=file", "delimiters <%|%> file"},
        {"template.delimiters open=<% close=%>", "delimiters <%|%> next"},
        {"template.delimiters open=a open=b close=c scope=from-here", "delimiters b|c from-here"},
        {"template.delimiters \"open=\\\"[[\\\"\" close=]] \"\"", "delimiters [[|]] next"},
        {"template.delimiters \"<%\" \"%>\" \"!\" open=a close=b", "delimiters a|b next"},
        {"template.delimiters", "delimiters {{|}} next"},
        {"template.delimiters \"<%\"", "delimiters {{|}} next"},
        {"template.delimiters \"\" \"%>\"", "delimiters {{|}} next"},
        {"template.delimiters open=<%", "delimiters {{|}} next"},
        {"template.delimiters scope=bogus", "delimiters {{|}} next"},
        // options alone: scope file by default, no markdown flag
        {"canonical", "markdown file canonical=1"},
        {"wrap=foo canonical=maybe footnotes=", "markdown file canonical=0 footnotes=1"},
        {"scope=next wrap=sentence:60", "markdown next wrap=sentence:60"},
        {"footnotes=preserve footnotes=none", "markdown file footnotes=0"},
        {"table-widths=preserve table-widths=wide", "markdown file"},
        {"x=1", "markdown file"},
        // anything else names a formatter
        {"ruff", "formatter [ruff]"},
        {"ruff scope=file", "formatter [ruff]"},
        {"\"\"", "formatter []"},
        {"\"my formatter\" x", "formatter [my formatter]"},
        // a tokenizer error is no directive
        {"\"unterminated", "none"},
        {"markdown wrap=\"72\"", "none"},
        {"skip \"file", "none"},
    };
    for (const ClassifyCase& c : cases) {
        EXPECT_EQ(describe_peek(classify_directive(c.text)), c.expected) << c.text;
    }
}

// The caller's default scope holds only when no readable scope option is present: "scope=file
// scope=bogus" with a default of Next gives "file", and empty text with FromHere gives
// "from-here".
TEST(LenientOptions, ReadsKnownOptionsAndIgnoresTheRest) {
    struct OptionsCase {
        std::string text;
        DirectiveScope default_scope;
        std::string expected; // scope and state
    };
    // An unknown value does not mean the same for every option. "canonical=True" reads as no,
    // because the match is case-sensitive, "footnotes=anything" reads as yes, and "wrap=0" leaves
    // the earlier "wrap=none" in place.
    const OptionsCase cases[] = {
        {"", DirectiveScope::FromHere, "from-here"},
        {"scope=file scope=bogus", DirectiveScope::Next, "file"},
        {"scope=next", DirectiveScope::File, "next"},
        {"wrap=none wrap=0", DirectiveScope::Next, "next wrap=none"},
        {"canonical canonical=no", DirectiveScope::Next, "next canonical=0"},
        {"canonical=yes", DirectiveScope::Next, "next canonical=1"},
        {"canonical=True", DirectiveScope::Next, "next canonical=0"},
        {"table-widths=fit", DirectiveScope::Next, "next table-widths=0"},
        {"table-widths=preserve table-widths=bogus", DirectiveScope::Next, "next"},
        {"footnotes=false", DirectiveScope::Next, "next footnotes=0"},
        {"footnotes=anything", DirectiveScope::Next, "next footnotes=1"},
        // Never sets skip, markdown, compact, table, pairs or a formatter.
        {"skip markdown compact compact=true table template.delimiters \"a\" \"b\" "
         "embedded ruff formatter=ruff",
         DirectiveScope::Next, "next"},
    };
    for (const OptionsCase& c : cases) {
        const auto tokens = tokenize_directive(c.text);
        // The token list is dereferenced below, so a row whose text does not tokenize has to end
        // the test here.
        ASSERT_TRUE(tokens.has_value()) << c.text;
        const LenientMarkdownOptions options =
            read_markdown_options_lenient(*tokens, c.default_scope);
        EXPECT_EQ(describe_scope(options.scope) + describe_state(options.state), c.expected)
            << c.text;
    }
}

// Each peek function accepts just its own comment form: the host reader answers "none" to an HTML
// comment, and the Markdown reader does the same for a "#" comment.
TEST(LenientPeek, RecognisesCommentsAsTheStrictReadersDo) {
    // A byte order mark and blanks may precede the "#", and the blank before "fmt:" may be
    // missing, but "FMT:" is not recognised. A recognised comment with an empty body is still a
    // directive and reads like empty directive text, as "markdown file".
    const ClassifyCase host_cases[] = {
        {"# fmt: skip", "skip"},
        {"\xEF\xBB\xBF  #fmt:skip file", "skip file"},
        {"# fmt:   skip file   ", "skip file"},
        {"# fmt: compact table", "compact table"},
        {"# fmt:", "markdown file"},
        {"# fmt: \"broken", "none"},
        {"# FMT: skip", "none"},
        {"# a comment", "none"},
        {"<!-- fmt: skip -->", "none"},
    };
    for (const ClassifyCase& c : host_cases) {
        EXPECT_EQ(describe_peek(peek_host_directive(c.text)), c.expected) << c.text;
    }
    // The comment must be closed, though a line break may follow it. In "<!--->" the opening and
    // closing marks would have to share their dashes, so it does not count as a comment.
    const ClassifyCase markdown_cases[] = {
        {"<!-- fmt: skip -->", "skip"},
        {"<!--fmt:off-->\n", "off"},
        {"<!-- fmt: skip  file -->", "formatter [skip]"},
        {"<!-- fmt: ruff -->", "formatter [ruff]"},
        {"<!-- fmt: -->", "markdown file"},
        {"<!-- fmt: wrap=60 -->", "markdown file wrap=60"},
        {"<!-- fmt: \"broken -->", "none"},
        {"<!-- fmt: skip", "none"},
        {"<!--->", "none"},
        {"# fmt: skip", "none"},
    };
    for (const ClassifyCase& c : markdown_cases) {
        EXPECT_EQ(describe_peek(peek_markdown_directive(c.text)), c.expected) << c.text;
    }
}

} // namespace
} // namespace core_directives_lenient_test
} // namespace tovrin
