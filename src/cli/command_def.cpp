/*
 * Looks up arguments and subcommands in a command definition by linear search and renders an
 * argument for messages. The lookups return pointers into the definition's own vectors, or null
 * when nothing matches, so growing those vectors invalidates earlier results.
 */
#include "cli/command_def.h"

namespace tovrin::cli {

const CommandDef& help_command_definition() {
    // Built on the first call and then shared, so the returned reference stays valid.
    static const CommandDef definition = [] {
        CommandDef help;
        help.name = std::string(kHelpCommandName);
        help.about = "Print this message or the help of the given subcommand(s)";
        ArgDef names;
        names.id = "command";
        names.value_name = "COMMAND";
        names.kind = ArgKind::Positional;
        names.parser = ValueParser::Path;
        names.help = "Print help for the subcommand(s)";
        help.args.push_back(names);
        return help;
    }();
    return definition;
}

const ArgDef* find_arg_by_long(const CommandDef& command, std::string_view long_name) {
    for (const ArgDef& arg : command.args) {
        // Positionals have an empty long name; without the kind test, an empty lookup would match
        // one.
        if (arg.kind != ArgKind::Positional && arg.long_name == long_name) {
            return &arg;
        }
    }
    return nullptr;
}

// Returns the first positional, so a second one in the same command would never be found.
const ArgDef* find_positional(const CommandDef& command) {
    for (const ArgDef& arg : command.args) {
        if (arg.kind == ArgKind::Positional) {
            return &arg;
        }
    }
    return nullptr;
}

const CommandDef* find_subcommand(const CommandDef& command, std::string_view name) {
    for (const CommandDef& sub : command.subcommands) {
        if (sub.name == name) {
            return &sub;
        }
    }
    return nullptr;
}

StyledText arg_display(const ArgDef& arg, TextRole role) {
    StyledText text;
    if (arg.kind == ArgKind::Positional) {
        text.add("[" + arg.value_name + "]...", role);
        return text;
    }
    text.add("--" + arg.long_name, role);
    if (arg.kind == ArgKind::Option) {
        text.add(" <" + arg.value_name + ">", role);
    }
    return text;
}

} // namespace tovrin::cli
