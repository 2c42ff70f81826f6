// A reader of Git configuration text that finds the value of one variable,
// parsed the way Git parses its configuration files: "[section]" and
// "[section "subsection"]" headers, case-insensitive section and variable
// names, "name = value" lines with "#" and ";" comments, double quotes,
// the escapes \" \\ \n \t \b and a backslash before a line break to go on
// on the next line. The last assignment wins.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

struct GitConfigLookup {
    // The value of the last assignment read.
    std::optional<std::string> value;
    // Where Git would refuse the file: a line it cannot parse, or the
    // variable given without "=" and value. Reading stopped there; an
    // assignment before it still counts.
    std::optional<std::size_t> bad_line;
    bool missing_value = false; // the bad line names the variable but gives no value
};

// Finds the variable `key`, written in lower case as "section.name"
// (for example "core.excludesfile"), in the text of one configuration file.
// Variables of a subsection ("[core "x"]") are not the section's own.
GitConfigLookup find_git_config_value(std::string_view text, std::string_view key);

} // namespace tovrin
