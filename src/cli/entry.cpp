#include "cli/entry.h"

#include "cli/cli_command.h"
#include "cli/definitions.h"
#include "cli/help.h"
#include "cli/prescan.h"
#include "json_to_yaml/to_yaml_command.h"
#include "platform/console.h"
#include "workspace/format_command.h"

namespace tovrin::cli {
namespace {

std::string render_for(StdStream stream, const StyledText& text, const CommandDef& definition) {
    const bool colour = should_colorize(read_color_environment(), stream_is_terminal(stream));
    return render_styled(text, colour && definition.styles ? &*definition.styles : nullptr);
}

// Printing an error never changes the exit status, even when the write fails.
int print_parse_error(const ParseError& error, const CommandDef& definition) {
    const StdStream stream = error.to_stdout() ? StdStream::Out : StdStream::Err;
    const std::string text = error.kind == ParseErrorKind::ReadFailure
                                 ? render_styled(error.text, nullptr)
                                 : render_for(stream, error.text, definition);
    write_stream(stream, text);
    return error.exit_status();
}

int print_prescan_help(bool long_help) {
    const CommandDef definition = build_cli_command();
    const std::string text =
        render_for(StdStream::Out, top_level_help(definition, long_help), definition) + "\n";
    if (const auto failure = write_stream(StdStream::Out, text)) {
        write_stream(StdStream::Err, "error: failed to print help: " + *failure + "\n");
        return 1;
    }
    return 0;
}

// The runners arrive command by command; until one exists its command says so
// plainly instead of pretending to succeed.
int command_not_available(const std::string& command) {
    write_stream(StdStream::Err, "error: the " + command + " command is not available yet\n");
    return 1;
}

int dispatch(const ParsedCommandLine& parsed) {
    if (const auto* format = std::get_if<FormatArgs>(&parsed.command)) {
        return run_format_command(*format, parsed.wrap_from_command_line);
    }
    if (const auto* to_yaml = std::get_if<ToYamlArgs>(&parsed.command)) {
        return run_to_yaml_command(to_yaml->stdin_file_path, to_yaml->config, to_yaml->line_width,
                                   to_yaml->prose_width, to_yaml->indent_width, to_yaml->compact);
    }
    return command_not_available("git-filter");
}

} // namespace

int cli_main(const std::vector<std::string>& arguments) {
    if (auto path = prescan_format_path_arg(arguments)) {
        FormatArgs defaults;
        defaults.paths.emplace_back(std::move(*path));
        return run_format_command(defaults, false);
    }

    const HelpPrescan prescan = prescan_help_args(arguments);
    if (std::holds_alternative<PrescanShortHelp>(prescan)) {
        return print_prescan_help(false);
    }
    if (std::holds_alternative<PrescanLongHelp>(prescan)) {
        return print_prescan_help(true);
    }
    if (const auto* unexpected = std::get_if<PrescanUnexpected>(&prescan)) {
        const CommandDef definition = build_cli_command();
        return print_parse_error(unexpected_prescan_argument(definition, unexpected->argument),
                                 definition);
    }

    const CommandDef definition = build_cli_command();
    auto parsed = parse_command_line(definition, arguments);
    if (!parsed) {
        return print_parse_error(parsed.error(), definition);
    }
    return dispatch(*parsed);
}

} // namespace tovrin::cli
