// The definition of tovrin's command line: the top-level command, `format`,
// `to-yaml` and `git-filter` with its seven subcommands, and the help colours.
#pragma once

#include "cli/command_def.h"
#include "cli/styled_text.h"

#include <string>

namespace tovrin::cli {

// The complete definition: `tovrin` completed by configure_cli_command.
CommandDef build_cli_command();

// Adds to the bare top-level command its subcommands, settings, about texts
// and help styles.
void configure_cli_command(CommandDef& command);

// Adds `format`, `to-yaml` and `git-filter`, in display order.
void add_cli_subcommands(CommandDef& command);

// Adds `clean`, `smudge`, `adopt`, `join`, `check`, `setup` and `teardown`.
void add_git_filter_subcommands(CommandDef& git_filter);

HelpStyles cli_help_styles();

// The default texts of the width and column options, rendered from their
// integers once per process.
const std::string& render_default_line_width();
const std::string& render_default_column_72();
const std::string& render_default_indent_width();

} // namespace tovrin::cli
