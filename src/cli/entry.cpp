#include "cli/entry.h"

#include "cli/cli_command.h"
#include "cli/definitions.h"
#include "cli/help.h"
#include "cli/prescan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace tovrin::cli {
namespace {

struct Stream {
    std::FILE* file;
    int descriptor;
};

const Stream kStdout{stdout, STDOUT_FILENO};
const Stream kStderr{stderr, STDERR_FILENO};

// Writes all of text and flushes; the system's description of the failure
// when that does not work.
std::optional<std::string> write_text(const Stream& stream, const std::string& text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream.file) == text.size();
    if (written && std::fflush(stream.file) == 0) {
        return std::nullopt;
    }
    const int error = errno != 0 ? errno : EIO;
    std::clearerr(stream.file);
    return std::error_code(error, std::generic_category()).message();
}

std::string render_for(const Stream& stream, const StyledText& text, const CommandDef& definition) {
    const bool colour = should_colorize(read_color_environment(), isatty(stream.descriptor) == 1);
    return render_styled(text, colour && definition.styles ? &*definition.styles : nullptr);
}

// Printing an error never changes the exit status, even when the write fails.
int print_parse_error(const ParseError& error, const CommandDef& definition) {
    const Stream& stream = error.to_stdout() ? kStdout : kStderr;
    const std::string text = error.kind == ParseErrorKind::ReadFailure
                                 ? render_styled(error.text, nullptr)
                                 : render_for(stream, error.text, definition);
    write_text(stream, text);
    return error.exit_status();
}

int print_prescan_help(bool long_help) {
    const CommandDef definition = build_cli_command();
    const std::string text =
        render_for(kStdout, top_level_help(definition, long_help), definition) + "\n";
    if (const auto failure = write_text(kStdout, text)) {
        write_text(kStderr, "error: failed to print help: " + *failure + "\n");
        return 1;
    }
    return 0;
}

// The runners arrive command by command; until one exists its command says so
// plainly instead of pretending to succeed.
int command_not_available(const std::string& command) {
    write_text(kStderr, "error: the " + command + " command is not available yet\n");
    return 1;
}

int dispatch(const ParsedCommandLine& parsed) {
    if (std::holds_alternative<FormatArgs>(parsed.command)) {
        return command_not_available("format");
    }
    if (std::holds_alternative<ToYamlArgs>(parsed.command)) {
        return command_not_available("to-yaml");
    }
    return command_not_available("git-filter");
}

} // namespace

int cli_main(const std::vector<std::string>& arguments) {
    if (prescan_format_path_arg(arguments)) {
        return command_not_available("format");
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
