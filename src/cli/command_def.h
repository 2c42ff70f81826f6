// The declarative definition of a command line: commands with their long
// options, value names, defaults, help texts and rules, as plain data that
// the parser and the help renderer read.
#pragma once

#include "cli/styled_text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin::cli {

enum class ArgKind : std::uint8_t {
    Flag,       // no value; true when present
    Option,     // exactly one value
    Positional, // every bare word, collected into a list
};

// How the text of a value becomes a typed value.
enum class ValueParser : std::uint8_t {
    None,            // flags take no value
    Path,            // any non-empty text, kept as raw bytes
    Wrap,            // a WrapMode
    TableWidths,     // fit or preserve
    PositiveInteger, // an unsigned 64-bit integer above zero
};

struct ArgDef {
    std::string id;         // key of the parsed value; snake case
    std::string long_name;  // without the leading "--"; empty for the positional
    std::string value_name; // shown between angle brackets
    ArgKind kind = ArgKind::Flag;
    ValueParser parser = ValueParser::None;
    std::optional<std::string> default_text; // parsed like a typed value
    bool required = false;
    bool hidden = false;
    // The word after the option is its value even when it begins with "-":
    // a file name that Git hands over, which may be "-x.md".
    bool takes_dash_value = false;
    std::vector<std::string> conflicts_with; // ids; the relation holds both ways
    std::string help;
};

struct CommandDef {
    std::string name;
    std::string about;      // short help and the parent's list of commands
    std::string long_about; // long help, in place of `about`
    bool subcommand_required = false;
    bool help_when_no_arguments = false;
    std::vector<ArgDef> args;            // display order
    std::vector<CommandDef> subcommands; // display order; `help` is implied
    std::optional<HelpStyles> styles;    // on the top-level command only
};

// The name of the implied help command of every command with subcommands.
inline constexpr std::string_view kHelpCommandName = "help";

// The implied `help` command as its own definition, for its help text.
const CommandDef& help_command_definition();

const ArgDef* find_arg_by_long(const CommandDef& command, std::string_view long_name);
const ArgDef* find_positional(const CommandDef& command);
const CommandDef* find_subcommand(const CommandDef& command, std::string_view name);

// The argument as errors show it: "--name <VALUE>", "--flag" or "[PATHS]...".
StyledText arg_display(const ArgDef& arg, TextRole role);

} // namespace tovrin::cli
