// The two looks at the argument list taken before the command-line parser
// runs: a bare `format` call with one path, and a request for help made of
// dash arguments only.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovrin::cli {

// The path of "<program> format PATH" when PATH is empty or does not start
// with "-"; none for any other argument list.
std::optional<std::string> prescan_format_path_arg(const std::vector<std::string>& arguments);

struct PrescanShortHelp {};
struct PrescanLongHelp {};
struct PrescanProceed {};
struct PrescanUnexpected {
    std::string argument; // raw bytes, as given
};
using HelpPrescan =
    std::variant<PrescanShortHelp, PrescanLongHelp, PrescanProceed, PrescanUnexpected>;

// Decides help only when every argument after the program path starts with
// "-": "--help" wins over "-h"; another dash argument beside a help flag is
// unexpected; anything else is left to the parser.
HelpPrescan prescan_help_args(const std::vector<std::string>& arguments);

} // namespace tovrin::cli
