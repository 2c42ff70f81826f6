// Tests of scalar emission: the plan dispatch, the chain a rendered flow
// scalar runs through, and block scalar bodies re-folded or re-indented.
#include "core/internal_error.h"
#include "core/yaml/flow_render_fixture.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/scalar_emit.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_write_scalar_emit_test {
namespace {

// One scalar written by emit_yaml_scalar after `prefix`, as an entry writer
// would write it: the value of the root mapping's first entry (or the root
// itself when `path` is empty).
struct EmitCase {
    const char* name;
    // The whole YAML document to parse, not the bare scalar, so a row can set the key's column,
    // the comment and the final line break the scalar is read with.
    const char* text;
    // Child indexes walked down from the root: {0} is the value of the first entry.
    std::vector<std::size_t> path;
    const char* prefix;
    // Column where the lines after the first one start. A value of 4 puts a folded body behind
    // four spaces; nullopt stands for a root scalar, which has no key to follow.
    std::optional<std::uint64_t> continuation;
    const char* expected; // what follows the prefix
    // Rows are filled by position, so one that needs a later field must spell out those before it,
    // as in the tail 72, 2, false, true that reaches at_line_start.
    std::uint64_t prose_width = 72;
    std::uint64_t indent_width = 2;
    bool canonical = false;
    bool at_line_start = false;
};

// Parses the text, marks the chosen node as a rendered scalar, lets emit_yaml_scalar append to the
// prefix and returns the part after it. The same options go to the fixture and to the call, so
// both work with one width and one indentation.
std::string emit_case(const EmitCase& c) {
    FormatOptions options;
    options.prose_width = c.prose_width;
    options.indent_width = c.indent_width;
    options.canonical = c.canonical;
    FlowRenderText parsed(c.text, options);
    const std::uint32_t index = c.path.empty() ? parsed.root() : parsed.at(c.path);
    // The plan is set by hand, which makes a row independent of what planning would choose for
    // this text.
    parsed.node(index).plan = RenderPlan{RenderPlanKind::Rendered, RenderStyle::RenderedScalar, 0};
    std::string output = c.prefix;
    emit_yaml_scalar(output, parsed.context, index, options, c.continuation, c.at_line_start);
    // The writer appends to text that is already there, so as many bytes as the prefix holds are
    // cut off and the expected strings begin at the scalar itself.
    return output.substr(std::string_view(c.prefix).size());
}

void expect_cases(const std::vector<EmitCase>& cases) {
    for (const EmitCase& c : cases) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the name and
        // source text tell which row failed.
        EXPECT_EQ(emit_case(c), c.expected) << c.name << "\n" << c.text;
    }
}

// Known spellings of null and booleans become lower case, while tRUE, which is none of them, and
// numbers such as 0o17 stay as written. An empty plain value becomes null, but not when a tag or
// an anchor stands before it.
TEST(EmitYamlScalar, TypedPlainScalarsAndProperties) {
    // Blanks after a comment are dropped. The gap before it shrinks to one space after a value,
    // yet stays two wide behind the lone anchor. The final break is copied from the source: none,
    // LF or CR LF.
    expect_cases({
        {"True is true", "k: True\n", {0}, "k: ", 2, "true\n"},
        {"NULL with comment", "k: NULL   # c  \n", {0}, "k: ", 2, "null # c\n"},
        {"tilde stays", "k: ~\n", {0}, "k: ", 2, "~\n"},
        {"empty plain rendered is null", "k:\n", {0}, "k: ", 2, "null\n"},
        {"odd case goes through the chain", "k: tRUE\n", {0}, "k: ", 2, "tRUE\n"},
        {"int as written", "k: 0o17 # n\n", {0}, "k: ", 2, "0o17 # n\n"},
        {"tagged empty value without trailing blanks", "k: !!str   \n", {0}, "k: ", 2, "!!str\n"},
        {"anchored empty value keeps its comment", "k: &a  # c \n", {0}, "k: ", 2, "&a  # c\n"},
        {"core tag normalises", "k: !!bool FALSE\n", {0}, "k: ", 2, "!!bool false\n"},
        {"core tag drops quotes", "k: !!int \"42\"\n", {0}, "k: ", 2, "!!int 42\n"},
        {"no final break stays without", "k: True", {0}, "k: ", 2, "true"},
        {"CR LF kept", "k: Null\r\n", {0}, "k: ", 2, "null\r\n"},
    });
}

// Quotes go away when the plain text reads back as the same string, so "123" keeps them, since it
// would turn into a number. Plain text that starts with % or @ gains quotes.
TEST(EmitYamlScalar, QuotingAndRestyling) {
    // The text it's: x cannot be plain because of the colon and space. Double quotes take 9
    // characters, single quotes 10 because the apostrophe must be doubled, so the double ones
    // stay. Three dashes are quoted at a line start, where they would read as a document marker,
    // but not after a key.
    expect_cases({
        {"single-quoted safe text goes plain", "k: 'abc'\n", {0}, "k: ", 2, "abc\n"},
        {"plain-safe apostrophe unquoted", "k: \"it's\"\n", {0}, "k: ", 2, "it's\n"},
        {"shorter quoting kept", "k: \"it's: x\"\n", {0}, "k: ", 2, "\"it's: x\"\n"},
        {"a number stays quoted", "k: \"123\"\n", {0}, "k: ", 2, "\"123\"\n"},
        {"unsafe plain text quoted", "k: %x # c\n", {0}, "k: ", 2, "'%x' # c\n"},
        {"anchored unsafe plain text quoted", "k: &a @x\n", {0}, "k: ", 2, "&a '@x'\n"},
        {"marker text at a line start stays quoted",
         "'---'\n",
         {},
         "",
         std::nullopt,
         "'---'\n",
         72,
         2,
         false,
         true},
        {"marker with content at a line start",
         "\"--- x\"\n",
         {},
         "",
         std::nullopt,
         "\"--- x\"\n",
         72,
         2,
         false,
         true},
        {"marker text after a key goes plain", "k: '---'\n", {0}, "k: ", 2, "---\n"},
        {"other tag as written", "k: !t   'x'  # c\n", {0}, "k: ", 2, "!t   'x' # c\n"},
    });
}

// A fold must leave the value unchanged, hence the strip indicator in >-, which keeps the body's
// last line break out of it. An anchor, a comment or a tag other than !!str keeps the scalar on
// one line, however long.
TEST(EmitYamlScalar, LongScalarsFoldAtTheProseWidth) {
    // The width is compared with the scalar's text alone: 20 characters after "k: " stay although
    // the line is 23 long, and 21 fold. The body indentation is not counted either, so a
    // 19-character line may stand behind two spaces at width 20.
    expect_cases({
        {"plain over the width",
         "k: aaaa bbbb cccc dddd eeee\n",
         {0},
         "k: ",
         2,
         ">-\n  aaaa bbbb cccc dddd\n  eeee\n",
         20},
        {"exactly the width stays",
         "k: aaaa bbbb cccc ddddd\n",
         {0},
         "k: ",
         2,
         "aaaa bbbb cccc ddddd\n",
         20},
        {"one more than the width folds",
         "k: aaaa bbbb cccc dddddd\n",
         {0},
         "k: ",
         2,
         ">-\n  aaaa bbbb cccc\n  dddddd\n",
         20},
        {"str tag kept before the indicator",
         "k: !!str aaaa bbbb cccc dddd eeee\n",
         {0},
         "k: ",
         2,
         "!!str >-\n  aaaa bbbb cccc dddd\n  eeee\n",
         20},
        {"quoted long text",
         "k: 'aaaa bbbb cccc dddd eeee'\n",
         {0},
         "k: ",
         4,
         ">-\n    aaaa bbbb cccc dddd\n    eeee\n",
         20},
        {"anchor keeps one line",
         "k: &a aaaa bbbb cccc dddd eeee\n",
         {0},
         "k: ",
         2,
         "&a aaaa bbbb cccc dddd eeee\n",
         20},
        {"comment keeps one line",
         "k: aaaa bbbb cccc dddd eeee # c\n",
         {0},
         "k: ",
         2,
         "aaaa bbbb cccc dddd eeee # c\n",
         20},
        {"other tag keeps one line",
         "k: !t aaaa bbbb cccc dddd eeee\n",
         {0},
         "k: ",
         2,
         "!t aaaa bbbb cccc dddd eeee\n",
         20},
        {"a number is not folded",
         "k: 1234567890123456789012345\n",
         {0},
         "k: ",
         2,
         "1234567890123456789012345\n",
         20},
        {"no final break",
         "k: aaaa bbbb cccc dddd eeee",
         {0},
         "k: ",
         2,
         ">-\n  aaaa bbbb cccc dddd\n  eeee",
         20},
        {"root body one indentation deeper",
         "aaaa bbbb cccc dddd eeee\n",
         {},
         "",
         std::nullopt,
         ">-\n  aaaa bbbb cccc dddd\n  eeee\n",
         20,
         2,
         false,
         true},
        // Folded, "#eee" would start a body line: the fold is not made.
        {"hash at a fold point",
         "k: 'aaaa bbbb cccc dddd #eee'\n",
         {0},
         "k: ",
         2,
         "'aaaa bbbb cccc dddd #eee'\n",
         20},
        {"runs of spaces never break",
         "k: 'aaaaaaaaaa  bbbbbbbbbbbbbb'\n",
         {0},
         "k: ",
         2,
         "aaaaaaaaaa  bbbbbbbbbbbbbb\n",
         20},
        {"a tab is never folded",
         "k: \"aaaa bbbb cccc dddd\\teeee\"\n",
         {0},
         "k: ",
         2,
         "\"aaaa bbbb cccc dddd\\teeee\"\n",
         20},
    });
}

// A double-quoted value with line breaks is written as a literal block if the block can hold it
// exactly. Control characters, carriage returns, a value that is just one break, and anchored
// scalars keep their quotes.
TEST(EmitYamlScalar, QuotedLineBreaksBecomeLiteralBlocks) {
    // The chomping sign follows the breaks that end the value: none gives |-, one gives |, two
    // give |+. A value starting with a space needs an indentation digit, or that space would count
    // as indentation. YAML allows a single digit from 1 to 9, so at indentation 10 the quoted form
    // stays.
    expect_cases({
        {"one final break clips", "k: \"a\\nb\\n\"\n", {0}, "k: ", 2, "|\n  a\n  b\n"},
        {"no final break strips", "k: \"a\\nb\"\n", {0}, "k: ", 2, "|-\n  a\n  b\n"},
        {"two final breaks keep", "k: \"a\\nb\\n\\n\"\n", {0}, "k: ", 2, "|+\n  a\n  b\n\n"},
        {"empty lines get no spaces", "k: \"a\\n\\nb\"\n", {0}, "k: ", 2, "|-\n  a\n\n  b\n"},
        {"leading space needs the digit", "k: \" a\\nb\"\n", {0}, "k: ", 2, "|2-\n   a\n  b\n"},
        {"digit 10 is no digit", "k: \" a\\nb\"\n", {0}, "k: ", 10, "\" a\\nb\"\n", 72, 10},
        {"control character", "k: \"a\\x01\\nb\"\n", {0}, "k: ", 2, "\"a\\x01\\nb\"\n"},
        {"tab allowed", "k: \"a\\tb\\nc\"\n", {0}, "k: ", 2, "|-\n  a\tb\n  c\n"},
        {"a carriage return", "k: \"a\\rb\\nc\"\n", {0}, "k: ", 2, "\"a\\rb\\nc\"\n"},
        {"exactly one break", "k: \"\\n\"\n", {0}, "k: ", 2, "\"\\n\"\n"},
        {"both quotes on one line", "k: \"'a' \\\"b\\\"\"\n", {0}, "k: ", 2, "|-\n  'a' \"b\"\n"},
        {"both quotes but plain-safe", "k: \"it's \\\"x\\\"\"\n", {0}, "k: ", 2, "it's \"x\"\n"},
        {"str tag kept", "k: !!str \"a\\nb\"\n", {0}, "k: ", 2, "!!str |-\n  a\n  b\n"},
        {"anchor keeps the quotes", "k: &x \"a\\nb\"\n", {0}, "k: ", 2, "&x \"a\\nb\"\n"},
        {"single-quoted over two lines moves with its key",
         "k: 'a\n  b'\n",
         {0},
         "    k: ",
         6,
         "'a\n      b'\n"},
    });
}

// Continuation lines move to the given column, and blank lines stay empty. In the first row they
// stand at column 6 and go to 4. A value that began below its key is pulled up beside it, and its
// second line goes to column 2.
TEST(EmitYamlScalar, MultiLinePlainScalarsFollowTheirKey) {
    expect_cases({
        {"moved left by two",
         "    k: a\n      b\n\n      c\n",
         {0},
         "  k: ",
         4,
         "a\n    b\n\n    c\n"},
        {"value below its key", "k:\n    a\n    b\n", {0}, "k: ", 2, "a\n  b\n"},
        {"moved right keeps the comment", "k: a\n  b # c\n", {0}, "  k: ", 4, "a\n    b # c\n"},
    });
}

// Moving a body must keep the spaces that belong to the value. With |2 under a key at column 2 the
// content starts at column 4, so a line at column 6 has two spaces of its own; under a key at
// column 0 it must land at column 4.
TEST(EmitYamlScalar, BlockScalarBodies) {
    // At width 20 the lines of the single paragraph are joined to 24 characters and cut again
    // after dddd. Bodies with two paragraphs, trailing spaces, a more-indented line or a keep sign
    // are left alone, even at widths they exceed. The canonical row joins its lines although the
    // result is far below 72.
    expect_cases({
        {"body moved to the key's column",
         "k: |\n    a\n\n    b\n",
         {0},
         "k: ",
         2,
         "|\n  a\n\n  b\n"},
        {"header comment kept", "k: |-   # note  \n  a\n", {0}, "k: ", 2, "|- # note\n  a\n"},
        {"explicit digit at its distance", "  k: |2\n      a\n", {0}, "k: ", 2, "|2\n    a\n"},
        {"explicit digit already in place", "k: |2\n    a\n", {0}, "k: ", 2, "|2\n    a\n"},
        {"short space lines before the last content emptied",
         "k: |\n  a\n \n  b\n \n",
         {0},
         "k: ",
         2,
         "|\n  a\n\n  b\n \n"},
        {"all blank body copied", "k: |+\n\n  \n", {0}, "k: ", 2, "|+\n\n  \n"},
        {"no continuation copies the body", "|\n    a\n", {}, "", std::nullopt, "|\n    a\n"},
        {"one long paragraph re-folded",
         "k: >\n    aaaa bbbb cccc\n    dddd eeee\n\n",
         {0},
         "k: ",
         2,
         ">\n  aaaa bbbb cccc dddd\n  eeee\n\n",
         20},
        {"two paragraphs kept",
         "k: >\n  aaaa bbbb cccc\n\n  dddd eeee ffff gggg\n",
         {0},
         "k: ",
         2,
         ">\n  aaaa bbbb cccc\n\n  dddd eeee ffff gggg\n",
         10},
        {"trailing spaces kept",
         "k: >\n  aaaa bbbb cccc \n  dddd\n",
         {0},
         "k: ",
         2,
         ">\n  aaaa bbbb cccc \n  dddd\n",
         10},
        {"more-indented line kept",
         "k: >\n  aaaa bbbb\n    cccc dddd\n",
         {0},
         "k: ",
         2,
         ">\n  aaaa bbbb\n    cccc dddd\n",
         5},
        {"keep indicator kept",
         "k: >+\n  aaaa bbbb cccc\n",
         {0},
         "k: ",
         2,
         ">+\n  aaaa bbbb cccc\n",
         5},
        // A line of spaces deeper than the body is content of a folded scalar.
        {"deep space line after the paragraph",
         "k: >\n  aaaa bbbb cccc\n     \n",
         {0},
         "k: ",
         2,
         ">\n  aaaa bbbb cccc\n     \n",
         5},
        {"canonical joins a short paragraph",
         "k: >-\n  a\n  b\n",
         {0},
         "k: ",
         2,
         ">-\n  a b\n",
         72,
         2,
         true},
    });
}

// Covers the plans whose text is copied from the source, blanks before the comment included, and
// the error for a Markdown style that arrives with no Markdown plan.
TEST(EmitScalarNode, DefaultAndOutsideFormatterPlansAreWrittenAsRead) {
    FlowRenderText parsed("k: !md  _text_   # c\nj: |\n  x\n");
    const std::uint32_t value = parsed.at({0});
    parsed.node(value).plan = RenderPlan{};
    std::string output;
    // The output starts empty and still ends up with the key, because the copied span covers the
    // whole entry and not just its value.
    EXPECT_FALSE(emit_scalar_node(output, parsed.context, value, parsed.context.options));
    EXPECT_EQ(output, "k: !md  _text_   # c\n"); // Default: the node span

    // A Markdown scalar is written from its Markdown plan, which planning
    // made; without one the plan was not kept.
    output = "k: ";
    parsed.node(value).plan = RenderPlan{RenderPlanKind::Rendered, RenderStyle::MarkdownScalar, 0};
    try {
        emit_yaml_scalar(output, parsed.context, value, parsed.context.options, 2, false);
        // Reached when nothing was thrown. Without it the test would pass silently, since the
        // message check sits in the handler.
        ADD_FAILURE() << "no internal error";
    } catch (const InternalError& error) {
        EXPECT_STREQ(error.what(), "retained inline Markdown scalar");
    }

    const std::uint32_t block = parsed.at({1});
    // The style is Table, yet the block scalar comes out as read: for this plan kind the style
    // does not change the text.
    parsed.node(block).plan = RenderPlan{RenderPlanKind::EmbeddedFormatter, RenderStyle::Table, 0};
    // Drops the prefix left from the Markdown check, so that the comparison sees this call's
    // output alone.
    output.clear();
    EXPECT_FALSE(emit_scalar_node(output, parsed.context, block, parsed.context.options));
    EXPECT_EQ(output, "j: |\n  x\n");
}

// InlineFlow is a style for collections, so giving it to the scalar writer breaks its
// precondition. The exact message is compared, which tells this error from the Markdown one of the
// same type.
TEST(EmitYamlScalar, ANonScalarPlanIsAnInternalError) {
    FlowRenderText parsed("k: v\n");
    const std::uint32_t value = parsed.at({0});
    parsed.node(value).plan = RenderPlan{RenderPlanKind::Rendered, RenderStyle::InlineFlow, 0};
    std::string output;
    try {
        emit_yaml_scalar(output, parsed.context, value, parsed.context.options, 2, false);
        ADD_FAILURE() << "no internal error";
    } catch (const InternalError& error) {
        EXPECT_STREQ(error.what(), "internal error: entered unreachable code: non-scalar YAML "
                                   "render plan used for scalar output");
    }
}

// The two numbers are byte offsets into the text, with the end excluded: 8 to 15 covers the quoted
// it''s with both outer quotes. Quoted text is returned decoded, plain text without the blanks
// around it.
TEST(MarkdownScalarText, PlainBorrowedQuotedDecodedBlockNone) {
    const std::string text = "  *a*  |'it''s'|\"x\\ty\"|\"bad\\q\"";
    EXPECT_EQ(markdown_scalar_text(text, 0, 7, YamlScalarStyle::Plain), "*a*");
    EXPECT_EQ(markdown_scalar_text(text, 8, 15, YamlScalarStyle::SingleQuoted), "it's");
    EXPECT_EQ(markdown_scalar_text(text, 16, 22, YamlScalarStyle::DoubleQuoted), "x\ty");
    // \q is not a YAML escape, so the text cannot be decoded and there is no result.
    EXPECT_EQ(markdown_scalar_text(text, 23, 30, YamlScalarStyle::DoubleQuoted), std::nullopt);
    EXPECT_EQ(markdown_scalar_text(text, 0, 7, YamlScalarStyle::Literal), std::nullopt);
    // A plain value's lines lose the blanks that end them, as YAML folds it.
    const std::string lines = "a  \n  b \t\r\n c";
    // Blanks before a line break go, while the indentation of the next line and the kind of break,
    // LF or CR LF, are kept.
    EXPECT_EQ(markdown_scalar_text(lines, 0, lines.size(), YamlScalarStyle::Plain), "a\n  b\r\n c");
}

} // namespace
} // namespace core_yaml_write_scalar_emit_test
} // namespace tovrin
