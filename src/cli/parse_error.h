// What the command-line parser returns instead of parsed values: a help
// display or a usage error, already laid out as styled text.
#pragma once

#include "cli/command_def.h"
#include "cli/help.h"
#include "cli/styled_text.h"

#include <string>
#include <vector>

namespace tovrin::cli {

enum class ParseErrorKind : std::uint8_t {
    DisplayHelp,                   // -h, --help or the help command: standard output
    DisplayHelpOnMissingArguments, // a command that needs more was given nothing
    UnknownArgument,
    UnrecognizedSubcommand,
    MissingSubcommand,
    MissingValue,
    UnexpectedValue, // a flag written with a value
    InvalidValue,    // refused by a value parser
    InvalidUtf8,
    MissingRequired,
    Conflict,
    Repeated,
    ReadFailure, // the parsed values did not fit the records read from them
};

struct ParseError {
    ParseErrorKind kind = ParseErrorKind::UnknownArgument;
    StyledText text; // ends with a line break

    // Requested help goes to standard output and ends the run with 0; every
    // other parser output goes to standard error with status 2.
    bool to_stdout() const { return kind == ParseErrorKind::DisplayHelp; }
    int exit_status() const { return kind == ParseErrorKind::DisplayHelp ? 0 : 2; }
};

ParseError help_display(const CommandPath& path, bool long_help);
ParseError help_on_missing_arguments(const CommandPath& path);

// "unexpected argument '<word>' found", with a tip naming similar arguments.
ParseError unknown_argument_error(const CommandPath& path, const std::string& word,
                                  const std::vector<std::string>& similar);
// The same error from a message the caller words itself.
ParseError unexpected_argument_message(const CommandPath& path, const std::string& message);
ParseError unrecognized_subcommand_error(const CommandPath& path, const std::string& word,
                                         const std::vector<std::string>& similar);
ParseError missing_subcommand_error(const CommandPath& path);
ParseError missing_value_error(const ArgDef& arg);
ParseError unexpected_value_error(const CommandPath& path, const std::string& value,
                                  const std::string& flag);
ParseError invalid_value_error(const ArgDef& arg, const std::string& value,
                               const std::string& message);
ParseError invalid_utf8_error(const CommandPath& path);
ParseError missing_required_error(const CommandPath& path,
                                  const std::vector<const ArgDef*>& missing);
ParseError conflict_error(const CommandPath& path, const ArgDef& first, const ArgDef& second);
ParseError repeated_error(const CommandPath& path, const ArgDef& arg);
// "error: " and the message alone, never coloured.
ParseError read_failure(const std::string& message);

} // namespace tovrin::cli
