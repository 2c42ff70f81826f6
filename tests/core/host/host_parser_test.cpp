// The host-language parser: which blocks a Python or R file becomes, the
// errors of bad input at their positions, and, through the pipeline, that
// only the formatted segments of a file change.
#include "core/host/host_parser.h"
#include "core/options.h"
#include "core/pipeline.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_host_host_parser_test {
namespace {

// Holds the outcome of one parse. parse fills either document or error, not both, and the tests
// rely on that when they read error after finding document empty.
struct Parsed {
    // Block offsets index into this text, so it travels with the document; describe cuts each
    // block's text out of it.
    Source source;
    std::optional<Document> document;
    std::optional<Diagnostic> error;
};

// Parses text under default options and the host format pass. Python is the default host, so R
// tests must name theirs.
Parsed parse(std::string text, HostLanguage host = HostLanguage::Python) {
    // The text moves into the source first. From here on the parameter is moved from, which is why
    // the size passed to the parser is read from parsed.source.
    Parsed parsed{source_from_text(std::move(text)), std::nullopt, std::nullopt};
    auto result = parse_host_document(parsed.source, parsed.source.text.size(), host,
                                      FormatOptions{}, default_config(), kHostFormatPass);
    // A failed parse becomes data instead of a test failure, so the same helper serves the tests
    // that expect errors.
    if (result) {
        parsed.document = std::move(*result);
    } else {
        parsed.error = std::move(result.error());
    }
    return parsed;
}

// Gives the variants these tests expect a short name. An unlisted variant comes back as "other",
// so it shows up as a differing line in a comparison instead of stopping the test.
std::string variant_name(BlockVariant variant) {
    switch (variant) {
    case BlockVariant::Verbatim:
        return "verbatim";
    case BlockVariant::DirectiveComment:
        return "directive";
    case BlockVariant::HostMarkdownString:
        return "md-string";
    case BlockVariant::HostCommentMarkdown:
        return "md-comment";
    case BlockVariant::HashpipeYaml:
        return "hashpipe";
    case BlockVariant::EmbeddedCode:
        return "code";
    default:
        return "other";
    }
}

// One line per block: kind, category and the block's text.
std::vector<std::string> describe(const Parsed& parsed) {
    // Needs a parsed document: the optional is dereferenced without a check, so callers with
    // doubtful input assert on document first.
    std::vector<std::string> lines;
    for (const MarkdownBlock& block : parsed.document->blocks) {
        // Checked for each block here, so the expected lists need not repeat the family. EXPECT
        // rather than ASSERT keeps the listing going after a mismatch, and ASSERT could not be
        // used in a function that returns a value.
        EXPECT_EQ(block.category.family, BlockFamily::Host);
        // The category is printed as its bare number. In the expectations below, 0 goes with
        // comment blocks and chunk options, 1 with directive lines, 2 with triple-quoted strings
        // that span lines, and 3 with off regions and the remaining literals.
        lines.push_back(variant_name(block.kind.variant) + "/" +
                        std::to_string(block.category.category) + " " +
                        std::string(range_text(parsed.source.text, block.start, block.end)));
    }
    return lines;
}

// Runs the whole pipeline on a text, as opposed to parse, which stops after the host parser.
// Errors come back to the caller with the path set.
Expected<FormattedDocument, Diagnostic> format_host(std::string text, DocumentKind kind,
                                                    RunOptions run = {}) {
    // The file name follows the kind, and every kind but R gets t.py. The name matters to the
    // tests because it reappears as the path of an error.
    return format_document(kind == DocumentKind::R ? "t.R" : "t.py", std::move(text), kind,
                           FormatOptions{}, default_config(), run);
}

// Puts one of each segment kind in a single file, so the order of the blocks and the hand-over
// from one directive to the next are checked together.
TEST(ParseHostDocument, MarksEverySegmentWithItsKindAndCategory) {
    const Parsed parsed = parse("import os\n"
                                "# a plain comment\n"
                                "#| label: one\n"
                                "x = '''same line'''\n"
                                "# fmt: markdown\n"
                                "def f():\n"
                                "    \"\"\"\n"
                                "    Doc.\n"
                                "    \"\"\"\n"
                                "s = \"\"\"\n"
                                "not targeted\n"
                                "\"\"\"\n"
                                "# fmt: off\n"
                                "y = 1\n"
                                "# fmt: on\n"
                                "b = b\"\"\"\n"
                                "bytes\n"
                                "\"\"\"\n");
    // The streamed message is evaluated only when the assertion fails, and then document is empty,
    // so error is set and can be dereferenced.
    ASSERT_TRUE(parsed.document) << parsed.error->message;
    // Plain code such as "import os" and "def f():" yields no block, nor does the "x = " before a
    // literal. The markdown directive skips the def line and takes the docstring; it is then used
    // up, so the next triple-quoted string stays verbatim. The bytes literal is listed from its
    // quotes, without the b.
    const std::vector<std::string> expected = {
        "verbatim/0 # a plain comment\n",
        "hashpipe/0 #| label: one\n",
        "verbatim/3 '''same line'''",
        "directive/1 # fmt: markdown\n",
        "md-string/2 \"\"\"\n    Doc.\n    \"\"\"",
        "verbatim/2 \"\"\"\nnot targeted\n\"\"\"",
        "directive/1 # fmt: off\n",
        "directive/3 y = 1\n",
        "directive/1 # fmt: on\n",
        "verbatim/3 \"\"\"\nbytes\n\"\"\"",
    };
    EXPECT_EQ(describe(parsed), expected);
    // The document takes its kind from the host language passed to parse.
    EXPECT_EQ(parsed.document->kind, DocumentKind::Python);
    // The Markdown and YAML children carry their own text.
    ASSERT_EQ(parsed.document->children.size(), 2u);
    // The child holds the text without its host dress: "#| label: one" loses the three characters
    // "#| ", and the docstring line below loses its four spaces of indentation. Ten blocks have
    // just two children, in source order.
    EXPECT_EQ(parsed.document->children[0].source->text, "label: one\n");
    EXPECT_EQ(parsed.document->children[1].source->text, "Doc.\n");
}

// A markdown directive can take a comment block or a string. Which one it takes depends on whether
// code has been seen since the directive.
TEST(ParseHostDocument, CommentBlocksAreTargetedOnlyBeforeAnyCode) {
    // Directly below the directive: the comment block is the target.
    const Parsed direct = parse("# fmt: markdown\n\n# A  title\n#\n# text\n");
    ASSERT_TRUE(direct.document);
    // Index 0 is the directive itself, so 1 is its target. The blank line between the two does not
    // separate them.
    EXPECT_EQ(describe(direct)[1], "md-comment/0 # A  title\n#\n# text\n");
    // Cutting the marker turns "# A  title" into "A  title" and the bare "#" into an empty line.
    // The double blank is still there because this is the text before formatting.
    EXPECT_EQ(direct.document->children[0].source->text, "A  title\n\ntext\n");

    // Code in between: the directive waits for the next string literal.
    const Parsed after_code =
        parse("# fmt: markdown\nx = 1\n# comment\ns = \"\"\"\nText\n\"\"\"\n");
    ASSERT_TRUE(after_code.document);
    // The "x = 1" line rules the comment out as a target, so it is verbatim. The directive stays
    // pending and the string two lines further on takes it.
    EXPECT_EQ(describe(after_code)[1], "verbatim/0 # comment\n");
    EXPECT_EQ(describe(after_code)[2], "md-string/2 \"\"\"\nText\n\"\"\"");
}

// The first "# fmt: on" lies inside a triple-quoted string, so it is string text and the region
// runs on past it. The chunk option after the string is still inside the region and stays part of
// its single block; the same line after the real "# fmt: on" becomes a hashpipe block.
TEST(ParseHostDocument, OffRegionsEndOnlyAtAFmtOnOutsideStrings) {
    const Parsed parsed = parse("# fmt: off\nx = \"\"\"\n# fmt: on\n\"\"\"\n#| a:   1\n"
                                "# fmt: on\n#| a:   1\n");
    ASSERT_TRUE(parsed.document);
    const std::vector<std::string> expected = {
        "directive/1 # fmt: off\n",
        "directive/3 x = \"\"\"\n# fmt: on\n\"\"\"\n#| a:   1\n",
        "directive/1 # fmt: on\n",
        "hashpipe/0 #| a:   1\n",
    };
    EXPECT_EQ(describe(parsed), expected);

    // An fmt: on right below the fmt: off leaves no region, and a region
    // never closed runs to the end without error.
    EXPECT_EQ(describe(parse("# fmt: off\n# fmt: on\n")).size(), 2u);
    const Parsed open = parse("# fmt: off\n#| a:   1\n");
    ASSERT_TRUE(open.document);
    // Without a closing directive the rest of the file is one region block, final line break
    // included.
    EXPECT_EQ(describe(open)[1], "directive/3 #| a:   1\n");
}

// The raw string opens with r"( and closes at the )" on its third line, so the hash line within it
// gives no comment block. Unlike the Python bytes literal, the block here includes the prefix
// letter. The "y <- 1" after the semicolon is code and gives nothing.
TEST(ParseHostDocument, RRawStringsAreSteppedOverWhole) {
    const Parsed parsed =
        parse("x <- r\"(\n# not a comment\n  end )\" ; y <- 1\n# comment\n", HostLanguage::R);
    ASSERT_TRUE(parsed.document);
    const std::vector<std::string> expected = {
        "verbatim/3 r\"(\n# not a comment\n  end )\"",
        "verbatim/0 # comment\n",
    };
    EXPECT_EQ(describe(parsed), expected);
    EXPECT_EQ(parsed.document->kind, DocumentKind::R);
}

// The category keeps telling what shape a segment has while the variant tells how it is treated: a
// string with template markup becomes directive/2 instead of md-string/2, and chunk options with
// markup become directive/0.
TEST(ParseHostDocument, TemplateMarkupKeepsASegmentAsWritten) {
    const Parsed parsed = parse("# fmt: markdown\ns = \"\"\"\nHello {{ name }}\n\"\"\"\n"
                                "# fmt: markdown\nt = f\"\"\"\nHello {{ name }}\n\"\"\"\n"
                                "#| a: {{ b }}\n");
    ASSERT_TRUE(parsed.document);
    const std::vector<std::string> lines = describe(parsed);
    // Two directives, two strings and one chunk option line. The indexes below depend on this
    // count, hence the ASSERT.
    ASSERT_EQ(lines.size(), 5u);
    // Twelve characters cover "directive/2 " and equally "md-string/2 ", so the prefix is compared
    // without the block's text.
    EXPECT_EQ(lines[1].substr(0, 12), "directive/2 ");
    // In an f-string a doubled brace is Python's escape for a literal brace, not template markup,
    // so the same words remain Markdown.
    EXPECT_EQ(lines[3].substr(0, 12), "md-string/2 ");
    EXPECT_EQ(lines[4], "directive/0 #| a: {{ b }}\n");
}

// The directive names no scope, so its surroundings must settle one. Blank lines around it, a
// comment below it or a multi-line string below it will do; code directly above and below will
// not.
TEST(ParseHostDocument, TemplateDelimitersTakeTheirScopeFromTheirNeighbours) {
    // Shared by all four inputs, so they differ in the neighbouring lines alone.
    const std::string directive = "# fmt: template.delimiters \"[[\" \"]]\"\n";
    EXPECT_TRUE(parse("x = 1\n\n" + directive + "\ny = 2\n").document);
    EXPECT_TRUE(parse("x = 1\n" + directive + "# comment\n").document);
    EXPECT_TRUE(parse("x = 1\n" + directive + "s = \"\"\"\ntext\n\"\"\"\n").document);
    // This differs from the first accepted input only by the missing blank lines around the
    // directive.
    const Parsed failed = parse("x = 1\n" + directive + "y = 2\n");
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->message, "fmt: template.delimiters needs explicit scope");
    // The error stands at the directive, the second line, and not at the code that makes the scope
    // unclear.
    EXPECT_EQ(failed.error->line, 2u);
    EXPECT_EQ(failed.error->column, 1u);
}

// Each input breaks one rule. The table pins where the error is placed as well as its wording,
// since the place differs by rule: the end of the text, the literal, or the start of a segment.
TEST(ParseHostDocument, BadInputGivesOneErrorAtItsPosition) {
    struct Case {
        const char* name;
        HostLanguage host;
        const char* text;
        // A null message means the wording is left open and only the position is compared.
        const char* message;
        // Lines and columns count from 1.
        std::uint64_t line;
        std::uint64_t column;
    };
    // When a directive runs out of text, the error stands just past the last line's content: "x =
    // 1" has five characters, so column 6. When a literal cannot be a target, the error stands at
    // the literal: after "s = " that is column 5. A backslash in "a \n b" is reported at column 1
    // of that line, not at the backslash in column 3.
    const std::vector<Case> cases = {
        {"no target before the end", HostLanguage::Python, "# fmt: markdown\nx = 1\n",
         "fmt: markdown has no target", 2, 6},
        {"one-line literal stepped over", HostLanguage::Python,
         "# fmt: markdown\ns = \"\"\"x\"\"\"\n", "fmt: markdown has no target", 2, 5},
        {"line reading sees no whole literal", HostLanguage::Python,
         "# fmt: markdown\ns = \"\"\"\nq: \"\"\" here\n\"\"\"\n", "fmt: markdown has no target", 2,
         5},
        {"Python backslash", HostLanguage::Python, "# fmt: markdown\n\"\"\"\na \\n b\n\"\"\"\n",
         "non-raw Python Markdown strings must not contain backslashes", 3, 1},
        {"R backslash", HostLanguage::R, "# fmt: markdown\nx <- \"\na \\n b\n\"\n",
         "non-raw R Markdown strings must not contain backslashes", 3, 1},
        // The quote inside the backticked name opens nothing: the directive
        // waits on to the end of the file.
        {"a quote in an R name is no target", HostLanguage::R,
         "# fmt: markdown\n`a\"b` <- 1\nx <- 2\n\"\n", "fmt: markdown has no target", 4, 2},
        {"space after some hashes only", HostLanguage::Python, "# fmt: markdown\n# a\n#b\n",
         "fmt: markdown has no target", 2, 1},
        {"indentation differs", HostLanguage::Python, "# fmt: markdown\n# a\n  # b\n",
         "fmt: markdown has no target", 2, 1},
        {"a title line of two hashes", HostLanguage::Python, "# fmt: markdown\n## Title\n# b\n",
         "fmt: markdown has no target", 2, 1},
        {"chunk options with mixed markers", HostLanguage::R, "x <- 1\n#| a: 1\n#|b: 2\n",
         "hashpipe YAML has no target", 2, 1},
        {"chunk options that fail without template markup", HostLanguage::Python,
         "#| # fmt: bogus=1\n#| a: 1\n", "invalid fmt directive option: bogus=1", 1, 1},
        {"unknown formatter", HostLanguage::Python, "# fmt: nosuch\ns = \"\"\"\ncode\n\"\"\"\n",
         "unknown embedded formatter: nosuch", 3, 1},
        {"malformed directive", HostLanguage::Python, "x = 1\n  # fmt: markdown bogus=1\n", nullptr,
         2, 3},
    };
    // Every row must fail to parse, so a row that yields a document ends the test with its name.
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.text, c.host);
        ASSERT_TRUE(parsed.error) << c.name;
        // Guards the comparison against the row whose message is null.
        if (c.message) {
            EXPECT_EQ(parsed.error->message, c.message) << c.name;
        }
        // A line of 0 would leave the position unchecked; as lines count from 1, it cannot be
        // mistaken for a real one.
        if (c.line != 0) {
            EXPECT_EQ(parsed.error->line, c.line) << c.name;
            EXPECT_EQ(parsed.error->column, c.column) << c.name;
        }
        // The parser works on a bare source and leaves the path empty. An error that comes through
        // format_document carries one, as the t.R check further down shows.
        EXPECT_FALSE(parsed.error->path.has_value()) << c.name;
    }
}

// The parser notes which formatter a string asks for and leaves the code alone. Contrast the
// "nosuch" row above: an unknown name is already an error at this stage.
TEST(ParseHostDocument, AKnownFormatterIsRecordedNotRun) {
    const Parsed parsed = parse("# fmt: ruff\ns = \"\"\"\n    x=1\n\n\"\"\"\n");
    ASSERT_TRUE(parsed.document) << parsed.error->message;
    // Block 0 is the directive, so the string is block 1.
    const MarkdownBlock& block = parsed.document->blocks[1];
    EXPECT_EQ(block.kind.variant, BlockVariant::EmbeddedCode);
    EXPECT_EQ(block.kind.fields().formatter, "ruff");
    // The indentation is stored as a span into the source, not as text, and so has to be read
    // against parsed.source. The empty line inside the string does not shrink it to nothing.
    EXPECT_EQ(span_text(parsed.source.text, block.kind.fields().indent), "    ");
}

// The two lines after the skip directive would fail on their own with "fmt: markdown has no
// target", as the table above shows. Getting a document with a single block proves that nothing
// after the directive was read.
TEST(ParseHostDocument, SkipFileReturnsAtOnce) {
    const Parsed parsed = parse("# fmt: skip file\n# fmt: markdown\nx = 1\n");
    ASSERT_TRUE(parsed.document);
    EXPECT_TRUE(parsed.document->skip);
    EXPECT_EQ(parsed.document->blocks.size(), 1u);
}

// Whole files through the pipeline: what changes and what stays.
TEST(FormatHostFile, ChangesOnlyTheFormattedSegments) {
    // One whole file before and after formatting. Where input and output are equal, the row states
    // that the file must be left alone.
    struct Case {
        const char* name;
        DocumentKind kind;
        const char* input;
        const char* output;
    };
    // In the wrap=30 row, "One two three four five six" is 27 characters and " seven" would make
    // it 33, so the line breaks there; "seven eight nine ten eleven" is again 27, and " twelve."
    // would make 35. The directive stands below the docstring and still governs it. In the chunk
    // option rows, a bare "#|" line survives as an empty YAML line.
    const std::vector<Case> cases = {
        {"docstring with its trailing blank lines", DocumentKind::Python,
         "# fmt: markdown\ndef f():\n    \"\"\"\n    A   *b*\n\n\n    \"\"\"\n",
         "# fmt: markdown\ndef f():\n    \"\"\"\n    A *b*\n\n\n    \"\"\"\n"},
        {"comment block, bare hash lines", DocumentKind::Python,
         "# fmt: markdown\n# One   two\n#\n# * three\n",
         "# fmt: markdown\n# One two\n#\n# - three\n"},
        {"chunk options", DocumentKind::R, "#| echo:   false\n#|\n#| fig-cap:   'A'\nplot(x)\n",
         "#| echo: false\n#|\n#| fig-cap: A\nplot(x)\n"},
        {"no final line break is added", DocumentKind::Python, "x = 1   ", "x = 1   "},
        {"CRLF comment block", DocumentKind::Python, "# fmt: markdown\r\n# a   b\r\n",
         "# fmt: markdown\r\n# a b\r\n"},
        // Lines inside a docstring whose closing quotes follow text: the line
        // reading cannot see the literal, the language can.
        {"chunk options inside a docstring", DocumentKind::Python,
         "def f():\n    \"\"\"Doc\n#| a:   1\n# fmt: markdown\n    end.\"\"\"\n",
         "def f():\n    \"\"\"Doc\n#| a:   1\n# fmt: markdown\n    end.\"\"\"\n"},
        {"chunk options inside an R string", DocumentKind::R,
         "x <- paste('a\n#| b:   1\nc')\n#| d:   2\n", "x <- paste('a\n#| b:   1\nc')\n#| d: 2\n"},
        // The line reading takes the quote in the name up to the last line for
        // one string; the language does not, and what lies between is read.
        {"a quote in an R name hides nothing", DocumentKind::R,
         "`a\"b` <- 1\n# fmt: markdown\ny <- '\nhello    world\n'\n\"\n",
         "`a\"b` <- 1\n# fmt: markdown\ny <- '\nhello world\n'\n\"\n"},
        {"template markup in chunk options that fail", DocumentKind::R,
         "#| # fmt: bogus=1\n#| a:   {{ b }}\n", "#| # fmt: bogus=1\n#| a:   {{ b }}\n"},
        {"template markup in a comment block", DocumentKind::Python,
         "# fmt: markdown\n# {% if x %}   y\n", "# fmt: markdown\n# {% if x %}   y\n"},
        {"f-string braces are Python's", DocumentKind::Python,
         "# fmt: markdown\ns = f\"\"\"\n{name}   is   {{here}}.\n\"\"\"\n",
         "# fmt: markdown\ns = f\"\"\"\n{name} is {{here}}.\n\"\"\"\n"},
        // A quote inside a replacement field opens a string whose braces
        // are not the field's: this field runs over the line break.
        {"a string in a replacement field hides its braces", DocumentKind::Python,
         "# fmt: markdown\nf\"\"\"{'}.\n):\n\"\"\"\n",
         "# fmt: markdown\nf\"\"\"{'}.\n):\n\"\"\"\n"},
        {"a string closed inside a replacement field", DocumentKind::Python,
         "# fmt: markdown\ns = f\"\"\"\n{d['}']}   is\nhere.\n\"\"\"\n",
         "# fmt: markdown\ns = f\"\"\"\n{d['}']} is here.\n\"\"\"\n"},
        // "~ " with nothing after it is no definition marker once its blank
        // is trimmed: the quote is formatted, as the next run formats it,
        // and the file still ends without a line break.
        {"a tilde and a blank ending a quote", DocumentKind::Python, "# fmt: markdown\n#>~ ",
         "# fmt: markdown\n#> ~"},
        {"a file-wide wrap re-plans a docstring read before it", DocumentKind::Python,
         "# fmt: markdown\n\"\"\"\nOne two three four five six seven eight nine ten eleven "
         "twelve.\n\"\"\"\n\n# fmt: wrap=30\n",
         "# fmt: markdown\n\"\"\"\nOne two three four five six\nseven eight nine ten eleven\n"
         "twelve.\n\"\"\"\n\n# fmt: wrap=30\n"},
        {"chunk options under fmt: skip are kept", DocumentKind::Python,
         "# fmt: skip\n#| a:   1\n#| b:   2\n", "# fmt: skip\n#| a:   1\n#| b:   2\n"},
        {"code without segments", DocumentKind::Python,
         "import os  \n\nclass A:\n    '''x'''\n    # comment   here\n",
         "import os  \n\nclass A:\n    '''x'''\n    # comment   here\n"},
    };
    for (const Case& c : cases) {
        auto formatted = format_host(c.input, c.kind);
        ASSERT_TRUE(formatted.has_value()) << c.name << ": " << formatted.error().message;
        EXPECT_EQ(formatted->output, c.output) << c.name;
        // The conversion to std::string makes this a comparison of text; two const char pointers
        // would be compared by address. The flag must agree with the text in both directions.
        EXPECT_EQ(formatted->changed, std::string(c.input) != c.output) << c.name;
        // Formatting the output again changes nothing.
        auto again = format_host(formatted->output, c.kind);
        // The output must itself be valid input, because a second run that failed would have no
        // value to compare.
        ASSERT_TRUE(again.has_value()) << c.name;
        EXPECT_EQ(again->output, formatted->output) << c.name;
    }
}

// These errors arise from what the formatter writes, not from the input: both inputs parse, and
// the trouble shows only when the new text is put back between its quotes.
TEST(FormatHostFile, OutputErrorsStandAtTheString) {
    // Front matter YAML rewritten with the string's delimiter, or with a
    // backslash, cannot go back into the string.
    auto conflict = format_host("# fmt: markdown\ns = r\"\"\"\n---\na: \"\\\"\\\"\\\"\"\n---\n\n"
                                "Text.\n\"\"\"\n",
                                DocumentKind::Python);
    // The YAML value is three double quotes, which the input spells with backslashes. The string
    // is raw, so those backslashes are allowed; the rewritten value holds the bare quotes, which
    // would end the string early.
    ASSERT_FALSE(conflict.has_value());
    EXPECT_EQ(conflict.error().message, "formatted Markdown conflicts with string delimiter");
    EXPECT_EQ(conflict.error().line, 2u);
    EXPECT_EQ(conflict.error().column, 5u);

    // The C++ escape puts a real tab into the YAML value, so the R source holds no backslash.
    // Rewriting the value spells the tab as an escape, and a non-raw R string may not take that
    // backslash.
    auto backslash = format_host("# fmt: markdown\nx <- '\n---\na: \"x\ty\"\n---\n\nText.\n'\n",
                                 DocumentKind::R);
    ASSERT_FALSE(backslash.has_value());
    EXPECT_EQ(backslash.error().message, "non-raw R Markdown strings must not contain backslashes");
    // The pipeline adds the path, which here is the name format_host chose for the R kind.
    EXPECT_EQ(backslash.error().path, std::filesystem::path("t.R"));
}

TEST(FormatHostFile, VerifyReparsesTheYamlOfChunkOptions) {
    RunOptions run;
    // Verification is off in the other tests. Here the formatted YAML must also pass it, both in
    // chunk options and in front matter.
    run.verify = true;
    auto formatted =
        format_host("#| a:   [1,   2]\n#| b:   'x'\nx = 1\n", DocumentKind::Python, run);
    ASSERT_TRUE(formatted.has_value()) << formatted.error().message;
    EXPECT_TRUE(formatted->changed);
    EXPECT_EQ(formatted->output, "#| a: [1, 2]\n#| b: x\nx = 1\n");

    // Front matter inside a targeted docstring is YAML too.
    auto docstring =
        format_host("# fmt: markdown\nx <- \"\n---\ntitle:   'A'\n---\n\nText   here.\n\"\n",
                    DocumentKind::R, run);
    ASSERT_TRUE(docstring.has_value()) << docstring.error().message;
    EXPECT_EQ(docstring->output,
              "# fmt: markdown\nx <- \"\n---\ntitle: A\n---\n\nText here.\n\"\n");
}

// Joins copies of a block end to end. Each block must therefore finish with a line break, or the
// next directive would not start its own line.
std::string repeated(std::string_view block, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += block;
    }
    return text;
}

// A file-wide setting reaches back to every segment read before it; several
// of them are laid over one another in order, the later value winning.
TEST(FormatHostFile, FileWideSettingsReachBackInOrder) {
    // Three file-wide settings stand between the segments: wrap=40, the << >> pair, and
    // wrap=sentence. The first docstring and the comment block are read before all three, the
    // second docstring before the last two, and the third before the last one.
    const std::string mixed_input =
        "# fmt: markdown\n"
        "\"\"\"\n"
        "Intro   text that is long enough to wrap somewhere when the width is small enough here.\n"
        "\n"
        "```yaml\n"
        "a:   [1, 2, 3]\n"
        "b: {x: 1, y: 2}\n"
        "```\n"
        "\"\"\"\n"
        "# fmt: markdown\n"
        "# A comment block   with some words that go on and on for quite a while to wrap.\n"
        "# - item one\n"
        "# - item two\n"
        "x = 1\n"
        "# fmt: wrap=40 scope=file\n"
        "# fmt: markdown\n"
        "'''\n"
        "Second   docstring with << name >> in it and more words to wrap around the width.\n"
        "'''\n"
        "# fmt: template.delimiters \"<<\" \">>\" scope=file\n"
        "# fmt: markdown\n"
        "\"\"\"\n"
        "Third:\n"
        "\n"
        "```yaml\n"
        "k: [1, 2]\n"
        "```\n"
        "\"\"\"\n"
        "# fmt: wrap=sentence scope=file\n"
        "y = 2\n";
    // The first docstring ends up under sentence wrapping (the last setting),
    // not under width 40; the second holds the file-wide template pair.
    const std::string mixed_output =
        "# fmt: markdown\n"
        "\"\"\"\n"
        "Intro text that is long enough to wrap somewhere when the width is small enough here.\n"
        "\n"
        "```yaml\n"
        "a: [1, 2, 3]\n"
        "b: {x: 1, y: 2}\n"
        "```\n"
        "\"\"\"\n"
        "# fmt: markdown\n"
        "# A comment block with some words that go on and on for quite a while to wrap.\n"
        "# - item one\n"
        "# - item two\n"
        "x = 1\n"
        "# fmt: wrap=40 scope=file\n"
        "# fmt: markdown\n"
        "'''\n"
        "Second   docstring with << name >> in it and more words to wrap around the width.\n"
        "'''\n"
        "# fmt: template.delimiters \"<<\" \">>\" scope=file\n"
        "# fmt: markdown\n"
        "\"\"\"\n"
        "Third:\n"
        "\n"
        "```yaml\n"
        "k: [1, 2]\n"
        "```\n"
        "\"\"\"\n"
        "# fmt: wrap=sentence scope=file\n"
        "y = 2\n";
    // "A  b" is far below 40 characters, so the width cannot affect the result. The one visible
    // change is the doubled blank, whatever reach the wrap directive has.
    const char* const wrap_block = "# fmt: markdown\n\"\"\"\nA  b\n\"\"\"\n# fmt: wrap=40\nx=1\n";
    // The letters a to t with blanks between them take 39 characters and " u" would make 41, so
    // width 40 breaks the line after t. The setting stands below its docstring, so the break shows
    // that it reached back.
    const char* const file_block =
        "# fmt: markdown\n\"\"\"\nA b c d e f g h i j k l m n o p q r s t u v w x y z aa bb "
        "cc dd ee ff\n\"\"\"\n# fmt: wrap=40 scope=file\nx=1\n";
    const char* const file_block_output =
        "# fmt: markdown\n\"\"\"\nA b c d e f g h i j k l m n o p q r s t\nu v w x y z aa bb "
        "cc dd ee ff\n\"\"\"\n# fmt: wrap=40 scope=file\nx=1\n";
    const std::string wrap_block_output =
        "# fmt: markdown\n\"\"\"\nA b\n\"\"\"\n# fmt: wrap=40\nx=1\n";
    // The long inputs once took time growing with the square of their blocks.
    const struct {
        // The name is what a failure reports.
        const char* name;
        std::string input;
        std::string output;
    } cases[] = {
        {"mixed settings", mixed_input, mixed_output},
        {"wrap after each docstring", repeated(wrap_block, 20), repeated(wrap_block_output, 20)},
        {"file-wide wrap after each docstring", repeated(file_block, 20),
         repeated(file_block_output, 20)},
        {"many wraps", repeated(wrap_block, 3000), repeated(wrap_block_output, 3000)},
        {"many file-wide wraps", repeated(file_block, 2000), repeated(file_block_output, 2000)},
    };
    // The output is compared once here, without the second formatting pass that the table of whole
    // files gets.
    for (const auto& c : cases) {
        auto formatted = format_host(c.input, DocumentKind::Python);
        ASSERT_TRUE(formatted.has_value()) << c.name << ": " << formatted.error().message;
        EXPECT_EQ(formatted->output, c.output) << c.name;
    }
}

// Hostile shapes stay linear and never fail on their own.
TEST(FormatHostFile, LongHostileFilesComeBackUnchanged) {
    // One hundred thousand bare comment markers, first as they are and later inside a string that
    // is left open.
    std::string hashes;
    // The triple quote is never closed, so all the lines after it are string text, including their
    // hashes and lone quotes.
    std::string openers = "x = \"\"\"\n";
    // Each line looks like the start of an R raw string and no closing bracket ever follows.
    // Looking for the end afresh from each opener would read the rest of the file each time.
    std::string r_openers;
    for (int i = 0; i < 100000; ++i) {
        hashes += "#\n";
        openers += "y = 1 # '\n";
        r_openers += "x <- r\"(\n";
    }
    const std::vector<std::pair<std::string, DocumentKind>> inputs = {
        {hashes, DocumentKind::Python},
        {openers, DocumentKind::Python},
        {r_openers, DocumentKind::R},
        {"s = '''\n" + hashes, DocumentKind::Python},
    };
    for (const auto& [input, kind] : inputs) {
        auto formatted = format_host(input, kind);
        ASSERT_TRUE(formatted.has_value()) << formatted.error().message;
        EXPECT_FALSE(formatted->changed);
    }
}

} // namespace
} // namespace core_host_host_parser_test
} // namespace tovrin
