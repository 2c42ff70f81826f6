/*
 * Lays out usage lines and help listings as styled text and decides whether a stream gets colour.
 * help_text joins the about text, the usage line and up to three sections; each section is first
 * gathered as HelpRow pairs, because add_section must know the widest left column before it can
 * align the descriptions. Usage and help describe the last command of a CommandPath, and the path
 * also supplies the words leading to it. For colour, read_color_environment takes a snapshot that
 * should_colorize then judges together with the terminal flag.
 */
#include "cli/help.h"

#include "core/internal_error.h"
#include "core/utf8.h"

#include <algorithm>
#include <cstdlib>

namespace tovrin::cli {

namespace {

// One line of a help section: the left column and its description.
struct HelpRow {
    StyledText left;
    StyledText right;
};

// Required options are spelled out by usage_text and hidden ones do not count, so only a visible
// optional one earns the `[OPTIONS]` placeholder.
bool has_options_in_usage(const CommandDef& command) {
    return std::any_of(command.args.begin(), command.args.end(), [](const ArgDef& arg) {
        return arg.kind != ArgKind::Positional && !arg.required && !arg.hidden;
    });
}

void add_section(StyledText& out, std::string_view heading, const std::vector<HelpRow>& rows) {
    if (rows.empty()) {
        return;
    }
    std::size_t widest = 0;
    for (const HelpRow& row : rows) {
        widest = std::max(widest, count_utf8_chars(row.left.plain()));
    }
    out.add("\n");
    out.add(std::string(heading) + ":", TextRole::Header);
    out.add("\n");
    for (const HelpRow& row : rows) {
        out.add("  ");
        out.append(row.left);
        if (!row.right.pieces.empty()) {
            // Widths are counted in characters, not bytes. With a widest left column of 13, the 10
            // characters of `-h, --help` get 13 + 2 - 10 = 5 blanks; the subtraction cannot wrap
            // because widest is at least each row's own count.
            out.add(std::string(widest + 2 - count_utf8_chars(row.left.plain()), ' '));
            out.append(row.right);
        }
        out.add("\n");
    }
}

HelpRow option_row(const ArgDef& arg) {
    HelpRow row;
    // Every command has the "-h" short flag, so long names line up after
    // the room that "-h, " takes.
    row.left.add("    ");
    row.left.add("--" + arg.long_name, TextRole::Literal);
    if (arg.kind == ArgKind::Option) {
        row.left.add(" ");
        row.left.add("<" + arg.value_name + ">", TextRole::Placeholder);
    }
    row.right.add(arg.help);
    if (arg.default_text) {
        // The separating blank is added only after a help text, so an option with just a default
        // of 80 shows `[default: 80]` without a stray blank before it.
        if (!arg.help.empty()) {
            row.right.add(" ");
        }
        row.right.add("[default: ", TextRole::Context);
        row.right.add(*arg.default_text, TextRole::ContextValue);
        row.right.add("]", TextRole::Context);
    }
    return row;
}

HelpRow help_flag_row(const CommandDef& command, bool long_help) {
    HelpRow row;
    row.left.add("-h", TextRole::Literal);
    row.left.add(", ");
    row.left.add("--help", TextRole::Literal);
    if (command.long_about.empty()) {
        row.right.add("Print help");
    } else if (long_help) {
        row.right.add("Print help (see a summary with '-h')");
    } else {
        row.right.add("Print help (see more with '--help')");
    }
    return row;
}

HelpRow command_row(const CommandDef& command) {
    HelpRow row;
    row.left.add(command.name, TextRole::Literal);
    row.right.add(command.about.empty() ? command.long_about : command.about);
    return row;
}

} // namespace

const CommandDef& CommandPath::leaf() const {
    internal_check(!commands.empty(), "command path holds at least the top-level command");
    return *commands.back();
}

StyledText usage_text(const CommandPath& path) {
    const CommandDef& command = path.leaf();
    StyledText out;
    std::string words = path.program_name;
    // Starts at 1 because program_name already stands for the top-level command: `tovrin` with
    // git-filter and adopt below it gives `tovrin git-filter adopt`.
    for (std::size_t i = 1; i < path.commands.size(); ++i) {
        words += " " + path.commands[i]->name;
    }
    out.add(words, TextRole::Literal);
    if (has_options_in_usage(command)) {
        out.add(" ");
        out.add("[OPTIONS]", TextRole::Placeholder);
    }
    for (const ArgDef& arg : command.args) {
        if (arg.kind != ArgKind::Positional && arg.required) {
            out.add(" ");
            out.add("--" + arg.long_name, TextRole::Literal);
            if (arg.kind == ArgKind::Option) {
                out.add(" ");
                out.add("<" + arg.value_name + ">", TextRole::Placeholder);
            }
        }
    }
    if (!command.subcommands.empty()) {
        out.add(" ");
        out.add("<COMMAND>", TextRole::Placeholder);
    }
    if (const ArgDef* positional = find_positional(command)) {
        out.add(" ");
        out.add("[" + positional->value_name + "]...", TextRole::Placeholder);
    }
    return out;
}

StyledText usage_line(const CommandPath& path) {
    StyledText out;
    out.add("Usage:", TextRole::Usage);
    out.add(" ");
    out.append(usage_text(path));
    return out;
}

StyledText help_text(const CommandPath& path, bool long_help) {
    const CommandDef& command = path.leaf();
    // A request for the long form falls back to the short one when there is no long about text;
    // help_flag_row is given the same decision.
    const bool use_long = long_help && !command.long_about.empty();
    const std::string& about = use_long ? command.long_about : command.about;

    StyledText out;
    if (!about.empty()) {
        out.add(about);
        out.add("\n\n");
    }
    out.append(usage_line(path));
    out.add("\n");

    std::vector<HelpRow> commands;
    for (const CommandDef& sub : command.subcommands) {
        commands.push_back(command_row(sub));
    }
    // The help command gets a row only beside other subcommands; without them the list stays empty
    // and add_section prints no heading.
    if (!command.subcommands.empty()) {
        commands.push_back(command_row(help_command_definition()));
    }
    add_section(out, "Commands", commands);

    std::vector<HelpRow> positionals;
    std::vector<HelpRow> options;
    for (const ArgDef& arg : command.args) {
        if (arg.hidden) {
            continue;
        }
        if (arg.kind == ArgKind::Positional) {
            HelpRow row;
            row.left.add("[" + arg.value_name + "]...", TextRole::Placeholder);
            row.right.add(arg.help);
            positionals.push_back(std::move(row));
        } else {
            options.push_back(option_row(arg));
        }
    }
    // Added last and unconditionally, so the Options section is never empty.
    options.push_back(help_flag_row(command, use_long));
    add_section(out, "Arguments", positionals);
    add_section(out, "Options", options);
    return out;
}

ColorEnvironment read_color_environment() {
    // Unset and empty stay distinct: an empty CI still counts as set, while an empty NO_COLOR is
    // ignored by should_colorize.
    const auto read = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string(value);
    };
    ColorEnvironment environment;
    environment.no_color = read("NO_COLOR");
    environment.clicolor_force = read("CLICOLOR_FORCE");
    environment.clicolor = read("CLICOLOR");
    environment.term = read("TERM");
    environment.ci_set = read("CI").has_value();
    return environment;
}

// The first matching rule wins, so the order sets the precedence: NO_COLOR beats CLICOLOR_FORCE,
// which beats both CLICOLOR and the terminal test.
bool should_colorize(const ColorEnvironment& environment, bool stream_is_terminal) {
    const auto non_empty = [](const std::optional<std::string>& value) {
        return value && !value->empty();
    };
    if (non_empty(environment.no_color)) {
        return false;
    }
    if (non_empty(environment.clicolor_force)) {
        return true;
    }
    if (environment.clicolor == "0") {
        return false;
    }
    if (!stream_is_terminal) {
        return false;
    }
    // A dumb terminal gets colour only on a further sign: CLICOLOR set to something other than
    // `0`, which was handled above, or CI being set. An unset TERM does not match and falls
    // through to colour.
    if (environment.term == "dumb") {
        return environment.clicolor.has_value() || environment.ci_set;
    }
    return true;
}

} // namespace tovrin::cli
