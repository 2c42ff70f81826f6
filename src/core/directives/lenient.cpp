/*
 * Classifies directive text without ever reporting an error. The two peek functions take the text
 * from the strict reader's extractors and hand it to classify_directive, which first compares it
 * with a few whole texts, then splits it into tokens and chooses by the first word. Unknown
 * options are skipped, so text that the strict reader rejects can still be classified here, such
 * as "table" followed by an unknown word.
 */
#include "core/directives/lenient.h"

#include "core/directives/comments.h"
#include "core/wrap_mode.h"

#include <utility>
#include <vector>

namespace tovrin {
namespace {

Directive formatter_directive(std::string name) {
    Directive directive = directive_of(DirectiveKind::Formatter);
    directive.name = std::move(name);
    return directive;
}

Directive markdown_directive(LenientMarkdownOptions options) {
    Directive directive = directive_of(DirectiveKind::Markdown);
    directive.state = std::move(options.state);
    directive.scope = options.scope;
    return directive;
}

// The few directives that are recognised by their whole text, spacing
// included.
std::optional<Directive> whole_text_directive(std::string_view text) {
    // These are exact comparisons, so the caller must trim first. "skip file" with two spaces
    // between the words does not match and goes on to the token path.
    if (text == "on") {
        return directive_of(DirectiveKind::On);
    }
    if (text == "off" || text == "off scope=from-here") {
        return directive_of(DirectiveKind::Off);
    }
    if (text == "skip" || text == "skip scope=next") {
        return directive_of(DirectiveKind::Skip);
    }
    if (text == "skip file" || text == "skip scope=file") {
        return directive_of(DirectiveKind::SkipFile);
    }
    return std::nullopt;
}

// Removes every quote at both ends, not just one pair; a value made only of quotes becomes empty.
// The result is a view into the caller's text.
std::string_view strip_double_quotes(std::string_view value) {
    while (value.starts_with('"')) {
        value.remove_prefix(1);
    }
    while (value.ends_with('"')) {
        value.remove_suffix(1);
    }
    return value;
}

// Two non-empty quoted tokens, else the last "open=" and "close=" values,
// else the usual "{{" "}}".
DelimiterPair lenient_delimiter_pair(std::span<const DirectiveToken> tokens) {
    // Points into the caller's tokens, so nothing is copied until a pair is chosen.
    std::vector<const DirectiveToken*> quoted;
    std::optional<std::string_view> open;
    std::optional<std::string_view> close;
    for (const DirectiveToken& token : tokens) {
        if (token.quoted) {
            quoted.push_back(&token);
        }
        if (const auto value = value_after(token.text, "open=")) {
            open = strip_double_quotes(*value);
        }
        if (const auto value = value_after(token.text, "close=")) {
            close = strip_double_quotes(*value);
        }
    }
    // Needs exactly two: with one or three quoted tokens the choice falls through to "open=" and
    // "close=".
    if (quoted.size() == 2 && !quoted[0]->text.empty() && !quoted[1]->text.empty()) {
        return DelimiterPair{quoted[0]->text, quoted[1]->text};
    }
    // Both must be present. A lone "open=" is dropped in favour of the usual pair.
    if (open && close) {
        return DelimiterPair{std::string(*open), std::string(*close)};
    }
    return DelimiterPair{"{{", "}}"};
}

bool asks_for_compact_table(std::span<const DirectiveToken> tokens) {
    for (const DirectiveToken& token : tokens) {
        if (token.text == "compact" || token.text == "compact=true") {
            return true;
        }
    }
    return false;
}

void read_option_lenient(std::string_view token, LenientMarkdownOptions& options) {
    DirectiveState& state = options.state;
    if (const auto scope_text = value_after(token, "scope=")) {
        // A scope that does not parse leaves the one read so far, or the default, in place. A bad
        // wrap value is passed over in the same way.
        if (auto scope = parse_directive_scope(*scope_text)) {
            options.scope = *scope;
        }
    } else if (const auto wrap_text = value_after(token, "wrap=")) {
        if (auto wrap = parse_wrap_mode(*wrap_text)) {
            state.wrap = *wrap;
        }
    } else if (token == "canonical") {
        state.canonical = TriState::Yes;
    } else if (const auto canonical_text = value_after(token, "canonical=")) {
        // Unlike scope and wrap, an unknown value is not skipped: everything but these three words
        // sets No, even after an earlier "canonical".
        state.canonical = tri_state_of(*canonical_text == "1" || *canonical_text == "yes" ||
                                       *canonical_text == "true");
    } else if (const auto widths_text = value_after(token, "table-widths=")) {
        // Cleared first, so an unknown value also undoes an earlier one: "table-widths=fit
        // table-widths=x" ends as Unset.
        state.table_widths = TriState::Unset;
        if (*widths_text == "preserve") {
            state.table_widths = TriState::Yes;
        } else if (*widths_text == "fit") {
            state.table_widths = TriState::No;
        }
    } else if (const auto footnotes_text = value_after(token, "footnotes=")) {
        // Only the words that preserve footnotes count; any other value formats them.
        state.footnotes = directive_footnotes_value(*footnotes_text) == TriState::No
                              ? TriState::No
                              : TriState::Yes;
    }
}

} // namespace

// Knows no template.delimiters option, so the returned state never holds delimiters;
// classify_directive reads those separately.
LenientMarkdownOptions read_markdown_options_lenient(std::span<const DirectiveToken> tokens,
                                                     DirectiveScope default_scope) {
    LenientMarkdownOptions options;
    options.scope = default_scope;
    for (const DirectiveToken& token : tokens) {
        read_option_lenient(token.text, options);
    }
    return options;
}

std::optional<Directive> classify_directive(std::string_view text) {
    text = trim_unicode_white_space(text);
    if (std::optional<Directive> directive = whole_text_directive(text)) {
        return directive;
    }
    auto tokenized = tokenize_directive(text);
    if (!tokenized) {
        return std::nullopt;
    }
    // A bare "fmt:" is an error for the strict reader, but here it becomes a file-wide Markdown
    // directive with a default state.
    if (tokenized->empty()) {
        return markdown_directive(LenientMarkdownOptions{DirectiveScope::File, DirectiveState{}});
    }
    const std::span<const DirectiveToken> tokens(*tokenized);
    const std::span<const DirectiveToken> rest = tokens.subspan(1);
    const std::string& first = tokens[0].text;

    if (first == "table") {
        Directive directive = directive_of(DirectiveKind::Table);
        directive.value = asks_for_compact_table(rest);
        return directive;
    }
    // Tokens after "table" are not looked at, as the first word has already settled the value.
    if (first == "compact" && !rest.empty() && rest[0].text == "table") {
        Directive directive = directive_of(DirectiveKind::Table);
        directive.value = true;
        return directive;
    }
    if (first == "markdown") {
        LenientMarkdownOptions options = read_markdown_options_lenient(rest, DirectiveScope::Next);
        // As in the strict reader, only the next element is marked as Markdown, but a wider scope
        // without options is accepted here.
        if (options.scope == DirectiveScope::Next) {
            options.state.markdown = TriState::Yes;
        }
        return markdown_directive(std::move(options));
    }
    if (first == "embedded") {
        return formatter_directive(rest.empty() ? default_formatter_name() : rest[0].text);
    }
    if (first == "template.delimiters") {
        Directive directive = directive_of(DirectiveKind::TemplateDelimiters);
        // The tokens are read twice, here for the scope and below for the delimiters; each pass
        // skips what it does not know.
        directive.scope = read_markdown_options_lenient(rest, DirectiveScope::Next).scope;
        directive.pair = lenient_delimiter_pair(rest);
        return directive;
    }
    // Passes all tokens, since the first is an option itself. The default scope is File for every
    // caller, because the comment kind is not known here; the strict reader uses Next for YAML.
    if (first == "canonical" || first.find('=') != std::string::npos) {
        return markdown_directive(read_markdown_options_lenient(tokens, DirectiveScope::File));
    }
    // Any word not handled above is taken as a formatter name, without checking that it exists.
    return formatter_directive(first);
}

// Nothing means either an ordinary comment or a directive that could not be tokenized; callers
// cannot tell the two apart.
std::optional<Directive> peek_host_directive(std::string_view comment) {
    const std::optional<std::string_view> text = hash_comment_directive_text(comment);
    if (!text) {
        return std::nullopt;
    }
    return classify_directive(*text);
}

std::optional<Directive> peek_markdown_directive(std::string_view comment) {
    const std::optional<std::string_view> text = html_comment_directive_text(comment);
    if (!text) {
        return std::nullopt;
    }
    return classify_directive(*text);
}

// Must stay equal to the fallback name in the strict parse_embedded_directive, or the two readers
// would name different formatters for a bare "embedded".
std::string default_formatter_name() {
    return "default";
}

} // namespace tovrin
