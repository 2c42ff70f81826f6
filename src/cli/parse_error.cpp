/*
 * Builds the help displays and usage errors that are returned in place of parsed values. A usage
 * error starts with error_head, gains its message and, for unknown words, a tip if there are
 * similar ones, and goes through finish for the shared tail. Refused words are marked Invalid and
 * suggested ones Valid; these are only roles, turned into colour or plain text at rendering. Help
 * displays take their text from help_text, and read_failure stands apart with neither head nor
 * tail.
 */
#include "cli/parse_error.h"

namespace tovrin::cli {

namespace {

StyledText error_head() {
    StyledText text;
    text.add("error:", TextRole::Error);
    text.add(" ");
    return text;
}

// The end of every usage error: the usage line for errors about the shape of
// the command line, then the pointer to the help option.
ParseError finish(ParseErrorKind kind, StyledText text, const CommandPath* usage_of) {
    text.add("\n");
    // A null path leaves out the usage line, as for missing_value_error and invalid_value_error,
    // which concern an argument's value and not the shape of the command line.
    if (usage_of != nullptr) {
        text.add("\n");
        text.append(usage_line(*usage_of));
        text.add("\n");
    }
    text.add("\nFor more information, try '");
    text.add("--help", TextRole::Literal);
    text.add("'.\n");
    return ParseError{kind, std::move(text)};
}

// Must run before finish, since it continues a message whose line is still open. One match for
// `subcommand` reads `a similar subcommand exists: 'adopt'`; two read `some similar subcommands
// exist: 'check', 'clean'`. No match leaves the text untouched.
void add_tip(StyledText& text, std::string_view kind_word,
             const std::vector<std::string>& similar) {
    if (similar.empty()) {
        return;
    }
    text.add("\n\n  ");
    text.add("tip:", TextRole::Valid);
    if (similar.size() == 1) {
        text.add(" a similar " + std::string(kind_word) + " exists: '");
        text.add(similar.front(), TextRole::Valid);
        text.add("'");
        return;
    }
    text.add(" some similar " + std::string(kind_word) + "s exist: ");
    for (std::size_t i = 0; i < similar.size(); ++i) {
        if (i > 0) {
            text.add(", ");
        }
        text.add("'");
        text.add(similar[i], TextRole::Valid);
        text.add("'");
    }
}

} // namespace

ParseError help_display(const CommandPath& path, bool long_help) {
    return ParseError{ParseErrorKind::DisplayHelp, help_text(path, long_help)};
}

// Uses the short listing and, although it holds help, counts as a failure: its kind sends it to
// standard error with status 2.
ParseError help_on_missing_arguments(const CommandPath& path) {
    return ParseError{ParseErrorKind::DisplayHelpOnMissingArguments, help_text(path, false)};
}

ParseError unknown_argument_error(const CommandPath& path, const std::string& word,
                                  const std::vector<std::string>& similar) {
    StyledText text = error_head();
    text.add("unexpected argument '");
    text.add(word, TextRole::Invalid);
    text.add("' found");
    add_tip(text, "argument", similar);
    return finish(ParseErrorKind::UnknownArgument, std::move(text), &path);
}

// The caller's wording is added as one unstyled piece. The kind is the same as for
// unknown_argument_error, so code that tests the kind cannot tell the two apart.
ParseError unexpected_argument_message(const CommandPath& path, const std::string& message) {
    StyledText text = error_head();
    text.add(message);
    return finish(ParseErrorKind::UnknownArgument, std::move(text), &path);
}

ParseError unrecognized_subcommand_error(const CommandPath& path, const std::string& word,
                                         const std::vector<std::string>& similar) {
    StyledText text = error_head();
    text.add("unrecognized subcommand '");
    text.add(word, TextRole::Invalid);
    text.add("'");
    add_tip(text, "subcommand", similar);
    return finish(ParseErrorKind::UnrecognizedSubcommand, std::move(text), &path);
}

ParseError missing_subcommand_error(const CommandPath& path) {
    StyledText text = error_head();
    text.add("a subcommand is required but one was not provided");
    return finish(ParseErrorKind::MissingSubcommand, std::move(text), &path);
}

ParseError missing_value_error(const ArgDef& arg) {
    StyledText text = error_head();
    text.add("a value is required for '");
    text.append(arg_display(arg, TextRole::Literal));
    text.add("' but none was supplied");
    return finish(ParseErrorKind::MissingValue, std::move(text), nullptr);
}

ParseError unexpected_value_error(const CommandPath& path, const std::string& value,
                                  const std::string& flag) {
    StyledText text = error_head();
    text.add("unexpected value '");
    text.add(value, TextRole::Invalid);
    text.add("' for '");
    text.add(flag, TextRole::Literal);
    text.add("' found; no more were expected");
    return finish(ParseErrorKind::UnexpectedValue, std::move(text), &path);
}

ParseError invalid_value_error(const ArgDef& arg, const std::string& value,
                               const std::string& message) {
    StyledText text = error_head();
    text.add("invalid value '");
    text.add(value, TextRole::Invalid);
    text.add("' for '");
    text.append(arg_display(arg, TextRole::Literal));
    text.add("': " + message);
    return finish(ParseErrorKind::InvalidValue, std::move(text), nullptr);
}

// The message does not quote the offending argument, so its invalid bytes do not enter the text.
ParseError invalid_utf8_error(const CommandPath& path) {
    StyledText text = error_head();
    text.add("invalid UTF-8 was detected in one or more arguments");
    return finish(ParseErrorKind::InvalidUtf8, std::move(text), &path);
}

// Lists the arguments in the order given, each on its own indented line. The caller should pass at
// least one; with none, the heading would stand alone.
ParseError missing_required_error(const CommandPath& path,
                                  const std::vector<const ArgDef*>& missing) {
    StyledText text = error_head();
    text.add("the following required arguments were not provided:");
    for (const ArgDef* arg : missing) {
        text.add("\n  ");
        text.append(arg_display(*arg, TextRole::Valid));
    }
    return finish(ParseErrorKind::MissingRequired, std::move(text), &path);
}

// The order of the two matters: first is marked Invalid as the one refused, second Literal as the
// one it clashes with.
ParseError conflict_error(const CommandPath& path, const ArgDef& first, const ArgDef& second) {
    StyledText text = error_head();
    text.add("the argument '");
    text.append(arg_display(first, TextRole::Invalid));
    text.add("' cannot be used with '");
    text.append(arg_display(second, TextRole::Literal));
    text.add("'");
    return finish(ParseErrorKind::Conflict, std::move(text), &path);
}

ParseError repeated_error(const CommandPath& path, const ArgDef& arg) {
    StyledText text = error_head();
    text.add("the argument '");
    text.append(arg_display(arg, TextRole::Invalid));
    text.add("' cannot be used multiple times");
    return finish(ParseErrorKind::Repeated, std::move(text), &path);
}

// Bypasses error_head and finish, so the result has no styled parts, usage line or help pointer.
// It therefore adds the final line break itself, which ParseError expects of its text; the status
// is still 2.
ParseError read_failure(const std::string& message) {
    StyledText text;
    text.add("error: " + message + "\n");
    return ParseError{ParseErrorKind::ReadFailure, std::move(text)};
}

} // namespace tovrin::cli
