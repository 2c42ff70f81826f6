// Help listings and usage lines of tovrin's definition, written out in full.
#include "cli/arg_parser.h"
#include "cli/cli_command.h"
#include "cli/definitions.h"
#include "cli/help.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin::cli {
namespace cli_help_test {
namespace {

// The tests in this fixture send words through the real argument parser where they can, so a
// passing case shows both that the words lead to a help display and that the display has exactly
// this text. GoogleTest builds a new fixture object for each test, so each one starts from a newly
// built definition.
class HelpText : public ::testing::Test {
protected:
    // Help arrives on the error side of the parse result, as does a refused argument. This helper
    // does not tell the two apart; the full-text comparison in the caller does. The words are
    // taken by value because the program name has to go in front: {"format", "-h"} is parsed as
    // tovrin format -h. An unexpected success is recorded as a failure and gives an empty string,
    // so error() is read only when the parse has failed.
    std::string help_for(std::vector<std::string> words) {
        words.insert(words.begin(), "tovrin");
        auto parsed = parse_arguments(definition_, words);
        if (parsed) {
            ADD_FAILURE() << "expected a help display";
            return {};
        }
        return parsed.error().text.plain();
    }

    // Command paths built in the tests hold pointers into this object, so it has to outlive them.
    // As a const member it stays in place and unchanged for the whole test.
    const CommandDef definition_ = build_cli_command();
};

// Shared by the short and the long display, which differ only around this block. The text column
// is set by the longest name: git-filter has 10 characters plus two blanks, so to-yaml gets five
// blanks. A command without a description ends right after its name, with no trailing blanks.
constexpr const char* kTopCommands =
    "Commands:\n"
    "  format\n"
    "  to-yaml     Convert JSON-family input from stdin to formatted YAML\n"
    "  git-filter  Git clean/smudge filter helpers for Markdown files\n"
    "  help        Print this message or the help of the given subcommand(s)\n";

TEST_F(HelpText, TopLevelShortAndLongHelp) {
    // The first piece is made a std::string because kTopCommands is a plain character pointer, and
    // + cannot join a literal to a pointer.
    const std::string short_help = std::string("A fast formatter for YAML and Markdown.\n"
                                               "\n"
                                               "Usage: tovrin <COMMAND>\n"
                                               "\n") +
                                   kTopCommands +
                                   "\n"
                                   "Options:\n"
                                   "  -h, --help  Print help (see more with '--help')\n";
    // The long form adds the paragraph about command-level help and points back to -h, while the
    // short form points forward to --help.
    const std::string long_help = std::string("A fast formatter for YAML and Markdown.\n"
                                              "\n"
                                              "Run `tovrin <COMMAND> --help` for command-level "
                                              "help.\n"
                                              "\n"
                                              "Usage: tovrin <COMMAND>\n"
                                              "\n") +
                                  kTopCommands +
                                  "\n"
                                  "Options:\n"
                                  "  -h, --help  Print help (see a summary with '-h')\n";
    EXPECT_EQ(help_for({"-h"}), short_help);
    // No words at all gives the short form, the same as -h, whereas a bare help below gives the
    // long one.
    EXPECT_EQ(help_for({}), short_help);
    EXPECT_EQ(help_for({"--help"}), long_help);
    EXPECT_EQ(help_for({"help"}), long_help);
    // Called directly, without the parser: false selects the short text and true the long one.
    // Comparing with the same strings keeps the two routes from drifting apart.
    EXPECT_EQ(top_level_help(definition_, false).plain(), short_help);
    EXPECT_EQ(top_level_help(definition_, true).plain(), long_help);
}

// Descriptions and defaults start two blanks after the longest entry. Here --table-widths and
// --indent-width, each with its placeholder, both take 29 characters and set that column. Long
// options are indented by six so that they line up with --help after "-h, ". Entries with neither
// description nor default end without padding.
TEST_F(HelpText, FormatListsVisibleOptionsWithDefaults) {
    const std::string expected =
        "Usage: tovrin format [OPTIONS] [PATHS]...\n"
        "\n"
        "Arguments:\n"
        "  [PATHS]...\n"
        "\n"
        "Options:\n"
        "      --check\n"
        "      --diff\n"
        "      --diagnostics\n"
        "      --stdin-file-path <PATH>\n"
        "      --config <PATH>\n"
        "      --wrap <WRAP>                  [default: 72]\n"
        "      --table-widths <TABLE_WIDTHS>  Table widths: fit contents or preserve source "
        "widths [default: fit]\n"
        "      --canonical\n"
        "      --preserve-footnotes\n"
        "      --line-width <LINE_WIDTH>      [default: 80]\n"
        "      --prose-width <PROSE_WIDTH>    [default: 72]\n"
        "      --indent-width <INDENT_WIDTH>  [default: 2]\n"
        "      --compact\n"
        "      --skip-embedded-formatters\n"
        "  -h, --help                         Print help\n";
    // All three routes give one text here, which is why the help entry reads plain "Print help"
    // and does not point to another form.
    EXPECT_EQ(help_for({"format", "--help"}), expected);
    EXPECT_EQ(help_for({"format", "-h"}), expected);
    EXPECT_EQ(help_for({"help", "format"}), expected);
}

// A required option is spelled out in the usage line after [OPTIONS] and is still listed below. In
// the format command the same --stdin-file-path is optional, so it appears only in the list. With
// no positional arguments, the Arguments section is left out altogether.
TEST_F(HelpText, ToYamlShowsItsRequiredOptionInUsage) {
    EXPECT_EQ(help_for({"to-yaml", "--help"}),
              "Convert JSON-family input from stdin to formatted YAML\n"
              "\n"
              "Usage: tovrin to-yaml [OPTIONS] --stdin-file-path <PATH>\n"
              "\n"
              "Options:\n"
              "      --stdin-file-path <PATH>\n"
              "      --config <PATH>\n"
              "      --line-width <LINE_WIDTH>      [default: 80]\n"
              "      --prose-width <PROSE_WIDTH>    [default: 72]\n"
              "      --indent-width <INDENT_WIDTH>  [default: 2]\n"
              "      --compact\n"
              "  -h, --help                         Print help\n");
}

TEST_F(HelpText, GitFilterLongAndShortHelp) {
    // Used in both displays below. As a std::string it can be joined to the literals on either
    // side with +.
    const std::string commands =
        "Commands:\n"
        "  clean\n"
        "  smudge\n"
        "  adopt     Adopt the tovrin Git filter for a shared repository\n"
        "  join      Join a repository that has already adopted the tovrin Git filter\n"
        "  check     Check committed tovrin Git filter blobs round-trip safely\n"
        "  setup     Configure the tovrin Git filter in a repository\n"
        "  teardown  Remove the local tovrin Git filter setup from a repository\n"
        "  help      Print this message or the help of the given subcommand(s)\n";
    // The long form opens with the full description, whose first sentence ends in a period. Its
    // line breaks and indented examples are expected exactly as written, without rewrapping.
    EXPECT_EQ(
        help_for({"git-filter", "--help"}),
        "Git clean/smudge filter helpers for Markdown files.\n"
        "\n"
        "These commands read Markdown from stdin and write formatted Markdown to stdout\n"
        "for Git attributes filters.\n"
        "\n"
        "Configure the filter driver with:\n"
        "  tovrin git-filter adopt\n"
        "  tovrin git-filter join\n"
        "  tovrin git-filter check\n"
        "  tovrin git-filter setup\n"
        "  tovrin git-filter teardown\n"
        "  git config filter.tovrin-md.clean \"tovrin git-filter clean --stdin-filename %f\"\n"
        "  git config filter.tovrin-md.smudge \"tovrin git-filter smudge --stdin-filename %f "
        "--markdown-wrap-at-column 72\"\n"
        "\n"
        "Git only runs the filter for paths matched by attributes. Put these patterns in\n"
        ".git/info/attributes for personal use or .gitattributes for a shared repo:\n"
        "  *.md filter=tovrin-md\n"
        "  *.qmd filter=tovrin-md\n"
        "  *.Rmd filter=tovrin-md\n"
        "  *.rmd filter=tovrin-md\n"
        "\n"
        "Usage: tovrin git-filter <COMMAND>\n"
        "\n" +
            commands +
            "\n"
            "Options:\n"
            "  -h, --help  Print help (see a summary with '-h')\n");
    // The short form keeps only the first sentence and drops its period, unlike the top-level
    // help, which keeps the period in both forms. The usage line has no [OPTIONS], because the
    // help flag alone does not count as an option there.
    EXPECT_EQ(help_for({"git-filter", "-h"}),
              "Git clean/smudge filter helpers for Markdown files\n"
              "\n"
              "Usage: tovrin git-filter <COMMAND>\n"
              "\n" +
                  commands +
                  "\n"
                  "Options:\n"
                  "  -h, --help  Print help (see more with '--help')\n");
}

TEST_F(HelpText, GitFilterSubcommands) {
    // The nested help word must reach the same kind of display as a flag. The only option besides
    // help is required, so the usage line names it and shows no [OPTIONS].
    EXPECT_EQ(help_for({"git-filter", "help", "clean"}),
              "Usage: tovrin git-filter clean --stdin-filename <STDIN_FILENAME>\n"
              "\n"
              "Options:\n"
              "      --stdin-filename <STDIN_FILENAME>\n"
              "  -h, --help                             Print help\n");
    // The optional wrap column is what brings [OPTIONS] into this usage line; compare clean above,
    // which lacks it.
    EXPECT_EQ(help_for({"git-filter", "smudge", "-h"}),
              "Usage: tovrin git-filter smudge [OPTIONS] --stdin-filename <STDIN_FILENAME>\n"
              "\n"
              "Options:\n"
              "      --stdin-filename <STDIN_FILENAME>\n"
              "      --markdown-wrap-at-column <MARKDOWN_WRAP_AT_COLUMN>  [default: 72]\n"
              "  -h, --help                                               Print help\n");
    // A default is appended to the description after one blank. The long wrap option with its
    // placeholder sets the column, so even the short --repo entry is padded that far.
    EXPECT_EQ(help_for({"git-filter", "setup", "--help"}),
              "Configure the tovrin Git filter in a repository\n"
              "\n"
              "Usage: tovrin git-filter setup [OPTIONS] [PATHS]...\n"
              "\n"
              "Arguments:\n"
              "  [PATHS]...  Specific Markdown paths to filter; defaults to Markdown file "
              "patterns\n"
              "\n"
              "Options:\n"
              "      --repo <PATH>                                        Repository path; "
              "defaults to the current repository\n"
              "      --tovrin <PATH>                                      Tovrin executable "
              "stored in the filter command; defaults to this executable\n"
              "      --markdown-wrap-at-column <MARKDOWN_WRAP_AT_COLUMN>  Working-tree column "
              "width used by the smudge filter [default: 72]\n"
              "  -h, --help                                               Print help\n");
}

TEST_F(HelpText, UsageLinesOfEveryCommand) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"git-filter", "adopt"}, "tovrin git-filter adopt [OPTIONS] [PATHS]..."},
        {{"git-filter", "join"}, "tovrin git-filter join [OPTIONS]"},
        {{"git-filter", "check"}, "tovrin git-filter check [OPTIONS]"},
        {{"git-filter", "teardown"}, "tovrin git-filter teardown [OPTIONS]"},
    };
    for (const auto& [names, usage] : cases) {
        // Each case starts again at the root. Every lookup begins at the current leaf and its
        // result is pushed before the next one, so the names must run from the outside in:
        // git-filter is found in the root, then adopt in git-filter. The text from usage_text
        // carries no "Usage: " prefix.
        CommandPath path{"tovrin", {&definition_}};
        for (const std::string& name : names) {
            path.commands.push_back(find_subcommand(path.leaf(), name));
        }
        EXPECT_EQ(usage_text(path).plain(), usage);
    }
}

// Covers an error message and help texts, since both are styled text rendered with the same set of
// styles.
TEST_F(HelpText, ColouredOutputUsesTheStyles) {
    const HelpStyles styles = *definition_.styles;
    auto parsed = parse_arguments(definition_, {"tovrin", "format", "--line-width", "0"});
    ASSERT_FALSE(parsed.has_value());
    // Each styled span opens with its own escape and closes with a reset, so no style leaks into
    // the text after it. The quotes stay outside the spans, while an option and its placeholder
    // share a single one.
    EXPECT_EQ(render_styled(parsed.error().text, &styles),
              "\x1b[1;31merror:\x1b[0m invalid value '\x1b[33m0\x1b[0m' for '"
              "\x1b[1;36m--line-width <LINE_WIDTH>\x1b[0m': value must be greater than 0\n"
              "\nFor more information, try '\x1b[1;36m--help\x1b[0m'.\n");
    const std::string help = render_styled(help_text({"tovrin", {&definition_}}, false), &styles);
    // The colon belongs to the heading's span, but the blanks between spans are unstyled. Only
    // fragments are searched for, as the layout is already pinned by the plain-text tests.
    EXPECT_NE(help.find("\x1b[1;94mUsage:\x1b[0m \x1b[1;36mtovrin\x1b[0m \x1b[90m<COMMAND>\x1b[0m"),
              std::string::npos);
    EXPECT_NE(help.find("\x1b[1;94mCommands:\x1b[0m"), std::string::npos);
    // The context style changes nothing, so defaults carry no escapes.
    const CommandPath format{"tovrin", {&definition_, find_subcommand(definition_, "format")}};
    // The newline is part of the search on purpose: a reset after the closing bracket would come
    // between the two and make the search fail.
    EXPECT_NE(render_styled(help_text(format, false), &styles).find("[default: 72]\n"),
              std::string::npos);
}

// The rows together fix an order of precedence. A non-empty NO_COLOR turns colour off, then a
// non-empty CLICOLOR_FORCE turns it on, then CLICOLOR=0 turns it off, then output that is no
// terminal stays plain. On a terminal, a dumb TERM means no colour unless CLICOLOR is set or the
// ci flag is true.
TEST(ColorChoice, FollowsTheEnvironmentAndTheTerminal) {
    struct Case {
        ColorEnvironment environment;
        bool terminal;
        bool colour;
    };
    // Passing {} for a variable means it is unset, which differs from "", set but empty. The table
    // needs that difference: with a dumb terminal, an unset CLICOLOR gives no colour but an empty
    // one does.
    const auto env = [](std::optional<std::string> no_color, std::optional<std::string> force,
                        std::optional<std::string> clicolor, std::optional<std::string> term,
                        bool ci) {
        return ColorEnvironment{no_color, force, clicolor, term, ci};
    };
    const std::vector<Case> cases = {
        {env({}, {}, {}, "xterm", false), true, true},
        {env({}, {}, {}, "xterm", false), false, false},
        {env("1", "1", {}, {}, false), true, false},
        {env("", {}, {}, {}, false), true, true},    // empty NO_COLOR does not count
        {env({}, "1", {}, {}, false), false, true},  // forced even without a terminal
        {env({}, "", {}, {}, false), false, false},  // empty CLICOLOR_FORCE does not count
        {env({}, "1", "0", {}, false), false, true}, // force wins over CLICOLOR=0
        {env({}, {}, "0", "xterm", false), true, false},
        {env({}, {}, "1", "xterm", false), false, false},
        {env({}, {}, {}, "dumb", false), true, false},
        {env({}, {}, "1", "dumb", false), true, true},
        {env({}, {}, "", "dumb", false), true, true}, // CLICOLOR merely set
        {env({}, {}, {}, "dumb", true), true, true},
        {env({}, {}, {}, {}, false), true, true},
    };
    // The rows have no names, so a failure is identified by its index, counted from zero.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(should_colorize(cases[i].environment, cases[i].terminal), cases[i].colour)
            << "case " << i;
    }
}

TEST(ColorChoice, PlainRenderingHasNoEscapes) {
    // The middle piece is added without a role, so it has to come out bare in every rendering
    // below.
    StyledText text;
    text.add("error:", TextRole::Error);
    text.add(" x ");
    text.add("y", TextRole::ContextValue);
    // A null style pointer means plain output: the roles are ignored and the pieces are simply
    // joined.
    EXPECT_EQ(render_styled(text, nullptr), "error: x y");
    HelpStyles styles;
    // With no style of its own, a context value falls back to the context style. The error style
    // is unset as well, and "error:" therefore gets no escapes, not even a reset.
    styles.context = TextStyle{32, false};
    EXPECT_EQ(render_styled(text, &styles), "error: x \x1b[32my\x1b[0m");
    // Once set, the more specific style wins over the context style. The true adds bold, which is
    // written before the colour as 1;35.
    styles.context_value = TextStyle{35, true};
    EXPECT_EQ(render_styled(text, &styles), "error: x \x1b[1;35my\x1b[0m");
}

} // namespace
} // namespace cli_help_test
} // namespace tovrin::cli
