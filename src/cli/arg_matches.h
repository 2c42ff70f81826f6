// The parsed values of one command line: for each argument id its typed value
// (or none) and whether it came from the command line or from its default,
// and the selected subcommand with its own parsed values.
#pragma once

#include "core/options.h"
#include "core/wrap_mode.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tovrin::cli {

enum class ValueSource : std::uint8_t {
    Default,
    CommandLine,
};

// Paths are kept as the raw bytes of the argument.
using PathList = std::vector<std::string>;
using ArgValue = std::variant<bool, std::string, PathList, std::uint64_t, WrapMode, TableWidths>;

struct MatchedArg {
    std::string id;
    std::optional<ArgValue> value; // none: absent without a default, or taken
    ValueSource source = ValueSource::Default;
};

struct ArgMatches {
    std::vector<MatchedArg> args;
    std::string subcommand_name; // empty when no subcommand was selected
    std::unique_ptr<ArgMatches> subcommand;

    const MatchedArg* find(std::string_view id) const;
    MatchedArg* find(std::string_view id);
    // Where the value of id came from; none when it has no value.
    std::optional<ValueSource> source_of(std::string_view id) const;
};

// Each take_ function moves the value of id out of the matches; none when
// there is none. A value of another type than asked for is a mismatch between
// the definition and its reader, an internal error.
std::optional<bool> take_flag(ArgMatches& matches, std::string_view id);
std::optional<std::string> take_path(ArgMatches& matches, std::string_view id);
std::optional<PathList> take_paths(ArgMatches& matches, std::string_view id);
std::optional<std::uint64_t> take_positive_integer(ArgMatches& matches, std::string_view id);
std::optional<WrapMode> take_wrap_mode(ArgMatches& matches, std::string_view id);
std::optional<TableWidths> take_table_widths(ArgMatches& matches, std::string_view id);

} // namespace tovrin::cli
