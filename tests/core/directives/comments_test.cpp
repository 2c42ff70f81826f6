/*
 * Holds the YAML, host and Markdown directive comment parsers to tables of input text and expected
 * one-line descriptions. Small wrappers put a directive text between the markers of a comment
 * kind, and describe_read turns the parse result into the string that is compared. One table
 * expects the same answer from the three parsers, a second gives each its own answer, and two more
 * pass whole comments to check how markers and surrounding white space are read. The last test
 * feeds cut-up text to the parsers and related readers and compares no results.
 */
#include "core/directives/comments.h"
#include "core/directives/describe_directive.h"
#include "core/directives/lenient.h"
#include "core/utf8.h"
#include "core/wrap_mode.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_directives_comments_test {
namespace {

// The leading "error: " is added by describe_read; the rest is the parser's message. Building it
// from kWrapModeError keeps the rows in step with that constant when its wording changes.
const std::string kWrapError = "error: fmt: " + std::string(kWrapModeError);

// The marker is always present here, so an empty text still counts as a directive and reads as the
// "empty" error, not as "none".
std::string read_yaml(const std::string& text) {
    return describe_read(parse_yaml_directive_comment("# fmt: " + text));
}
// Wraps the text exactly as read_yaml does, so where the two answers differ in a row, the parser
// alone makes the difference.
std::string read_host(const std::string& text) {
    return describe_read(parse_host_directive_comment("# fmt: " + text));
}
// The space before the closing marker is not part of the directive: "skip" must read the same here
// as in a hash comment that ends right after the word.
std::string read_markdown(const std::string& text) {
    return describe_read(parse_markdown_directive_comment("<!-- fmt: " + text + " -->"));
}

// Directive texts that every comment kind reads the same way.
struct SharedCase {
    // What follows "fmt: ", without any comment marker; the read_ helpers add those.
    std::string text;
    // Written as describe_read prints it. A field which that description leaves out is not
    // compared: "off" and "off scope=from-here" both expect plain "off".
    std::string expected;
};

// A text belongs in this table only if no comment kind changes its reading. Options alone with no
// scope do not qualify, because their default scope differs by kind, so the valid rows of that
// sort here name a scope.
TEST(DirectiveFamilies, AllCommentKindsAgree) {
    // Repeated words are treated differently by family. A second scope=from-here makes "off"
    // invalid, while "markdown scope=file scope=next" takes the last scope, and since that is
    // next, the markdown flag is set again. The word "markdown" matters as well: "markdown
    // scope=file" without an option is an error, but "scope=file" alone reads as "markdown file".
    // Errors come in reading order, so "markdown scope=file bogus wrap=0" reports bogus and not
    // the bad width. Inside quotes a backslash escapes the next character, which turns "a\"" into
    // a" and "\\b" into \b.
    const SharedCase cases[] = {
        {"", "error: invalid fmt directive: empty"},
        {"\"unclosed", "error: invalid fmt directive quoting"},
        // on
        {"on", "on"},
        {"on scope=from-here", "error: fmt: on does not support explicit scope"},
        {"on now", "error: fmt: on does not support explicit scope"},
        // off
        {"off", "off"},
        {"off scope=from-here", "off"},
        {"off scope=next", "error: fmt: off does not support scope=next"},
        {"off scope=file", "error: fmt: off does not support scope=file"},
        {"off scope=later", "error: fmt: off does not support scope=later"},
        {"off now", "error: invalid fmt: off directive"},
        {"off scope=from-here scope=from-here", "error: invalid fmt: off directive"},
        // skip; the keyword may be quoted
        {"skip", "skip"},
        {"\"skip\"", "skip"},
        {"skip scope=next", "skip"},
        {"skip file", "skip file"},
        {"skip scope=file", "skip file"},
        {"skip scope=from-here", "error: fmt: skip does not support scope=from-here"},
        {"skip scope=", "error: fmt: skip does not support scope="},
        {"skip please", "error: invalid fmt: skip directive"},
        {"skip file scope=file", "error: invalid fmt: skip directive"},
        // markdown family: the flag only with scope next, the scope check
        {"markdown", "markdown next markdown=1"},
        {"markdown scope=next", "markdown next markdown=1"},
        {"markdown scope=file",
         "error: fmt: markdown with scope=file requires at least one option"},
        {"markdown scope=from-here",
         "error: fmt: markdown with scope=from-here requires at least one option"},
        {"markdown scope=file wrap=72", "markdown file wrap=72"},
        {"markdown wrap=72 scope=from-here", "markdown from-here wrap=72"},
        {"markdown scope=file canonical=no", "markdown file canonical=0"},
        {"markdown scope=file template.delimiters \"<%\" \"%>\"", "markdown file pair=<%|%>"},
        {"markdown scope=file scope=next", "markdown next markdown=1"},
        {"markdown markdown wrap=sentence", "markdown next wrap=sentence markdown=1"},
        // options: the last one wins, delimiter pairs accumulate
        {"markdown wrap=paragraph wrap=+40", "markdown next wrap=40 markdown=1"},
        {"markdown wrap=sentence:60 wrap=none", "markdown next wrap=none markdown=1"},
        {"markdown template.delimiters \"a\" \"b\" template.delimiters \"c\" \"d\"",
         "markdown next pair=a|b pair=c|d markdown=1"},
        {"markdown table-widths=fit", "markdown next markdown=1 table-widths=0"},
        {"markdown table-widths=fit table-widths=preserve",
         "markdown next markdown=1 table-widths=1"},
        {"markdown canonical", "markdown next markdown=1 canonical=1"},
        {"markdown canonical canonical=false", "markdown next markdown=1 canonical=0"},
        {"markdown footnotes=format", "markdown next markdown=1 footnotes=1"},
        {"markdown footnotes=wrap", "markdown next markdown=1 footnotes=1"},
        {"markdown footnotes=none", "markdown next markdown=1 footnotes=0"},
        {"markdown footnotes=preserve", "markdown next markdown=1 footnotes=0"},
        // option errors; the first one ends the parse
        {"markdown wrap=0", kWrapError},
        {"markdown wrap=Sentence", kWrapError},
        {"markdown wrap=", kWrapError},
        {"markdown table-widths=wide", "error: fmt: table-widths must be fit or preserve"},
        {"markdown canonical=maybe", "error: invalid fmt: canonical option"},
        {"markdown footnotes=maybe", "error: invalid fmt: footnotes option"},
        {"markdown footnotes=", "error: invalid fmt: footnotes option"},
        {"markdown canonicalize", "error: invalid fmt directive option: canonicalize"},
        {"markdown compact=true", "error: invalid fmt directive option: compact=true"},
        {"markdown scope=Next", "error: invalid fmt directive scope: Next"},
        {"markdown scope=file bogus wrap=0", "error: invalid fmt directive option: bogus"},
        {"markdown template.delimiters \"a\"",
         "error: fmt: template.delimiters requires exactly two quoted delimiter strings"},
        {"markdown template.delimiters \"a\" b",
         "error: fmt: template.delimiters requires exactly two quoted delimiter strings"},
        {"markdown template.delimiters \"\" \"b\"",
         "error: fmt: template.delimiters values must not be empty"},
        // template.delimiters family
        {"template.delimiters \"<%\" \"%>\"", "delimiters <%|%> next"},
        {"template.delimiters \"<%\" \"%>\" scope=file", "delimiters <%|%> file"},
        {"template.delimiters scope=from-here \"[[ \" \" ]]\"", "delimiters [[ | ]] from-here"},
        {"template.delimiters \"a\\\"\" \"\\\\b\"", "delimiters a\"|\\b next"},
        {"template.delimiters \"<%\"",
         "error: fmt: template.delimiters requires exactly two quoted delimiter strings"},
        {"template.delimiters \"a\" \"b\" \"c\"",
         "error: fmt: template.delimiters requires exactly two quoted delimiter strings"},
        {"template.delimiters <% %>",
         "error: fmt: template.delimiters requires exactly two quoted delimiter strings"},
        {"template.delimiters \"\" \"%>\"",
         "error: fmt: template.delimiters values must not be empty"},
        {"template.delimiters \"a\" \"b\" scope=all", "error: invalid fmt directive scope: all"},
        // A quoted "scope=file" is a delimiter, not a scope.
        {"template.delimiters \"a\" \"scope=file\"", "delimiters a|scope=file next"},
        // options alone: no scope check, never the markdown flag
        {"wrap=60 scope=from-here", "markdown from-here wrap=60"},
        {"scope=file", "markdown file"},
        {"footnotes=x", "error: invalid fmt: footnotes option"},
        {"wrap=72 bogus", "error: invalid fmt directive option: bogus"},
    };
    // Each row runs through all three parsers, and the label in front of the text tells which of
    // them disagreed.
    for (const SharedCase& c : cases) {
        EXPECT_EQ(read_yaml(c.text), c.expected) << "yaml: " << c.text;
        EXPECT_EQ(read_host(c.text), c.expected) << "host: " << c.text;
        EXPECT_EQ(read_markdown(c.text), c.expected) << "markdown: " << c.text;
    }
}

// Directive texts whose reading depends on the comment kind.
struct KindCase {
    // As in SharedCase, the text without its markers; the next three fields give the expected
    // description for each parser.
    std::string text;
    std::string yaml;
    std::string host;
    std::string markdown;
};

// A family that a comment kind does not know must end in an error, never in "none", because the
// "fmt:" marker has already been seen. The wording shows how far the parser got: outside YAML,
// "compact false scope=file" is an unknown directive and is quoted whole, while "compact=no
// scope=file" is taken for a list of options and only "compact=no" is reported.
TEST(DirectiveFamilies, CommentKindsAcceptDifferentFamilies) {
    // For compact the last value wins whichever way it is spelled, so "compact scope=file
    // compact=yes false" ends as false. Keywords are case-sensitive: "Skip" is no keyword and
    // falls through to the bare formatter names, which Markdown comments do not have. A quoted
    // empty word is likewise a formatter with an empty name, which is not the same as "embedded"
    // alone, whose name is "default". In "table-widths=preserve markdown" the later word is
    // accepted but does not set the markdown flag, unlike a leading "markdown" with scope next.
    const KindCase cases[] = {
        // compact: YAML only
        {"compact", "compact true next", "error: invalid fmt directive: compact",
         "error: invalid fmt directive: compact"},
        {"compact false scope=file", "compact false file",
         "error: invalid fmt directive: compact false scope=file",
         "error: invalid fmt directive: compact false scope=file"},
        {"compact scope=file compact=yes false", "compact false file",
         "error: invalid fmt directive: compact scope=file compact=yes false",
         "error: invalid fmt directive: compact scope=file compact=yes false"},
        {"compact=no scope=file", "compact false file",
         "error: invalid fmt directive option: compact=no",
         "error: invalid fmt directive option: compact=no"},
        {"compact=maybe", "error: invalid fmt: compact option",
         "error: invalid fmt directive option: compact=maybe",
         "error: invalid fmt directive option: compact=maybe"},
        {"compact=1 table", "error: invalid fmt: compact directive",
         "error: invalid fmt directive option: compact=1",
         "error: invalid fmt directive option: compact=1"},
        {"compact sideways", "error: invalid fmt: compact directive",
         "error: invalid fmt directive: compact sideways",
         "error: invalid fmt directive: compact sideways"},
        {"compact scope=wide", "error: invalid fmt directive scope: wide",
         "error: invalid fmt directive: compact scope=wide",
         "error: invalid fmt directive: compact scope=wide"},
        // table: YAML only; "compact table" reports as "fmt: table"
        {"table", "table", "error: invalid fmt directive: table",
         "error: invalid fmt directive: table"},
        {"table compact=true scope=next", "compact table",
         "error: invalid fmt directive: table compact=true scope=next",
         "error: invalid fmt directive: table compact=true scope=next"},
        {"compact table", "compact table", "error: invalid fmt directive: compact table",
         "error: invalid fmt directive: compact table"},
        {"compact table scope=file", "error: fmt: table does not support scope=file",
         "error: invalid fmt directive: compact table scope=file",
         "error: invalid fmt directive: compact table scope=file"},
        {"table scope=from-here", "error: fmt: table does not support scope=from-here",
         "error: invalid fmt directive: table scope=from-here",
         "error: invalid fmt directive: table scope=from-here"},
        {"table scope=x", "error: fmt: table does not support scope=x",
         "error: invalid fmt directive: table scope=x",
         "error: invalid fmt directive: table scope=x"},
        {"table compact=false", "error: invalid fmt: table directive",
         "error: invalid fmt directive: table compact=false",
         "error: invalid fmt directive: table compact=false"},
        // embedded: not in Markdown
        {"embedded", "formatter [default]", "formatter [default]",
         "error: invalid fmt directive: embedded"},
        {"embedded ruff scope=next", "formatter [ruff]", "formatter [ruff]",
         "error: invalid fmt directive: embedded ruff scope=next"},
        {"embedded scope=next air", "formatter [air]", "formatter [air]",
         "error: invalid fmt directive: embedded scope=next air"},
        {"embedded ruff black", "error: invalid fmt directive: embedded ruff black",
         "error: invalid fmt directive: embedded ruff black",
         "error: invalid fmt directive: embedded ruff black"},
        {"embedded scope=file", "error: fmt: embedded does not support scope=file",
         "error: fmt: embedded does not support scope=file",
         "error: invalid fmt directive: embedded scope=file"},
        // bare formatter names: not in Markdown; the error quotes the whole
        // text as written, spacing included
        {"ruff", "formatter [ruff]", "formatter [ruff]", "error: invalid fmt directive: ruff"},
        {"ruff scope=next", "formatter [ruff]", "formatter [ruff]",
         "error: invalid fmt directive: ruff scope=next"},
        {"ruff scope=file", "error: fmt: ruff does not support scope=file",
         "error: fmt: ruff does not support scope=file",
         "error: invalid fmt directive: ruff scope=file"},
        {"ruff scope=next  fast", "error: invalid fmt directive: ruff scope=next  fast",
         "error: invalid fmt directive: ruff scope=next  fast",
         "error: invalid fmt directive: ruff scope=next  fast"},
        {"\"\"", "formatter []", "formatter []", "error: invalid fmt directive: \"\""},
        {"Skip", "formatter [Skip]", "formatter [Skip]", "error: invalid fmt directive: Skip"},
        // options alone: scope next in YAML, file elsewhere
        {"wrap=60", "markdown next wrap=60", "markdown file wrap=60", "markdown file wrap=60"},
        {"canonical", "markdown next canonical=1", "markdown file canonical=1",
         "markdown file canonical=1"},
        {"table-widths=preserve markdown", "markdown next table-widths=1",
         "markdown file table-widths=1", "markdown file table-widths=1"},
    };
    // The label matters more here than in the shared table, since the three expected strings of a
    // row often differ.
    for (const KindCase& c : cases) {
        EXPECT_EQ(read_yaml(c.text), c.yaml) << "yaml: " << c.text;
        EXPECT_EQ(read_host(c.text), c.host) << "host: " << c.text;
        EXPECT_EQ(read_markdown(c.text), c.markdown) << "markdown: " << c.text;
    }
}

// Unlike the cases above, the text is the whole comment, markers included, because the recognition
// of the markers is what these rows check.
struct CommentCase {
    std::string comment;
    std::string expected;
};

// Separates text that is no directive from a directive that is wrong. Until "fmt:" has been
// matched exactly, in lower case and with no space before the colon, the answer is "none"; after
// that, anything unreadable is an error. YAML and host comments share these rows because both
// start with a hash sign.
TEST(DirectiveComments, RecognisesHashComments) {
    // White space includes the wide Unicode spaces, so U+3000 after "fmt:" still leaves an empty
    // directive. Several byte-order marks in a row may come first. A second hash sign starts no
    // nested comment: in "# fmt: skip # why" the words after "skip" belong to the directive and
    // make it invalid.
    const CommentCase cases[] = {
        {"#fmt:off", "off"},
        {"# fmt: off", "off"},
        {"  # fmt:   skip   ", "skip"},
        {"# fmt: skip\r\n", "skip"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF # fmt: skip", "skip"},
        {"#\u3000fmt:\u00A0skip\u2003", "skip"},
        {"# fmt:", "error: invalid fmt directive: empty"},
        {"# fmt: \u3000 ", "error: invalid fmt directive: empty"},
        {"# fmt: skip # why", "error: invalid fmt: skip directive"},
        {"", "none"},
        {"#", "none"},
        {"# FMT: off", "none"},
        {"# Fmt: off", "none"},
        {"# fmt : off", "none"},
        {"# fmtoff", "none"},
        {"## fmt: off", "none"},
        {"fmt: off", "none"},
        {"# note: fmt: off", "none"},
        {"<!-- fmt: off -->", "none"},
        // A byte-order mark after white space is not skipped.
        {" \xEF\xBB\xBF# fmt: off", "none"},
    };
    // Both parsers must give the same answer for a row, so a change to the hash comment rules has
    // to hold for YAML and host comments alike.
    for (const CommentCase& c : cases) {
        EXPECT_EQ(describe_read(parse_yaml_directive_comment(c.comment)), c.expected)
            << "yaml: " << c.comment;
        EXPECT_EQ(describe_read(parse_host_directive_comment(c.comment)), c.expected)
            << "host: " << c.comment;
    }
}

// The Markdown form needs both markers, with nothing but white space outside them. An opening
// without its closing, or text after the closing, gives "none" even when a valid directive stands
// between.
TEST(DirectiveComments, RecognisesMarkdownComments) {
    // The closing marker is the one at the very end: in "<!-- fmt: skip --> -->" the directive
    // text is "skip -->", which fails as a skip directive. The shortest rows check that the two
    // markers do not share dashes. "<!-->" has 5 bytes and both starts with "<!--" and ends with
    // "-->", yet the markers need 4 + 3 = 7 bytes, so it is "none" and no text may be cut out of
    // it.
    const CommentCase cases[] = {
        {"<!--fmt:skip-->", "skip"},
        {"<!-- fmt: skip -->", "skip"},
        {"  <!--   fmt: skip   -->  \n", "skip"},
        {"\xEF\xBB\xBF<!-- fmt: off -->", "off"},
        {"<!--\u00A0fmt: skip\u3000-->", "skip"},
        {"<!-- fmt: -->", "error: invalid fmt directive: empty"},
        {"<!--fmt:-->", "error: invalid fmt directive: empty"},
        {"<!-- fmt: skip --> -->", "error: invalid fmt: skip directive"},
        {"<!-- fmt: skip ->", "none"},
        {"<!-- fmt: skip", "none"},
        {"<!-- fmt: skip --> trailing", "none"},
        {"<!-- FMT: skip -->", "none"},
        {"<!-- note -->", "none"},
        {"<!---->", "none"},
        {"<!--->", "none"},
        {"<!-->", "none"},
        {"<!--", "none"},
        {"", "none"},
        {"# fmt: skip", "none"},
        {"<! -- fmt: skip -->", "none"},
    };
    for (const CommentCase& c : cases) {
        EXPECT_EQ(describe_read(parse_markdown_directive_comment(c.comment)), c.expected)
            << c.comment;
    }
}

// Every reader, on every prefix and suffix of texts full of multi-byte
// characters and marks: the sanitizers catch any read outside the text.
TEST(DirectiveComments, ReadersStayInsideAnyText) {
    // Each sample puts a hard spot near a possible cut: a backslash before a two-byte character, a
    // quoted wide space, an escaped quote, a quote that ends in a lone backslash, and a template
    // expression with its delimiters.
    const std::string samples[] = {
        "\xEF\xBB\xBF\u3000# fmt:\u2028template.delimiters \"\\\u00E9\" \"\u3000\" "
        "scope=file\u00A0",
        "<!--\u0085fmt: markdown wrap=sentence:7 \"\\\"\"\u2029-->\u3000",
        "# fmt: \"a\\",
        "<!-- fmt: {{< x >}} \u00E9 -->",
    };
    for (const std::string& sample : samples) {
        // The end position is included, so the empty text and the whole sample both occur as a
        // prefix and as a suffix.
        for (std::size_t cut = 0; cut <= sample.size(); ++cut) {
            // Cuts inside a character are left out, so the readers get whole characters only. The
            // byte-order mark at the start of the first sample takes three bytes, which leaves out
            // cuts 1 and 2.
            if (!is_char_boundary(sample, cut)) {
                continue;
            }
            // Both pieces are copied into strings of their own. With views into the sample, a read
            // past the end of a prefix would land in the rest of the sample and go unnoticed.
            for (const std::string& text : {sample.substr(0, cut), sample.substr(cut)}) {
                // The results are dropped on purpose: a cut text may read as a directive, an error
                // or nothing, and here only the reading itself is under test.
                parse_yaml_directive_comment(text);
                parse_host_directive_comment(text);
                parse_markdown_directive_comment(text);
                peek_host_directive(text);
                peek_markdown_directive(text);
                classify_directive(text);
                // The delimiters match the expression in the last sample, so its cuts also give an
                // opening without a closing and a closing without an opening.
                contains_template_expression(text, DelimiterPair{"{{", "}}"});
            }
        }
    }
}

} // namespace
} // namespace core_directives_comments_test
} // namespace tovrin
