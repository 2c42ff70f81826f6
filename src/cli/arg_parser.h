// The command-line parser: reads an argument list against a command
// definition into parsed values, or returns a help display or usage error.
//
// Syntax: command words first, then long options and positional values in
// any order. "--name value" or "--name=value"; in the separated form a word
// starting with "-" is not a value (a lone "-" is). A flag takes no value.
// After "--" every word is positional. Each option and flag may be given
// once. "-h" and "--help" show short and long help of the command they
// follow; the implied `help` command shows the long help of the named one.
#pragma once

#include "cli/arg_matches.h"
#include "cli/command_def.h"
#include "cli/help.h"
#include "cli/parse_error.h"
#include "core/expected.h"

#include <string>
#include <vector>

namespace tovrin::cli {

// The name usage lines show: the file name of the program path when it is
// valid UTF-8 and not empty, else the definition's own name.
std::string program_name_from(const std::vector<std::string>& arguments, const CommandDef& root);

// Parses the whole argument list, the program path first. Arguments are raw
// bytes; paths are kept as given.
Expected<ArgMatches, ParseError> parse_arguments(const CommandDef& root,
                                                 const std::vector<std::string>& arguments);

} // namespace tovrin::cli
