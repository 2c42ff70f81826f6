/*
 * Turns the words of a command line into ArgMatches, or into a ParseError, which is also how help
 * displays are returned. One cursor walks the words, and options that need a value advance it too.
 * A subcommand name closes the current level, checking conflicts and required arguments and
 * filling defaults, before a fresh level replaces it; a parent's options must therefore stand
 * before the subcommand name. The level the words end in is closed last. The first error found
 * ends the parse.
 */
#include "cli/arg_parser.h"

#include "cli/similar_names.h"
#include "cli/value_parsers.h"
#include "core/internal_error.h"
#include "core/utf8.h"

#include <algorithm>
#include <filesystem>

namespace tovrin::cli {

namespace {

// A lone "-" counts too, so callers that accept it as an ordinary word exclude it themselves.
bool starts_with_dash(const std::string& word) {
    return !word.empty() && word.front() == '-';
}

// "check" for "--check" and for "--check=yes".
std::string long_name_part(const std::string& word) {
    // The search starts past the two dashes, which the word must have: in "--check=yes" the sign
    // is at 7, so the name is 7 - 2 = 5 bytes long.
    const std::size_t equals = word.find('=', 2);
    return word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
}

// The parse of one command level: its definition, its values and the ids of
// the arguments given on the command line, in the order they were given.
struct Level {
    CommandPath path;
    ArgMatches* matches = nullptr;
    // Points into the command definitions, which must stay in place while the parse runs.
    std::vector<const ArgDef*> given;
    // Set by any word of this level, even "--", so that help for missing arguments shows only when
    // the level got no word at all.
    bool saw_word = false;

    const CommandDef& command() const { return path.leaf(); }
    // Compares addresses, not ids: arg must be the object in the definition, not a copy of it.
    bool was_given(const ArgDef& arg) const {
        return std::find(given.begin(), given.end(), &arg) != given.end();
    }
};

// level_.matches starts out pointing at the parser's own result_, so a parser must not be copied
// or moved once built. It keeps only a reference to the arguments, and run moves the result out,
// so it is good for one call.
class Parser {
public:
    Parser(const CommandDef& root, const std::vector<std::string>& arguments)
        : arguments_(arguments) {
        level_.path.program_name = program_name_from(arguments, root);
        level_.path.commands.push_back(&root);
        level_.matches = &result_;
    }

    Expected<ArgMatches, ParseError> run() {
        if (auto error = parse_words()) {
            return unexpected(std::move(*error));
        }
        // Parent levels were closed when their subcommand was entered; this closes the one still
        // open.
        if (auto error = finish_level(false)) {
            return unexpected(std::move(*error));
        }
        return std::move(result_);
    }

private:
    std::optional<ParseError> parse_words() {
        bool only_positional = false;
        while (next_ < arguments_.size()) {
            const std::string& word = arguments_[next_++];
            level_.saw_word = true;
            // Only the first "--" is a separator; after it, a second "--" is a bare word like the
            // rest.
            if (!only_positional && word == "--") {
                only_positional = true;
                continue;
            }
            std::optional<ParseError> error;
            // A lone "-" and an empty word fail both dash tests and go on as bare words.
            if (!only_positional && word.size() > 2 && word.starts_with("--")) {
                error = parse_long(word);
            } else if (!only_positional && word.size() > 1 && word.front() == '-') {
                if (word == "-h") {
                    return help_display(level_.path, false);
                }
                return unknown_argument_error(level_.path, lossy_utf8(word), {});
            } else {
                error = parse_bare_word(word, only_positional);
            }
            if (error) {
                return error;
            }
        }
        return std::nullopt;
    }

    std::optional<ParseError> parse_long(const std::string& word) {
        const std::size_t equals = word.find('=', 2);
        const std::string name = long_name_part(word);
        std::optional<std::string> attached;
        if (equals != std::string::npos) {
            // Splits at the first equals sign: "--name=a=b" attaches "a=b", and "--name=" attaches
            // an empty text, which is not the same as no attached value.
            attached = word.substr(equals + 1);
        }
        if (name == "help") {
            if (attached) {
                return unexpected_value_error(level_.path, lossy_utf8(*attached), "--help");
            }
            return help_display(level_.path, true);
        }
        const ArgDef* arg = find_arg_by_long(level_.command(), name);
        if (arg == nullptr) {
            return unknown_long_error(name);
        }
        // Tested before the value is looked at, so a repeated option is reported as repeated even
        // when its second value is bad.
        if (level_.was_given(*arg)) {
            return repeated_error(level_.path, *arg);
        }
        if (arg->kind == ArgKind::Flag) {
            if (attached) {
                return unexpected_value_error(level_.path, lossy_utf8(*attached),
                                              "--" + arg->long_name);
            }
            record(*arg, ArgValue(true));
            return std::nullopt;
        }
        if (!attached) {
            if (next_ >= arguments_.size()) {
                return missing_value_error(*arg);
            }
            const std::string& next = arguments_[next_];
            // A lone "-" is accepted as a value. With takes_dash_value set, whatever word comes
            // next is taken, even "--help" or "--".
            if (starts_with_dash(next) && next != "-" && !arg->takes_dash_value) {
                // Not a value. A word this command knows leaves the option
                // without one; any other is reported as the stray word it is.
                if (is_known_dash_word(next)) {
                    return missing_value_error(*arg);
                }
                return unknown_dash_word_error(next);
            }
            attached = next;
            // Steps past the value so that the main loop does not read it again as a word of its
            // own.
            ++next_;
        }
        auto value = convert_value(*arg, *attached);
        if (!value) {
            return std::move(value.error());
        }
        record(*arg, std::move(*value));
        return std::nullopt;
    }

    std::optional<ParseError> parse_bare_word(const std::string& word, bool only_positional) {
        const CommandDef& command = level_.command();
        if (!command.subcommands.empty()) {
            // After "--" a word can no longer select a subcommand, so a command that has
            // subcommands has no use for it.
            if (only_positional) {
                return unknown_argument_error(level_.path, lossy_utf8(word), {});
            }
            // Tested ahead of the lookup, so a defined subcommand of the same name would not be
            // reached from here.
            if (word == kHelpCommandName) {
                return parse_help_command();
            }
            const CommandDef* sub = find_subcommand(command, word);
            if (sub == nullptr) {
                return unrecognized_subcommand_error(
                    level_.path, lossy_utf8(word),
                    similar_names(lossy_utf8(word), subcommand_names(command)));
            }
            return enter_subcommand(*sub);
        }
        const ArgDef* positional = find_positional(command);
        if (positional == nullptr) {
            return unknown_argument_error(level_.path, lossy_utf8(word), {});
        }
        if (word.empty()) {
            return missing_value_error(*positional);
        }
        // Defaults are added only when the level closes, so an entry found here came from an
        // earlier word and holds a PathList. Words a, b and c thus end as one entry with three
        // paths, and the positional is recorded as given once.
        MatchedArg* matched = level_.matches->find(positional->id);
        if (matched == nullptr) {
            record(*positional, ArgValue(PathList{word}));
        } else {
            std::get<PathList>(*matched->value).push_back(word);
        }
        return std::nullopt;
    }

    // `help` followed by command names shows the long help of the command
    // they name, starting from the current one.
    ParseError parse_help_command() {
        // The current level is not closed on this path, so a missing required option does not
        // stand in the way of help. target grows with each command name, while help_path stays
        // fixed for errors and help about the help command itself.
        CommandPath target = level_.path;
        CommandPath help_path = level_.path;
        help_path.commands.push_back(&help_command_definition());
        while (next_ < arguments_.size()) {
            const std::string& word = arguments_[next_++];
            // The help command lists the help flag among its options, so the
            // flag shows the help command's own help.
            if (word == "-h" || word == "--help") {
                return help_display(help_path, word == "--help");
            }
            if (starts_with_dash(word) && word != "-") {
                return unknown_argument_error(help_path, lossy_utf8(word), {});
            }
            const CommandDef& current = target.leaf();
            if (word == kHelpCommandName && !current.subcommands.empty()) {
                target.commands.push_back(&help_command_definition());
                continue;
            }
            const CommandDef* sub = find_subcommand(current, word);
            if (sub == nullptr) {
                return unrecognized_subcommand_error(
                    target, lossy_utf8(word),
                    similar_names(lossy_utf8(word), subcommand_names(current)));
            }
            target.commands.push_back(sub);
        }
        // With no names after the help word, target is still the current command, and its long
        // help is shown.
        return help_display(target, true);
    }

    std::optional<ParseError> enter_subcommand(const CommandDef& sub) {
        // The parent is checked first, so its own errors are reported before any word of the
        // subcommand is read.
        if (auto error = finish_level(true)) {
            return error;
        }
        ArgMatches* parent = level_.matches;
        parent->subcommand_name = sub.name;
        parent->subcommand = std::make_unique<ArgMatches>();
        Level child;
        child.path = level_.path;
        child.path.commands.push_back(&sub);
        child.matches = parent->subcommand.get();
        // The child copies its path from level_, so it is built in full before replacing it. Its
        // matches live on the heap, owned by the parent's, and the pointer stays valid through the
        // move.
        level_ = std::move(child);
        return std::nullopt;
    }

    // Conflicts, required options and defaults of the current level, checked
    // once all of its words are read.
    std::optional<ParseError> finish_level(bool entering_subcommand) {
        const CommandDef& command = level_.command();
        if (!entering_subcommand && !command.subcommands.empty()) {
            // Comes before the required check, so an empty command line gets help rather than an
            // error about a missing subcommand.
            if (!level_.saw_word && command.help_when_no_arguments) {
                return help_on_missing_arguments(level_.path);
            }
            if (command.subcommand_required) {
                return missing_subcommand_error(level_.path);
            }
        }
        // Only arguments from the command line are compared; defaults never conflict. Pairs are
        // tried in the order given, so with a, b and c where only b and c conflict, the error
        // names b first.
        for (const ArgDef* first : level_.given) {
            for (const ArgDef* second : level_.given) {
                if (first != second && conflicts(*first, *second)) {
                    return conflict_error(level_.path, *first, *second);
                }
            }
        }
        std::vector<const ArgDef*> missing;
        for (const ArgDef& arg : command.args) {
            // A default does not satisfy a required argument. The missing ones are gathered first
            // so that a single error can list them together.
            if (arg.required && !level_.was_given(arg)) {
                missing.push_back(&arg);
            }
        }
        if (!missing.empty()) {
            return missing_required_error(level_.path, missing);
        }
        // Runs after the checks and leaves each argument of the level with an entry, so a reader
        // can tell a default from a given value by its source.
        fill_defaults(command);
        return std::nullopt;
    }

    void fill_defaults(const CommandDef& command) {
        for (const ArgDef& arg : command.args) {
            if (level_.was_given(arg)) {
                continue;
            }
            // An option without a default still gets an entry, with no value in it, and taking it
            // answers none.
            MatchedArg matched{arg.id, std::nullopt, ValueSource::Default};
            if (arg.kind == ArgKind::Flag) {
                matched.value = ArgValue(false);
            } else if (arg.default_text) {
                matched.value = default_value(arg);
            }
            level_.matches->args.push_back(std::move(matched));
        }
    }

    static ArgValue default_value(const ArgDef& arg) {
        if (arg.parser == ValueParser::Path) {
            return ArgValue(*arg.default_text);
        }
        auto parsed = parse_typed_value(arg.parser, *arg.default_text);
        if (!parsed) {
            // The text comes from the definition and not from the user, so a refusal here is an
            // internal error and not a ParseError.
            internal_error("default value of `" + arg.id + "` is refused: " + parsed.error());
        }
        return std::move(*parsed);
    }

    Expected<ArgValue, ParseError> convert_value(const ArgDef& arg, const std::string& text) {
        // Paths keep their raw bytes and skip the UTF-8 test below, which the other types must
        // pass before their text is parsed. An empty path counts as a missing value.
        if (arg.parser == ValueParser::Path) {
            if (text.empty()) {
                return unexpected(missing_value_error(arg));
            }
            return ArgValue(text);
        }
        if (!is_valid_utf8(text)) {
            return unexpected(invalid_utf8_error(level_.path));
        }
        auto parsed = parse_typed_value(arg.parser, text);
        if (!parsed) {
            return unexpected(invalid_value_error(arg, text, parsed.error()));
        }
        return std::move(*parsed);
    }

    void record(const ArgDef& arg, ArgValue value) {
        // Both lists must grow together: without the entry in given, a repeat would go unnoticed
        // and fill_defaults would add a second entry for the same id.
        level_.given.push_back(&arg);
        level_.matches->args.push_back(
            MatchedArg{arg.id, std::move(value), ValueSource::CommandLine});
    }

    static bool conflicts(const ArgDef& a, const ArgDef& b) {
        const auto names = [](const ArgDef& x, const ArgDef& y) {
            return std::find(x.conflicts_with.begin(), x.conflicts_with.end(), y.id) !=
                   x.conflicts_with.end();
        };
        // A conflict declared on either side is enough; the definitions need not name each other.
        return names(a, b) || names(b, a);
    }

    ParseError unknown_long_error(const std::string& name) const {
        const std::string typed = lossy_utf8(name);
        std::vector<std::string> similar;
        // Names are compared without dashes, which are put back for the tip.
        for (const std::string& candidate : similar_names(typed, long_names())) {
            similar.push_back("--" + candidate);
        }
        return unknown_argument_error(level_.path, "--" + typed, similar);
    }

    ParseError unknown_dash_word_error(const std::string& word) const {
        // Drops an attached value, so "--colr=x" is reported as "--colr" with tips, while "-x" is
        // reported whole and without any.
        if (word.size() > 2 && word.starts_with("--")) {
            return unknown_long_error(long_name_part(word));
        }
        return unknown_argument_error(level_.path, lossy_utf8(word), {});
    }

    bool is_known_dash_word(const std::string& word) const {
        if (word == "--" || word == "-h") {
            return true;
        }
        if (!word.starts_with("--")) {
            return false;
        }
        // The attached part is ignored, so a following "--check=yes" is known whenever this
        // command has an option named check.
        const std::string name = long_name_part(word);
        return name == "help" || find_arg_by_long(level_.command(), name) != nullptr;
    }

    // Candidates for a tip: the visible long names and the help option.
    std::vector<std::string> long_names() const {
        std::vector<std::string> names;
        for (const ArgDef& arg : level_.command().args) {
            // Hidden options still parse; they are only kept out of the tips.
            if (arg.kind != ArgKind::Positional && !arg.hidden) {
                names.push_back(arg.long_name);
            }
        }
        names.emplace_back("help");
        return names;
    }

    static std::vector<std::string> subcommand_names(const CommandDef& command) {
        std::vector<std::string> names;
        for (const CommandDef& sub : command.subcommands) {
            names.push_back(sub.name);
        }
        // The help name is accepted without being among the defined subcommands, so it is added by
        // hand.
        names.emplace_back(kHelpCommandName);
        return names;
    }

    const std::vector<std::string>& arguments_;
    // Word 0 is the program name. With no words at all, 1 is already past the end and the loop
    // does not run.
    std::size_t next_ = 1;
    ArgMatches result_;
    Level level_;
};

} // namespace

std::string program_name_from(const std::vector<std::string>& arguments, const CommandDef& root) {
    if (arguments.empty()) {
        return root.name;
    }
    // Only the last path component is kept: "/usr/bin/tool" gives "tool". A path ending in a slash
    // has none and falls back to the name in the definition, as does a name that is not UTF-8.
    const std::string file_name = std::filesystem::path(arguments.front()).filename().string();
    if (file_name.empty() || !is_valid_utf8(file_name)) {
        return root.name;
    }
    return file_name;
}

Expected<ArgMatches, ParseError> parse_arguments(const CommandDef& root,
                                                 const std::vector<std::string>& arguments) {
    Parser parser(root, arguments);
    return parser.run();
}

} // namespace tovrin::cli
