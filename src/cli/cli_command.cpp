/*
 * Turns the parser's generic id-to-value matches into one typed record per command. Control starts
 * in parse_command_line, which parses, notes where the wrap value came from, and then picks a
 * reader function by subcommand name. That function fills its record through a Reader, which keeps
 * going past a missing value and stores the error. The record may therefore hold filler values,
 * and callers must look at Reader::error() before handing it on. The ids used here have to match
 * those in the command definitions.
 */
#include "cli/cli_command.h"

#include "cli/arg_parser.h"
#include "core/utf8.h"

namespace tovrin::cli {

namespace {

// Reads required and optional values in declaration order; the first
// required value that is missing becomes the error.
class Reader {
public:
    // Holds only a reference and takes values out of it, so the matches must outlive the Reader
    // and each id should be read once.
    explicit Reader(ArgMatches& matches) : matches_(matches) {}

    // A flag without a stored value counts as a missing argument, not as false.
    bool flag(std::string_view id) { return need(take_flag(matches_, id), id, false); }
    std::uint64_t integer(std::string_view id) {
        // The fallback is spelled as std::uint64_t because need() deduces one T from both
        // arguments; a plain 0 would deduce int and fail to compile.
        return need(take_positive_integer(matches_, id), id, std::uint64_t{0});
    }
    WrapMode wrap(std::string_view id) {
        return need(take_wrap_mode(matches_, id), id, WrapMode{});
    }
    // The value is read as a string, so the fallback is a string too; the conversion to a path
    // happens on return.
    std::filesystem::path path(std::string_view id) {
        return need(take_path(matches_, id), id, std::string());
    }
    // Absence is a normal result here and leaves error_ untouched.
    std::optional<std::filesystem::path> optional_path(std::string_view id) {
        auto value = take_path(matches_, id);
        if (!value) {
            return std::nullopt;
        }
        return std::filesystem::path(*value);
    }
    // Absent values give an empty list, so the record can't tell "no paths given" from "no value
    // stored".
    std::vector<std::filesystem::path> paths(std::string_view id) {
        std::vector<std::filesystem::path> out;
        if (auto values = take_paths(matches_, id)) {
            for (const std::string& value : *values) {
                out.emplace_back(value);
            }
        }
        return out;
    }
    std::optional<TableWidths> table_widths(std::string_view id) {
        return take_table_widths(matches_, id);
    }

    // Meaningful only after the last read; empty means that every required value was there.
    const std::optional<std::string>& error() const { return error_; }

private:
    template <typename T>
    T need(std::optional<T> value, std::string_view id, T fallback) {
        if (value) {
            return std::move(*value);
        }
        // Later failures keep the first message: if both line_width and indent_width are missing,
        // the error names line_width.
        if (!error_) {
            error_ = "the following required argument was not provided: " + std::string(id);
        }
        return fallback;
    }

    ArgMatches& matches_;
    std::optional<std::string> error_;
};

// The order of reads decides which missing id gets reported, so it follows the order of the
// arguments in the definition.
FormatArgs read_format(Reader& reader) {
    FormatArgs args;
    args.check = reader.flag("check");
    args.diff = reader.flag("diff");
    args.diagnostics = reader.flag("diagnostics");
    args.verify = reader.flag("verify");
    args.stdin_file_path = reader.optional_path("stdin_file_path");
    args.config = reader.optional_path("config");
    args.wrap = reader.wrap("wrap");
    args.table_widths = reader.table_widths("table_widths");
    args.canonical = reader.flag("canonical");
    args.preserve_footnotes = reader.flag("preserve_footnotes");
    args.line_width = reader.integer("line_width");
    args.prose_width = reader.integer("prose_width");
    args.indent_width = reader.integer("indent_width");
    args.compact = reader.flag("compact");
    args.skip_embedded_formatters = reader.flag("skip_embedded_formatters");
    args.paths = reader.paths("paths");
    return args;
}

ToYamlArgs read_to_yaml(Reader& reader) {
    ToYamlArgs args;
    // Required here, while the format command reads the same id as optional.
    args.stdin_file_path = reader.path("stdin_file_path");
    args.config = reader.optional_path("config");
    args.line_width = reader.integer("line_width");
    args.prose_width = reader.integer("prose_width");
    args.indent_width = reader.integer("indent_width");
    args.compact = reader.flag("compact");
    return args;
}

// An empty result means only that the name is unknown. A missing value still yields a command,
// filled with fallbacks, and shows up in the reader's error.
std::optional<GitFilterCommand> read_git_filter(const std::string& name, Reader& reader) {
    if (name == "clean") {
        return GitFilterClean{reader.path("stdin_filename")};
    }
    if (name == "smudge") {
        GitFilterSmudge smudge;
        smudge.stdin_filename = reader.path("stdin_filename");
        smudge.markdown_wrap_at_column = reader.integer("markdown_wrap_at_column");
        return smudge;
    }
    if (name == "adopt") {
        GitFilterAdopt adopt;
        adopt.repo = reader.optional_path("repo");
        adopt.tovrin = reader.optional_path("tovrin");
        adopt.markdown_wrap_at_column = reader.integer("markdown_wrap_at_column");
        adopt.paths = reader.paths("paths");
        return adopt;
    }
    if (name == "join") {
        GitFilterJoin join;
        join.repo = reader.optional_path("repo");
        join.tovrin = reader.optional_path("tovrin");
        join.markdown_wrap_at_column = reader.integer("markdown_wrap_at_column");
        return join;
    }
    if (name == "check") {
        GitFilterCheck check;
        check.repo = reader.optional_path("repo");
        check.markdown_wrap_at_column = reader.integer("markdown_wrap_at_column");
        return check;
    }
    if (name == "setup") {
        GitFilterSetup setup;
        setup.repo = reader.optional_path("repo");
        setup.tovrin = reader.optional_path("tovrin");
        setup.markdown_wrap_at_column = reader.integer("markdown_wrap_at_column");
        setup.paths = reader.paths("paths");
        return setup;
    }
    if (name == "teardown") {
        return GitFilterTeardown{reader.optional_path("repo")};
    }
    return std::nullopt;
}

std::string unrecognized(const std::string& name) {
    return "the subcommand '" + name + "' wasn't recognized";
}

constexpr const char* kNoSubcommand = "a subcommand is required but one was not provided";

} // namespace

// Expects the matches of `git-filter` itself, whose own subcommand is the one to read.
Expected<GitFilterCommand, std::string> git_filter_command_from_matches(ArgMatches& matches) {
    if (matches.subcommand == nullptr) {
        return unexpected(std::string(kNoSubcommand));
    }
    Reader reader(*matches.subcommand);
    auto command = read_git_filter(matches.subcommand_name, reader);
    if (!command) {
        return unexpected(unrecognized(matches.subcommand_name));
    }
    // The command exists even when a required value was missing, so this check keeps fallback
    // values from reaching a runner.
    if (reader.error()) {
        return unexpected(*reader.error());
    }
    return std::move(*command);
}

Expected<CliCommand, std::string> cli_command_from_matches(ArgMatches& matches) {
    if (matches.subcommand == nullptr) {
        return unexpected(std::string(kNoSubcommand));
    }
    const std::string& name = matches.subcommand_name;
    // This command nests one level deeper: for `tovrin git-filter clean`, the name here is
    // "git-filter" and the inner matches carry "clean".
    if (name == "git-filter") {
        auto command = git_filter_command_from_matches(*matches.subcommand);
        if (!command) {
            return unexpected(std::move(command.error()));
        }
        // The inner variant becomes a single alternative of CliCommand, so runners unpack twice.
        return CliCommand(std::move(*command));
    }
    Reader reader(*matches.subcommand);
    std::optional<CliCommand> command;
    if (name == "format") {
        command = read_format(reader);
    } else if (name == "to-yaml") {
        command = read_to_yaml(reader);
    } else {
        return unexpected(unrecognized(name));
    }
    if (reader.error()) {
        return unexpected(*reader.error());
    }
    return std::move(*command);
}

bool wrap_from_command_line(const ArgMatches& matches) {
    // The null test has to stand before the dereference on the next line.
    return matches.subcommand_name == "format" && matches.subcommand != nullptr &&
           matches.subcommand->source_of("wrap") == ValueSource::CommandLine;
}

Expected<ParsedCommandLine, ParseError>
parse_command_line(const CommandDef& definition, const std::vector<std::string>& arguments) {
    auto matches = parse_arguments(definition, arguments);
    if (!matches) {
        return unexpected(std::move(matches.error()));
    }
    // Asked before the values are taken out, so the answer doesn't depend on what a taken value
    // leaves behind.
    const bool from_command_line = wrap_from_command_line(*matches);
    auto command = cli_command_from_matches(*matches);
    if (!command) {
        // Parser errors pass through unchanged above; only this plain message has to be wrapped
        // into a ParseError.
        return unexpected(read_failure(command.error()));
    }
    return ParsedCommandLine{std::move(*command), from_command_line};
}

StyledText top_level_help(const CommandDef& definition, bool long_help) {
    // The path has one entry, a pointer to the caller's definition, and the definition's name
    // stands in for the program name.
    return help_text(CommandPath{definition.name, {&definition}}, long_help);
}

ParseError unexpected_prescan_argument(const CommandDef& definition, const std::string& argument) {
    // Arguments are raw bytes, so the text is made displayable before it goes into the message.
    return unexpected_argument_message(CommandPath{definition.name, {&definition}},
                                       "unexpected argument '" + lossy_utf8(argument) + "' found");
}

} // namespace tovrin::cli
