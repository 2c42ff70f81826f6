/*
 * Takes one invocation from raw arguments to exit status. cli_main tries three routes in order: a
 * lone path after `format`, for which no command definition is built here; a command line that the
 * help pre-scan can settle; and the full parser. Parse errors end in print_parse_error and parsed
 * values in dispatch, which picks a runner by the variant alternative held and returns the
 * runner's result as the status. Help and usage errors go through render_for, so colour is decided
 * for the stream that receives them.
 */
#include "cli/entry.h"

#include "cli/cli_command.h"
#include "cli/definitions.h"
#include "cli/help.h"
#include "cli/prescan.h"
#include "git_filter/adopt_command.h"
#include "git_filter/filter_stream.h"
#include "git_filter/repository_commands.h"
#include "json_to_yaml/to_yaml_command.h"
#include "platform/console.h"
#include "workspace/format_command.h"

namespace tovrin::cli {
namespace {

// Passes the definition's styles on only when the stream gets colour and the definition has
// styles; a null pointer asks for plain text. The terminal test is made per stream, so redirecting
// standard output can still leave colour on standard error.
std::string render_for(StdStream stream, const StyledText& text, const CommandDef& definition) {
    const bool colour = should_colorize(read_color_environment(), stream_is_terminal(stream));
    return render_styled(text, colour && definition.styles ? &*definition.styles : nullptr);
}

// Printing an error never changes the exit status, even when the write fails.
int print_parse_error(const ParseError& error, const CommandDef& definition) {
    const StdStream stream = error.to_stdout() ? StdStream::Out : StdStream::Err;
    // A read failure skips the colour decision, so even a forced colour setting leaves it plain.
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
    // Unlike a parse error, help that cannot be written changes the status, from 0 to 1, and the
    // reason goes to standard error.
    if (const auto failure = write_stream(StdStream::Out, text)) {
        write_stream(StdStream::Err, "error: failed to print help: " + *failure + "\n");
        return 1;
    }
    return 0;
}

// Each git-filter command goes to its runner with plain values; clean and
// smudge share one runner and differ only in the wrap mode.
int dispatch_git_filter(const GitFilterCommand& command) {
    if (const auto* clean = std::get_if<GitFilterClean>(&command)) {
        return run_git_filter_stream(clean->stdin_filename, WrapMode{WrapKind::Sentence, 0});
    }
    if (const auto* smudge = std::get_if<GitFilterSmudge>(&command)) {
        return run_git_filter_stream(smudge->stdin_filename,
                                     WrapMode{WrapKind::Column, smudge->markdown_wrap_at_column});
    }
    if (const auto* adopt = std::get_if<GitFilterAdopt>(&command)) {
        return git_filter_adopt(adopt->repo, adopt->tovrin, adopt->markdown_wrap_at_column,
                                adopt->paths);
    }
    if (const auto* join = std::get_if<GitFilterJoin>(&command)) {
        return git_filter_join(join->repo, join->tovrin, join->markdown_wrap_at_column);
    }
    if (const auto* check = std::get_if<GitFilterCheck>(&command)) {
        return git_filter_check(check->repo, check->markdown_wrap_at_column);
    }
    if (const auto* setup = std::get_if<GitFilterSetup>(&command)) {
        return git_filter_setup(setup->repo, setup->tovrin, setup->markdown_wrap_at_column,
                                setup->paths);
    }
    // The last alternative is taken without a test: one added to the variant without its own
    // branch above would make this std::get throw std::bad_variant_access.
    const auto& teardown = std::get<GitFilterTeardown>(command);
    return git_filter_teardown(teardown.repo);
}

int dispatch(const ParsedCommandLine& parsed) {
    if (const auto* format = std::get_if<FormatArgs>(&parsed.command)) {
        return run_format_command(*format, parsed.wrap_from_command_line);
    }
    if (const auto* to_yaml = std::get_if<ToYamlArgs>(&parsed.command)) {
        return run_to_yaml_command(to_yaml->stdin_file_path, to_yaml->config, to_yaml->line_width,
                                   to_yaml->prose_width, to_yaml->indent_width, to_yaml->compact);
    }
    return dispatch_git_filter(std::get<GitFilterCommand>(parsed.command));
}

} // namespace

int cli_main(const std::vector<std::string>& arguments) {
    if (auto path = prescan_format_path_arg(arguments)) {
        // No option can be present on this route, so all other format settings keep their
        // FormatArgs defaults and the wrap setting is passed on as not given on the command line.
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
