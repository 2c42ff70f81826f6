/*
 * Reads what stands between nodes and applies the `fmt:` directives found there. read_yaml_trivia
 * moves the context's cursor over blank, comment, marker and directive lines and returns their
 * spans, stopping at the line where a node starts. Directives it finds go through
 * check_embedded_formatter_name, which pushes them to the tracker and merges their settings into
 * the file overrides. A comment beside a value comes in by its byte range instead, and the caller
 * chooses whether a directive there is accepted or refused. The last two functions build the
 * errors for a state that does not fit its target.
 */
#include "core/yaml/read/trivia.h"

#include "core/ascii.h"
#include "core/directives/comments.h"
#include "core/directives/tracker.h"
#include "core/formatter_registry.h"
#include "core/internal_error.h"
#include "core/yaml/read/block_parser.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"

#include <string>
#include <string_view>
#include <utility>

namespace tovrin {
namespace {

constexpr std::string_view kNeedsExplicitScope = "fmt: template.delimiters needs explicit scope";
constexpr std::string_view kNotInThisPosition = "fmt directive is not supported in this position";

// Spaces, tabs, carriage returns and line feeds only.
bool is_blank_content(std::string_view content) {
    for (const char c : content) {
        if (!is_space_tab_or_line_break(c)) {
            return false;
        }
    }
    return true;
}

// The content from its first character that is not a space, tab, CR or LF.
std::string_view from_first_non_blank(std::string_view content) {
    std::size_t at = 0;
    while (at < content.size() && is_space_tab_or_line_break(content[at])) {
        ++at;
    }
    return content.substr(at);
}

// A comment line: "#" from the first character that is not a space, tab, CR
// or LF.
bool is_comment_content(std::string_view content) {
    return from_first_non_blank(content).starts_with('#');
}

YamlTriviaSpan trivia_of(Span span, YamlTriviaKind kind) {
    return YamlTriviaSpan{span, kind};
}

std::string_view content_at(const YamlPlanContext& context, std::size_t line) {
    return line_content_text(*context.source, line);
}

// A line that starts a node: content that is not blank, not a comment, not a
// document marker and not a %YAML or %TAG line.
bool is_node_content(std::string_view content) {
    // A marker with a value, such as `--- a`, fails this test as well, because its kind is not
    // NotMarker. A delimiter directive right above such a line therefore does not get the next
    // scope from it.
    return !is_blank_content(content) && !is_comment_content(content) &&
           document_marker_line(content).kind == DocumentMarkerKind::NotMarker &&
           !is_yaml_directive_line(content);
}

// Gives an implicit-scope template.delimiters directive on the comment line
// at the cursor its scope: next when a node line follows, from-here when the
// comment stands alone between blank lines (or region ends).
std::optional<Diagnostic> settle_delimiter_scope(const YamlPlanContext& context,
                                                 Directive& directive, std::string_view content,
                                                 std::size_t offset) {
    // The scope value alone cannot show whether the comment wrote it, so the raw text is searched.
    // An explicit `scope=next` is kept as written, whatever lines surround it.
    if (directive.scope != DirectiveScope::Next ||
        content.find("scope=") != std::string_view::npos) {
        return std::nullopt;
    }
    // The cursor must still be on the comment's line here; read_yaml_trivia advances it after the
    // directive has been accepted.
    const std::size_t line = context.cursor;
    const bool has_next = line + 1 < context.limit;
    if (has_next && is_node_content(content_at(context, line + 1))) {
        return std::nullopt;
    }
    const bool blank_before =
        line == context.first_line || is_blank_content(content_at(context, line - 1));
    const bool blank_after = !has_next || is_blank_content(content_at(context, line + 1));
    // A blank line on both sides turns the scope into from-here. With a comment directly above or
    // below and no node line following, neither reading is clear and the user is asked for an
    // explicit scope.
    if (blank_before && blank_after) {
        directive.scope = DirectiveScope::FromHere;
        return std::nullopt;
    }
    return diagnostic_at_offset_str(*context.source, offset, kNeedsExplicitScope);
}

const DirectiveState& state_at(const YamlPlanContext& context, std::uint32_t state_index) {
    internal_check(state_index < context.document.states.size(),
                   "directive state index out of range");
    return context.document.states[state_index];
}

} // namespace

// Starts from the trivia left pending in the context and takes it over, so the caller must keep
// the returned list. On an error the gathered list is dropped and the cursor stays on the
// offending line.
Expected<std::vector<YamlTriviaSpan>, Diagnostic> read_yaml_trivia(YamlPlanContext& context) {
    std::vector<YamlTriviaSpan> trivia = std::move(context.pending_trivia);
    context.pending_trivia.clear();
    const Source& source = *context.source;
    // The skip flag is tested before every line, not once at entry, so if pushing a directive
    // raises it, the lines after that directive are left unread.
    while (!context.document.skip && context.cursor < context.limit) {
        const LineRecord& record = source.lines[context.cursor];
        const std::string_view content = content_at(context, context.cursor);
        // This comes before the blank test, so a line that is_tab_indented accepts ends the trivia
        // and is left under the cursor, whatever else it holds.
        if (context.tab_indented_lines && is_tab_indented(content)) {
            break;
        }
        if (is_blank_content(content)) {
            trivia.push_back(trivia_of(record.line(), YamlTriviaKind::Blank));
            ++context.cursor;
            continue;
        }
        const DocumentMarker marker = document_marker_line(content);
        if (marker.kind == DocumentMarkerKind::Marker) {
            trivia.push_back(trivia_of(record.line(), YamlTriviaKind::DocumentMarker));
            ++context.cursor;
            continue;
        }
        if (marker.kind == DocumentMarkerKind::MarkerWithValue) {
            // The node parser reads the value on the marker line; the marker
            // part is recorded once however often the reader stops here.
            const YamlTriviaSpan part =
                trivia_of(new_span(record.start, record.start + marker.rest_offset),
                          YamlTriviaKind::DocumentMarker);
            // The list may have come back through pending_trivia with this part already at its
            // end, because the cursor does not move past a marker line that carries a value.
            if (trivia.empty() || trivia.back().span != part.span ||
                trivia.back().kind != part.kind) {
                trivia.push_back(part);
            }
            break;
        }
        if (is_yaml_directive_line(content)) {
            trivia.push_back(trivia_of(record.line(), YamlTriviaKind::Directive));
            ++context.cursor;
            continue;
        }
        // Comments and directive comments both need a "#": a line without
        // one (most node lines) is a node line, read no further.
        const std::size_t hash = content.find('#');
        if (hash == std::string_view::npos) {
            break;
        }
        DirectiveRead read = parse_yaml_directive_comment(content);
        // An error about the comment line is reported at its first "#".
        const std::size_t offset = record.start + hash;
        if (read.outcome == DirectiveRead::Outcome::Error) {
            return unexpected(diagnostic_at_offset(source, offset, std::move(read.error)));
        }
        if (read.outcome == DirectiveRead::Outcome::NoDirective) {
            // A `#` was found but the line does not begin with it, as in `a: 1 # note`, so the
            // comment belongs to a node and is left for the node's parser.
            if (!is_comment_content(content)) {
                break; // a node line
            }
            trivia.push_back(trivia_of(record.line(), YamlTriviaKind::Comment));
            ++context.cursor;
            continue;
        }
        // The scope has to be settled before the directive is handed on, because the next call
        // moves it into the tracker.
        if (read.directive.kind == DirectiveKind::TemplateDelimiters) {
            if (auto error = settle_delimiter_scope(context, read.directive, content, offset)) {
                return unexpected(std::move(*error));
            }
        }
        if (auto error =
                check_embedded_formatter_name(context, std::move(read.directive), offset)) {
            return unexpected(std::move(*error));
        }
        // Reached once the directive has been accepted, so a refused one adds no trivia and does
        // not move the cursor.
        trivia.push_back(trivia_of(record.line(), YamlTriviaKind::Directive));
        ++context.cursor;
    }
    return trivia;
}

// Does more than check: an accepted directive is pushed to the tracker and its settings are
// overlaid on the file overrides. An unknown formatter name is refused before either is touched.
std::optional<Diagnostic> check_embedded_formatter_name(YamlPlanContext& context,
                                                        Directive directive, std::size_t offset) {
    if (directive.kind == DirectiveKind::Formatter &&
        !has_formatter(*context.config, directive.name)) {
        return diagnostic_at_offset(*context.source, offset,
                                    "unknown embedded formatter: " + directive.name);
    }
    // Taken before the push because push_directive consumes the directive. It is overlaid after
    // the push has succeeded, so a refused directive leaves file_overrides unchanged.
    std::optional<DirectiveState> file_override = directive_settings_override(directive);
    if (const auto message =
            push_directive(context.tracker, context.document, std::move(directive), true)) {
        return diagnostic_at_offset_str(*context.source, offset, *message);
    }
    if (file_override) {
        overlay_directive_state(context.file_overrides, std::move(*file_override));
    }
    return std::nullopt;
}

// Has three results: a diagnostic when the directive cannot be parsed, an empty optional when
// there is no comment or it holds no directive, and otherwise the directive with the comment's
// start offset. Nothing is applied here, so the callers can either push it or refuse it.
Expected<std::optional<PositionedDirective>, Diagnostic>
read_position_directive(YamlPlanContext& context, std::optional<ByteRange> comment) {
    if (!comment) {
        return std::optional<PositionedDirective>();
    }
    const std::string_view text = range_text(context.source->text, comment->start, comment->end);
    DirectiveRead read = parse_yaml_directive_comment(text);
    switch (read.outcome) {
    case DirectiveRead::Outcome::Error:
        return unexpected(
            diagnostic_at_offset(*context.source, comment->start, std::move(read.error)));
    case DirectiveRead::Outcome::NoDirective:
        return std::optional<PositionedDirective>();
    case DirectiveRead::Outcome::Found:
        break;
    }
    return std::optional<PositionedDirective>(
        PositionedDirective{std::move(read.directive), comment->start});
}

// Returns true when a directive was found and applied, and false when there was none. A failure to
// parse or apply it comes back as the diagnostic.
Expected<bool, Diagnostic> accept_entry_directive(YamlPlanContext& context,
                                                  std::optional<ByteRange> comment) {
    auto read = read_position_directive(context, comment);
    if (!read) {
        return unexpected(std::move(read.error()));
    }
    if (!read->has_value()) {
        return false;
    }
    // The first dereference opens the Expected and the second the optional; both were checked just
    // above.
    PositionedDirective& found = **read;
    if (auto error =
            check_embedded_formatter_name(context, std::move(found.directive), found.offset)) {
        return unexpected(std::move(*error));
    }
    return true;
}

// A malformed directive reports its own parse error and not the position error. An ordinary
// comment passes with no diagnostic.
std::optional<Diagnostic> reject_positioned_directive(YamlPlanContext& context,
                                                      std::optional<ByteRange> comment) {
    auto read = read_position_directive(context, comment);
    if (!read) {
        return std::move(read.error());
    }
    if (!read->has_value()) {
        return std::nullopt;
    }
    return diagnostic_at_offset_str(*context.source, (*read)->offset, kNotInThisPosition);
}

// Refuses a directive beside a value that has text of its own. In `!t v # fmt: x` the text left
// after the tag is `v`, so the directive is refused; in `!t # fmt: x` nothing is left and it
// passes. An empty result therefore does not prove that the comment holds no directive.
std::optional<Diagnostic> check_trailing_comment_directive(YamlPlanContext& context,
                                                           const YamlPositionComment& position) {
    if (!position.has_comment) {
        return std::nullopt;
    }
    const NodeProperties properties =
        split_node_properties(context.source->text, position.value_start, position.value_end);
    const std::string_view rest =
        range_text(context.source->text, properties.content.start, properties.content.end);
    bool has_content = false;
    for (const char c : rest) {
        if (!is_ascii_whitespace(c)) {
            has_content = true;
            break;
        }
    }
    if (!has_content) {
        return std::nullopt;
    }
    return reject_positioned_directive(context,
                                       ByteRange{position.comment_start, position.comment_end});
}

// Builds the error without testing whether it applies; the caller must have decided that. When the
// state names no formatter, the words `embedded formatter` take the place of the name.
Diagnostic embedded_formatter_target_error(const YamlPlanContext& context,
                                           std::uint32_t state_index, std::size_t offset) {
    const DirectiveState& state = state_at(context, state_index);
    const std::string name = state.formatter ? *state.formatter : "embedded formatter";
    return diagnostic_at_offset(*context.source, offset,
                                "fmt: " + name + " targets a literal block scalar");
}

std::optional<Diagnostic> markdown_target_error(const YamlPlanContext& context,
                                                std::uint32_t state_index, std::size_t offset) {
    const DirectiveState& state = state_at(context, state_index);
    // A formatter is reported ahead of markdown when the state holds both, so one value gives one
    // error.
    if (state.formatter) {
        return embedded_formatter_target_error(context, state_index, offset);
    }
    // The comparison is with No, not with Yes, so a markdown setting is accepted here only when it
    // is explicitly No.
    if (state.markdown != TriState::No) {
        return diagnostic_at_offset_str(*context.source, offset,
                                        "fmt: markdown targets a scalar value");
    }
    return std::nullopt;
}

} // namespace tovrin
