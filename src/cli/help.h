// Usage lines and help listings of a command definition, and the choice of
// whether a stream gets colour.
#pragma once

#include "cli/command_def.h"
#include "cli/styled_text.h"

#include <optional>
#include <string>
#include <vector>

namespace tovrin::cli {

// A command as reached from the top: the program name shown for the
// top-level command, then the definitions from the top-level command down.
struct CommandPath {
    std::string program_name;
    std::vector<const CommandDef*> commands;

    const CommandDef& leaf() const;
};

// The usage of the leaf command, without the "Usage:" heading, such as
// "tovrin format [OPTIONS] [PATHS]...".
StyledText usage_text(const CommandPath& path);

// "Usage:", a blank and usage_text.
StyledText usage_line(const CommandPath& path);

// The help listing of the leaf command, ending with one line break. The long
// form differs only for a command that has a long about text.
StyledText help_text(const CommandPath& path, bool long_help);

// The colour-related environment of the process.
struct ColorEnvironment {
    std::optional<std::string> no_color;
    std::optional<std::string> clicolor_force;
    std::optional<std::string> clicolor;
    std::optional<std::string> term;
    bool ci_set = false;
};

ColorEnvironment read_color_environment();

// Whether output to a stream gets colour, given the environment and whether
// the stream is a terminal.
bool should_colorize(const ColorEnvironment& environment, bool stream_is_terminal);

} // namespace tovrin::cli
