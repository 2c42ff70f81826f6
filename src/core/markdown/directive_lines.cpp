// fmt: directives inside a Markdown region. Directive comments are read
// strictly (a malformed one is an error at its "fmt:"), while the search for
// the fmt: on that ends an off region reads leniently, like every other
// look-ahead for directives, so that nothing inside an off region can fail.
#include "core/markdown/directive_lines.h"

#include "core/directives/comments.h"
#include "core/directives/lenient.h"
#include "core/directives/tracker.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/markdown/replan.h"
#include "core/unicode.h"
#include "core/wrap/block_start.h"
#include "core/wrap/multiline_start.h"

#include <utility>

namespace tovrin {

namespace {

// The lenient peek yields no directive for text it cannot read, so a malformed comment counts as
// not being fmt: on and the region simply goes on.
bool reads_as_fmt_on(std::string_view text) {
    const std::optional<Directive> directive = peek_markdown_directive(text);
    return directive && directive->kind == DirectiveKind::On;
}

// The offset of the first "fmt:" of a line, or of the line's start.
std::uint64_t first_fmt_offset(const MarkdownParse& parse, std::size_t line) {
    const std::string_view text = parse_line_text(parse, line);
    const std::size_t at = text.find("fmt:");
    return parse.source.lines[line].start + (at == std::string_view::npos ? 0 : at);
}

// The one error for each way infer_template_delimiters_scope can fail, placed at the directive's
// own fmt: and not at the neighbouring line that made the scope unclear.
Diagnostic needs_scope_error(const MarkdownParse& parse, std::size_t line) {
    return parse_error_at(parse, first_fmt_offset(parse, line),
                          std::string(kTemplateDelimitersNeedScope));
}

// Whether line n starts a block that a following directive can target
// without ambiguity.
bool starts_targetable_block(const MarkdownParse& parse, std::size_t n) {
    const Source& source = parse.source;
    const std::size_t limit = parse.end_line;
    const std::string_view text = parse_line_text(parse, n);
    // Several of these blocks are only recognised with the help of later lines, such as a setext
    // underline or a table's dash line; passing limit keeps that look-ahead inside the region
    // being parsed.
    return is_simple_table_start(source, n, limit) || is_definition_list_start(source, n, limit) ||
           parse_setext_heading(source, n, limit) || parse_atx_heading(source, n) ||
           is_thematic_break(text) || fenced_div_fence(text).is_opener ||
           is_grid_table_start(source, n, limit) ||
           is_multiline_table_start(source, n, limit).found ||
           is_pipe_table_start(source, n, limit) || list_marker_after_indent(text) ||
           is_blockquote_marker(text) || is_footnote_definition(text) ||
           fence_opener(text).has_value();
}

} // namespace

void parse_fmt_off_lines(MarkdownParse& parse) {
    const std::string_view text = parse_line_text(parse, parse.line);
    if (const std::optional<Directive> directive = peek_markdown_directive(text);
        directive && directive->kind == DirectiveKind::On) {
        // Taken before push_directive, so the comment's block gets the state that held before this
        // fmt: on reaches the tracker.
        const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::None);
        push_markdown_block(
            parse, BlockVariant::DirectiveComment, MarkdownBlockCategory::DirectiveComment,
            parse_line_start(parse, parse.line), parse_line_span_end(parse, parse.line), state);
        push_directive(parse.tracker, parse.document, *directive, false);
        ++parse.line;
        return;
    }
    // The current line is already known not to be fmt: on, so the search starts below it. That
    // also guarantees that parse.line advances by at least one. Without a fmt: on the search stops
    // at end_line and the rest of the region is verbatim.
    std::size_t on_line = parse.line + 1;
    while (on_line < parse.end_line && !reads_as_fmt_on(parse_line_text(parse, on_line))) {
        ++on_line;
    }
    // The region's state has skip set while fmt: off is active.
    const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::Block);
    push_markdown_block(parse, BlockVariant::DirectiveComment, MarkdownBlockCategory::Verbatim,
                        parse_line_start(parse, parse.line), parse_line_start(parse, on_line),
                        state);
    parse.line = on_line;
}

// parse.line moves only on Taken. NotDirective leaves the parse untouched for the normal dispatch,
// while errors and SkipFile return with parse.line still on the directive.
Expected<DirectiveLineOutcome, Diagnostic> parse_directive_line(MarkdownParse& parse) {
    const std::size_t line = parse.line;
    const std::string_view text = parse_line_text(parse, line);
    DirectiveRead read = parse_markdown_directive_comment(text);
    switch (read.outcome) {
    case DirectiveRead::Outcome::NoDirective:
        return DirectiveLineOutcome::NotDirective;
    case DirectiveRead::Outcome::Error:
        return unexpected(
            parse_error_at(parse, first_fmt_offset(parse, line), std::move(read.error)));
    case DirectiveRead::Outcome::Found:
        break;
    }
    Directive directive = std::move(read.directive);
    // A scope of Next alone does not tell whether it was written out, so the text is searched for
    // "scope=" as well. A written scope=next is kept; a directive without one takes its scope from
    // the lines around it.
    if (directive.kind == DirectiveKind::TemplateDelimiters &&
        directive.scope == DirectiveScope::Next && text.find("scope=") == std::string_view::npos) {
        Expected<DirectiveScope, Diagnostic> scope = infer_template_delimiters_scope(parse, line);
        if (!scope) {
            return unexpected(std::move(scope.error()));
        }
        directive.scope = *scope;
    }
    // Scope inference comes first because it can fail: a refused directive then leaves no block
    // behind. The state is taken before push_directive, so the comment itself is not subject to
    // its own setting.
    const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::None);
    push_markdown_block(parse, BlockVariant::DirectiveComment,
                        MarkdownBlockCategory::DirectiveComment, parse_line_start(parse, line),
                        parse_line_span_end(parse, line), state);
    // Has to be read before the next statement, which moves the directive away.
    const std::optional<DirectiveState> override_state = directive_settings_override(directive);
    push_directive(parse.tracker, parse.document, std::move(directive), false);
    if (parse.document.skip) {
        return DirectiveLineOutcome::SkipFile;
    }
    if (override_state) {
        // The blocks' own states were refreshed with the directive; the
        // children read so far take the setting here.
        if (std::optional<Diagnostic> error =
                replan_markdown_blocks(parse.source, parse.document, *override_state, parse.options,
                                       parse.config, parse.host_byte)) {
            return unexpected(std::move(*error));
        }
    }
    parse.line = line + 1;
    return DirectiveLineOutcome::Taken;
}

// Decides from the lines directly above and below. Blank or missing on both sides gives FromHere;
// directly above "# Title" gives Next, whatever stands above the directive. Text above with a
// blank line or the region's end below is an error, since the directive then belongs to neither
// reading.
Expected<DirectiveScope, Diagnostic> infer_template_delimiters_scope(const MarkdownParse& parse,
                                                                     std::size_t line) {
    const bool previous_blank =
        line == parse.first_line || is_blank_line(parse_line_text(parse, line - 1));
    if (line + 1 >= parse.end_line) {
        if (previous_blank) {
            return DirectiveScope::FromHere;
        }
        return unexpected(needs_scope_error(parse, line));
    }
    const std::size_t next = line + 1;
    const std::string_view next_text = parse_line_text(parse, next);
    if (is_blank_line(next_text)) {
        if (previous_blank) {
            return DirectiveScope::FromHere;
        }
        return unexpected(needs_scope_error(parse, line));
    }
    if (peek_markdown_directive(next_text) || html_block_tag(next_text)) {
        return unexpected(needs_scope_error(parse, line));
    }
    // Tested before line_interrupts_paragraph, so a block that both tests accept gets Next; only
    // interrupting lines that are no clear target are left for the error below.
    if (starts_targetable_block(parse, next)) {
        return DirectiveScope::Next;
    }
    if (line_interrupts_paragraph(next_text)) {
        return unexpected(needs_scope_error(parse, line));
    }
    return DirectiveScope::Next; // the next line begins a paragraph
}

bool state_asks_for_markdown(const MarkdownParse& parse, std::uint32_t state) {
    return parse.document.states[state].markdown == TriState::Yes;
}

std::optional<Diagnostic> check_markdown_target(const MarkdownParse& parse, std::uint32_t state,
                                                std::uint64_t offset) {
    if (!state_asks_for_markdown(parse, state)) {
        return std::nullopt;
    }
    return parse_error_at(parse, offset, std::string(kUnsupportedMarkdownTarget));
}

} // namespace tovrin
