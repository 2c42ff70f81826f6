/*
 * Feeds short TOML texts to parse_config_text and compares either the whole outcome or the one
 * diagnostic that comes back. Syntax faults and forbidden TOML forms are reported before any key
 * is judged; after that the checks run in a fixed order and stop at the first fault. Accepted
 * texts go through parse_ok and are then inspected setting by setting, while expect_message and
 * toml_fault serve the syntax cases. The tests share only constants, so they can run in any order.
 */
#include "config/config_file.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace config_config_file_test {
namespace {

// Both delimiter lists hold these four pairs when the text does not change them, which is why one
// addition gives five. Vectors compare in order, so the sequence matters as well as the content.
const std::vector<DelimiterPair> kDefaultPairs = {
    {"{{", "}}"}, {"{%", "%}"}, {"{#", "#}"}, {"<%", "%>"}};

// For texts that must be accepted. It returns a value, so it cannot use the ASSERT macros, which
// need a void function. A refusal is recorded as a failure and a default Config is returned, which
// lets the caller go on without reading a value that is not there.
Config parse_ok(std::string_view text) {
    auto config = parse_config_text(text);
    // The condition guards error(), which is read only when there is no config.
    EXPECT_TRUE(config.has_value()) << (config ? "" : config.error().message);
    return config ? *config : Config{};
}

// The views point at string literals, which live as long as the program, so the table owns
// nothing.
struct MessageCase {
    std::string_view name;
    // Where order is the point, the keys are usually written against it, so that reading in file
    // order would give a different message. For example, Format stands after zeta but is reported
    // first, because upper-case letters come before lower-case ones in byte order.
    std::string_view text;
    // Compared in full. Path keys appear with their separators turned into dots, so the key
    // docs/api gives paths.docs.api.foo for an unknown foo.
    std::string_view message;
};

// One small text per message, grouped as the checks run: top level and
// `template`, delimiter lists, `format`, `embedded`, `paths`. Several cases
// hold two faults to show which check comes first.
const MessageCase kMessageCases[] = {
    // Top level.
    {"unknown top-level key", "zeta = 1\nFormat = 1\n", "unknown config key: Format"},
    {"unknown key beats a bad template", "template = 1\nextra = 1\n", "unknown config key: extra"},
    // Top-level template table.
    {"template not a table", "template = 1\n", "template must be a table"},
    {"template before format", "format = 1\ntemplate = []\n", "template must be a table"},
    {"unknown template key in byte order", "[template]\nzap = 1\nadd = 1\n",
     "unknown template config key: template.add"},
    // Delimiter lists, named after the table that holds them.
    {"list not an array", "[template]\nreplace_delimiters = \"x\"\n",
     "template.replace_delimiters must be an array"},
    {"replace read before add", "[template]\nadd_delimiters = 1\nreplace_delimiters = 1\n",
     "template.replace_delimiters must be an array"},
    {"item not a table", "[template]\nadd_delimiters = [{open = \"a\", close = \"b\"}, 2]\n",
     "template.add_delimiters entries must be tables"},
    {"empty item", "[template]\nadd_delimiters = [{}]\n",
     "template.add_delimiters.open is required"},
    {"unknown delimiter key in byte order",
     "[template]\nadd_delimiters = [{open = \"a\", close = \"b\", x = 1, w = 1}]\n",
     "unknown template delimiter key: template.add_delimiters.w"},
    {"open missing", "[template]\nadd_delimiters = [{close = \"b\"}]\n",
     "template.add_delimiters.open is required"},
    {"open not a string", "[template]\nadd_delimiters = [{open = 1, close = \"b\"}]\n",
     "template.add_delimiters.open is required"},
    {"close missing", "[template]\nadd_delimiters = [{open = \"a\"}]\n",
     "template.add_delimiters.close is required"},
    {"close missing beats open empty", "[template]\nadd_delimiters = [{open = \"\"}]\n",
     "template.add_delimiters.close is required"},
    {"close not a string beats open empty",
     "[template]\nadd_delimiters = [{open = \"\", close = false}]\n",
     "template.add_delimiters.close is required"},
    {"open empty", "[template]\nadd_delimiters = [{open = \"\", close = \"\"}]\n",
     "template.add_delimiters.open must not be empty"},
    {"close empty", "[template]\nadd_delimiters = [{open = \"a\", close = \"\"}]\n",
     "template.add_delimiters.close must not be empty"},
    // format table.
    {"format not a table", "format = \"x\"\n", "format config must be a table"},
    {"format before embedded", "embedded = 1\nformat = 1\n", "format config must be a table"},
    {"unknown format key in byte order", "[format]\nzz = 1\nwrapp = 1\n",
     "unknown format config key: format.wrapp"},
    {"compact not a boolean", "[format]\ncompact = \"yes\"\n", "format.compact must be a boolean"},
    {"wrap as a TOML integer", "[format]\nwrap = 72\n", "format.wrap must be a string"},
    {"wrap zero", "[format]\nwrap = \"0\"\n",
     "format.wrap must be none, paragraph, sentence, a positive integer, or "
     "sentence:<positive integer>"},
    {"wrap wrong case", "[format]\nwrap = \"None\"\n",
     "format.wrap must be none, paragraph, sentence, a positive integer, or "
     "sentence:<positive integer>"},
    // Validated in a fixed order, not in byte order of the keys.
    {"wrap checked before table_widths", "[format]\ntable_widths = 1\nwrap = 1\n",
     "format.wrap must be a string"},
    {"table_widths not a string", "[format]\ntable_widths = true\n",
     "format.table_widths must be a string"},
    {"table_widths wrong case", "[format]\ntable_widths = \"Fit\"\n",
     "format.table_widths must be fit or preserve"},
    {"rule not a string", "[format]\nmarkdown_horizontal_rule = 3\n",
     "format.markdown_horizontal_rule must be a string"},
    {"rule other text", "[format]\nmarkdown_horizontal_rule = \"___\"\n",
     "format.markdown_horizontal_rule must be \"---\" or \"***\""},
    // embedded table.
    {"embedded not a table", "embedded = [1]\n", "embedded config must be a table"},
    {"embedded before paths", "paths = 1\nembedded = 1\n", "embedded config must be a table"},
    {"name with trailing blank", "[embedded.\"py \"]\nformatter = \"ruff\"\n",
     "embedded formatter names must be non-empty and trimmed"},
    {"name with leading no-break space", "[embedded.\"\\u00A0py\"]\nformatter = \"ruff\"\n",
     "embedded formatter names must be non-empty and trimmed"},
    {"empty name", "[embedded.\"\"]\nformatter = \"ruff\"\n",
     "embedded formatter names must be non-empty and trimmed"},
    {"reserved name skip file", "[embedded.\"skip file\"]\nformatter = \"ruff\"\n",
     "reserved fmt directive name: skip file"},
    {"reserved name off", "[embedded.off]\nformatter = \"ruff\"\n",
     "reserved fmt directive name: off"},
    {"entry not a table", "[embedded]\npy = \"ruff\"\n",
     "embedded formatter entries must be tables"},
    {"entry empty", "[embedded.py]\n", "embedded formatter entries must contain formatter"},
    {"command without the formatter level",
     "[embedded.py]\ncommand = [\"fmt\", \"{path}\"]\npath_suffix = \".py\"\n",
     "embedded formatter entries must contain formatter"},
    {"extra entry key", "[embedded.py]\nformatter = \"ruff\"\nextra = 1\n",
     "unknown embedded formatter entry key: extra"},
    {"plain prettier is no built-in", "[embedded.js]\nformatter = \"prettier\"\n",
     "unknown embedded formatter shorthand: prettier"},
    {"built-in names are case-sensitive", "[embedded.py]\nformatter = \"Ruff\"\n",
     "unknown embedded formatter shorthand: Ruff"},
    {"entries taken in byte order",
     "[embedded.b]\nformatter = \"x\"\n[embedded.a]\nformatter = \"y\"\n",
     "unknown embedded formatter shorthand: y"},
    {"formatter neither string nor table", "[embedded.py]\nformatter = [\"ruff\"]\n",
     "embedded formatter must be a string or table"},
    {"unknown formatter key",
     "[embedded.py.formatter]\ncommand = [\"a\", \"{path}\"]\npath_suffix = \".a\"\nargs = 1\n",
     "unknown embedded formatter key: args"},
    {"command absent", "[embedded.py.formatter]\npath_suffix = \".a\"\n",
     "missing embedded formatter command"},
    {"command as a string",
     "[embedded.py.formatter]\ncommand = \"fmt {path}\"\npath_suffix = \".a\"\n",
     "missing embedded formatter command"},
    {"command item not a string",
     "[embedded.py.formatter]\ncommand = [\"a\", 1]\npath_suffix = \".a\"\n",
     "embedded formatter command entries must be strings"},
    {"command empty", "[embedded.py.formatter]\ncommand = []\npath_suffix = \".a\"\n",
     "embedded formatter command must not be empty"},
    {"command without {path}",
     "[embedded.py.formatter]\ncommand = [\"a\", \"-\"]\npath_suffix = \".a\"\n",
     "embedded formatter command must contain {path} as an argv item"},
    {"only an embedded {path}",
     "[embedded.py.formatter]\ncommand = [\"a\", \"--file={path}\"]\npath_suffix = \".a\"\n",
     "embedded formatter command must contain {path} as an argv item"},
    {"embedded {path} beside a complete one",
     "[embedded.py.formatter]\ncommand = [\"a\", \"{path}\", \"--file={path}\"]\npath_suffix = "
     "\".a\"\n",
     "{path} must be a complete argv item"},
    {"command checked before path_suffix",
     "[embedded.py.formatter]\ncommand = []\npath_suffix = 1\n",
     "embedded formatter command must not be empty"},
    {"path_suffix absent", "[embedded.py.formatter]\ncommand = [\"a\", \"{path}\"]\n",
     "missing embedded formatter path_suffix"},
    {"path_suffix not a string",
     "[embedded.py.formatter]\ncommand = [\"a\", \"{path}\"]\npath_suffix = 1\n",
     "embedded formatter path_suffix must be a string"},
    {"path_suffix empty",
     "[embedded.py.formatter]\ncommand = [\"a\", \"{path}\"]\npath_suffix = \"\"\n",
     "embedded formatter path_suffix must not be empty"},
    // paths table.
    {"paths not a table", "paths = \"docs\"\n", "paths config must be a table"},
    {"empty key", "[paths.\"\"]\n", "path config keys must not be empty"},
    {"key with a root", "[paths.\"/abs\"]\n",
     "path config keys must be relative and must not contain .."},
    {"key with a backslash root", "[paths.'\\abs']\n",
     "path config keys must be relative and must not contain .."},
    {"key with a network share", "[paths.'\\\\server\\share\\docs']\n",
     "path config keys must be relative and must not contain .."},
    {"key with a drive", "[paths.\"C:docs\"]\n",
     "path config keys must be relative and must not contain .."},
    {"key with a drive and root", "[paths.\"c:/docs\"]\n",
     "path config keys must be relative and must not contain .."},
    {"key with ..", "[paths.\"docs/../x\"]\n",
     "path config keys must be relative and must not contain .."},
    {"key with .. after a backslash", "[paths.'docs\\..']\n",
     "path config keys must be relative and must not contain .."},
    {"key checked before its value", "[paths]\n\"..\" = 1\n",
     "path config keys must be relative and must not contain .."},
    {"entry not a table", "[paths]\ndocs = 1\n", "paths.docs must be a table"},
    {"unknown entry key", "[paths.\"docs/api\"]\nfoo = 1\n",
     "unknown path config key: paths.docs.api.foo"},
    {"unquoted dotted key", "[paths.docs.api]\n", "unknown path config key: paths.docs.api"},
    {"entry keys checked before the tables", "[paths.docs]\ntemplate = 1\nzz = 1\n",
     "unknown path config key: paths.docs.zz"},
    {"entries taken in byte order", "[paths.b]\nx = 1\n[paths.a]\ny = 1\n",
     "unknown path config key: paths.a.y"},
    {"template not a table", "[paths.'docs\\api']\ntemplate = 1\n",
     "paths.docs.api.template must be a table"},
    {"unknown key in a path template", "[paths.docs.template]\nopen = 1\n",
     "unknown path template config key: paths.docs.template.open"},
    {"path template list", "[paths.docs.template]\nreplace_delimiters = [{open = \"a\"}]\n",
     "paths.docs.template.replace_delimiters.close is required"},
    {"embedded_markdown not a table", "[paths.docs]\nembedded_markdown = 1\n",
     "paths.docs.embedded_markdown must be a table"},
    {"unknown key in embedded_markdown", "[paths.docs.embedded_markdown]\nx = 1\n",
     "unknown path config key: paths.docs.embedded_markdown.x"},
    {"embedded_markdown template not a table", "[paths.docs.embedded_markdown]\ntemplate = 1\n",
     "paths.docs.embedded_markdown.template must be a table"},
    {"unknown key in embedded_markdown template",
     "[paths.docs.embedded_markdown.template]\nzap = 1\n",
     "unknown path template config key: paths.docs.embedded_markdown.template.zap"},
    {"embedded_markdown template list",
     "[paths.docs.embedded_markdown.template]\nadd_delimiters = [{open = \"\", close = \"x\"}]\n",
     "paths.docs.embedded_markdown.template.add_delimiters.open must not be empty"},
    {"template checked before embedded_markdown",
     "[paths.docs]\nembedded_markdown = 1\ntemplate = 1\n", "paths.docs.template must be a table"},
};

// Each text must yield exactly the message of the first check that fails. For a delimiter pair,
// both members must be present as strings before either is tested for being empty: with open = ""
// and no close, the missing close is reported. For a command, one complete {path} item must exist
// before a partial one such as --file={path} gets its own message.
TEST(ConfigFileMessages, EachFaultGivesItsMessage) {
    for (const MessageCase& test : kMessageCases) {
        // Every row shares the assertions below, so the name is what tells a reader which row
        // failed.
        SCOPED_TRACE(std::string(test.name));
        auto config = parse_config_text(test.text);
        // An accepted text ends the whole test here, since there would be no error to read. The
        // expectations further down let the remaining rows run.
        ASSERT_FALSE(config.has_value());
        const Diagnostic& error = config.error();
        EXPECT_EQ(error.message, test.message);
        // Only text was passed in, so the diagnostic has no file to name.
        EXPECT_FALSE(error.path.has_value());
        EXPECT_EQ(error.line, 1u);
        EXPECT_EQ(error.column, 1u);
        EXPECT_EQ(error.severity, Severity::Error);
    }
}

TEST(ConfigFileToml, SyntaxErrorsUseTheReadersDescription) {
    // A missing value, a key defined twice, a table defined twice and an inline table that is not
    // closed.
    constexpr std::string_view kBroken[] = {
        "a = \n",
        "[format]\nwrap = \"72\"\nwrap = \"80\"\n", // a key defined twice
        "[format]\n[format]\n",
        "format = {wrap = \"72\"\n",
    };
    for (std::string_view text : kBroken) {
        SCOPED_TRACE(std::string(text));
        auto config = parse_config_text(text);
        ASSERT_FALSE(config.has_value());
        const std::string& message = config.error().message;
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix. The rest of the message is left open here.
        EXPECT_EQ(message.rfind("invalid tovrin.toml: ", 0), 0u) << message;
        // Something has to follow the prefix; the prefix alone would tell the user nothing.
        EXPECT_GT(message.size(), std::string_view("invalid tovrin.toml: ").size());
        // The position fields stay at 1 for syntax faults too. The real place is given inside the
        // message, as toml_fault below spells out.
        EXPECT_EQ(config.error().line, 1u);
        EXPECT_EQ(config.error().column, 1u);
        EXPECT_FALSE(config.error().path.has_value());
    }
}

TEST(ConfigFileToml, AcceptsTomlOnePointOneForms) {
    // Inline tables over several lines with a trailing comma, the \e and \xHH
    // escapes, and a time without seconds (which is then refused as a value).
    const Config config = parse_ok("[template]\n"
                                   "add_delimiters = [\n"
                                   "  {\n"
                                   "    open = \"\\e[\",\n"
                                   "    close = \"\\x41\",\n"
                                   "  },\n"
                                   "]\n");
    // Four defaults plus the one addition. Asserting the size first also makes sure that back()
    // has an element to return.
    ASSERT_EQ(config.template_delimiters.size(), 5u);
    // The backslashes are doubled in the C++ source, so the TOML reader does the decoding: \e
    // becomes the escape character and \x41 becomes A.
    EXPECT_EQ(config.template_delimiters.back(), (DelimiterPair{"\x1b[", "A"}));

    // The complaint is about the type and not the syntax, which shows that 07:32 was read as a
    // time.
    auto time = parse_config_text("[format]\nwrap = 07:32\n");
    ASSERT_FALSE(time.has_value());
    EXPECT_EQ(time.error().message, "format.wrap must be a string");
}

// The message of a syntax fault: the description and, on a second line,
// where it is.
std::string toml_fault(std::string_view description, int line, int column) {
    // The line break and the tab are part of the message itself, so the text in the diagnostic
    // spans two lines.
    return "invalid tovrin.toml: " + std::string(description) + "\n\t(error occurred at line " +
           std::to_string(line) + ", column " + std::to_string(column) + ")";
}

// Being void, this helper may use ASSERT. A failed assertion leaves only the helper, so the caller
// goes on with its next text.
void expect_message(std::string_view text, const std::string& message) {
    auto config = parse_config_text(text);
    ASSERT_FALSE(config.has_value());
    EXPECT_EQ(config.error().message, message);
    // Checked even for texts whose fault lies further down, where the message and these fields
    // differ on purpose.
    EXPECT_EQ(config.error().line, 1u);
    EXPECT_EQ(config.error().column, 1u);
}

TEST(ConfigFileToml, RefusesWhatTomlOnePointOneForbidsBeforeCheckingKeys) {
    // toml++ accepts these, and the keys would then be reported as unknown
    // or the value as having the wrong type.
    constexpr std::string_view kBareKey = "bare keys may only contain A-Z, a-z, 0-9, '_' and '-'";
    // Columns count from 1 and point at the first character that is not allowed: the bracket is 1,
    // embedded fills 2 to 9, the dot is 10, c is 11 and the first plus is 12.
    expect_message("[embedded.c++]\nformatter = \"ruff\"\n", toml_fault(kBareKey, 1, 12));
    expect_message("[paths.d\xC3\xA9]\n", toml_fault(kBareKey, 1, 9));
    expect_message("\xC3\xA9 = 1\n", toml_fault(kBareKey, 1, 1));
    expect_message("[format]\n\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 = 1\n", toml_fault(kBareKey, 2, 1));
    // The column is that of the start of the number, not of the p that makes it a float.
    expect_message("[format]\nwrap = 0x1p6\n",
                   toml_fault("hexadecimal floats are not allowed", 2, 8));
    // The same letter gets another message here than in the texts above, because it stands where a
    // value belongs and not a key.
    expect_message(
        "[format]\nwrap = \xC3\xA9\n",
        toml_fault("characters outside ASCII may only appear in strings and comments", 2, 8));
}

TEST(ConfigFileToml, ReportsWhatOnceBrokeTheReader) {
    // Each of these crashed toml++ or failed its internal checks.
    constexpr std::string_view kNesting = "keys and values may nest at most 64 levels deep";
    std::string components = "a";
    // The first component is already there, so the loop starts at 1 and ends with 224000
    // components, far beyond the limit of 64.
    for (int i = 1; i < 224000; ++i) {
        components += ".a";
    }
    // The fault is placed at the 65th component. Component n starts at column 2n - 1, which is 129
    // for n = 65; the opening bracket here shifts it to 130, while the key on the next call has no
    // bracket.
    expect_message("[" + components + "]\n", toml_fault(kNesting, 1, 130));
    expect_message(components + " = 1\n", toml_fault(kNesting, 1, 129));
    // The column is that of the letter after the backslash, not of the backslash itself in column
    // 9.
    expect_message("a = \"\"\"x\\\xC3\xA9\"\"\"\n", toml_fault("unknown escape sequence", 1, 10));
    // This text and several below end without a line break, so the reader also has to cope with
    // input that stops in the middle of a construct.
    expect_message("[{", toml_fault("Error while parsing key: expected bare key starting character "
                                    "or string delimiter, saw '{'",
                                    1, 2));
    expect_message("a=[}",
                   toml_fault("Error while parsing value: could not determine value type", 1, 4));
    // The date is complete and the T announces a time, so the fault lies at the bracket in column
    // 14.
    expect_message("a=1979-05-27T(7:32",
                   toml_fault("Error while parsing time: expected 2-digit hour, saw '('", 1, 14));
    // The day has one digit only, and the = in column 12 stands where the second is expected. The
    // time on the next line must not be pulled into this value.
    expect_message("a=1979-05-2= 1\n\"pT07:32",
                   toml_fault("Error while parsing date: expected 2-digit day, saw '='", 1, 12));
}

TEST(ConfigFileToml, ReadsALetterAfterALineEndingBackslash) {
    // The letter reaches the reader as an escape; a fault later on its line
    // is still reported at its column in the file.
    const Config config = parse_ok("[template]\n"
                                   "add_delimiters = [{ open = \"\"\"\\\n"
                                   "    \xC3\xA9\"\"\", close = \"\"\"\\\n"
                                   "\xC2\xA0\xF0\x9F\x98\x80 \"\"\" }]\n");
    // A backslash at the end of a line drops the line break and the blanks that follow, so the
    // four blanks before the first letter are gone. A no-break space is not TOML whitespace and
    // therefore stays, as does the ordinary blank before the closing quotes.
    EXPECT_EQ(config.template_delimiters.back(),
              (DelimiterPair{"\xC3\xA9", "\xC2\xA0\xF0\x9F\x98\x80 "}));

    // Columns count characters, not bytes. On the third line two blanks, the letter, three quotes
    // and a blank fill columns 1 to 7, which puts x at 8; counted in bytes it would be 9, as the
    // letter takes two.
    expect_message("[template]\nadd_delimiters = [{open = \"\"\"\\\n  \xC3\xA9\"\"\" x",
                   toml_fault("Error while parsing inline table: expected comma or closing '}', "
                              "saw 'x'",
                              3, 8));
}

TEST(ConfigFile, EmptyOrCommentOnlyTextIsTheDefault) {
    // The last text is a lone UTF-8 byte order mark, which must count as an empty document and not
    // as a stray character.
    for (std::string_view text : {"", "# nothing here\n\n   # still nothing\n", "\xEF\xBB\xBF"}) {
        const Config config = parse_ok(text);
        // Equal to a default object, so an empty file leaves the format settings as they are when
        // nothing has been configured.
        EXPECT_EQ(config.format, FormatSettings{});
        EXPECT_EQ(config.template_delimiters, kDefaultPairs);
        EXPECT_EQ(config.embedded_markdown_delimiters, kDefaultPairs);
        EXPECT_TRUE(config.template_line_delimiters.empty());
        EXPECT_TRUE(config.paths.empty());
        // The parser sees only text, so it has no directory to record.
        EXPECT_FALSE(config.config_dir.has_value());
        EXPECT_TRUE(config.embedded.empty());
    }
}

TEST(ConfigFile, ReadsEveryFormatSetting) {
    const Config config = parse_ok("[format]\n"
                                   "compact = false\n"
                                   "wrap = \"sentence:60\"\n"
                                   "table_widths = \"preserve\"\n"
                                   "markdown_horizontal_rule = \"***\"\n");
    // The setting is optional, and an unset one does not equal false. This therefore shows that a
    // written false is kept apart from a missing key.
    EXPECT_EQ(config.format.compact, false);
    EXPECT_EQ(config.format.wrap, (WrapMode{WrapKind::SentenceColumn, 60}));
    EXPECT_EQ(config.format.table_widths, TableWidths::Preserve);
    EXPECT_EQ(config.format.markdown_horizontal_rule, "***");

    // An inline table must be read like a [format] section. The plus sign is accepted here just as
    // it is for the command-line value.
    const Config column = parse_ok("format = {wrap = \"+80\", table_widths = \"fit\"}\n");
    EXPECT_EQ(column.format.wrap, (WrapMode{WrapKind::Column, 80}));
    EXPECT_EQ(column.format.table_widths, TableWidths::Fit);
    // Keys that are not written stay unset and are not filled with a default, so whoever uses the
    // config can tell the two apart.
    EXPECT_FALSE(column.format.compact.has_value());
    EXPECT_FALSE(column.format.markdown_horizontal_rule.has_value());
}

TEST(ConfigFile, TemplateReplacesThenAddsToBothLists) {
    // Additions written first still go after the replacement; both forms of
    // an array of tables are read.
    const Config config = parse_ok("[[template.add_delimiters]]\n"
                                   "open = \"[[\"\n"
                                   "close = \"]]\"\n"
                                   "[template]\n"
                                   "replace_delimiters = [{open = \" <<\", close = \">> \"}]\n");
    // The replacement comes first and the addition second, although the text has them the other
    // way round. Blanks inside a delimiter belong to it and are not trimmed.
    const std::vector<DelimiterPair> expected = {{" <<", ">> "}, {"[[", "]]"}};
    EXPECT_EQ(config.template_delimiters, expected);
    EXPECT_EQ(config.embedded_markdown_delimiters, expected);

    // An empty array is a real replacement: it clears the four defaults, which leaving the key out
    // would not do.
    const Config emptied = parse_ok("[template]\nreplace_delimiters = []\n");
    EXPECT_TRUE(emptied.template_delimiters.empty());
    EXPECT_TRUE(emptied.embedded_markdown_delimiters.empty());

    // Adding a pair that is already among the defaults does not merge the two. The list grows to
    // five, with the same pair first and last.
    const Config doubled =
        parse_ok("[template]\nadd_delimiters = [{open = \"{{\", close = \"}}\"}]\n");
    ASSERT_EQ(doubled.template_delimiters.size(), 5u);
    EXPECT_EQ(doubled.template_delimiters.front(), doubled.template_delimiters.back());
    EXPECT_EQ(doubled.embedded_markdown_delimiters, doubled.template_delimiters);
}

TEST(ConfigFile, ReadsEmbeddedFormatters) {
    // The names are free as long as they are trimmed and not reserved, so "skip now" passes
    // although "skip file" is refused. Reusing compact, a format key, as a name is fine too.
    const Config config = parse_ok("[embedded.compact]\n"
                                   "formatter = \"prettier-postcss\"\n"
                                   "[embedded.markdown]\n"
                                   "formatter = \"ruff\"\n"
                                   "[embedded.\"skip now\"]\n"
                                   "formatter = { command = [\"fmt\", \"{path}\", \"{path}\"], "
                                   "path_suffix = \"txt\" }\n");
    // Asserted before the lookups, because at() throws for a name that is not there.
    ASSERT_EQ(config.embedded.size(), 3u);
    const FormatterCommand& css = config.embedded.at("compact");
    // A built-in name expands to a full command in which {path} is an argument of its own, the
    // same shape that a configured command must have.
    EXPECT_EQ(css.command, (std::vector<std::string>{"prettier", "--stdin-filepath", "{path}"}));
    EXPECT_EQ(css.path_suffix, ".pcss");
    EXPECT_FALSE(css.notebook);
    // The notebook flag comes from the built-in chosen and not from the entry's name: ruff sets
    // it, while prettier-postcss above does not.
    EXPECT_TRUE(config.embedded.at("markdown").notebook);
    // A configured command is kept as written and is never a notebook.
    const FormatterCommand& own = config.embedded.at("skip now");
    // Repeating {path} is allowed as long as each one is a complete argument.
    EXPECT_EQ(own.command, (std::vector<std::string>{"fmt", "{path}", "{path}"}));
    // The suffix is taken literally, so no dot is put in front of it.
    EXPECT_EQ(own.path_suffix, "txt");
    EXPECT_FALSE(own.notebook);
}

TEST(ConfigFile, ReadsPathEntriesInByteOrder) {
    // The entries are written out of order on purpose. Upper-case D sorts before d, a key sorts
    // before longer keys that begin with it, and the slash sorts before the backslash, which gives
    // Docs, docs, docs/api and then docs\.\x.
    const Config config = parse_ok("[paths.\"docs/api\"]\n"
                                   "template.add_delimiters = [{open = \"a\", close = \"b\"}]\n"
                                   "[paths.docs.template]\n"
                                   "add_delimiters = [{open = \"c\", close = \"d\"}]\n"
                                   "replace_delimiters = []\n"
                                   "[paths.'docs\\.\\x'.embedded_markdown.template]\n"
                                   "replace_delimiters = [{open = \"e\", close = \"f\"}]\n"
                                   "[paths.Docs]\n");
    // The checks below index up to 3, so the size is asserted first.
    ASSERT_EQ(config.paths.size(), 4u);
    EXPECT_EQ(config.paths[0].key, "Docs");
    // An empty table still makes an entry, with both replacements unset and both additions empty.
    EXPECT_EQ(config.paths[0], (PathConfig{"Docs", std::nullopt, {}, std::nullopt, {}}));
    EXPECT_EQ(config.paths[1].key, "docs");
    // The replacement is present but empty, which is not the same as the unset one of docs/api
    // further down. Comparing an unset optional with an empty vector would fail.
    EXPECT_EQ(config.paths[1].template_replace, std::vector<DelimiterPair>{});
    // For a path, replacement and additions are stored side by side and are not merged into one
    // list as the top-level template is.
    EXPECT_EQ(config.paths[1].template_add, (std::vector<DelimiterPair>{{"c", "d"}}));
    EXPECT_EQ(config.paths[2].key, "docs/api");
    EXPECT_FALSE(config.paths[2].template_replace.has_value());
    EXPECT_EQ(config.paths[2].template_add, (std::vector<DelimiterPair>{{"a", "b"}}));
    // Kept exactly as written, "." component and backslashes included.
    EXPECT_EQ(config.paths[3].key, "docs\\.\\x");
    // Delimiters for embedded Markdown have their own members, so setting them leaves the entry's
    // plain template additions empty.
    EXPECT_EQ(config.paths[3].embedded_markdown_replace, (std::vector<DelimiterPair>{{"e", "f"}}));
    EXPECT_TRUE(config.paths[3].template_add.empty());
    // Path entries never touch the file's own lists.
    EXPECT_EQ(config.template_delimiters, kDefaultPairs);
}

} // namespace
} // namespace config_config_file_test
} // namespace tovrin
