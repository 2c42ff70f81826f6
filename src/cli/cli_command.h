// The parsed command line as the runners receive it: one record per command,
// read from the parsed values in declaration order.
#pragma once

#include "cli/arg_matches.h"
#include "cli/command_def.h"
#include "cli/parse_error.h"
#include "core/expected.h"
#include "core/options.h"
#include "core/wrap_mode.h"
#include "workspace/format_command.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovrin::cli {

struct ToYamlArgs {
    std::filesystem::path stdin_file_path;
    std::optional<std::filesystem::path> config;
    std::uint64_t line_width = 80;
    std::uint64_t prose_width = 72;
    std::uint64_t indent_width = 2;
    bool compact = false;
};

struct GitFilterClean {
    std::filesystem::path stdin_filename;
};

struct GitFilterSmudge {
    std::filesystem::path stdin_filename;
    std::uint64_t markdown_wrap_at_column = 72;
};

struct GitFilterAdopt {
    std::optional<std::filesystem::path> repo;
    std::optional<std::filesystem::path> tovrin;
    std::uint64_t markdown_wrap_at_column = 72;
    std::vector<std::filesystem::path> paths;
};

struct GitFilterJoin {
    std::optional<std::filesystem::path> repo;
    std::optional<std::filesystem::path> tovrin;
    std::uint64_t markdown_wrap_at_column = 72;
};

struct GitFilterCheck {
    std::optional<std::filesystem::path> repo;
    std::uint64_t markdown_wrap_at_column = 72;
};

struct GitFilterSetup {
    std::optional<std::filesystem::path> repo;
    std::optional<std::filesystem::path> tovrin;
    std::uint64_t markdown_wrap_at_column = 72;
    std::vector<std::filesystem::path> paths;
};

struct GitFilterTeardown {
    std::optional<std::filesystem::path> repo;
};

using GitFilterCommand =
    std::variant<GitFilterClean, GitFilterSmudge, GitFilterAdopt, GitFilterJoin, GitFilterCheck,
                 GitFilterSetup, GitFilterTeardown>;

using CliCommand = std::variant<FormatArgs, ToYamlArgs, GitFilterCommand>;

// Reads the command from the parsed values of the top-level command, taking
// each value out as it goes. Fails with the message of the first problem.
Expected<CliCommand, std::string> cli_command_from_matches(ArgMatches& matches);

// The same for the parsed values of the `git-filter` subcommand.
Expected<GitFilterCommand, std::string> git_filter_command_from_matches(ArgMatches& matches);

// True when the selected subcommand is `format` and its `--wrap` value came
// from the command line, even when it equals the default.
bool wrap_from_command_line(const ArgMatches& matches);

struct ParsedCommandLine {
    CliCommand command;
    bool wrap_from_command_line = false;
};

// Parses the argument list (program path first) against the definition and
// reads the command. A help display or usage error comes back as a
// ParseError that says where it goes and with which exit status; a failure to
// read the parsed values is a ParseError of kind ReadFailure.
Expected<ParsedCommandLine, ParseError>
parse_command_line(const CommandDef& definition, const std::vector<std::string>& arguments);

// The help of the top-level command where no parse has run: the program is
// named by the definition ("tovrin"). Ends with one line break.
StyledText top_level_help(const CommandDef& definition, bool long_help);

// The usage error for an argument that the help pre-scan found beside a help
// flag: "unexpected argument '<argument>' found" with the top-level usage.
ParseError unexpected_prescan_argument(const CommandDef& definition, const std::string& argument);

} // namespace tovrin::cli
