/*
 * Looks up parsed values by argument id and hands them out by move. The typed take functions share
 * one template, which finds the entry, checks the stored alternative and empties it, so a value
 * can be taken once and a second take answers none. The source of a value is reported only while
 * the value is still there, so it has to be asked for before the take.
 */
#include "cli/arg_matches.h"

#include "core/internal_error.h"

namespace tovrin::cli {

namespace {

// Names of the ArgValue alternatives, in order, for mismatch messages.
constexpr const char* kValueTypeNames[] = {
    "a flag",          "a path",
    "a list of paths", "an unsigned integer",
    "a wrap mode",     "a table-widths value",
};

// wanted_index must be the position of T in ArgValue; it serves only to name the type in the
// message, so 2 goes with PathList and prints "a list of paths".
template <typename T>
std::optional<T> take_as(ArgMatches& matches, std::string_view id, std::size_t wanted_index) {
    MatchedArg* matched = matches.find(id);
    if (matched == nullptr || !matched->value) {
        return std::nullopt;
    }
    if (!std::holds_alternative<T>(*matched->value)) {
        internal_error("Mismatch between definition and access of `" + std::string(id) +
                       "`. Could not take " + kValueTypeNames[wanted_index] + " from " +
                       kValueTypeNames[matched->value->index()]);
    }
    T value = std::move(std::get<T>(*matched->value));
    // Moving out leaves the optional engaged around a moved-from value; the reset is what makes
    // later lookups see none.
    matched->value.reset();
    return value;
}

} // namespace

const MatchedArg* ArgMatches::find(std::string_view id) const {
    for (const MatchedArg& arg : args) {
        if (arg.id == id) {
            return &arg;
        }
    }
    return nullptr;
}

MatchedArg* ArgMatches::find(std::string_view id) {
    for (MatchedArg& arg : args) {
        if (arg.id == id) {
            return &arg;
        }
    }
    return nullptr;
}

std::optional<ValueSource> ArgMatches::source_of(std::string_view id) const {
    const MatchedArg* matched = find(id);
    if (matched == nullptr || !matched->value) {
        return std::nullopt;
    }
    return matched->source;
}

std::optional<bool> take_flag(ArgMatches& matches, std::string_view id) {
    return take_as<bool>(matches, id, 0);
}

std::optional<std::string> take_path(ArgMatches& matches, std::string_view id) {
    return take_as<std::string>(matches, id, 1);
}

std::optional<PathList> take_paths(ArgMatches& matches, std::string_view id) {
    return take_as<PathList>(matches, id, 2);
}

std::optional<std::uint64_t> take_positive_integer(ArgMatches& matches, std::string_view id) {
    return take_as<std::uint64_t>(matches, id, 3);
}

std::optional<WrapMode> take_wrap_mode(ArgMatches& matches, std::string_view id) {
    return take_as<WrapMode>(matches, id, 4);
}

std::optional<TableWidths> take_table_widths(ArgMatches& matches, std::string_view id) {
    return take_as<TableWidths>(matches, id, 5);
}

} // namespace tovrin::cli
