/*
 * Spots simple command lines before the full parser runs: a lone path after `format`, and lines of
 * nothing but dash arguments that ask for help. Both functions skip the program path at index 0.
 * Whatever they do not settle is left to the parser.
 */
#include "cli/prescan.h"

#include "core/utf8.h"

namespace tovrin::cli {

namespace {

bool lossy_starts_with_dash(const std::string& argument) {
    // A leading "-" is ASCII, so it survives the lossy conversion unchanged.
    return !argument.empty() && lossy_utf8(argument).front() == '-';
}

} // namespace

std::optional<std::string> prescan_format_path_arg(const std::vector<std::string>& arguments) {
    // Three entries are the program path, `format` and one path; an empty third argument also
    // passes as a path.
    if (arguments.size() != 3 || arguments[1] != "format") {
        return std::nullopt;
    }
    if (lossy_starts_with_dash(arguments[2])) {
        return std::nullopt;
    }
    return arguments[2];
}

HelpPrescan prescan_help_args(const std::vector<std::string>& arguments) {
    bool short_help = false;
    bool long_help = false;
    std::optional<std::string> first_other;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h") {
            short_help = true;
        } else if (argument == "--help") {
            long_help = true;
        } else if (!lossy_starts_with_dash(argument)) {
            // This holds even after a help flag, so `--help format` goes to the parser.
            return PrescanProceed{};
        } else if (!first_other) {
            first_other = argument;
        }
    }
    if (first_other) {
        // `-x --help` reports `-x`, while `-x` alone is left to the parser.
        if (short_help || long_help) {
            return PrescanUnexpected{*first_other};
        }
        return PrescanProceed{};
    }
    // The long form wins when both flags are present, in either order.
    if (long_help) {
        return PrescanLongHelp{};
    }
    if (short_help) {
        return PrescanShortHelp{};
    }
    return PrescanProceed{};
}

} // namespace tovrin::cli
