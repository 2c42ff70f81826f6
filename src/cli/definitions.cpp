/*
 * Builds the whole command tree as plain data: the top-level command, its format, to-yaml and
 * git-filter subcommands, and the commands below git-filter. Small builders create one argument
 * each and return it by value, so wrappers such as required() and with_help() can be nested around
 * them. The order in which arguments and subcommands are added is the order in which help shows
 * them. Each id is also the key by which cli_command.cpp reads the value back, so the two must
 * change together.
 */
#include "cli/definitions.h"

#include <utility>

namespace tovrin::cli {

namespace {

constexpr const char* kAbout = "A fast formatter for YAML and Markdown.";

// Shown to users as it stands. Git replaces %f with the path of the file being filtered, and the
// escaped quotes keep each filter command a single shell argument.
constexpr const char* kGitFilterLongAbout =
    "Git clean/smudge filter helpers for Markdown files.\n"
    "\n"
    "These commands read Markdown from stdin and write formatted Markdown to stdout\n"
    "for Git attributes filters.\n"
    "\n"
    "Configure the filter driver with:\n"
    "  tovrin git-filter adopt\n"
    "  tovrin git-filter join\n"
    "  tovrin git-filter check\n"
    "  tovrin git-filter setup\n"
    "  tovrin git-filter teardown\n"
    "  git config filter.tovrin-md.clean \"tovrin git-filter clean --stdin-filename %f\"\n"
    "  git config filter.tovrin-md.smudge \"tovrin git-filter smudge --stdin-filename %f "
    "--markdown-wrap-at-column 72\"\n"
    "\n"
    "Git only runs the filter for paths matched by attributes. Put these patterns in\n"
    ".git/info/attributes for personal use or .gitattributes for a shared repo:\n"
    "  *.md filter=tovrin-md\n"
    "  *.qmd filter=tovrin-md\n"
    "  *.Rmd filter=tovrin-md\n"
    "  *.rmd filter=tovrin-md";

constexpr const char* kRepoHelp = "Repository path; defaults to the current repository";
constexpr const char* kTovrinHelp =
    "Tovrin executable stored in the filter command; defaults to this executable";
constexpr const char* kColumnHelp = "Working-tree column width used by the smudge filter";
constexpr const char* kGitPathsHelp =
    "Specific Markdown paths to filter; defaults to Markdown file patterns";

// Leaves the parser at None, since a flag takes no value.
ArgDef flag(std::string id, std::string long_name) {
    ArgDef arg;
    arg.id = std::move(id);
    arg.long_name = std::move(long_name);
    arg.kind = ArgKind::Flag;
    return arg;
}

// The result is optional and has no default; callers add those properties afterwards.
ArgDef option(std::string id, std::string long_name, std::string value_name, ValueParser parser) {
    ArgDef arg;
    arg.id = std::move(id);
    arg.long_name = std::move(long_name);
    arg.value_name = std::move(value_name);
    arg.kind = ArgKind::Option;
    arg.parser = parser;
    return arg;
}

ArgDef path_option(std::string id, std::string long_name, std::string value_name = "PATH") {
    return option(std::move(id), std::move(long_name), std::move(value_name), ValueParser::Path);
}

ArgDef width_option(std::string id, std::string long_name, std::string value_name,
                    const std::string& default_text) {
    ArgDef arg = option(std::move(id), std::move(long_name), std::move(value_name),
                        ValueParser::PositiveInteger);
    // The default stays text and goes through the same parser as a typed value, so it must itself
    // be a valid positive integer, such as "80".
    arg.default_text = default_text;
    return arg;
}

// Sets no long name, so this argument is reachable only as bare words. The id is fixed, which
// allows one such list per command.
ArgDef paths_argument(std::string help) {
    ArgDef arg;
    arg.id = "paths";
    arg.value_name = "PATHS";
    arg.kind = ArgKind::Positional;
    arg.parser = ValueParser::Path;
    arg.help = std::move(help);
    return arg;
}

// Takes and returns a copy, so it can wrap a builder call directly. Readers fetch such an argument
// as a plain value instead of an optional one.
ArgDef required(ArgDef arg) {
    arg.required = true;
    return arg;
}

ArgDef with_help(ArgDef arg, std::string help) {
    arg.help = std::move(help);
    return arg;
}

// Shared by format and to-yaml, so both offer the same three widths with the same defaults. Both
// reader functions fetch them in this order.
void add_width_options(CommandDef& command) {
    command.args.push_back(
        width_option("line_width", "line-width", "LINE_WIDTH", render_default_line_width()));
    command.args.push_back(
        width_option("prose_width", "prose-width", "PROSE_WIDTH", render_default_column_72()));
    command.args.push_back(width_option("indent_width", "indent-width", "INDENT_WIDTH",
                                        render_default_indent_width()));
}

CommandDef format_command() {
    CommandDef format;
    format.name = "format";
    format.args.push_back(flag("check", "check"));
    ArgDef diff = flag("diff", "diff");
    // Naming the conflict on one side is enough because the relation holds both ways; `--check
    // --diff` is refused in either order.
    diff.conflicts_with = {"check"};
    format.args.push_back(diff);
    format.args.push_back(flag("diagnostics", "diagnostics"));
    ArgDef verify = with_help(flag("verify", "verify"),
                              "Reparse changed YAML and reject invalid or value-changing output");
    // The flag is still parsed and read into the format record like the others.
    verify.hidden = true;
    format.args.push_back(verify);
    format.args.push_back(path_option("stdin_file_path", "stdin-file-path"));
    format.args.push_back(path_option("config", "config"));
    ArgDef wrap = option("wrap", "wrap", "WRAP", ValueParser::Wrap);
    // With this default a wrap value is present even when the user typed none, which is why
    // wrap_from_command_line asks for the value's source instead of its presence.
    wrap.default_text = "72";
    format.args.push_back(wrap);
    // The default appears only in the help text. No default_text is set, so an omitted option
    // reaches the record as an empty optional, and the runner can tell it from a typed `fit`.
    format.args.push_back(
        with_help(option("table_widths", "table-widths", "TABLE_WIDTHS", ValueParser::TableWidths),
                  "Table widths: fit contents or preserve source widths [default: fit]"));
    format.args.push_back(flag("canonical", "canonical"));
    format.args.push_back(flag("preserve_footnotes", "preserve-footnotes"));
    add_width_options(format);
    format.args.push_back(flag("compact", "compact"));
    format.args.push_back(flag("skip_embedded_formatters", "skip-embedded-formatters"));
    format.args.push_back(paths_argument(""));
    return format;
}

CommandDef to_yaml_command() {
    CommandDef to_yaml;
    to_yaml.name = "to-yaml";
    to_yaml.about = "Convert JSON-family input from stdin to formatted YAML";
    // Input comes from stdin, so the path can't be left out here, unlike in format.
    to_yaml.args.push_back(required(path_option("stdin_file_path", "stdin-file-path")));
    to_yaml.args.push_back(path_option("config", "config"));
    add_width_options(to_yaml);
    to_yaml.args.push_back(flag("compact", "compact"));
    return to_yaml;
}

ArgDef stdin_filename_option() {
    ArgDef option = required(path_option("stdin_filename", "stdin-filename", "STDIN_FILENAME"));
    // Lets `--stdin-filename -x.md` work; otherwise the parser would not accept a word starting
    // with "-" as the value.
    option.takes_dash_value = true;
    return option;
}

// The help text is a parameter because smudge shows none, while the setup-type commands explain
// the column. The default of 72 is the same for all users of this option.
ArgDef column_option(std::string help) {
    return with_help(width_option("markdown_wrap_at_column", "markdown-wrap-at-column",
                                  "MARKDOWN_WRAP_AT_COLUMN", render_default_column_72()),
                     std::move(help));
}

ArgDef repo_option() {
    return with_help(path_option("repo", "repo"), kRepoHelp);
}

ArgDef tovrin_option() {
    return with_help(path_option("tovrin", "tovrin"), kTovrinHelp);
}

CommandDef subcommand(std::string name, std::string about) {
    CommandDef command;
    command.name = std::move(name);
    command.about = std::move(about);
    return command;
}

} // namespace

// Only the name is set here; configure_cli_command leaves it alone, so a caller that configures
// its own definition must name it.
CommandDef build_cli_command() {
    CommandDef command;
    command.name = "tovrin";
    configure_cli_command(command);
    return command;
}

// Appends subcommands to whatever the definition already holds, so calling it twice on one
// definition would list each of them twice.
void configure_cli_command(CommandDef& command) {
    add_cli_subcommands(command);
    command.subcommand_required = true;
    command.help_when_no_arguments = true;
    command.about = kAbout;
    // The conversion to std::string is needed because a character pointer and a literal can't be
    // joined with +.
    command.long_about =
        std::string(kAbout) + "\n\nRun `tovrin <COMMAND> --help` for command-level help.";
    command.styles = cli_help_styles();
}

void add_cli_subcommands(CommandDef& command) {
    command.subcommands.push_back(format_command());
    command.subcommands.push_back(to_yaml_command());
    CommandDef git_filter;
    git_filter.name = "git-filter";
    // Fills the local definition completely before it is moved into the parent's list below.
    add_git_filter_subcommands(git_filter);
    git_filter.subcommand_required = true;
    git_filter.help_when_no_arguments = true;
    git_filter.about = "Git clean/smudge filter helpers for Markdown files";
    git_filter.long_about = kGitFilterLongAbout;
    command.subcommands.push_back(std::move(git_filter));
}

// Each command is built as a local first and moved into the parent at the end. The names must
// match those tested in read_git_filter, or a command would parse and then be reported as
// unrecognized.
void add_git_filter_subcommands(CommandDef& git_filter) {
    CommandDef clean = subcommand("clean", "");
    clean.args.push_back(stdin_filename_option());

    CommandDef smudge = subcommand("smudge", "");
    smudge.args.push_back(stdin_filename_option());
    smudge.args.push_back(column_option(""));

    CommandDef adopt = subcommand("adopt", "Adopt the tovrin Git filter for a shared repository");
    adopt.args = {repo_option(), tovrin_option(), column_option(kColumnHelp),
                  paths_argument(kGitPathsHelp)};

    CommandDef join =
        subcommand("join", "Join a repository that has already adopted the tovrin Git filter");
    join.args = {repo_option(), tovrin_option(), column_option(kColumnHelp)};

    CommandDef check =
        subcommand("check", "Check committed tovrin Git filter blobs round-trip safely");
    check.args = {repo_option(), column_option(kColumnHelp)};

    CommandDef setup = subcommand("setup", "Configure the tovrin Git filter in a repository");
    setup.args = {repo_option(), tovrin_option(), column_option(kColumnHelp),
                  paths_argument(kGitPathsHelp)};

    CommandDef teardown =
        subcommand("teardown", "Remove the local tovrin Git filter setup from a repository");
    teardown.args = {repo_option()};

    // The loop runs over pointers because elements of a braced list are const and could only be
    // copied. The order here sets the order in help; the locals are moved-from afterwards.
    for (CommandDef* command : {&clean, &smudge, &adopt, &join, &check, &setup, &teardown}) {
        git_filter.subcommands.push_back(std::move(*command));
    }
}

// Header and usage share one style. The context role gets a default-constructed style, whereas
// context_value is explicitly left without one.
HelpStyles cli_help_styles() {
    HelpStyles styles;
    styles.header = TextStyle{94, true};
    styles.error = TextStyle{31, true};
    styles.usage = TextStyle{94, true};
    styles.literal = TextStyle{36, true};
    styles.placeholder = TextStyle{90, false};
    styles.valid = TextStyle{32, false};
    styles.invalid = TextStyle{33, false};
    styles.context = TextStyle{};
    styles.context_value = std::nullopt;
    return styles;
}

// Returns a reference to a function-local static, which is built on first use and outlives the
// callers. The default in ToYamlArgs repeats this number, so change both together.
const std::string& render_default_line_width() {
    static const std::string text = std::to_string(80);
    return text;
}

// Serves both the prose width and the Markdown wrap column, so a change moves both. The default of
// `--wrap` is a separate literal in format_command and would not follow.
const std::string& render_default_column_72() {
    static const std::string text = std::to_string(72);
    return text;
}

// Matches the indent default in ToYamlArgs, which the parsed value overwrites.
const std::string& render_default_indent_width() {
    static const std::string text = std::to_string(2);
    return text;
}

} // namespace tovrin::cli
