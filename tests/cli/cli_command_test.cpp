// Reading the records from parsed values, the pre-scans and name tips.
#include "cli/cli_command.h"
#include "cli/definitions.h"
#include "cli/prescan.h"
#include "cli/similar_names.h"
#include "support/internal_error_matchers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin::cli {
namespace cli_cli_command_test {
namespace {

// Exercises the stages around the argument parser without running it. Hand-built ArgMatches are
// read into command records, raw argument lists go through the two pre-scans, and names are scored
// for similarity. This helper builds the nesting the reader expects, a top level holding the
// subcommand's name and a child holding its values, so a test can leave values out or give them
// the wrong type.
ArgMatches with_subcommand(std::string name, std::vector<MatchedArg> args) {
    ArgMatches top;
    top.subcommand_name = std::move(name);
    top.subcommand = std::make_unique<ArgMatches>();
    top.subcommand->args = std::move(args);
    return top;
}

TEST(CliCommandReading, ReportsTheFirstMissingRequiredValue) {
    // Neither line_width nor indent_width is supplied, yet the message names line_width alone:
    // reading stops at the first gap.
    ArgMatches top = with_subcommand("to-yaml", {{"stdin_file_path", ArgValue(std::string("a"))},
                                                 {"prose_width", ArgValue(std::uint64_t{3})}});
    const auto read = cli_command_from_matches(top);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), "the following required argument was not provided: line_width");

    ArgMatches no_sub;
    EXPECT_EQ(cli_command_from_matches(no_sub).error(),
              "a subcommand is required but one was not provided");
    // The reader has its own wording for an unknown name, distinct from the parser's "unrecognized
    // subcommand".
    ArgMatches unknown = with_subcommand("lint", {});
    EXPECT_EQ(cli_command_from_matches(unknown).error(), "the subcommand 'lint' wasn't recognized");
    // The name is known, but no nested action was matched, so the message is the same as for an
    // empty top level.
    ArgMatches git = with_subcommand("git-filter", {});
    EXPECT_EQ(cli_command_from_matches(git).error(),
              "a subcommand is required but one was not provided");
}

TEST(CliCommandReading, ReadFailureIsPrintedPlain) {
    // The reader reports plain strings; read_failure wraps one as a ParseError with the "error: "
    // prefix and a newline. Rendering with the real styles must add no escape codes and no usage
    // line.
    const ParseError failure = read_failure("a subcommand is required but one was not provided");
    const HelpStyles styles = *build_cli_command().styles;
    EXPECT_EQ(render_styled(failure.text, &styles),
              "error: a subcommand is required but one was not provided\n");
    EXPECT_EQ(failure.exit_status(), 2);
    EXPECT_FALSE(failure.to_stdout());
}

TEST(CliCommandReading, ATypeMismatchIsAnInternalError) {
    // A flag holding a string means the definition and the reader disagree. No user input is at
    // fault, so it is raised as an internal error and not returned as a message.
    ArgMatches top = with_subcommand("format", {{"check", ArgValue(std::string("yes"))}});
    EXPECT_INTERNAL_ERROR(cli_command_from_matches(top),
                          "Mismatch between definition and access of `check`. Could not take a "
                          "flag from a path");
}

TEST(CliCommandReading, ValuesAreTakenOut) {
    ArgMatches matches;
    matches.args.push_back({"line_width", ArgValue(std::uint64_t{5}), ValueSource::CommandLine});
    // Taking removes the value, so the second read of the same id finds nothing.
    EXPECT_EQ(take_positive_integer(matches, "line_width"), 5u);
    EXPECT_EQ(take_positive_integer(matches, "line_width"), std::nullopt);
    EXPECT_EQ(take_flag(matches, "no_such_id"), std::nullopt);
}

TEST(CliPrescan, FormatFastPath) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(prescan_format_path_arg(Args{"tovrin", "format", "notes.md"}), "notes.md");
    EXPECT_EQ(prescan_format_path_arg(Args{"tovrin", "format", ""}), "");
    // The bytes come back unchanged although 0xFF is not valid UTF-8.
    EXPECT_EQ(prescan_format_path_arg(Args{"tovrin", "format", "\xFF-x"}), "\xFF-x");
    // The fast path needs exactly three words, the exact lowercase "format" and a path that does
    // not start with a dash. A lone dash is refused too.
    for (const Args& args : {Args{"tovrin", "format", "-"}, Args{"tovrin", "format", "--x"},
                             Args{"tovrin", "Format", "x"}, Args{"tovrin", "format"},
                             Args{"tovrin", "format", "a.md", "--check"},
                             Args{"tovrin", "format", "--check", "a.md"}}) {
        EXPECT_EQ(prescan_format_path_arg(args), std::nullopt) << args.back();
    }
}

TEST(CliPrescan, HelpOnlyWhenEveryArgumentIsADashArgument) {
    using Args = std::vector<std::string>;
    // The pre-scan gets the full argument list, so the program name goes in front.
    const auto scan = [](Args words) {
        words.insert(words.begin(), "tovrin");
        return prescan_help_args(words);
    };
    EXPECT_TRUE(std::holds_alternative<PrescanShortHelp>(scan({"-h"})));
    EXPECT_TRUE(std::holds_alternative<PrescanLongHelp>(scan({"--help"})));
    // The long form wins whichever flag comes first.
    EXPECT_TRUE(std::holds_alternative<PrescanLongHelp>(scan({"-h", "--help"})));
    EXPECT_TRUE(std::holds_alternative<PrescanLongHelp>(scan({"--help", "-h"})));
    EXPECT_TRUE(std::holds_alternative<PrescanProceed>(scan({})));
    // One word without a dash is enough to leave the whole line to the normal parse, even after a
    // help flag.
    EXPECT_TRUE(std::holds_alternative<PrescanProceed>(scan({"-h", "format"})));
    EXPECT_TRUE(std::holds_alternative<PrescanProceed>(scan({"--help", ""})));
    // Without a help flag, an unknown dash argument is not reported here.
    EXPECT_TRUE(std::holds_alternative<PrescanProceed>(scan({"--x"})));
    // Beside a help flag, the first other dash argument is the one reported: "--check", not "--x".
    const auto unexpected_arg = scan({"--help", "--check", "--x"});
    ASSERT_TRUE(std::holds_alternative<PrescanUnexpected>(unexpected_arg));
    EXPECT_EQ(std::get<PrescanUnexpected>(unexpected_arg).argument, "--check");
    // The double dash has no special meaning in this scan.
    EXPECT_EQ(std::get<PrescanUnexpected>(scan({"--", "-h"})).argument, "--");
    EXPECT_EQ(std::get<PrescanUnexpected>(scan({"-hh", "-h"})).argument, "-hh");
}

TEST(CliPrescan, UnexpectedArgumentErrorNamesTheDefinition) {
    const CommandDef definition = build_cli_command();
    // The invalid byte 0xFF is shown as U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(unexpected_prescan_argument(definition, "--\xFFx").text.plain(),
              "error: unexpected argument '--\xEF\xBF\xBDx' found\n"
              "\n"
              "Usage: tovrin <COMMAND>\n"
              "\n"
              "For more information, try '--help'.\n");
}

TEST(CliSimilarNames, JaroSimilarity) {
    EXPECT_DOUBLE_EQ(jaro_similarity("", ""), 1.0);
    EXPECT_DOUBLE_EQ(jaro_similarity("a", ""), 0.0);
    EXPECT_DOUBLE_EQ(jaro_similarity("check", "check"), 1.0);
    // All six letters match and one pair is swapped: (6/6 + 6/6 + 5/6) / 3 = 0.9444.
    EXPECT_NEAR(jaro_similarity("MARTHA", "MARHTA"), 0.9444, 1e-4);
    // D, I, O and N match in order, while the two X are too far apart to count: (4/5 + 4/8 + 4/4)
    // / 3 = 0.7667.
    EXPECT_NEAR(jaro_similarity("DIXON", "DICKSONX"), 0.7667, 1e-4);
    EXPECT_DOUBLE_EQ(jaro_similarity("abc", "xyz"), 0.0);
    // Compared by character, not by byte.
    EXPECT_DOUBLE_EQ(jaro_similarity("\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"), 1.0);
    // The result is ordered by similarity: "diff" scores 1, "dif" scores (3/4 + 3/3 + 3/3) / 3 =
    // 0.9167, and "check" shares no letter.
    EXPECT_EQ(similar_names("diff", {"diff", "dif", "check"}),
              (std::vector<std::string>{"diff", "dif"}));
    EXPECT_TRUE(similar_names("zzz", {"format", "to-yaml"}).empty());
}

} // namespace
} // namespace cli_cli_command_test
} // namespace tovrin::cli
