/*
 * Turns one comment into a DirectiveRead in stages. The hash or HTML extractor strips the comment
 * syntax and the marker, parse_directive_text splits the remaining text into tokens and picks a
 * family parser by the first word, and read_directive folds the parser's result into an outcome.
 * Family parsers usually get the tokens after the first word; the options-only and formatter-name
 * parsers get the whole list, because there the first word is itself an option or a name. The
 * first error ends the reading, and nothing is kept between calls.
 */
#include "core/directives/comments.h"

#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap_mode.h"

#include <span>
#include <string>
#include <utility>

namespace tovrin {
namespace {

// Besides the accepted families, the kind sets the default scope of a bare option list: the next
// element in YAML, the whole file elsewhere.
enum class CommentKind { Yaml, Host, Markdown };

using Tokens = std::span<const DirectiveToken>;
using FamilyResult = Expected<Directive, std::string>;

// Filled step by step while read_markdown_option walks the tokens. The default scope here is
// replaced by the caller's before the first token is read.
struct MarkdownOptions {
    DirectiveScope scope = DirectiveScope::Next;
    DirectiveState state;
};

constexpr std::string_view kDirectiveMarker = "fmt:";
// Shared by the template.delimiters family and the Markdown option of the same name, so both
// report the same mistake in the same words.
constexpr std::string_view kTwoDelimitersError =
    "fmt: template.delimiters requires exactly two quoted delimiter strings";
constexpr std::string_view kEmptyDelimiterError =
    "fmt: template.delimiters values must not be empty";

// Byte-order marks first, then white space: a mark after white space stays.
std::string_view skip_comment_lead(std::string_view comment) {
    // A loop, since several marks may stand in a row.
    while (comment.starts_with(kByteOrderMark)) {
        comment.remove_prefix(kByteOrderMark.size());
    }
    return trim_unicode_white_space_start(comment);
}

// Separates an ordinary comment (nothing) from a directive with no text (an empty view), which
// parse_directive_text later reports as an error. For example " fmt:  skip file " gives "skip
// file", and "fmt:on" reads the same as "fmt: on".
std::optional<std::string_view> text_after_marker(std::string_view body) {
    body = trim_unicode_white_space(body);
    if (!body.starts_with(kDirectiveMarker)) {
        return std::nullopt;
    }
    return trim_unicode_white_space(body.substr(kDirectiveMarker.size()));
}

FamilyResult error_of(std::string message) {
    return unexpected(std::move(message));
}

// Quotes the whole directive text and not just the token that failed.
std::string invalid_directive(std::string_view text) {
    return "invalid fmt directive: " + std::string(text);
}

// Refuses every extra token with the same message, even scope=next.
FamilyResult parse_on_directive(Tokens rest) {
    if (!rest.empty()) {
        return error_of("fmt: on does not support explicit scope");
    }
    return directive_of(DirectiveKind::On);
}

// "off" and "off scope=from-here" give the same directive, since that is the only scope it has.
// "off scope=file" is answered with "fmt: off does not support scope=file", while two or more
// extra tokens get the general message.
FamilyResult parse_off_directive(Tokens rest) {
    if (rest.empty()) {
        return directive_of(DirectiveKind::Off);
    }
    if (rest.size() == 1) {
        const std::string& token = rest[0].text;
        if (token == "scope=from-here") {
            return directive_of(DirectiveKind::Off);
        }
        // Covers scope=next and scope=file with the same words.
        if (token.starts_with("scope=")) {
            return error_of("fmt: off does not support " + token);
        }
    }
    return error_of("invalid fmt: off directive");
}

// File scope becomes a kind of its own, SkipFile, and is not stored in the scope field, so "skip
// file" and "skip scope=file" are equal. Only one extra token is allowed: "skip file scope=file"
// is an error.
FamilyResult parse_skip_directive(Tokens rest) {
    if (rest.empty()) {
        return directive_of(DirectiveKind::Skip);
    }
    if (rest.size() == 1) {
        const std::string& token = rest[0].text;
        if (token == "scope=next") {
            return directive_of(DirectiveKind::Skip);
        }
        if (token == "file" || token == "scope=file") {
            return directive_of(DirectiveKind::SkipFile);
        }
        if (token.starts_with("scope=")) {
            return error_of("fmt: skip does not support " + token);
        }
    }
    return error_of("invalid fmt: skip directive");
}

// The compact argument is true when the caller has already read "compact table" and false for
// plain "table". Tokens can only switch it on, so repeating "compact" is harmless, but
// "compact=false" matches no branch and is an error.
FamilyResult parse_table_directive(Tokens rest, bool compact) {
    for (const DirectiveToken& token : rest) {
        if (token.text == "compact" || token.text == "compact=true") {
            compact = true;
        } else if (token.text == "scope=next") {
            continue;
        } else if (token.text.starts_with("scope=")) {
            return error_of("fmt: table does not support " + token.text);
        } else {
            return error_of("invalid fmt: table directive");
        }
    }
    Directive directive = directive_of(DirectiveKind::Table);
    directive.value = compact;
    return directive;
}

// The value argument is what the first word already said, and later tokens replace it: "compact
// false" starts as true and ends as false. Scope and value tokens may come in either order, and
// the last of each wins.
FamilyResult parse_compact_directive(Tokens rest, bool value) {
    DirectiveScope scope = DirectiveScope::Next;
    for (const DirectiveToken& token : rest) {
        if (const auto scope_text = value_after(token.text, "scope=")) {
            auto parsed = parse_directive_scope(*scope_text);
            if (!parsed) {
                return error_of(std::move(parsed.error()));
            }
            scope = *parsed;
        } else if (const auto bool_text = value_after(token.text, "compact=")) {
            auto parsed = parse_directive_bool(*bool_text, "compact");
            if (!parsed) {
                return error_of(std::move(parsed.error()));
            }
            value = *parsed;
        } else if (token.text == "true" || token.text == "false") {
            value = token.text == "true";
        } else {
            return error_of("invalid fmt: compact directive");
        }
    }
    Directive directive = directive_of(DirectiveKind::Compact);
    directive.value = value;
    directive.scope = scope;
    return directive;
}

FamilyResult parse_template_delimiters_directive(Tokens rest) {
    DirectiveScope scope = DirectiveScope::Next;
    std::vector<std::string> delimiters;
    for (const DirectiveToken& token : rest) {
        // Tested before the scope prefix, so a quoted "scope=file" counts as a delimiter and not
        // as a scope.
        if (token.quoted) {
            delimiters.push_back(token.text);
        } else if (const auto scope_text = value_after(token.text, "scope=")) {
            auto parsed = parse_directive_scope(*scope_text);
            if (!parsed) {
                return error_of(std::move(parsed.error()));
            }
            scope = *parsed;
        } else {
            return error_of(std::string(kTwoDelimitersError));
        }
    }
    // Counted after the loop because a scope token may stand before, between or after the
    // delimiters. One or three quoted strings fail here.
    if (delimiters.size() != 2) {
        return error_of(std::string(kTwoDelimitersError));
    }
    if (delimiters[0].empty() || delimiters[1].empty()) {
        return error_of(std::string(kEmptyDelimiterError));
    }
    Directive directive = directive_of(DirectiveKind::TemplateDelimiters);
    directive.pair = DelimiterPair{std::move(delimiters[0]), std::move(delimiters[1])};
    directive.scope = scope;
    return directive;
}

// Reads one option token (with the two tokens after it for
// template.delimiters) into options; `index` is left on the last token used.
std::optional<std::string> read_markdown_option(Tokens tokens, std::size_t& index,
                                                MarkdownOptions& options) {
    // This reference stays on the option word even when index moves on below.
    const std::string& token = tokens[index].text;
    if (const auto scope_text = value_after(token, "scope=")) {
        auto parsed = parse_directive_scope(*scope_text);
        if (!parsed) {
            return std::move(parsed.error());
        }
        options.scope = *parsed;
    } else if (const auto wrap_text = value_after(token, "wrap=")) {
        auto parsed = parse_wrap_mode(*wrap_text);
        if (!parsed) {
            // The wrap parser's message gets its "fmt: " prefix here; the errors of the scope and
            // boolean parsers are passed on unchanged.
            return "fmt: " + parsed.error();
        }
        options.state.wrap = *parsed;
    } else if (const auto widths_text = value_after(token, "table-widths=")) {
        if (*widths_text != "fit" && *widths_text != "preserve") {
            return std::string("fmt: table-widths must be fit or preserve");
        }
        // Yes stands for preserve and No for fit; markdown_options_for_state relies on this
        // mapping.
        options.state.table_widths = tri_state_of(*widths_text == "preserve");
    } else if (token == "canonical") {
        options.state.canonical = TriState::Yes;
    } else if (const auto canonical_text = value_after(token, "canonical=")) {
        auto parsed = parse_directive_bool(*canonical_text, "canonical");
        if (!parsed) {
            return std::move(parsed.error());
        }
        options.state.canonical = tri_state_of(*parsed);
    } else if (const auto footnotes_text = value_after(token, "footnotes=")) {
        const std::optional<TriState> footnotes = directive_footnotes_value(*footnotes_text);
        if (!footnotes) {
            return std::string("invalid fmt: footnotes option");
        }
        options.state.footnotes = *footnotes;
    } else if (token == "markdown") {
        // The keyword itself changes nothing among the options.
    } else if (token == "template.delimiters") {
        // The size test must come first, as it keeps the two reads after it in range. With three
        // tokens, index 0 passes (2 is less than 3), but index 1 fails (3 is not) before a token
        // past the end is touched.
        if (index + 2 >= tokens.size() || !tokens[index + 1].quoted || !tokens[index + 2].quoted) {
            return std::string(kTwoDelimitersError);
        }
        const std::string& open = tokens[index + 1].text;
        const std::string& close = tokens[index + 2].text;
        if (open.empty() || close.empty()) {
            return std::string(kEmptyDelimiterError);
        }
        // Appended, so several pairs in one directive add up, whereas the other options keep only
        // their last value.
        options.state.delimiters.push_back(DelimiterPair{open, close});
        // Skips the two delimiters; the ++index of the calling loop then moves to the token after
        // them.
        index += 2;
    } else {
        return "invalid fmt directive option: " + token;
    }
    return std::nullopt;
}

// Walks by index and not by range, because read_markdown_option may use up three tokens at once.
// An explicit scope token overrides default_scope wherever it stands in the list.
Expected<MarkdownOptions, std::string>
parse_markdown_directive_options(Tokens tokens, DirectiveScope default_scope) {
    MarkdownOptions options;
    options.scope = default_scope;
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        if (std::optional<std::string> error = read_markdown_option(tokens, index, options)) {
            return unexpected(std::move(*error));
        }
    }
    return options;
}

// Leaves out state.markdown, which is the mark that parse_markdown_directive sets after this check
// and not something an option sets. A new option with its own state field has to be added here, or
// a file-wide markdown directive holding only that option would be rejected.
bool state_sets_an_option(const DirectiveState& state) {
    return state.wrap.has_value() || !state.delimiters.empty() || state.formatter.has_value() ||
           state.compact != TriState::Unset || state.table_widths != TriState::Unset ||
           state.canonical != TriState::Unset || state.footnotes != TriState::Unset ||
           state.table != TriState::Unset;
}

// Beyond the next element a markdown directive marks nothing as Markdown, so
// without an option it would have no effect at all.
std::optional<std::string> check_markdown_scope_options(const MarkdownOptions& options) {
    if (options.scope == DirectiveScope::Next || state_sets_an_option(options.state)) {
        return std::nullopt;
    }
    // Next has already returned above, so whatever is not File is printed as from-here.
    const std::string_view scope = options.scope == DirectiveScope::File ? "file" : "from-here";
    return "fmt: markdown with scope=" + std::string(scope) + " requires at least one option";
}

Directive markdown_directive_of(MarkdownOptions options) {
    Directive directive = directive_of(DirectiveKind::Markdown);
    directive.state = std::move(options.state);
    directive.scope = options.scope;
    return directive;
}

FamilyResult parse_markdown_directive(Tokens rest) {
    auto options = parse_markdown_directive_options(rest, DirectiveScope::Next);
    if (!options) {
        return error_of(std::move(options.error()));
    }
    // Has to follow the reading of all tokens, since the scope may come after the options, as in
    // "markdown canonical scope=file".
    if (std::optional<std::string> error = check_markdown_scope_options(*options)) {
        return error_of(std::move(*error));
    }
    // Only a directive for the next element marks its target as Markdown; wider scopes just carry
    // their options.
    if (options->scope == DirectiveScope::Next) {
        options->state.markdown = TriState::Yes;
    }
    return markdown_directive_of(std::move(*options));
}

// Options without the "markdown" keyword: no scope check, and the target is
// not marked as Markdown.
FamilyResult parse_options_only_directive(Tokens tokens, DirectiveScope default_scope) {
    auto options = parse_markdown_directive_options(tokens, default_scope);
    if (!options) {
        return error_of(std::move(options.error()));
    }
    return markdown_directive_of(std::move(*options));
}

// Needs at least one token. The name is taken as it stands, without a check that such a formatter
// exists. Only scope=next may follow, as it repeats the default: "name scope=file" gives "fmt:
// name does not support scope=file".
FamilyResult parse_formatter_name_directive(Tokens tokens, std::string_view text) {
    const std::string& name = tokens[0].text;
    for (const DirectiveToken& token : tokens.subspan(1)) {
        if (token.text == "scope=next") {
            continue;
        }
        if (const auto scope = value_after(token.text, "scope=")) {
            return error_of("fmt: " + name + " does not support scope=" + std::string(*scope));
        }
        return error_of(invalid_directive(text));
    }
    Directive directive = directive_of(DirectiveKind::Formatter);
    directive.name = name;
    return directive;
}

// Accepts at most one name, before or after scope=next; a second one is an error. Without a name
// the directive asks for "default".
FamilyResult parse_embedded_directive(Tokens rest, std::string_view text) {
    std::optional<std::string> name;
    for (const DirectiveToken& token : rest) {
        if (token.text == "scope=next") {
            continue;
        }
        if (const auto scope = value_after(token.text, "scope=")) {
            return error_of("fmt: embedded does not support scope=" + std::string(*scope));
        }
        if (name) {
            return error_of(invalid_directive(text));
        }
        name = token.text;
    }
    Directive directive = directive_of(DirectiveKind::Formatter);
    directive.name = name.value_or("default");
    return directive;
}

// Chooses the family by the first word; which families a comment kind
// accepts differs (table and compact are YAML-only, Markdown has no
// formatters).
FamilyResult parse_directive_text(std::string_view text, CommentKind kind) {
    // Owns the tokens that the spans and the first-word reference below point into, so it must
    // live until the family parser returns. The parsers copy the strings they keep.
    auto tokenized = tokenize_directive(text);
    if (!tokenized) {
        return error_of(std::move(tokenized.error()));
    }
    // Must come before subspan(1) and tokens[0], which need at least one token.
    if (tokenized->empty()) {
        return error_of("invalid fmt directive: empty");
    }
    const Tokens tokens(*tokenized);
    const Tokens rest = tokens.subspan(1);
    const std::string& first = tokens[0].text;
    const bool yaml = kind == CommentKind::Yaml;

    if (first == "on") {
        return parse_on_directive(rest);
    }
    if (first == "off") {
        return parse_off_directive(rest);
    }
    if (first == "skip") {
        return parse_skip_directive(rest);
    }
    if (first == "compact") {
        if (!yaml) {
            return error_of(invalid_directive(text));
        }
        // Checked ahead of parse_compact_directive, which would reject the word "table".
        if (!rest.empty() && rest[0].text == "table") {
            return parse_table_directive(rest.subspan(1), true);
        }
        return parse_compact_directive(rest, true);
    }
    // Has to precede the general test for '=' further down, or YAML would read compact= as a
    // Markdown option. Other comments do take it as an option list, where no compact option
    // exists, so the answer is "invalid fmt directive option" with that token.
    if (const auto value = value_after(first, "compact=")) {
        if (!yaml) {
            return parse_options_only_directive(tokens, DirectiveScope::File);
        }
        auto parsed = parse_directive_bool(*value, "compact");
        if (!parsed) {
            return error_of(std::move(parsed.error()));
        }
        return parse_compact_directive(rest, *parsed);
    }
    if (first == "markdown") {
        return parse_markdown_directive(rest);
    }
    if (first == "template.delimiters") {
        return parse_template_delimiters_directive(rest);
    }
    if (first == "table") {
        return yaml ? parse_table_directive(rest, false) : error_of(invalid_directive(text));
    }
    if (first == "embedded") {
        return kind != CommentKind::Markdown ? parse_embedded_directive(rest, text)
                                             : error_of(invalid_directive(text));
    }
    // Any first word containing '=' is taken as an option, so a formatter name can never contain
    // one. The whole token list is passed, as the first word is an option too.
    if (first == "canonical" || first.find('=') != std::string::npos) {
        return parse_options_only_directive(tokens,
                                            yaml ? DirectiveScope::Next : DirectiveScope::File);
    }
    // What is left can only be a formatter name, which Markdown comments do not take.
    if (kind == CommentKind::Markdown) {
        return error_of(invalid_directive(text));
    }
    return parse_formatter_name_directive(tokens, text);
}

// No text leaves the default outcome, NoDirective. An empty text goes on to the parser and comes
// back as an error.
DirectiveRead read_directive(std::optional<std::string_view> text, CommentKind kind) {
    DirectiveRead read;
    if (!text) {
        return read;
    }
    FamilyResult result = parse_directive_text(*text, kind);
    if (result) {
        read.outcome = DirectiveRead::Outcome::Found;
        read.directive = std::move(*result);
    } else {
        read.outcome = DirectiveRead::Outcome::Error;
        read.error = std::move(result.error());
    }
    return read;
}

} // namespace

// Matches whole words, case included. The strict reader turns an unknown word into an error, while
// the lenient one takes it as yes.
std::optional<TriState> directive_footnotes_value(std::string_view value) {
    for (std::string_view word : {"1", "yes", "true", "wrap", "format"}) {
        if (value == word) {
            return TriState::Yes;
        }
    }
    for (std::string_view word : {"0", "no", "false", "none", "preserve"}) {
        if (value == word) {
            return TriState::No;
        }
    }
    return std::nullopt;
}

// Removes a single '#', so in "## fmt: on" the marker is not at the start of the rest and the
// comment stays an ordinary one.
std::optional<std::string_view> hash_comment_directive_text(std::string_view comment) {
    const std::string_view text = skip_comment_lead(comment);
    if (!text.starts_with('#')) {
        return std::nullopt;
    }
    return text_after_marker(text.substr(1));
}

std::optional<std::string_view> html_comment_directive_text(std::string_view comment) {
    constexpr std::string_view open = "<!--";
    constexpr std::string_view close = "-->";
    const std::string_view text = trim_unicode_white_space_end(skip_comment_lead(comment));
    // Seven bytes at least, so that "<!--" and "-->" cannot overlap.
    if (!text.starts_with(open) || text.size() < open.size() + close.size() ||
        !text.ends_with(close)) {
        return std::nullopt;
    }
    // For "<!-- fmt: on -->", 16 bytes long, this takes 16 - 4 - 3 = 9 bytes from position 4,
    // which is " fmt: on ".
    return text_after_marker(text.substr(open.size(), text.size() - open.size() - close.size()));
}

DirectiveRead parse_yaml_directive_comment(std::string_view comment) {
    return read_directive(hash_comment_directive_text(comment), CommentKind::Yaml);
}

// Extracts its text exactly as the YAML reader does; only the kind passed on differs.
DirectiveRead parse_host_directive_comment(std::string_view comment) {
    return read_directive(hash_comment_directive_text(comment), CommentKind::Host);
}

DirectiveRead parse_markdown_directive_comment(std::string_view comment) {
    return read_directive(html_comment_directive_text(comment), CommentKind::Markdown);
}

} // namespace tovrin
