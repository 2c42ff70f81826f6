// The host-language parser: one forward pass over the lines of a Python or R
// file. At each line, in this order: the lines of a fmt: off region, a string
// literal that is only stepped over, a fmt: directive comment, a run of "#|"
// lines, a comment block, a string literal that may hold Markdown, and
// otherwise a line of code. The line-oriented reading misses literals whose
// closing quotes follow text on their line, so a second reading, the
// language's own (literal_extents.h), keeps the lines inside such literals
// code, and refuses to rewrite a "literal" the line reading found that is not
// one literal to the language.
#include "core/host/host_parser.h"

#include "core/directives/comments.h"
#include "core/directives/lenient.h"
#include "core/directives/scope_options.h"
#include "core/directives/tracker.h"
#include "core/host/closing_lines.h"
#include "core/host/comment_lines.h"
#include "core/host/literal_extents.h"
#include "core/host/string_literals.h"
#include "core/internal_error.h"
#include "core/markdown/directive_lines.h"
#include "core/markdown/replan.h"
#include "core/unicode.h"

#include <algorithm>
#include <utility>

namespace tovrin {
namespace {

struct FileOverride {
    DirectiveState state;
    std::size_t blocks_before = 0;
};

struct HostParse {
    const Source& source;
    const Config& config;
    HostLanguage host;
    HostPass pass;
    Document document;
    DirectiveTracker tracker;
    ClosingLineIndex closers;
    std::vector<ByteRange> literals;     // as the language reads them
    std::vector<ByteRange> quoted_names; // R's backticked names
    std::uint64_t end = 0;
    std::size_t limit = 0; // one past the last line of the region
    std::size_t line = 0;
    // Whether a comment block may still be the target of pending directives.
    bool comment_target = true;
    // The file-wide settings met so far, in order, each with the number of
    // blocks read before it: the blocks it reaches back to.
    std::vector<FileOverride> overrides{};
};

std::string_view line_content(const HostParse& parse, std::size_t line) {
    return line_content_text(parse.source, line);
}

std::uint64_t line_start(const HostParse& parse, std::size_t line) {
    return parse.source.lines[line].start;
}

std::uint64_t line_end(const HostParse& parse, std::size_t line) {
    return std::min<std::uint64_t>(parse.source.lines[line].line().end_offset(), parse.end);
}

// The line after the one that holds the last byte of the range.
std::size_t line_after(const HostParse& parse, ByteRange range) {
    return line_holding(parse.source, range.end > range.start ? range.end - 1 : range.start) + 1;
}

void push_host_block(HostParse& parse, BlockVariant variant, HostBlockCategory category,
                     std::uint64_t start, std::uint64_t end, std::uint32_t state) {
    push_block(parse.document,
               new_block(variant, host_block_category(category), start, end, state));
}

std::uint32_t take_state(HostParse& parse, DirectiveTargetKind target) {
    return directive_state_for_target(parse.tracker, parse.document, target);
}

Diagnostic error_at(const HostParse& parse, std::uint64_t offset, std::string_view message) {
    return diagnostic_at_offset(parse.source, offset, std::string(message));
}

// The first "#" of the line, or its start when it has none.
std::uint64_t first_hash_offset(const HostParse& parse, std::size_t line) {
    const std::size_t hash = line_content(parse, line).find('#');
    return line_start(parse, line) + (hash == std::string_view::npos ? 0 : hash);
}

std::optional<std::string_view> first_pending_message(const HostParse& parse) {
    for (const PendingDirective& pending : parse.tracker.pending) {
        if (pending.message) {
            return pending.message;
        }
    }
    return std::nullopt;
}

// Whether the line's first non-blank byte lies inside a string literal or
// an R backticked name as the language reads them: its "#" is then text of
// the literal or name.
bool starts_inside_literal(const HostParse& parse, std::size_t line) {
    const std::string_view content = line_content(parse, line);
    const std::size_t lead = content.size() - trim_unicode_white_space_start(content).size();
    const std::size_t offset = line_start(parse, line) + lead;
    return offset_inside_literal(parse.literals, offset) ||
           offset_inside_literal(parse.quoted_names, offset);
}

std::optional<HostStringCandidate> candidate_at(const HostParse& parse, std::size_t line) {
    return markdown_string_candidate(parse.source, line, parse.limit, parse.host, parse.closers);
}

std::optional<ByteRange> skipped_literal_at(const HostParse& parse, std::size_t line) {
    return skip_string_literal(parse.source, line, parse.limit, parse.host, parse.closers);
}

// Inside a fmt: off region: the fmt: on line that ends it, or the region up
// to that line. A fmt: on inside a string literal does not end the region.
void parse_off_region(HostParse& parse) {
    const std::size_t first = parse.line;
    if (const std::optional<Directive> directive = peek_host_directive(line_content(parse, first));
        directive && directive->kind == DirectiveKind::On) {
        const std::uint32_t state = take_state(parse, DirectiveTargetKind::None);
        push_host_block(parse, BlockVariant::DirectiveComment, HostBlockCategory::DirectiveLine,
                        line_start(parse, first), line_end(parse, first), state);
        push_directive(parse.tracker, parse.document, *directive, false);
        ++parse.line;
        return;
    }
    std::size_t line = first;
    while (line < parse.limit) {
        if (line > first) {
            const std::optional<Directive> directive =
                peek_host_directive(line_content(parse, line));
            if (directive && directive->kind == DirectiveKind::On) {
                break;
            }
        }
        if (const std::optional<ByteRange> literal = skipped_literal_at(parse, line)) {
            line = line_after(parse, *literal);
        } else if (const std::optional<HostStringCandidate> candidate = candidate_at(parse, line)) {
            line = line_after(parse, candidate->string);
        } else {
            ++line;
        }
    }
    line = std::min(line, parse.limit);
    const std::uint32_t state = take_state(parse, DirectiveTargetKind::None);
    push_host_block(parse, BlockVariant::DirectiveComment, HostBlockCategory::VerbatimRegion,
                    line_start(parse, first), line_end(parse, line - 1), state);
    parse.line = line;
}

// A literal that is only stepped over, or that the line reading took for one
// literal when the language reads it otherwise: written as read. A directive
// that waits for a target cannot have it.
std::optional<Diagnostic> step_over_literal(HostParse& parse, ByteRange literal) {
    if (const std::optional<std::string_view> message = first_pending_message(parse)) {
        return error_at(parse, literal.start, *message);
    }
    const std::uint32_t state = take_state(parse, DirectiveTargetKind::None);
    push_host_block(parse, BlockVariant::Verbatim, HostBlockCategory::VerbatimRegion, literal.start,
                    literal.end, state);
    parse.line = line_after(parse, literal);
    return std::nullopt;
}

bool is_directive_comment(std::string_view content) {
    return hash_comment_directive_text(content).has_value();
}

// The scope of a template.delimiters directive written without one: from
// here between blank lines, the next comment block or string when one starts
// directly below, else an error.
Expected<DirectiveScope, Diagnostic> template_delimiters_scope(const HostParse& parse,
                                                               std::size_t line) {
    const bool previous_blank =
        line == 0 || is_only_unicode_white_space(line_content(parse, line - 1));
    const Diagnostic failure =
        error_at(parse, first_hash_offset(parse, line), kTemplateDelimitersNeedScope);
    if (line + 1 >= parse.limit) {
        if (previous_blank) {
            return DirectiveScope::FromHere;
        }
        return unexpected(failure);
    }
    const std::size_t next = line + 1;
    const std::string_view next_content = line_content(parse, next);
    if (previous_blank && is_only_unicode_white_space(next_content)) {
        return DirectiveScope::FromHere;
    }
    if (is_directive_comment(next_content)) {
        return unexpected(failure);
    }
    if (comment_block_extent(parse.source, next, parse.limit) || candidate_at(parse, next)) {
        return DirectiveScope::Next;
    }
    return unexpected(failure);
}

// A file-wide setting reaches back to the blocks read before it and to the
// Markdown children built for them. Doing that at every such setting would
// cost the square of the file, so the settings are gathered while reading
// and each block takes, once and afterwards, every setting that came after
// it, laid over one another in order. That gives the same states as laying
// them over the block one by one (a later value replaces an earlier one;
// template pairs are added once, in order), and a child's plan depends only
// on its final states. Returns the first re-planning error.
std::optional<Diagnostic> settle_file_overrides(HostParse& parse) {
    if (parse.overrides.empty()) {
        return std::nullopt;
    }
    Document& document = parse.document;
    // combined[k]: the settings from the k-th on, laid over one another.
    std::vector<DirectiveState> combined(parse.overrides.size());
    for (std::size_t k = parse.overrides.size(); k-- > 0;) {
        combined[k] = clone_directive_state(parse.overrides[k].state);
        if (k + 1 < parse.overrides.size()) {
            overlay_directive_state_dedup(combined[k], combined[k + 1]);
        }
    }
    // The first setting that came after each block, or none.
    std::vector<std::size_t> first_after(document.blocks.size(), parse.overrides.size());
    std::size_t next = 0;
    for (std::size_t index = 0; index < document.blocks.size(); ++index) {
        while (next < parse.overrides.size() && parse.overrides[next].blocks_before <= index) {
            ++next;
        }
        first_after[index] = next;
    }
    for (std::size_t index = 0; index < document.blocks.size(); ++index) {
        if (first_after[index] == parse.overrides.size()) {
            break;
        }
        DirectiveState state = clone_directive_state(document.states[document.blocks[index].state]);
        overlay_directive_state_dedup(state, combined[first_after[index]]);
        document.blocks[index].state = intern_document_state(document, std::move(state));
    }
    // The Markdown children take the settings with the options and template
    // pairs of their block's settled state (the width is not narrowed again).
    for (std::size_t index = 0; index < document.blocks.size(); ++index) {
        if (first_after[index] == parse.overrides.size()) {
            break;
        }
        const MarkdownBlock& block = document.blocks[index];
        if (block.kind.variant != BlockVariant::HostMarkdownString &&
            block.kind.variant != BlockVariant::HostCommentMarkdown) {
            continue;
        }
        const DirectiveState& state = document.states[block.state];
        const FormatOptions options = markdown_options_for_state(document.options, state);
        Config config = clone_config(parse.config);
        config.template_delimiters = state.delimiters;
        config.embedded_markdown_delimiters = state.delimiters;
        internal_check(block.kind.fields().child < document.children.size(),
                       "child document index out of range");
        if (std::optional<Diagnostic> error =
                replan_markdown_document(parse.source, document.children[block.kind.fields().child],
                                         combined[first_after[index]], options, config,
                                         parse.pass == kHostVerifyPass ? 3 : 1)) {
            return error;
        }
    }
    return std::nullopt;
}

enum class HostLineOutcome : std::uint8_t { NotTaken, Taken, SkipFile };

Expected<HostLineOutcome, Diagnostic> parse_directive_line(HostParse& parse) {
    const std::size_t line = parse.line;
    const std::string_view content = line_content(parse, line);
    DirectiveRead read = parse_host_directive_comment(content);
    switch (read.outcome) {
    case DirectiveRead::Outcome::NoDirective:
        return HostLineOutcome::NotTaken;
    case DirectiveRead::Outcome::Error:
        return unexpected(error_at(parse, first_hash_offset(parse, line), read.error));
    case DirectiveRead::Outcome::Found:
        break;
    }
    Directive directive = std::move(read.directive);
    if (directive.kind == DirectiveKind::TemplateDelimiters &&
        directive.scope == DirectiveScope::Next &&
        content.find("scope=") == std::string_view::npos) {
        Expected<DirectiveScope, Diagnostic> scope = template_delimiters_scope(parse, line);
        if (!scope) {
            return unexpected(std::move(scope.error()));
        }
        directive.scope = *scope;
    }
    const std::uint32_t state = take_state(parse, DirectiveTargetKind::None);
    push_host_block(parse, BlockVariant::DirectiveComment, HostBlockCategory::DirectiveLine,
                    line_start(parse, line), line_end(parse, line), state);
    std::optional<DirectiveState> override_state = directive_settings_override(directive);
    if (override_state) {
        // The tracker would lay the setting over every block read so far at
        // once; that is deferred to settle_file_overrides. An empty document
        // takes the tracker's refresh instead.
        Document unrefreshed = new_document(parse.document.kind, 0, 0);
        push_directive(parse.tracker, unrefreshed, std::move(directive), false);
        parse.overrides.push_back(
            FileOverride{std::move(*override_state), parse.document.blocks.size()});
    } else {
        push_directive(parse.tracker, parse.document, std::move(directive), false);
    }
    if (parse.document.skip) {
        return HostLineOutcome::SkipFile;
    }
    parse.line = line + 1;
    parse.comment_target = true;
    return HostLineOutcome::Taken;
}

// Whether the block's text holds template markup of its state's pairs: the
// block is then written as read, whatever its kind.
bool holds_template_markup(const HostParse& parse, std::uint64_t start, std::uint64_t end,
                           std::uint32_t state) {
    const std::string_view text = range_text(parse.source.text, start, end);
    const std::vector<DelimiterPair>& pairs = parse.document.states[state].delimiters;
    return std::any_of(pairs.begin(), pairs.end(), [&](const DelimiterPair& pair) {
        return contains_template_expression(text, pair);
    });
}

// A Markdown string in an f-string keeps being formatted with template
// markup: its braces are Python's.
bool is_formatted_f_string(const HostParse& parse, const MarkdownBlock& block) {
    if (block.kind.variant != BlockVariant::HostMarkdownString) {
        return false;
    }
    const std::optional<std::string> prefix = python_string_prefix(range_text(
        parse.source.text, block.kind.fields().opener_start, block.kind.fields().opener_end));
    return prefix && (*prefix == "f" || *prefix == "rf" || *prefix == "fr");
}

// A segment whose builder failed, but which the template pass would write as
// read anyway, is written as read instead of failing the file.
std::optional<Diagnostic> keep_or_fail(HostParse& parse, Diagnostic error,
                                       HostBlockCategory category, ByteRange range,
                                       std::uint32_t state, bool f_string) {
    if (f_string || !holds_template_markup(parse, range.start, range.end, state)) {
        return error;
    }
    push_host_block(parse, BlockVariant::DirectiveComment, category, range.start, range.end, state);
    return std::nullopt;
}

std::optional<Diagnostic> parse_hashpipe_run(HostParse& parse, HostSegmentContext& context) {
    const std::size_t first = parse.line;
    std::size_t line = first + 1;
    while (line < parse.limit && parse_hashpipe_line(line_content(parse, line))) {
        ++line;
    }
    const ByteRange run{line_start(parse, first), line_end(parse, line - 1)};
    const std::uint32_t state = take_state(parse, DirectiveTargetKind::Block);
    parse.line = line;
    if (std::optional<Diagnostic> error = build_hashpipe_yaml(context, run.start, run.end, state)) {
        return keep_or_fail(parse, std::move(*error), HostBlockCategory::CommentBlock, run, state,
                            false);
    }
    return std::nullopt;
}

std::optional<Diagnostic> parse_comment_block(HostParse& parse, HostSegmentContext& context,
                                              ByteRange block) {
    const std::uint32_t state = take_state(parse, parse.comment_target ? DirectiveTargetKind::Block
                                                                       : DirectiveTargetKind::None);
    parse.line = line_after(parse, block);
    if (parse.document.states[state].markdown != TriState::Yes) {
        push_host_block(parse, BlockVariant::Verbatim, HostBlockCategory::CommentBlock, block.start,
                        block.end, state);
        return std::nullopt;
    }
    if (std::optional<Diagnostic> error =
            build_host_comment_markdown(context, block.start, block.end, state)) {
        return keep_or_fail(parse, std::move(*error), HostBlockCategory::CommentBlock, block, state,
                            false);
    }
    return std::nullopt;
}

// The literal, as the language reads it, that holds the offset or begins
// after it on the current line; none when it began on an earlier line.
std::optional<ByteRange> literal_on_line_from(const HostParse& parse, std::uint64_t offset) {
    const auto found =
        std::partition_point(parse.literals.begin(), parse.literals.end(),
                             [&](const ByteRange& literal) { return literal.end <= offset; });
    if (found == parse.literals.end() || found->start < line_start(parse, parse.line) ||
        found->start >= line_end(parse, parse.line)) {
        return std::nullopt;
    }
    return *found;
}

std::optional<Diagnostic> parse_string_literal(HostParse& parse, HostSegmentContext& context,
                                               const HostStringCandidate& candidate) {
    if (!is_whole_literal(parse.literals, candidate.string)) {
        // The language reads this line otherwise: only the literal it sees
        // from the candidate's start on this line is stepped over, and the
        // lines after it are read one by one again.
        if (const std::optional<ByteRange> literal =
                literal_on_line_from(parse, candidate.string.start)) {
            return step_over_literal(parse, *literal);
        }
        // A line of code: a comment block below it is no longer a target.
        if (!parse.tracker.pending.empty()) {
            parse.comment_target = false;
        }
        ++parse.line;
        return std::nullopt;
    }
    const std::uint32_t state = take_state(parse, DirectiveTargetKind::Block);
    parse.line = line_after(parse, candidate.string);
    parse.comment_target = true;
    const bool markdown = parse.document.states[state].markdown == TriState::Yes;
    const bool formatter = parse.document.states[state].formatter.has_value();
    std::optional<Diagnostic> error;
    if (markdown) {
        error = build_host_markdown_string(context, candidate, state);
    } else if (formatter) {
        error = build_embedded_code(context, candidate, state);
    } else {
        push_host_block(parse, BlockVariant::Verbatim, HostBlockCategory::StringLiteral,
                        candidate.string.start, candidate.string.end, state);
    }
    if (error) {
        const bool f_string = markdown && candidate.f_string != 0;
        return keep_or_fail(parse, std::move(*error), HostBlockCategory::StringLiteral,
                            candidate.string, state, f_string);
    }
    return std::nullopt;
}

// Every segment holding template markup of its state's pairs is written as
// read; Markdown in a Python f-string is formatted all the same.
// Whether a replacement field of an f-string body runs over a line break.
// Its text is Python code (nested strings, comments) that Markdown
// formatting would join with the line below and so change or break.
// "{{" and "}}" outside a field are literal braces; a quote inside one opens
// a string of its own, whose braces are text and which runs to its closing
// quote (a field whose string never closes runs on past the line).
bool holds_replacement_field_over_lines(std::string_view body) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (depth == 0 && (c == '{' || c == '}') && i + 1 < body.size() && body[i + 1] == c) {
            ++i;
        } else if (depth > 0 && (c == '\'' || c == '"')) {
            const std::size_t quotes = body.substr(i, 3) == std::string(3, c) ? 3 : 1;
            const std::string_view closer = body.substr(i, quotes);
            std::size_t j = i + quotes;
            while (j < body.size() && body.compare(j, quotes, closer) != 0) {
                if (body[j] == '\n' || body[j] == '\r') {
                    return true;
                }
                j += body[j] == '\\' ? std::size_t{2} : std::size_t{1};
            }
            if (j >= body.size()) {
                return true;
            }
            i = j + quotes - 1;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            depth = depth > 0 ? depth - 1 : 0;
        } else if ((c == '\n' || c == '\r') && depth > 0) {
            return true;
        }
    }
    return false;
}

void keep_template_segments(HostParse& parse) {
    for (MarkdownBlock& block : parse.document.blocks) {
        switch (block.kind.variant) {
        case BlockVariant::HostMarkdownString:
        case BlockVariant::HostCommentMarkdown:
        case BlockVariant::HashpipeYaml:
        case BlockVariant::EmbeddedCode:
            break;
        default:
            continue;
        }
        if (is_formatted_f_string(parse, block)) {
            const BlockFields& fields = block.kind.fields();
            if (!holds_replacement_field_over_lines(
                    range_text(parse.source.text, fields.body_start, fields.body_end))) {
                continue;
            }
        } else if (!holds_template_markup(parse, block.start, block.end, block.state)) {
            continue;
        }
        block.kind = BlockKind{};
        block.kind.variant = BlockVariant::DirectiveComment;
    }
}

// Reads the lines of the region into blocks; true when a directive skips
// the whole file.
Expected<bool, Diagnostic> read_host_lines(HostParse& parse, HostSegmentContext& context) {
    while (parse.line < parse.limit) {
        const std::size_t line = parse.line;
        if (parse.tracker.off) {
            parse_off_region(parse);
            continue;
        }
        if (const std::optional<ByteRange> literal = skipped_literal_at(parse, line)) {
            if (std::optional<Diagnostic> error = step_over_literal(parse, *literal)) {
                return unexpected(std::move(*error));
            }
            continue;
        }
        // A line that begins inside a literal is text of that literal, code
        // to this parser, whatever it looks like.
        const bool code_text = starts_inside_literal(parse, line);
        if (!code_text) {
            Expected<HostLineOutcome, Diagnostic> directive = parse_directive_line(parse);
            if (!directive) {
                return unexpected(std::move(directive.error()));
            }
            if (*directive == HostLineOutcome::SkipFile) {
                return true;
            }
            if (*directive == HostLineOutcome::Taken) {
                continue;
            }
            if (parse_hashpipe_line(line_content(parse, line))) {
                if (std::optional<Diagnostic> error = parse_hashpipe_run(parse, context)) {
                    return unexpected(std::move(*error));
                }
                continue;
            }
            if (const std::optional<ByteRange> block =
                    comment_block_extent(parse.source, line, parse.limit)) {
                if (std::optional<Diagnostic> error = parse_comment_block(parse, context, *block)) {
                    return unexpected(std::move(*error));
                }
                continue;
            }
        }
        if (const std::optional<HostStringCandidate> candidate = candidate_at(parse, line)) {
            if (std::optional<Diagnostic> error =
                    parse_string_literal(parse, context, *candidate)) {
                return unexpected(std::move(*error));
            }
            continue;
        }
        if (!parse.tracker.pending.empty() &&
            !is_only_unicode_white_space(line_content(parse, line))) {
            parse.comment_target = false;
        }
        ++parse.line;
    }
    return false;
}

} // namespace

Expected<Document, Diagnostic> parse_host_document(const Source& source, std::uint64_t end,
                                                   HostLanguage host, const FormatOptions& options,
                                                   const Config& config, HostPass pass) {
    internal_check(end <= source.text.size(), "host region outside its source");
    const DocumentKind kind = host == HostLanguage::Python ? DocumentKind::Python : DocumentKind::R;
    DirectiveState initial = initial_directive_state();
    initial.delimiters = config.embedded_markdown_delimiters;
    HostParse parse{source,
                    config,
                    host,
                    pass,
                    new_document(kind, 0, end),
                    new_directive_tracker(std::move(initial)),
                    index_closing_lines(source, host),
                    host_literal_extents(range_text(source.text, 0, end), host),
                    host_quoted_name_extents(range_text(source.text, 0, end), host)};
    parse.document.options = options;
    parse.end = end;
    parse.limit = static_cast<std::size_t>(
        std::partition_point(source.lines.begin(), source.lines.end(),
                             [&](const LineRecord& record) { return record.start < end; }) -
        source.lines.begin());
    HostSegmentContext context{source, parse.document, config, pass};

    Expected<bool, Diagnostic> skip_file = read_host_lines(parse, context);
    // The file-wide settings read before a failure took effect before it.
    if (std::optional<Diagnostic> error = settle_file_overrides(parse)) {
        return unexpected(std::move(*error));
    }
    if (!skip_file) {
        return unexpected(std::move(skip_file.error()));
    }
    if (*skip_file) {
        return std::move(parse.document);
    }

    if (const std::optional<std::string_view> message = first_pending_message(parse)) {
        return unexpected(error_at(parse, last_character_start(parse.source.text, end), *message));
    }
    keep_template_segments(parse);
    return std::move(parse.document);
}

} // namespace tovrin
