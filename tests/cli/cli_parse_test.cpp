// Parsing real command lines against tovrin's definition: values, defaults,
// value sources and every usage error, rendered without colour.
#include "cli/arg_parser.h"
#include "cli/cli_command.h"
#include "cli/definitions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin::cli {
namespace cli_cli_parse_test {
namespace {

// Runs whole command lines through the real definition and checks the values or the exact message
// that comes out. The words get a program name in front and go to parse_arguments, which yields
// ArgMatches or a ParseError; parse_command_line goes one step further and yields a typed command.
// The helpers pick the stage and side a test needs, and record a test failure if the parse went
// the other way. Help requests also arrive as a ParseError, so its kind, exit status and output
// stream matter as much as its text.
class CliParse : public ::testing::Test {
protected:
    // The parser reads the first word as the program's path and takes the name in usage lines from
    // it, so the words under test must start at the second place.
    static std::vector<std::string> command_line(std::vector<std::string> words) {
        words.insert(words.begin(), "tovrin");
        return words;
    }

    // Stops before the typed record is built, which leaves the value sources visible. ASSERT
    // macros need a function returning void, so a failed parse is recorded with ADD_FAILURE and an
    // empty result is returned.
    ArgMatches matches(std::vector<std::string> words) {
        auto parsed = parse_arguments(definition_, command_line(std::move(words)));
        if (!parsed) {
            ADD_FAILURE() << parsed.error().text.plain();
            return ArgMatches{};
        }
        return std::move(*parsed);
    }

    // The reverse of matches: here a successful parse is the test failure. It returns the whole
    // ParseError, so one parse can be checked for text, kind, exit status and stream.
    ParseError error(std::vector<std::string> words) {
        auto parsed = parse_arguments(definition_, command_line(std::move(words)));
        if (parsed) {
            ADD_FAILURE() << "expected a parse error";
            return ParseError{};
        }
        return std::move(parsed.error());
    }

    std::string error_text(std::vector<std::string> words) {
        return error(std::move(words)).text.plain();
    }

    // Goes through parse_command_line, so both parsing and reading into the typed record must
    // succeed. It drops wrap_from_command_line; tests that need that flag call parse_command_line
    // themselves.
    CliCommand command(std::vector<std::string> words) {
        auto parsed = parse_command_line(definition_, command_line(std::move(words)));
        if (!parsed) {
            ADD_FAILURE() << parsed.error().text.plain();
            return CliCommand{FormatArgs{}};
        }
        return std::move(parsed->command);
    }

    // GoogleTest creates a new fixture object for each test, so the definition is rebuilt each
    // time and no test can affect another through it.
    const CommandDef definition_ = build_cli_command();
};

constexpr const char* kFormatUsage = "Usage: tovrin format [OPTIONS] [PATHS]...\n";
// The leading newline makes the blank line between a message and this pointer, so the expected
// texts before it end in a single newline.
constexpr const char* kHelpPointer = "\nFor more information, try '--help'.\n";

TEST_F(CliParse, FormatWithoutOptionsTakesEveryDefault) {
    const auto parsed = parse_command_line(definition_, command_line({"format"}));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_FALSE(parsed->wrap_from_command_line);
    const auto& args = std::get<FormatArgs>(parsed->command);
    EXPECT_FALSE(args.check || args.diff || args.diagnostics || args.verify || args.canonical ||
                 args.preserve_footnotes || args.compact || args.skip_embedded_formatters);
    EXPECT_FALSE(args.stdin_file_path.has_value());
    EXPECT_FALSE(args.config.has_value());
    // The wrap default and prose_width are both 72 here but are separate values; the next test
    // sets them apart, to 80 and 60.
    EXPECT_EQ(args.wrap, (WrapMode{WrapKind::Column, 72}));
    EXPECT_FALSE(args.table_widths.has_value());
    EXPECT_EQ(args.line_width, 80u);
    EXPECT_EQ(args.prose_width, 72u);
    EXPECT_EQ(args.indent_width, 2u);
    EXPECT_TRUE(args.paths.empty());
}

TEST_F(CliParse, FormatReadsEveryOptionInEitherForm) {
    // Options are given both as two words and with "=", and the paths stand before and after them.
    // A plus sign and leading zeros are accepted in numbers: "+100" reads as 100 and "00060" as
    // 60.
    const auto parsed = parse_command_line(
        definition_,
        command_line({"format", "a.md", "--check", "--diagnostics", "--verify", "--config=c.toml",
                      "--wrap", "sentence:80", "--table-widths=preserve", "--canonical",
                      "--preserve-footnotes", "--line-width", "+100", "--prose-width=00060",
                      "--indent-width", "4", "--compact", "--skip-embedded-formatters", "b.md"}));
    ASSERT_TRUE(parsed.has_value()) << parsed.error().text.plain();
    EXPECT_TRUE(parsed->wrap_from_command_line);
    const auto& args = std::get<FormatArgs>(parsed->command);
    EXPECT_TRUE(args.check && args.diagnostics && args.verify && args.canonical &&
                args.preserve_footnotes && args.compact && args.skip_embedded_formatters);
    // --diff has to stay out of this line, because it cannot be combined with --check.
    EXPECT_FALSE(args.diff);
    EXPECT_EQ(args.config, std::filesystem::path("c.toml"));
    EXPECT_EQ(args.wrap, (WrapMode{WrapKind::SentenceColumn, 80}));
    EXPECT_EQ(args.table_widths, TableWidths::Preserve);
    EXPECT_EQ(args.line_width, 100u);
    EXPECT_EQ(args.prose_width, 60u);
    EXPECT_EQ(args.indent_width, 4u);
    // Paths are collected in command-line order, whatever options stand between them.
    EXPECT_EQ(args.paths, (std::vector<std::filesystem::path>{"a.md", "b.md"}));
}

TEST_F(CliParse, WrapEqualToItsDefaultStillCountsAsGiven) {
    // 72 is also the default, so the value alone cannot tell the two cases apart; the recorded
    // source can.
    auto given = matches({"format", "--wrap", "72", "a.md"});
    EXPECT_TRUE(wrap_from_command_line(given));
    EXPECT_EQ(given.subcommand->source_of("wrap"), ValueSource::CommandLine);
    auto defaulted = matches({"format", "--check", "a.md"});
    EXPECT_FALSE(wrap_from_command_line(defaulted));
    EXPECT_EQ(defaulted.subcommand->source_of("wrap"), ValueSource::Default);
    EXPECT_EQ(defaulted.subcommand->source_of("line_width"), ValueSource::Default);
    // An option without a default has no entry when it is not given, so it has no source either,
    // unlike wrap and line_width.
    EXPECT_EQ(defaulted.subcommand->source_of("table_widths"), std::nullopt);
}

TEST_F(CliParse, DashWordsAndTheDoubleDash) {
    // A lone dash is a value and a path; after "--" everything is a path.
    auto parsed = matches({"format", "--config", "-", "-", "--", "--check", "-x"});
    // The first dash is consumed as the value of --config, the second becomes the first path, and
    // the "--" itself is not kept.
    EXPECT_EQ(take_path(*parsed.subcommand, "config"), "-");
    EXPECT_EQ(take_paths(*parsed.subcommand, "paths"), (PathList{"-", "--check", "-x"}));
    // A flag that was not given reads as false, not as absent. The "--check" after the double dash
    // went to the paths and did not set it.
    EXPECT_EQ(take_flag(*parsed.subcommand, "check"), false);
    // In the separate form a dash word is not a value; with "=" it is.
    EXPECT_EQ(error_text({"format", "--indent-width", "-2"}),
              std::string("error: unexpected argument '-2' found\n\n") + kFormatUsage +
                  kHelpPointer);
    // With "=", the word reaches the number reader, which fails on the minus sign. It is therefore
    // a refused value, and the message has no usage line, unlike the one above.
    EXPECT_EQ(error_text({"format", "--indent-width=-2"}),
              std::string("error: invalid value '-2' for '--indent-width <INDENT_WIDTH>': invalid "
                          "positive integer: invalid digit found in string\n") +
                  kHelpPointer);
}

TEST_F(CliParse, RefusedValuesHaveNoUsageLine) {
    // The pairs hold the words and the message up to the help pointer, which the loop adds. The
    // whole text is compared, so a usage line creeping in would fail. "0" is a readable number
    // that fails the range check, while "x" fails as a number. In "--wrap --check" the dash word
    // is not taken as a value, so --wrap is reported as having none.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"format", "--line-width", "0"},
         "error: invalid value '0' for '--line-width <LINE_WIDTH>': value must be greater than "
         "0\n"},
        {{"format", "--indent-width="},
         "error: invalid value '' for '--indent-width <INDENT_WIDTH>': invalid positive integer: "
         "cannot parse integer from empty string\n"},
        {{"format", "--table-widths=", "a.md"},
         "error: invalid value '' for '--table-widths <TABLE_WIDTHS>': table-widths must be fit "
         "or preserve\n"},
        {{"format", "--wrap=Sentence"},
         "error: invalid value 'Sentence' for '--wrap <WRAP>': wrap must be none, paragraph, "
         "sentence, a positive integer, or sentence:<positive integer>\n"},
        {{"git-filter", "check", "--markdown-wrap-at-column", "0"},
         "error: invalid value '0' for '--markdown-wrap-at-column <MARKDOWN_WRAP_AT_COLUMN>': "
         "value must be greater than 0\n"},
        // The first refused value in command-line order is the one reported.
        {{"format", "--prose-width", "x", "--line-width", "0"},
         "error: invalid value 'x' for '--prose-width <PROSE_WIDTH>': invalid positive integer: "
         "invalid digit found in string\n"},
        {{"format", "--config"},
         "error: a value is required for '--config <PATH>' but none was "
         "supplied\n"},
        {{"format", "--config="},
         "error: a value is required for '--config <PATH>' but none was "
         "supplied\n"},
        {{"format", "--wrap", "--check"},
         "error: a value is required for '--wrap <WRAP>' but "
         "none was supplied\n"},
        {{"format", ""}, "error: a value is required for '[PATHS]...' but none was supplied\n"},
    };
    for (const auto& [words, head] : cases) {
        const ParseError parsed = error(words);
        // The last word of the line is printed on failure, to tell which case broke.
        EXPECT_EQ(parsed.text.plain(), head + kHelpPointer) << words.back();
        EXPECT_EQ(parsed.exit_status(), 2);
        EXPECT_FALSE(parsed.to_stdout());
    }
}

TEST_F(CliParse, ShapeErrorsCarryTheUsageOfTheCommandConcerned) {
    // A required option is spelled out in the usage line, next to the [OPTIONS] that stands for
    // the optional ones.
    const std::string to_yaml_usage = "Usage: tovrin to-yaml [OPTIONS] --stdin-file-path <PATH>\n";
    // The usage shown belongs to the deepest command reached: "git-filter --repo x" stops at
    // git-filter, and "--x" stops at the top level. A conflict names the option given first, so
    // swapping --check and --diff swaps the message. An option known to one action is still
    // unexpected in another, as --markdown-wrap-at-column is for clean.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"format", "--check", "--diff"},
         "error: the argument '--check' cannot be used with '--diff'\n\n" +
             std::string(kFormatUsage)},
        {{"format", "--diff", "a.md", "--check"},
         "error: the argument '--diff' cannot be used with '--check'\n\n" +
             std::string(kFormatUsage)},
        {{"format", "--config", "a", "--config", "b"},
         "error: the argument '--config <PATH>' cannot be used multiple times\n\n" +
             std::string(kFormatUsage)},
        {{"format", "--compact", "--compact"},
         "error: the argument '--compact' cannot be used multiple times\n\n" +
             std::string(kFormatUsage)},
        {{"format", "--check=yes"},
         "error: unexpected value 'yes' for '--check' found; no more were expected\n\n" +
             std::string(kFormatUsage)},
        {{"to-yaml"},
         "error: the following required arguments were not provided:\n"
         "  --stdin-file-path <PATH>\n\n" +
             to_yaml_usage},
        {{"to-yaml", "--stdin-file-path", "a.json", "extra"},
         "error: unexpected argument 'extra' found\n\n" + to_yaml_usage},
        {{"git-filter", "smudge"},
         "error: the following required arguments were not provided:\n"
         "  --stdin-filename <STDIN_FILENAME>\n\n"
         "Usage: tovrin git-filter smudge [OPTIONS] --stdin-filename "
         "<STDIN_FILENAME>\n"},
        {{"git-filter", "clean", "--stdin-filename", "a.md", "--markdown-wrap-at-column", "80"},
         "error: unexpected argument '--markdown-wrap-at-column' found\n\n"
         "Usage: tovrin git-filter clean --stdin-filename <STDIN_FILENAME>\n"},
        {{"git-filter", "check", "notes.md"},
         "error: unexpected argument 'notes.md' found\n\n"
         "Usage: tovrin git-filter check [OPTIONS]\n"},
        {{"git-filter", "--repo", "x"},
         "error: unexpected argument '--repo' found\n\nUsage: tovrin git-filter <COMMAND>\n"},
        {{"--x"}, "error: unexpected argument '--x' found\n\nUsage: tovrin <COMMAND>\n"},
        {{"format", "-x"}, "error: unexpected argument '-x' found\n\n" + std::string(kFormatUsage)},
    };
    // These heads already contain the usage line, so the loop adds just the pointer, as for
    // refused values.
    for (const auto& [words, head] : cases) {
        const ParseError parsed = error(words);
        EXPECT_EQ(parsed.text.plain(), head + kHelpPointer) << words.back();
        EXPECT_EQ(parsed.exit_status(), 2);
    }
}

TEST_F(CliParse, MistypedNamesGetTips) {
    // The usage line is the top-level one, since the word did not lead into any subcommand.
    EXPECT_EQ(error_text({"fromat"}), std::string("error: unrecognized subcommand 'fromat'\n\n"
                                                  "  tip: a similar subcommand exists: 'format'\n\n"
                                                  "Usage: tovrin <COMMAND>\n") +
                                          kHelpPointer);
    EXPECT_TRUE(error_text({"formt"}).starts_with(
        "error: unrecognized subcommand 'formt'\n\n  tip: a similar subcommand exists: "
        "'format'\n"));
    // The tip shows the option with its dashes, and the usage is that of format, whose options
    // were searched.
    EXPECT_EQ(error_text({"format", "--chek"}),
              std::string("error: unexpected argument '--chek' found\n\n"
                          "  tip: a similar argument exists: '--check'\n\n") +
                  kFormatUsage + kHelpPointer);
    // Only the name before "=" is compared and shown.
    EXPECT_TRUE(error_text({"format", "--diagnostic=3"})
                    .starts_with("error: unexpected argument '--diagnostic' found\n\n  tip: a "
                                 "similar argument exists: "
                                 "'--diagnostics'\n"));
    // Hidden options are never suggested; unrelated words get no tip.
    EXPECT_EQ(error_text({"format", "--verfy"}).find("--verify"), std::string::npos);
    // Comparing the full text proves that no tip was added between the message and the usage line.
    EXPECT_EQ(error_text({"zzz"}),
              std::string("error: unrecognized subcommand 'zzz'\n\nUsage: tovrin <COMMAND>\n") +
                  kHelpPointer);
}

TEST_F(CliParse, SeveralSimilarNamesAreListedMostSimilarFirst) {
    // The comma and space after '--prose-width' show that at least one more name follows. What
    // follows is left open, so this test fixes the closest match and the plural wording, not the
    // complete list.
    EXPECT_TRUE(error_text({"format", "--prose-widht"})
                    .starts_with("error: unexpected argument '--prose-widht' found\n\n"
                                 "  tip: some similar arguments exist: '--prose-width', "));
}

TEST_F(CliParse, ArgumentsAreRawBytes) {
    // 0xFF can never occur in UTF-8. Used both as an option value and as a path, the word must
    // come back byte for byte.
    const std::string bad = "a\xFF.md";
    auto parsed = matches({"format", "--config", bad, bad});
    EXPECT_EQ(take_path(*parsed.subcommand, "config"), bad);
    EXPECT_EQ(take_paths(*parsed.subcommand, "paths"), PathList{bad});
    // Typed values must be UTF-8; that error has a usage line.
    EXPECT_EQ(error_text({"format", "--wrap", "7\xFF"}),
              std::string("error: invalid UTF-8 was detected in one or more arguments\n\n") +
                  kFormatUsage + kHelpPointer);
    // Unknown words are shown with U+FFFD in place of invalid bytes.
    EXPECT_TRUE(error_text({"format", "--x\xFF"})
                    .starts_with("error: unexpected argument '--x\xEF\xBF\xBD' found\n"));
}

TEST_F(CliParse, UsageLinesNameTheProgramFile) {
    // The words are passed without command_line here, because the test needs its own program path.
    // The unknown option is there to get an error with a usage line, in which the directory part
    // must be gone.
    auto parsed = parse_arguments(definition_, {"/opt/bin/tovrin-dev", "format", "--bad"});
    ASSERT_FALSE(parsed.has_value());
    EXPECT_NE(parsed.error().text.plain().find("Usage: tovrin-dev format [OPTIONS] [PATHS]...\n"),
              std::string::npos);
    // The definition's name is the fallback when the first word has no file name part, when that
    // name is not valid UTF-8, and when there are no words at all.
    EXPECT_EQ(program_name_from({"dir/"}, definition_), "tovrin");
    EXPECT_EQ(program_name_from({"/x/t\xFF"}, definition_), "tovrin");
    EXPECT_EQ(program_name_from({}, definition_), "tovrin");
}

TEST_F(CliParse, HelpRequestsGoToStandardOutput) {
    // Help wins over errors in the same line: "--check --diff --help" would otherwise be a
    // conflict, and "to-yaml -h" lacks a required option. Help can be reached by flag or by the
    // help command, at the top level and inside git-filter.
    const std::vector<std::vector<std::string>> requests = {
        {"--help"},
        {"-h"},
        {"help"},
        {"help", "format"},
        {"-h", "format"},
        {"format", "--check", "--diff", "--help"},
        {"to-yaml", "-h"},
        {"git-filter", "help", "clean"},
        {"help", "git-filter", "clean"},
        {"help", "help"},
    };
    for (const auto& words : requests) {
        const ParseError parsed = error(words);
        // Help is delivered on the error side of the result although nothing failed. The kind, the
        // output stream and status 0 set it apart from a usage error.
        EXPECT_EQ(parsed.kind, ParseErrorKind::DisplayHelp) << words.front();
        EXPECT_TRUE(parsed.to_stdout());
        EXPECT_EQ(parsed.exit_status(), 0);
    }
    // "-h format": the help flag belongs to the top-level command.
    EXPECT_TRUE(
        error_text({"-h", "format"}).starts_with("A fast formatter for YAML and Markdown.\n\n"));
    // The names after help are followed down the command tree, so this is the page of the nested
    // clean command. It opens with the usage line, with no description before it.
    EXPECT_TRUE(error_text({"help", "git-filter", "clean"})
                    .starts_with("Usage: tovrin git-filter clean --stdin-filename "
                                 "<STDIN_FILENAME>\n"));
}

TEST_F(CliParse, HelpFlagOfTheHelpCommandShowsItsOwnHelp) {
    // The help command lists "-h, --help" among its options; the flag shows
    // that same help.
    const std::string own_help = error_text({"help", "help"});
    ASSERT_TRUE(
        own_help.starts_with("Print this message or the help of the given subcommand(s)\n"));
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"help", "-h"}, {"help", "--help"}, {"git-filter", "help", "-h"}}) {
        const ParseError parsed = error(words);
        EXPECT_EQ(parsed.kind, ParseErrorKind::DisplayHelp) << words.back();
        EXPECT_EQ(parsed.exit_status(), 0);
        // git-filter has a help command of its own with a different usage line, so its page is not
        // compared with the top-level one but checked after the loop.
        if (words.front() == "help") {
            EXPECT_EQ(parsed.text.plain(), own_help);
        }
    }
    EXPECT_TRUE(error_text({"git-filter", "help", "-h"})
                    .find("Usage: tovrin git-filter help [COMMAND]...\n") != std::string::npos);
}

TEST_F(CliParse, CommandsThatNeedMoreShowHelpOnStandardError) {
    // Both lines stop at a command that needs a subcommand. The user sees help, but the run counts
    // as failed: the text goes to standard error with status 2, under a kind separate from
    // requested help.
    for (const auto& words : std::vector<std::vector<std::string>>{{}, {"git-filter"}}) {
        const ParseError parsed = error(words);
        EXPECT_EQ(parsed.kind, ParseErrorKind::DisplayHelpOnMissingArguments);
        EXPECT_FALSE(parsed.to_stdout());
        EXPECT_EQ(parsed.exit_status(), 2);
    }
    EXPECT_TRUE(error_text({"git-filter"})
                    .starts_with("Git clean/smudge filter helpers for Markdown files\n\n"));
    // The double dash counts as an argument, so the line is not empty and gets a short error with
    // the usage line in place of the full help.
    EXPECT_EQ(error_text({"--"}),
              std::string("error: a subcommand is required but one was not provided\n\n"
                          "Usage: tovrin <COMMAND>\n") +
                  kHelpPointer);
}

TEST_F(CliParse, HelpCommandRefusesUnknownNames) {
    // Names after help are looked up like subcommands typed directly, with the same message, tip
    // and top-level usage.
    EXPECT_EQ(error_text({"help", "fromat"}),
              std::string("error: unrecognized subcommand 'fromat'\n\n"
                          "  tip: a similar subcommand exists: 'format'\n\n"
                          "Usage: tovrin <COMMAND>\n") +
                  kHelpPointer);
    // A dash word is not looked up as a name. It is refused as an argument of the help command, so
    // the usage line is that of help.
    EXPECT_EQ(error_text({"help", "--check"}),
              std::string("error: unexpected argument '--check' found\n\n"
                          "Usage: tovrin help [COMMAND]...\n") +
                  kHelpPointer);
}

TEST_F(CliParse, ToYamlValues) {
    const auto parsed = std::get<ToYamlArgs>(
        command({"to-yaml", "--stdin-file-path", "data.json", "--line-width", "100", "--compact"}));
    EXPECT_EQ(parsed.stdin_file_path, std::filesystem::path("data.json"));
    EXPECT_FALSE(parsed.config.has_value());
    EXPECT_EQ(parsed.line_width, 100u);
    // Options left out take the same defaults as in the format command: 72 for prose and 2 for
    // indent.
    EXPECT_EQ(parsed.prose_width, 72u);
    EXPECT_EQ(parsed.indent_width, 2u);
    EXPECT_TRUE(parsed.compact);
}

TEST_F(CliParse, GitFilterValues) {
    // The result is nested: the command holds a git-filter command, which in turn holds the record
    // of one action. The lambda unwraps the outer level and the callers the inner one; std::get
    // throws if another alternative is held, which fails the test.
    const auto git = [&](std::vector<std::string> words) {
        words.insert(words.begin(), "git-filter");
        return std::get<GitFilterCommand>(command(std::move(words)));
    };
    EXPECT_EQ(std::get<GitFilterClean>(git({"clean", "--stdin-filename", "a.md"})).stdin_filename,
              "a.md");
    const auto smudge = std::get<GitFilterSmudge>(git({"smudge", "--stdin-filename", "a.md"}));
    EXPECT_EQ(smudge.markdown_wrap_at_column, 72u);
    EXPECT_EQ(std::get<GitFilterSmudge>(
                  git({"smudge", "--stdin-filename=a.md", "--markdown-wrap-at-column", "100"}))
                  .markdown_wrap_at_column,
              100u);
    // The options stand between the two paths, which must still be collected together and in
    // order.
    const auto adopt = std::get<GitFilterAdopt>(
        git({"adopt", "x.md", "--repo", "r", "--tovrin", "/bin/t", "y.md"}));
    EXPECT_EQ(adopt.repo, std::filesystem::path("r"));
    EXPECT_EQ(adopt.tovrin, std::filesystem::path("/bin/t"));
    EXPECT_EQ(adopt.paths, (std::vector<std::filesystem::path>{"x.md", "y.md"}));
    const auto setup = std::get<GitFilterSetup>(git({"setup"}));
    // Both members are optional paths without a default, so they stay empty, while the wrap column
    // below falls back to 72.
    EXPECT_FALSE(setup.repo || setup.tovrin);
    EXPECT_EQ(setup.markdown_wrap_at_column, 72u);
    EXPECT_TRUE(setup.paths.empty());
    // The wrap column accepts a plus sign here as well, so "+90" reads as 90.
    const auto join = std::get<GitFilterJoin>(git({"join", "--markdown-wrap-at-column=+90"}));
    EXPECT_EQ(join.markdown_wrap_at_column, 90u);
    EXPECT_EQ(std::get<GitFilterCheck>(git({"check", "--repo", "r"})).repo,
              std::filesystem::path("r"));
    EXPECT_EQ(std::get<GitFilterTeardown>(git({"teardown"})).repo, std::nullopt);
    // Actions do not share their options: --tovrin is accepted by adopt but not by check.
    EXPECT_NE(error_text({"git-filter", "check", "--tovrin", "t"})
                  .find("unexpected argument '--tovrin' found"),
              std::string::npos);
    EXPECT_NE(error_text({"git-filter", "teardown", "--markdown-wrap-at-column", "9"})
                  .find("unexpected argument '--markdown-wrap-at-column' found"),
              std::string::npos);
    // join takes options but no paths, so a plain word is an unexpected argument.
    EXPECT_NE(error_text({"git-filter", "join", "a.md"}).find("unexpected argument 'a.md' found"),
              std::string::npos);
}

} // namespace
} // namespace cli_cli_parse_test
} // namespace tovrin::cli
