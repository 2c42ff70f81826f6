// The Markdown block parser reads a region line by line. Each line either
// starts a block, whose extent is worked out before the parser moves on, or
// is taken into the paragraph being read. The tests on a line run in a fixed
// order, the first that holds decides; every scan ahead belongs to the block
// that then covers the lines it read, so the parse stays linear in the
// region's size.
#include "core/markdown/block_parser.h"

#include "core/ascii.h"
#include "core/directives/scope_options.h"
#include "core/directives/tokens.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/markdown/code_fence.h"
#include "core/markdown/container_blocks.h"
#include "core/markdown/directive_lines.h"
#include "core/markdown/doctest_session.h"
#include "core/markdown/editor_options.h"
#include "core/markdown/nesting.h"
#include "core/markdown/pandoc_block_starts.h"
#include "core/markdown/paragraph_extent.h"
#include "core/markdown/parse_state.h"
#include "core/markdown/planning.h"
#include "core/markdown/yaml_child.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/abbreviations.h"
#include "core/wrap/block_start.h"
#include "core/wrap/fences.h"
#include "core/wrap/multiline_start.h"
#include "core/wrap/paragraph_prep.h"
#include "core/wrap/table/text_table.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tovrin {

namespace {

using BlockResult = std::optional<Diagnostic>; // an error that ends the parse

// The text after leading whitespace of at most three bytes; nothing when the
// indentation is deeper.
std::optional<std::string_view> after_short_indent(std::string_view text) {
    const std::string_view rest = trim_unicode_white_space_start(text);
    if (text.size() - rest.size() > 3) {
        return std::nullopt;
    }
    return rest;
}

DirectiveState initial_tracker_state(const Config& config) {
    DirectiveState state = initial_directive_state();
    state.delimiters = config.template_delimiters;
    return state;
}

void setup_newline(FormatOptions& options, const Source& source) {
    switch (source.newline) {
    case NewlineStyle::Lf:
        options.newline = "\n";
        break;
    case NewlineStyle::Crlf:
        options.newline = "\r\n";
        break;
    case NewlineStyle::Cr:
        options.newline = "\r";
        break;
    case NewlineStyle::None:
        break;
    }
}

// The end of indented code starting at line a. Blank lines followed by
// more indented code belong to the code, and so does their white space past
// the first four columns: written as one block, they keep it.
std::size_t indented_code_end(MarkdownParse& parse, std::size_t a) {
    // A fence, a break or an item on the first line with text left of the
    // fourth column starts a block of its own, whatever the block's first
    // line holds (display math that would run on, say).
    const auto opens_own_block = [](std::string_view text) {
        return fence_opener(text) || is_thematic_break(text) ||
               (list_marker_after_indent(text) && !is_empty_item_line(text)) ||
               opens_block_past_item(text.substr(leading_spaces_up_to(text, 3)));
    };
    const auto code_run_end = [&parse, &opens_own_block](std::size_t from) {
        const std::size_t end = raw_block_end(parse.source, from, parse.end_line);
        std::size_t text_end = from + 1;
        for (std::size_t g = from + 1; g < end; ++g) {
            const std::string_view text = parse_line_text(parse, g);
            if (is_blank_line(text)) {
                continue;
            }
            if (!is_indented_code_line(text)) {
                // Any other such line is kept with the block: the lines
                // above may be text that it continues, not code.
                // Raw HTML that runs on to its closer (an unclosed "<!X")
                // holds the lines after it, blank ones too.
                if (opens_own_block(text)) {
                    return text_end;
                }
                // That line starts a paragraph to CommonMark, which a later
                // line that opens a block interrupts ("+ a" under ":::"
                // after code of dashes, which takes such lines in as grid
                // rows): the block ends there, so that the lines the new
                // block holds are read with it.
                for (std::size_t h = g + 1; h < end; ++h) {
                    const std::string_view later = parse_line_text(parse, h);
                    if (!is_indented_code_line(later) && opens_own_block(later)) {
                        return h;
                    }
                }
                break;
            }
            text_end = g + 1;
        }
        return end;
    };
    const bool under_pandoc_text = follows_pandoc_text(parse);
    std::size_t end = code_run_end(a);
    while (end < parse.end_line && is_blank_line(parse_line_text(parse, end))) {
        std::size_t next = end + 1;
        while (next < parse.end_line && is_blank_line(parse_line_text(parse, next))) {
            ++next;
        }
        if (next == parse.end_line || !is_indented_code_line(parse_line_text(parse, next))) {
            break;
        }
        // Right under text pandoc goes on with, the first line is more of
        // that text there, not code: after the blank lines a block starts,
        // and a simple table that opens there ends the code.
        if (under_pandoc_text && pandoc_simple_table_end(parse, next) > next) {
            break;
        }
        end = code_run_end(next);
    }
    // Pandoc reads a line of blanks indented past the code's column right
    // after the code as one more code line, whose blanks past that column
    // are code.
    if (parse.options.pandoc_abbreviations) {
        while (end < parse.end_line && is_blank_line(parse_line_text(parse, end)) &&
               is_indented_code_line(parse_line_text(parse, end))) {
            ++end;
        }
    }
    return end;
}

// --- Front matter ---------------------------------------------------------

bool is_front_matter_fence(std::string_view text) {
    if (text.size() > 2 && text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return trim_spaces_and_tabs_end(text) == "---";
}

enum class FrontMatterOutcome : std::uint8_t { None, Taken, SkipFile };

Expected<FrontMatterOutcome, Diagnostic> parse_front_matter(MarkdownParse& parse) {
    if (parse.end_line - parse.first_line < 2 ||
        !is_front_matter_fence(parse_line_text(parse, parse.first_line))) {
        return FrontMatterOutcome::None;
    }
    std::optional<std::size_t> closing;
    std::optional<std::size_t> dots; // the first "..." line
    for (std::size_t line = parse.first_line + 1; line < parse.end_line; ++line) {
        const std::string_view text = trim_spaces_and_tabs_end(parse_line_text(parse, line));
        if (text == "---") {
            closing = line;
            break;
        }
        if (text == "..." && !dots) {
            dots = line;
        }
    }
    if (!closing && dots) {
        // Metadata closed by "..." is front matter to pandoc: written as read.
        const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::Block);
        push_markdown_block(parse, BlockVariant::Verbatim, MarkdownBlockCategory::FrontMatter,
                            parse_line_start(parse, parse.first_line),
                            parse_line_span_end(parse, *dots), state);
        parse.line = *dots + 1;
        return FrontMatterOutcome::Taken;
    }
    if (!closing) {
        return FrontMatterOutcome::None;
    }
    const std::uint64_t opener_start = parse_line_start(parse, parse.first_line);
    const std::uint64_t opener_end = parse_line_span_end(parse, parse.first_line);
    const std::uint64_t closer_start = parse_line_start(parse, *closing);
    const std::uint64_t closer_end = parse_line_span_end(parse, *closing);

    FormatOptions yaml_options = parse.options;
    Expected<Document, Diagnostic> child = format_yaml_child(
        parse.source, opener_end, closer_start, yaml_options, parse.config, parse.host_byte);
    if (!child) {
        return unexpected(std::move(child.error()));
    }
    if (child->skip) {
        parse.document.skip = true;
        return FrontMatterOutcome::SkipFile;
    }
    if (yaml_readers_refuse(parse.source, *child)) {
        // Not YAML to other readers: the front matter is written as read.
        const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::Block);
        push_markdown_block(parse, BlockVariant::Verbatim, MarkdownBlockCategory::FrontMatter,
                            opener_start, closer_end, state);
        parse.line = *closing + 1;
        return FrontMatterOutcome::Taken;
    }
    std::optional<EditorOptions> editor_options;
    if (parse.options.read_front_matter_options) {
        editor_options = front_matter_editor_options(parse.source, *child);
    }
    const std::uint64_t child_index = push_child_document(parse.document, std::move(*child));
    const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::Block);
    MarkdownBlock block;
    block.kind.variant = BlockVariant::FrontMatter;
    BlockFields& fields = block.kind.edit();
    fields.opener_start = opener_start;
    fields.opener_end = opener_end;
    fields.closer_start = closer_start;
    fields.closer_end = closer_end;
    fields.child = child_index;
    block.start = opener_start;
    block.end = closer_end;
    block.state = state;
    block.category = markdown_block_category(MarkdownBlockCategory::FrontMatter);
    push_block(parse.document, std::move(block));
    if (editor_options) {
        // Every later block of the region takes the options through its state.
        push_directive(parse.tracker, parse.document, editor_options_directive(*editor_options),
                       false);
    }
    parse.line = *closing + 1;
    return FrontMatterOutcome::Taken;
}

// --- Simple blocks --------------------------------------------------------

// A block written as read that a fmt: markdown directive may not target.
BlockResult push_unformattable(MarkdownParse& parse, BlockVariant variant,
                               MarkdownBlockCategory category, std::size_t end_line) {
    const std::uint64_t start = parse_line_start(parse, parse.line);
    const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::Block);
    if (auto error = check_markdown_target(parse, state, start)) {
        return error;
    }
    push_markdown_block(parse, variant, category, start, parse_line_span_end(parse, end_line - 1),
                        state);
    parse.line = end_line;
    return std::nullopt;
}

// A block that accepts any state and is written as read.
void push_line_block(MarkdownParse& parse, BlockVariant variant, MarkdownBlockCategory category,
                     std::size_t end_line, DirectiveTargetKind target) {
    const std::uint64_t start = parse_line_start(parse, parse.line);
    const std::uint32_t state = take_block_state(parse, target);
    push_markdown_block(parse, variant, category, start, parse_line_span_end(parse, end_line - 1),
                        state);
    parse.line = end_line;
}

BlockResult push_planned(MarkdownParse& parse, MarkdownBlockCategory category, PlanType type,
                         std::size_t end_line, bool can_plan) {
    const std::uint64_t start = parse_line_start(parse, parse.line);
    const std::uint64_t end = parse_line_span_end(parse, end_line - 1);
    const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::Block);
    if (auto error = push_planned_block(parse.source, parse.document, state,
                                        markdown_block_category(category), start, end, type,
                                        parse.options, can_plan)) {
        return error;
    }
    parse.line = end_line;
    return std::nullopt;
}

bool holds_template_expression(const MarkdownParse& parse, std::uint32_t state,
                               std::string_view text) {
    for (const DelimiterPair& pair : parse.document.states[state].delimiters) {
        if (contains_template_expression(text, pair)) {
            return true;
        }
    }
    return false;
}

// A heading over lines [parse.line, end_line): rebuilt unless it holds a
// template expression or must keep its text, which is written as read.
BlockResult push_heading(MarkdownParse& parse, BlockKind kind, MarkdownBlockCategory category,
                         std::size_t end_line, bool keep_as_read) {
    const std::uint64_t start = parse_line_start(parse, parse.line);
    const std::uint64_t end = parse_line_span_end(parse, end_line - 1);
    const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::Block);
    if (keep_as_read ||
        holds_template_expression(parse, state, range_text(parse.source.text, start, end))) {
        if (auto error = check_markdown_target(parse, state, start)) {
            return error;
        }
        push_markdown_block(parse, BlockVariant::Verbatim, category, start, end, state);
    } else {
        MarkdownBlock block;
        block.kind = std::move(kind);
        block.start = start;
        block.end = end;
        block.state = state;
        block.category = markdown_block_category(category);
        push_block(parse.document, std::move(block));
    }
    parse.line = end_line;
    return std::nullopt;
}

// The exclusive end offset of a shortcode whose three opening characters end
// at `from`: after its closing delimiter, or the region's end. Quoted
// stretches hide closing delimiters.
std::uint64_t shortcode_end(std::string_view text, std::uint64_t from, std::uint64_t end,
                            char kind) {
    std::uint64_t at = from;
    char quote = 0;
    while (at < end) {
        const char c = text[at];
        if (quote != 0) {
            if (c == '\\' && quote != '`') {
                at += 2; // the escaped character is ordinary
                continue;
            }
            if (c == quote) {
                quote = 0;
            }
            ++at;
            continue;
        }
        if (c == kind && at + 3 <= end && text[at + 1] == '}' && text[at + 2] == '}') {
            return at + 3;
        }
        if (c == '"' || c == '\'' || c == '`') {
            quote = c;
        }
        ++at;
    }
    return end;
}

// A shortcode opener: "{{<" or "{{%" after at most three bytes of leading
// whitespace.
std::optional<std::uint64_t> shortcode_opener_end(const MarkdownParse& parse,
                                                  std::string_view text) {
    // The text starts where the region does (after a byte-order mark).
    const std::uint64_t line_start = parse_line_start(parse, parse.line);
    const std::optional<std::string_view> rest = after_short_indent(text);
    if (!rest || !(rest->starts_with("{{<") || rest->starts_with("{{%"))) {
        return std::nullopt;
    }
    return line_start + (text.size() - rest->size()) + 3;
}

void push_shortcode(MarkdownParse& parse, std::uint64_t opener_end) {
    const char kind = parse.source.text[opener_end - 1]; // "<" or "%"
    const std::uint64_t block_end =
        shortcode_end(parse.source.text, opener_end, parse.end, kind == '<' ? '>' : '%');
    const std::uint64_t start = parse_line_start(parse, parse.line);
    const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::Block);
    push_markdown_block(parse, BlockVariant::Raw, MarkdownBlockCategory::Shortcode, start,
                        block_end, state);
    // Parsing goes on after the line that holds the delimiter's last byte.
    std::size_t line = parse.line;
    while (line < parse.end_line && parse.source.lines[line].line().end_offset() < block_end) {
        ++line;
    }
    parse.line = std::min(line + 1, parse.end_line);
}

// Whether a footnote's text opens a block of its own to cmark-gfm (a list
// item, a quote, a heading, a fence, raw HTML): filled as a paragraph, its
// lines after a break would leave that block. Such a footnote is written as
// read, as is one right under text that pandoc continues with its line (a
// quote's, a raw HTML line's): there it is text, where a blank would change
// it.
bool footnote_text_opens_block(std::string_view line) {
    const std::size_t colon = line.find("]:");
    const std::string_view rest = line.substr(colon + 2);
    const std::string_view text = rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size()));
    return list_marker_after_indent(text) || is_bare_ordered_marker_line(text) ||
           is_blockquote_marker(text) || fence_opener(text).has_value() || text.starts_with('#') ||
           text.starts_with('<');
}

// --- Fenced divs ----------------------------------------------------------

// Whether a fenced div in a document CommonMark reads, where its fences
// are text, is written as read: its opener right under a list or quote is
// a lazy line of that container's text, and an indented line of the div
// after a blank line is then an item's, which the div's own document would
// move to the margin; and a hard break right above its closer or above a
// line indented as code breaks a line of the paragraph that that line goes
// on with, where the div's own text would end and drop it. An opener right under open text (a
// paragraph, a list's or a quote's lazy line) goes on with that text, and so do the lines after it
// up to what interrupts it, where the div's own document would start them anew: an underline there
// heads the text above the opener, or nothing in an item or a quote, not the div's first line.
bool div_lines_are_commonmark_text(const MarkdownParse& parse, std::size_t closing) {
    if (parse.options.pandoc_abbreviations) {
        return false;
    }
    if (closing > parse.line + 1 && directly_after_block(parse) && follows_open_text(parse) &&
        !is_blank_line(parse_line_text(parse, parse.line + 1))) {
        return true;
    }
    if (closing > parse.line + 1 &&
        detect_hard_break(parse_line_text(parse, closing - 1)).kind != HardBreakKind::None) {
        return true;
    }
    // A tag alone on the line under the opener is more of the opener's
    // text to CommonMark, where the div's own document opens an HTML block
    // that runs on to a blank line: a fence or another block that
    // interrupts the text before such a line is read otherwise there.
    if (closing > parse.line + 2 &&
        opens_lone_tag_html_block(parse_line_text(parse, parse.line + 1))) {
        const std::size_t text_end = commonmark_text_run(parse.source, parse.line + 2, closing).end;
        if (text_end < closing && !is_blank_line(parse_line_text(parse, text_end))) {
            return true;
        }
    }
    // One walk over the div's lines under its first, each judged with the
    // line above it.
    const bool under_list_or_quote = directly_after_list_or_quote(parse);
    for (std::size_t line = parse.line + 2; line < closing; ++line) {
        const std::string_view text = parse_line_text(parse, line);
        if (is_blank_line(text)) {
            continue;
        }
        const std::string_view above = parse_line_text(parse, line - 1);
        if (under_list_or_quote && (text[0] == ' ' || text[0] == '\t') && is_blank_line(above)) {
            return true;
        }
        // A hard break over a line indented as code breaks a line of text
        // that goes on there to CommonMark; the div's own document may end
        // its text at that line (under an empty item, say) and drop the
        // break.
        if (is_indented_code_line(text) && detect_hard_break(above).kind != HardBreakKind::None) {
            return true;
        }
    }
    return false;
}

// In a document CommonMark reads, where the div's fences are text: the
// exclusive end line of the heading that an underline makes of the text
// from the opener on ("::: d", ":::", "b", "-" is one heading there), or
// nullopt when the text under the opener ends otherwise. The div's own
// document would head only the lines right above the underline and keep
// the fences as paragraph text, so these lines are written as read.
std::optional<std::size_t> div_text_underline_end(MarkdownParse& parse) {
    const std::size_t from = parse.line + 1;
    if (from < parse.div_text_run_from || from >= parse.div_text_run.end) {
        parse.div_text_run_from = from;
        parse.div_text_run = commonmark_text_run(parse.source, from, parse.end_line);
    }
    if (!parse.div_text_run.underlined) {
        return std::nullopt;
    }
    return parse.div_text_run.end;
}

BlockResult parse_fenced_div(MarkdownParse& parse, std::size_t colon_count) {
    // Pandoc closes a div at the first line of three or more colons that
    // no nested div takes, whatever the opener's count ("::::" over
    // ":::"), and nests every opener: read so where pandoc reads the text.
    // Its fences stand at the margin: an indented one is text there.
    const bool pandoc = parse.options.pandoc_abbreviations;
    const std::size_t closer_colons = pandoc ? kFewestDivFenceColons : colon_count;
    const std::optional<std::size_t> closing =
        fenced_div_closing_line(parse.source, parse.line, parse.end_line, closer_colons, pandoc);
    if (!closing) {
        return push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::FencedDiv,
                                  parse.end_line);
    }
    if (!pandoc) {
        // The fences are text to CommonMark: raw HTML or a code fence opened
        // between them that runs on to its closer holds the closing fence
        // (and what follows, up to that closer), every byte kept there.
        // Raw HTML that takes in the closing fence's line alone holds it
        // too, blanks at its end included.
        const std::size_t raw_end =
            past_raw_html_opened_within(parse.source, parse.line + 1, *closing, parse.end_line);
        if (raw_end > *closing) {
            return push_unformattable(parse, BlockVariant::Verbatim,
                                      MarkdownBlockCategory::FencedDiv, raw_end);
        }
    }
    if (div_lines_are_commonmark_text(parse, *closing)) {
        return push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::FencedDiv,
                                  *closing + 1);
    }
    if (!pandoc) {
        if (const std::optional<std::size_t> heading_end = div_text_underline_end(parse)) {
            return push_unformattable(parse, BlockVariant::Verbatim,
                                      MarkdownBlockCategory::FencedDiv,
                                      std::max(*closing + 1, *heading_end));
        }
    }
    const std::uint64_t opener_start = parse_line_start(parse, parse.line);
    const std::uint64_t opener_end = parse_line_span_end(parse, parse.line);
    const std::uint64_t closer_start = parse_line_start(parse, *closing);
    const std::uint64_t closer_end = parse_line_span_end(parse, *closing);
    const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::Block);
    const DirectiveState& settings = parse.document.states[state];
    const FormatOptions child_options = markdown_options_for_state(parse.options, settings);
    const Config child_config = child_format_options(parse.config, settings.delimiters);
    Expected<Document, Diagnostic> child = parse_markdown_blocks(
        parse.source, opener_end, closer_start, child_options, child_config, parse.host_byte);
    if (!child) {
        return std::move(child.error());
    }
    MarkdownBlock block;
    block.kind.variant = BlockVariant::FencedDiv;
    BlockFields& fields = block.kind.edit();
    fields.opener_start = opener_start;
    fields.opener_end = opener_end;
    fields.closer_start = closer_start;
    fields.closer_end = closer_end;
    fields.child = push_child_document(parse.document, std::move(*child));
    block.start = opener_start;
    block.end = closer_end;
    block.state = state;
    block.category = markdown_block_category(MarkdownBlockCategory::FencedDiv);
    push_block(parse.document, std::move(block));
    parse.line = *closing + 1;
    return std::nullopt;
}

// --- Lists ----------------------------------------------------------------

// The character that closes a list marker: the bullet, or the "." or ")"
// after a number. Lists that differ in it are different lists.
char list_marker_kind(std::string_view text) {
    std::size_t spaces = 0;
    while (spaces < text.size() && spaces < 3 && text[spaces] == ' ') {
        ++spaces;
    }
    const std::string_view rest = text.substr(spaces);
    const std::optional<std::uint64_t> length = parse_list_marker(rest);
    if (!length) {
        return 0;
    }
    const std::string_view marker =
        trim_spaces_and_tabs_end(rest.substr(0, static_cast<std::size_t>(*length)));
    return marker.empty() ? 0 : marker.back();
}

// Whether the line is the first after a pipe table, with no blank line
// between.
bool directly_after_pipe_table(const MarkdownParse& parse) {
    return directly_after_block(parse) && !parse.document.blocks.empty() &&
           parse.document.blocks.back().category.family == BlockFamily::Markdown &&
           parse.document.blocks.back().category.category ==
               static_cast<std::uint8_t>(MarkdownBlockCategory::PipeTable);
}

// Whether a line of the paragraph is only a template block tag ("{% raw %}",
// "{% include note.html %}"): such tags stand on lines of their own, and the
// lines between two of them may be code that joining would run together.
bool holds_template_tag_line(const Source& source, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        const std::string_view text = trim_unicode_white_space(block_line_text(source, i));
        if (text.starts_with("{%") && text.ends_with("%}") && text.size() >= 4) {
            return true;
        }
    }
    return false;
}

// Whether the current line, a tag alone on its line that opens no other
// kind of HTML block ("<br>", "</span>"), is more of the paragraph text
// right above it to CommonMark, which lets no such tag interrupt a
// paragraph (see MarkdownParse::commonmark_text_end).
bool lone_tag_goes_on_with_text(const MarkdownParse& parse, std::string_view text) {
    return !parse.options.pandoc_abbreviations && parse.commonmark_text_end &&
           *parse.commonmark_text_end == parse_line_start(parse, parse.line) &&
           opens_lone_tag_html_block(text);
}

// The bullets of the item lines of one list block outside its first item's
// content: whether they change ("- a\n* b": to CommonMark that starts
// another list, which rewritten bullets would join to the first), and the
// last of them (0 when there is none).
struct SiblingBullets {
    bool differ = false;
    char last = 0;
};

SiblingBullets sibling_bullets(const MarkdownParse& parse, std::size_t begin, std::size_t end) {
    const std::optional<std::size_t> content = list_item_content(region_line_text(parse, begin));
    SiblingBullets bullets;
    for (std::size_t i = begin; i < end && content; ++i) {
        const std::string_view text = region_line_text(parse, i);
        // Counted no further than the content column: a line nested deep in
        // the list has thousands of spaces, and the list is read at every level.
        if (leading_spaces_up_to(text, *content) >= *content || !list_marker_after_indent(text)) {
            continue;
        }
        const char kind = list_marker_kind(text);
        if (!is_bullet_marker(kind)) {
            continue;
        }
        bullets.differ = bullets.differ || (bullets.last != 0 && kind != bullets.last);
        bullets.last = kind;
    }
    return bullets;
}

// A list block. A blank line between two items ends a list block, yet the
// lists on both sides are one list to a reader of the file: rewriting the
// bullets of one and not of the other, or of two lists that differ in their
// markers, would change that. So such a group of bullet lists, or of
// numbered lists, found at its first list, is planned only when every list
// in it can be and all share one marker character; otherwise each is kept
// as read.
BlockResult parse_list(MarkdownParse& parse) {
    const std::size_t line = parse.line;
    const std::size_t limit = parse.end_line;
    // A member of the group may have been read as another block (a list
    // line over a dash line starts a table): its turn is passed over, so
    // that every list of the group is looked at once.
    while (parse.list_group_next < parse.list_group.size() &&
           parse.list_group[parse.list_group_next].first < line) {
        ++parse.list_group_next;
    }
    if (parse.list_group_next < parse.list_group.size() &&
        parse.list_group[parse.list_group_next].first == line) {
        const std::size_t end = parse.list_group[parse.list_group_next++].second;
        return push_planned(parse, MarkdownBlockCategory::List, PlanType::List, end,
                            parse.list_group_can_plan);
    }
    parse.list_group.clear();
    parse.list_group_next = 0;
    char kind = list_marker_kind(region_line_text(parse, line));
    // Right under a pipe table the list stays as read: re-filled, its first
    // line could take a "|" from the lines below and become a row to pandoc.
    bool can_plan = !directly_after_pipe_table(parse) && !list_under_pandoc_text(parse);
    std::size_t start = line;
    while (true) {
        const ContainerExtent extent =
            list_extent(parse.source, start, limit, !parse.options.pandoc_abbreviations);
        parse.list_group.emplace_back(start, extent.end);
        const SiblingBullets bullets = sibling_bullets(parse, start, extent.end);
        can_plan = can_plan && !bullets.differ &&
                   !hard_break_over_pandoc_item(parse, start, extent.end) &&
                   // An underline right under an item's last line makes
                   // a heading of that line inside the item to pandoc.
                   !underlined_for_pandoc(parse, extent.end - 1) &&
                   !empty_bullet_changes_for_pandoc(parse, start, extent.end) &&
                   !list_holds_pandoc_dash_line(parse, start, extent.end) &&
                   !list_moves_pandoc_lines(parse, start, extent.end) &&
                   !bare_marker_item_shifts_pandoc_lines(parse, start, extent.end);
        // Numbered markers are written as read, so only different bullets,
        // which would all become "-", join lists that were apart.
        can_plan =
            can_plan && extent.can_plan &&
            (!is_bullet_marker(kind) || list_marker_kind(region_line_text(parse, start)) == kind);
        std::size_t next = extent.end;
        while (next < limit && is_blank_line(parse_line_text(parse, next))) {
            ++next;
        }
        // A rule of bullets ("- - -", "- --") is no item: it ends the list.
        if (next == extent.end || next >= limit ||
            !(list_marker_after_indent(parse_line_text(parse, next)) ||
              is_bare_ordered_marker_line(parse_line_text(parse, next))) ||
            is_thematic_break(parse_line_text(parse, next)) ||
            is_bullet_marker(list_marker_kind(parse_line_text(parse, next))) !=
                is_bullet_marker(kind)) {
            // A numbered list whose last items have a bullet other than "-"
            // before a bullet list after the blank lines: written as "-",
            // those items would join a "-" list ("1. a\n+ b\n\n- c") or a
            // list rewritten so ("1. a\n* b\n\n+ c"), and they are one list
            // with a list of their own bullet ("1. a\n* b\n\n* c"), which
            // then joins the group, all of it kept as read.
            if (next != extent.end && next < limit && bullets.last != 0 && bullets.last != '-' &&
                list_marker_after_indent(parse_line_text(parse, next)) &&
                !is_thematic_break(parse_line_text(parse, next)) &&
                is_bullet_marker(list_marker_kind(parse_line_text(parse, next)))) {
                can_plan = false;
                if (list_marker_kind(parse_line_text(parse, next)) == bullets.last) {
                    kind = bullets.last;
                    start = next;
                    continue;
                }
            }
            break; // a bullet list and a numbered one are never one list
        }
        start = next;
    }
    parse.list_group_can_plan = can_plan;
    const std::size_t end = parse.list_group[parse.list_group_next++].second;
    return push_planned(parse, MarkdownBlockCategory::List, PlanType::List, end, can_plan);
}

// Whether a setext underline that is a rule line (three or more "=" or "-")
// stands under a rule line that stays, with only header-like lines between
// (neither blank nor dash lines). A multiline table with a full line on top
// reads its header lines down to a dash line and opens no table when a rule
// line comes first: rewritten as one "#" line, the heading would take that
// rule line away, and a table could open at the line above on the next
// reading. A thematic break may be rewritten as "---", so it counts as a
// rule line whatever its characters.
//
// The underline of a heading above that is rewritten does not stay. Such a
// heading was rewritten because nothing above it was a rule line that
// stays, so the look up ends there too, and each line is read once.
bool underline_under_rule_line(const MarkdownParse& parse, std::size_t underline) {
    const Source& source = parse.source;
    if (!is_table_rule_line(block_line_text(source, underline))) {
        return false;
    }
    const std::vector<MarkdownBlock>& blocks = parse.document.blocks;
    std::size_t holder = blocks.size();
    for (std::size_t g = underline; g > parse.first_line;) {
        --g;
        const std::string_view text = block_line_text(source, g);
        if (is_blank_line(text) || is_dash_line(text)) {
            return false;
        }
        if (!is_table_rule_line(text) && !is_thematic_break(text)) {
            continue;
        }
        const std::uint64_t start = parse_line_start(parse, g);
        while (holder > 0 && blocks[holder - 1].start > start) {
            --holder;
        }
        const bool rewritten_underline =
            holder > 0 && blocks[holder - 1].kind.variant == BlockVariant::SetextHeading &&
            blocks[holder - 1].start < start && start < blocks[holder - 1].end;
        return !rewritten_underline;
    }
    return false;
}

// A line of "=" or of "-" alone (up to three spaces before it, blanks after
// it): the shape of a setext underline.
bool has_underline_shape(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && at < 3 && text[at] == ' ') {
        ++at;
    }
    if (at == text.size() || (text[at] != '=' && text[at] != '-')) {
        return false;
    }
    const char mark = text[at];
    while (at < text.size() && text[at] == mark) {
        ++at;
    }
    return text.find_first_not_of(" \t", at) == std::string_view::npos;
}

// A break on the region's first line opens front matter once written as
// "---" (for many readers also with a blank line under it); a break right
// over a text line may open a metadata block anywhere to pandoc. The next
// break written as "---", or one already so, would close it.
bool break_may_open_metadata(const MarkdownParse& parse) {
    const std::size_t next = parse.line + 1;
    return parse.line == parse.first_line ||
           (next < parse.source.lines.size() &&
            !is_blank_line(line_content_text(parse.source, next)));
}

// Once any break of the region could open metadata, every break is written
// as read: no rewrite can then make a new pair of "---" lines.
void keep_breaks_as_read(MarkdownParse& parse) {
    if (!parse.breaks_as_read) {
        return;
    }
    for (MarkdownBlock& block : parse.document.blocks) {
        if (block.kind.variant == BlockVariant::ThematicBreak) {
            block.kind.variant = BlockVariant::Verbatim;
        }
    }
}

// --- The dispatch ---------------------------------------------------------

// Whether the line is right under lines indented as code that stand right
// under a quote's text: to CommonMark they go on with that text lazily, and
// so does the line, under which an empty item then starts a list.
bool directly_under_lazy_code_of_quote(const MarkdownParse& parse) {
    const std::vector<MarkdownBlock>& blocks = parse.document.blocks;
    if (parse.options.pandoc_abbreviations || !directly_after_block(parse) || blocks.size() < 2) {
        return false;
    }
    const MarkdownBlock& code = blocks.back();
    const MarkdownBlock& quote = blocks[blocks.size() - 2];
    if (quote.end != code.start ||
        !is_markdown_category(quote, MarkdownBlockCategory::BlockQuote) ||
        !is_markdown_category(code, MarkdownBlockCategory::Verbatim)) {
        return false;
    }
    std::size_t first = parse.line;
    while (first > parse.first_line && parse_line_start(parse, first - 1) >= code.start) {
        --first;
        if (!is_indented_code_line(parse_line_text(parse, first)) ||
            is_blank_line(parse_line_text(parse, first))) {
            return false;
        }
    }
    if (first == parse.first_line) {
        return false;
    }
    const std::optional<std::string_view> last =
        strip_quote_markers(parse_line_text(parse, first - 1));
    return last && !is_blank_line(*last) && continues_item_text(*last) &&
           !parse_list_marker(trim_unicode_white_space_start(*last));
}

enum class MarkdownLineOutcome : std::uint8_t { Next, SkipFile };

// Tests the current line in the fixed order and reads the block it starts.
Expected<MarkdownLineOutcome, Diagnostic> dispatch_line(MarkdownParse& parse) {
    const Source& source = parse.source;
    const std::size_t line = parse.line;
    const std::size_t limit = parse.end_line;
    const std::string_view text = region_line_text(parse, line);

    // Inside a fmt: off region nothing else is looked at.
    if (parse.tracker.off) {
        parse_fmt_off_lines(parse);
        return MarkdownLineOutcome::Next;
    }
    // A blank line is no target: pending directives keep waiting.
    if (is_blank_line(text)) {
        // Under a line block's line, a line of blanks goes on with it to
        // pandoc, and so may the lines below (see continued_line_block_end).
        if (const std::size_t end = continued_line_block_end(parse); end > line) {
            push_line_block(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim, end,
                            DirectiveTargetKind::None);
            return MarkdownLineOutcome::Next;
        }
        // Under a note, a line of one to three blanks ends the note to
        // cmark-gfm, where an empty one would not: lines indented as code
        // after it are code outside the note, not more of it. The blank
        // lines are written as read with that code. Whether the note still
        // holds the lines above (lazy text, an attribute line under its
        // quote) is not judged: after any note the blanks are kept.
        if (parse.note_text_end) {
            bool short_blanks = false;
            std::size_t next = line;
            for (; next < parse.end_line && is_blank_line(parse_line_text(parse, next)); ++next) {
                const std::string_view blanks = parse_line_text(parse, next);
                short_blanks = short_blanks || (!blanks.empty() && indent_columns(blanks) < 4);
            }
            if (short_blanks && next < parse.end_line &&
                is_indented_code_line(parse_line_text(parse, next))) {
                if (BlockResult error = push_unformattable(parse, BlockVariant::Verbatim,
                                                           MarkdownBlockCategory::Verbatim,
                                                           indented_code_end(parse, next))) {
                    return unexpected(std::move(*error));
                }
                return MarkdownLineOutcome::Next;
            }
        }
        push_line_block(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Blank, line + 1,
                        DirectiveTargetKind::None);
        return MarkdownLineOutcome::Next;
    }
    // A fmt: directive comment.
    {
        Expected<DirectiveLineOutcome, Diagnostic> directive = parse_directive_line(parse);
        if (!directive) {
            return unexpected(std::move(directive.error()));
        }
        if (*directive == DirectiveLineOutcome::SkipFile) {
            return MarkdownLineOutcome::SkipFile;
        }
        if (*directive == DirectiveLineOutcome::Taken) {
            return MarkdownLineOutcome::Next;
        }
    }
    // A "---" line may open metadata whatever block takes it: a pandoc table
    // whose dash line opens the region still leaves that line there, which
    // a later break rewritten as "---" would close.
    if (text.starts_with("---") && is_blank_line(text.substr(3))) {
        parse.breaks_as_read = parse.breaks_as_read || break_may_open_metadata(parse);
    }
    BlockResult result;
    const auto done = [&]() -> Expected<MarkdownLineOutcome, Diagnostic> {
        if (result) {
            return unexpected(std::move(*result));
        }
        return MarkdownLineOutcome::Next;
    };
    // An interactive Python session in a Python string.
    if (parse.config.doctest_sessions && opens_doctest_session(text)) {
        result = push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim,
                                    doctest_session_end(source, line, limit));
        return done();
    }
    // A simple table to pandoc that is no table here.
    if (const std::size_t end = pandoc_simple_table_end(parse, line); end > line) {
        result =
            push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim, end);
        return done();
    }
    // A multiline table to pandoc that is no table here.
    if (const std::size_t end = pandoc_multiline_table_end(parse); end > line) {
        result =
            push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim, end);
        return done();
    }
    // Indented code.
    if (is_indented_code_line(text)) {
        // Right under a note's lazy text these lines go on with it to
        // CommonMark; after blank lines under it they reach the note's text
        // column and stand in the note. Either way text below may go on
        // lazily with a paragraph of the note.
        const bool in_note = directly_under_note_text(parse) || under_note_text_past_blanks(parse);
        result = push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim,
                                    indented_code_end(parse, line));
        if (!result && in_note) {
            parse.note_text_end = parse.document.blocks.back().end;
        }
        return done();
    }
    // A block element's tag at a line start is raw HTML to pandoc, even a
    // closing one, and the rest of its line starts a block of its own.
    if (const std::size_t end = pandoc_block_tag_end(parse); end > line) {
        result =
            push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim, end);
        return done();
    }
    // A fenced div.
    if (const FencedDivFence fence = fenced_div_fence(text); fence.is_opener) {
        if (div_is_pandoc_text(parse, text)) {
            // Closed here or as pandoc closes divs: the lines up to where
            // the div would end are written as read either way.
            std::optional<std::size_t> closing =
                fenced_div_closing_line(source, line, limit, fence.colon_count, false);
            if (!closing) {
                closing = fenced_div_closing_line(source, line, limit, kFewestDivFenceColons, true);
            }
            if (closing) {
                result = push_unformattable(parse, BlockVariant::Verbatim,
                                            MarkdownBlockCategory::Verbatim, *closing + 1);
                return done();
            }
        }
        result = parse_fenced_div(parse, fence.colon_count);
        return done();
    }
    // Grid, multiline and simple tables; definition lists.
    if (is_grid_table_start(source, line, limit)) {
        result = push_planned(parse, MarkdownBlockCategory::Table, PlanType::Table,
                              grid_table_end(source, line, limit), true);
        return done();
    }
    if (const MultilineTableStart table = is_multiline_table_start(source, line, limit);
        table.found) {
        result = push_planned(parse, MarkdownBlockCategory::Table, PlanType::Table,
                              multiline_table_end(table), true);
        return done();
    }
    if (is_simple_table_start(source, line, limit)) {
        result = push_planned(parse, MarkdownBlockCategory::Table, PlanType::Table,
                              simple_table_end(source, line, limit), true);
        return done();
    }
    if (is_definition_list_start(source, line, limit)) {
        const ContainerExtent extent = definition_list_extent(source, line, limit);
        result = push_planned(parse, MarkdownBlockCategory::DefinitionList,
                              PlanType::DefinitionList, extent.end, extent.can_plan);
        return done();
    }
    // An HTML block.
    if (html_block_tag(text)) {
        // Right under a note's lazy text, a tag with more text after it on
        // its line opens no HTML block to CommonMark: the lines go on with
        // the note's text, which a line of blanks below them then ends.
        const std::optional<std::string_view> tag_line = after_short_indent(text);
        const bool note_text = !parse.options.pandoc_abbreviations &&
                               directly_under_note_text(parse) && tag_line &&
                               starts_with_inline_tag_before_text(*tag_line);
        // Right under paragraph text a lone tag is more of that text, which
        // ends where a fence or another block interrupts it: the lines
        // after it are read anew, a fence's as code.
        const std::size_t end = lone_tag_goes_on_with_text(parse, text)
                                    ? commonmark_text_run(source, line + 1, limit).end
                                    : raw_block_end(source, line, limit);
        result =
            push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim, end);
        if (!result && note_text) {
            parse.note_text_end = parse.document.blocks.back().end;
        }
        return done();
    }
    // To CommonMark a block element's tag opens an HTML block whatever
    // follows it on the line ("<div>x</div>", "<hr/>"), and the block runs
    // to the next blank line: the lines up to there are raw HTML. A
    // raw-text element's block ends at its end tag instead.
    if (const std::optional<std::string_view> tag_line = after_short_indent(text);
        !parse.options.pandoc_abbreviations && tag_line && opens_block_element(*tag_line) &&
        !is_raw_text_end_tag_before_text(*tag_line) && !opens_raw_text_element(*tag_line)) {
        result = push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim,
                                    text_run_end(parse, line));
        return done();
    }
    // Headings: a setext text line before an ATX line. An empty ordered
    // item ("1)" alone) starts a list where a block starts: only under
    // paragraph text is it text that an underline takes.
    if (const std::optional<SetextHeading> heading =
            is_bare_ordered_marker_line(text) ? std::nullopt
                                              : parse_setext_heading(source, line, limit)) {
        if (pandoc_simple_table_under_text(parse, line)) {
            result =
                push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim,
                                   text_run_end(parse, line + 2));
            return done();
        }
        BlockKind kind;
        kind.variant = BlockVariant::SetextHeading;
        BlockFields& fields = kind.edit();
        fields.content_start = heading->content_start;
        fields.content_end = heading->content_end;
        fields.level = static_cast<std::uint64_t>(heading->level);
        // A text line right under another block may continue that block's
        // text for other readers, making the heading longer than its line.
        // So does one right under a rule line (see underline_under_rule_line).
        const bool continues_text = follows_open_text(parse);
        // Pandoc also goes on with text it reads as such (see
        // follows_pandoc_text), and ends a heading's text at a block tag
        // (see holds_block_element_tag): rebuilt, the heading would change.
        // Where the text line leaves a bracket or a code span open, pandoc
        // reads no heading but text that goes on over the underline.
        const bool open_inline =
            parse.options.pandoc_abbreviations && opens_pandoc_inline_past_line(text);
        const bool continues_pandoc_text =
            continues_text || follows_pandoc_text(parse) || open_inline;
        const bool as_read = continues_pandoc_text || underline_under_rule_line(parse, line + 1) ||
                             indented_pandoc_setext_heading(parse, line) ||
                             (parse.options.pandoc_abbreviations && holds_block_element_tag(text));
        result = push_heading(parse, std::move(kind), MarkdownBlockCategory::SetextHeading,
                              line + 2, as_read);
        // Its lines continuing the text above, an underline that interrupts
        // no text ("=", "--") leaves that text open for the line below.
        if (!result && continues_text && !is_thematic_break(block_line_text(source, line + 1))) {
            parse.open_heading_end = parse.document.blocks.back().end;
        }
        // Pandoc reads no underline under text it goes on with: a rule
        // line there ("---", "***") is more of that text, and so is the line
        // below.
        if (!result && continues_pandoc_text && parse.options.pandoc_abbreviations) {
            parse.pandoc_text_end = parse.document.blocks.back().end;
        }
        return done();
    }
    if (parse_atx_heading(source, line)) {
        BlockKind kind;
        kind.variant = BlockVariant::AtxHeading;
        // Right under paragraph text, pandoc reads the line as more of that
        // text (a heading needs a blank line before it there), so a rebuilt
        // line would change what it shows: the closing "#" run, the blanks,
        // emphasis, or text inside a code span opened on the line above.
        // Pandoc reads no heading after indentation: the line starts a
        // paragraph there, which the lines below may go on with.
        // Nor does a rebuilt line keep a blank after an abbreviation at its
        // end, a non-breaking space in the heading's text to pandoc.
        const bool pandoc_text = parse.options.pandoc_abbreviations &&
                                 trim_unicode_white_space_start(text).size() != text.size();
        const bool abbreviation_blank =
            parse.options.pandoc_abbreviations && abbreviation_blank_ends_line(text);
        result = push_heading(parse, std::move(kind), MarkdownBlockCategory::AtxHeading, line + 1,
                              follows_pandoc_text(parse) || follows_open_text(parse) ||
                                  pandoc_text || abbreviation_blank);
        if (pandoc_text && !result) {
            parse.pandoc_text_end = parse.document.blocks.back().end;
        }
        return done();
    }
    // A thematic break.
    if (is_thematic_break(text)) {
        parse.breaks_as_read = parse.breaks_as_read || break_may_open_metadata(parse);
        // Directly under any other block the break's own characters matter:
        // rewritten as "---" it could underline that block's last line.
        // After a list, pandoc may read an indented break as one of an
        // item's blocks, which a break written at the margin would leave.
        const bool in_pandoc_item = parse.options.pandoc_abbreviations && parse.after_list &&
                                    trim_unicode_white_space_start(text).size() != text.size();
        push_line_block(parse,
                        directly_after_block(parse) || in_pandoc_item ? BlockVariant::Verbatim
                                                                      : BlockVariant::ThematicBreak,
                        MarkdownBlockCategory::ThematicBreak, line + 1, DirectiveTargetKind::Block);
        return MarkdownLineOutcome::Next;
    }
    // Pipe tables, lists, block quotes and footnote definitions.
    if (is_pipe_table_start(source, line, limit)) {
        // A row that opens another block is a row to pandoc and the start of
        // that block to cmark-gfm: the table is written as read, so that
        // neither reading changes.
        // Right under a list or quote, or under lazy text of theirs, whose
        // text it may continue as lazy lines, it is no table to cmark-gfm:
        // written as read too.
        // A delimiter row four columns in or more is text to cmark-gfm: no
        // table, written as read. So is one right under text pandoc goes on
        // with: a table cannot interrupt a paragraph there, and its padded
        // cells would change that text. An indented table after a list may
        // stand in one of its items to pandoc, which counts an item's lines
        // from other columns: written as read, it keeps its place there.
        const std::size_t end = pipe_table_end(source, line, limit);
        const bool indented_after_list = parse.options.pandoc_abbreviations && parse.after_list &&
                                         trim_unicode_white_space_start(text).size() != text.size();
        result = push_planned(parse, MarkdownBlockCategory::PipeTable, PlanType::PipeTable, end,
                              !pipe_table_row_opens_block(source, line, end) &&
                                  !directly_under_lazy_text(parse) && !follows_pandoc_text(parse) &&
                                  !is_indented_code_line(parse_line_text(parse, line + 1)) &&
                                  !indented_after_list);
        return done();
    }
    // A pandoc line block whose lines go on over lines that open with a
    // blank is written as read (see continued_line_block_end).
    if (const std::size_t end = continued_line_block_end(parse); end > line) {
        result =
            push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim, end);
        return done();
    }
    // An ordered marker alone on its line is an empty item here, where no
    // paragraph goes on.
    if (list_marker_after_indent(text) || is_bare_ordered_marker_line(text)) {
        result = parse_list(parse);
        return done();
    }
    if (is_blockquote_marker(text)) {
        const ContainerExtent extent = block_quote_extent(source, line, limit);
        // Right under a pipe table it stays as read, as a list does there;
        // so does one that runs over a session's ">>>" line.
        const bool over_session =
            parse.config.doctest_sessions && holds_doctest_session(source, line + 1, extent.end);
        // Right under text that pandoc goes on with, its lines are more of
        // that text to pandoc, ">" marks included: written as read. So is
        // a quote right over an underline, which pandoc reads with the
        // quote's line, ">" included, as a heading of one line, and one
        // whose first line stands over a delimiter row, which pandoc reads
        // as the header of a pipe table.
        const bool pandoc_table_header =
            parse.options.pandoc_abbreviations && line + 1 < limit &&
            table_delimiter_cells(parse_line_text(parse, line + 1)).has_value();
        result = push_planned(
            parse, MarkdownBlockCategory::BlockQuote, PlanType::BlockQuote, extent.end,
            extent.can_plan && !directly_after_pipe_table(parse) && !over_session &&
                !follows_pandoc_text(parse) &&
                !quote_underlined_for_pandoc(parse, extent.end - 1) && !pandoc_table_header);
        return done();
    }
    if (is_footnote_definition(text)) {
        const std::size_t end =
            footnote_definition_end(source, line, limit, !parse.options.pandoc_abbreviations);
        // A note's text that opens with a marker only pandoc reads ("(x)",
        // "b.") is a list item to pandoc, whose lines below it counts from
        // the column of its text, which a blank after the label moves.
        const std::size_t label_end = text.find("]:") + 2;
        const std::string_view note_text = trim_unicode_white_space(text.substr(label_end));
        const bool marker_in_pandoc_note =
            parse.options.pandoc_abbreviations &&
            (holds_note_marker(parse, line, end, label_end) || parse_list_marker(note_text) ||
             is_lone_list_marker(note_text));
        result =
            push_planned(parse, MarkdownBlockCategory::FootnoteDefinition, PlanType::Paragraph, end,
                         !footnote_text_opens_block(text) && !follows_pandoc_text(parse) &&
                             !underlined_for_pandoc(parse, line) && !marker_in_pandoc_note &&
                             !under_pandoc_dash_line_in_list(parse));
        if (!result && !parse.options.pandoc_abbreviations) {
            parse.note_text_end = parse.document.blocks.back().end;
        }
        return done();
    }
    const std::string_view rest = trim_unicode_white_space_start(text);
    const std::optional<std::string_view> short_rest = after_short_indent(text);
    // An HTML comment, closed on its line or by the first later line
    // holding "-->", else running to the region's end.
    if (rest.size() > 3 && rest.starts_with("<!--")) {
        const std::size_t end_line = text.find("-->") != std::string_view::npos
                                         ? line + 1
                                         : find_line_containing(source, line + 1, limit, "-->");
        push_line_block(parse, BlockVariant::Verbatim, MarkdownBlockCategory::HtmlComment, end_line,
                        DirectiveTargetKind::None);
        // Pandoc reads an indented comment as the start of a paragraph,
        // which the lines below go on with.
        if (parse.options.pandoc_abbreviations && rest.size() != text.size()) {
            parse.pandoc_text_end = parse.document.blocks.back().end;
        }
        return MarkdownLineOutcome::Next;
    }
    // A shortcode.
    if (const std::optional<std::uint64_t> opener_end = shortcode_opener_end(parse, text)) {
        push_shortcode(parse, *opener_end);
        return MarkdownLineOutcome::Next;
    }
    // Display math and LaTeX environments.
    if (short_rest && (short_rest->starts_with("$$") || short_rest->starts_with("\\[") ||
                       short_rest->starts_with("\\begin{"))) {
        push_line_block(parse, BlockVariant::Raw, MarkdownBlockCategory::DisplayMath,
                        raw_block_end(source, line, limit), DirectiveTargetKind::Block);
        return MarkdownLineOutcome::Next;
    }
    // Link reference definitions.
    if (starts_link_definition(rest)) {
        push_line_block(parse, BlockVariant::Raw, MarkdownBlockCategory::LinkReferenceDefinition,
                        raw_block_end(source, line, limit), DirectiveTargetKind::Block);
        return MarkdownLineOutcome::Next;
    }
    // Any other line that cannot continue a paragraph.
    if (line_interrupts_paragraph(text)) {
        // A lone closing tag ("</span>") right under paragraph text is more
        // of that text, as an opening one is (see the HTML block above).
        const std::size_t end = lone_tag_goes_on_with_text(parse, text)
                                    ? commonmark_text_run(source, line + 1, limit).end
                                    : raw_block_end(source, line, limit);
        result =
            push_unformattable(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim, end);
        return done();
    }
    // A template line.
    if (is_template_line(text, parse.config.template_line_delimiters)) {
        push_line_block(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim, line + 1,
                        DirectiveTargetKind::Block);
        return MarkdownLineOutcome::Next;
    }
    // A code fence.
    if (const std::optional<FenceOpener> opener = fence_opener(text)) {
        if (fence_is_pandoc_text(parse, text, *opener)) {
            if (const std::optional<std::size_t> closing =
                    code_fence_closing_line(source, line, limit, *opener)) {
                result = push_unformattable(parse, BlockVariant::Verbatim,
                                            MarkdownBlockCategory::Verbatim,
                                            pandoc_text_fence_end(parse, line, *closing));
                return done();
            }
        }
        result = parse_code_fence(parse, *opener);
        return done();
    }
    // A pipe table whose rows do not start with "|" is kept as read.
    if (is_loose_pipe_table_start(source, line, limit)) {
        result = push_planned(parse, MarkdownBlockCategory::PipeTable, PlanType::PipeTable,
                              pipe_table_end(source, line, limit), false);
        return done();
    }
    // An underline right under a line of text that this parser reads as no
    // paragraph (a "|" line, say) still makes a heading of it for other
    // readers; the first line of a paragraph, it would be joined to the
    // lines below and stop being one. Written as read on its own.
    if (directly_after_block(parse) && has_underline_shape(text)) {
        push_line_block(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim, line + 1,
                        DirectiveTargetKind::Block);
        return MarkdownLineOutcome::Next;
    }
    // Anything else begins a paragraph.
    const std::span<const DelimiterPair> pairs = parse.config.template_line_delimiters;
    std::size_t end_line = paragraph_end(source, line, limit, pairs);
    // Lazy text right under a list or quote goes on a paragraph that
    // stands in the list or quote, which the line does not reach: an empty
    // item there starts a list of its own, as it could not under a
    // paragraph at the line's own level. So does lazy text of a footnote
    // to CommonMark.
    const bool under_note = directly_under_note_text(parse) || directly_under_list_note_text(parse);
    const bool lazy = directly_under_lazy_text(parse);
    if (directly_after_list_or_quote(parse) || under_note ||
        directly_under_lazy_code_of_quote(parse)) {
        for (std::size_t g = line + 1; g < end_line; ++g) {
            if (is_empty_item_line(parse_line_text(parse, g))) {
                end_line = g;
                break;
            }
        }
    }
    if (end_line < limit && continues_into_setext_heading(source, end_line, limit, pairs)) {
        // The underline makes every line of the paragraph heading text, which
        // a one-line heading cannot hold: kept as read.
        result = push_unformattable(parse, BlockVariant::Verbatim,
                                    MarkdownBlockCategory::SetextHeading, end_line + 2);
        // To pandoc, whose headings are one line, the underline is more of
        // the paragraph's text, which the line below may go on with.
        if (!result && parse.options.pandoc_abbreviations) {
            parse.pandoc_text_end = parse.document.blocks.back().end;
        }
        return done();
    }
    // An indented paragraph after a list may continue one of its items;
    // written as read it keeps its place there. Lines right under a pipe
    // table are rows of it to a GFM reader, one row a line, and a paragraph
    // to pandoc: written as read they stay both. So is a paragraph opening
    // with a delimiter row right under a line of another block, which a GFM
    // reader may take for the head of a table, and one right over a line
    // that a line of it, rewritten, may head as a table.
    const bool indented = trim_unicode_white_space_start(text).size() != text.size();
    const bool under_table =
        directly_after_pipe_table(parse) ||
        (directly_after_block(parse) && table_delimiter_cells(text).has_value());
    const bool over_table = paragraph_over_delimiter_row(source, line, end_line, limit);
    // Indentation pandoc reads otherwise stays: under a line block's line,
    // and under the end of a processing instruction (see
    // under_processing_instruction).
    const bool line_block = indented && parse.options.pandoc_abbreviations &&
                            (under_line_block_line(parse) || under_processing_instruction(parse));
    // A paragraph that opens with a marker only pandoc reads ("(x)", "b.")
    // is a list item there, whose lines and indentation pandoc reads as an
    // item's: written as read.
    // After a list, pandoc may read the paragraph as more of an item's
    // text, where a lone marker line under text ("1)") starts an item.
    const bool pandoc_item = parse.options.pandoc_abbreviations &&
                             (parse_list_marker(trim_unicode_white_space_start(text)) ||
                              is_lone_list_marker(trim_unicode_white_space(text)) ||
                              (parse.after_list && list_moves_pandoc_lines(parse, line, end_line)));
    result =
        push_planned(parse, MarkdownBlockCategory::Paragraph, PlanType::Paragraph, end_line,
                     !(indented && parse.after_list) && !under_table && !over_table &&
                         !line_block && !pandoc_item && !under_pandoc_dash_line_in_list(parse) &&
                         !opens_pandoc_title_block(parse, text) &&
                         !holds_template_tag_line(source, line, end_line) &&
                         !paragraph_over_quoted_underline(parse, line, end_line) &&
                         !note_marker_in_pandoc_note_text(parse, line, end_line) &&
                         !emphasis_run_in_pandoc_continued_text(parse, line, end_line));
    if (!result && under_note) {
        parse.note_text_end = parse.document.blocks.back().end;
    }
    if (!result && lazy) {
        parse.lazy_text_end = parse.document.blocks.back().end;
    }
    return done();
}

// --- Finishing ------------------------------------------------------------

BlockResult finish_parse(MarkdownParse& parse) {
    for (const PendingDirective& pending : parse.tracker.pending) {
        if (pending.message) {
            const std::uint64_t offset = last_character_start(parse.source.text, parse.end);
            return parse_error_at(parse, offset, std::string(*pending.message));
        }
    }
    if (parse.document.skip) {
        return std::nullopt;
    }
    Document& document = parse.document;
    const auto needs_plan = [&document](std::size_t index) {
        const MarkdownBlock& block = document.blocks[index];
        return plan_type_of(block.kind.variant).has_value() &&
               (index >= document.plan_index.size() || document.plan_index[index] == 0) &&
               document.states[block.state].skip != TriState::Yes;
    };
    // Headings get their plans later, when the document is planned; they
    // are counted here all the same.
    const auto plans_heading = [&document](std::size_t index) {
        const MarkdownBlock& block = document.blocks[index];
        return (block.kind.variant == BlockVariant::AtxHeading ||
                block.kind.variant == BlockVariant::SetextHeading) &&
               (index >= document.plan_index.size() || document.plan_index[index] == 0) &&
               document.states[block.state].skip != TriState::Yes;
    };
    // The plan lists are sized once: grown by doubling, a large document
    // would hold the old and the new copy of each together, and the old
    // one, freed amid the heap, stays in the resident set.
    std::size_t count = 0;
    std::size_t later = 0;
    for (std::size_t index = 0; index < document.blocks.size(); ++index) {
        count += needs_plan(index) ? 1U : 0U;
        later += plans_heading(index) ? 1U : 0U;
    }
    document.plans.reserve(document.plans.size() + count + later);
    document.plan_work.reserve(document.plan_work.size() + count + later);
    for (std::size_t index = 0; index < document.blocks.size(); ++index) {
        if (!needs_plan(index)) {
            continue;
        }
        const MarkdownBlock& block = document.blocks[index];
        const std::optional<PlanType> type = plan_type_of(block.kind.variant);
        const DirectiveState& state = document.states[block.state];
        PlannedBlock planned =
            plan_wrapped_block(parse.source, block, parse.end, state, parse.options, *type, false);
        store_block_plan(document, index, std::move(planned.slot), std::move(planned.record));
    }
    return std::nullopt;
}

// Whether the text of a block kept as read, holding a line that starts with
// a tag, leaves a <pre> element open: its last "<pre" tag comes after its
// last "</pre" tag. Raw HTML passes both on unchanged, and a browser shows
// everything after an open <pre> as preformatted text.
bool leaves_pre_open(std::string_view text) {
    const auto tag_name_ends = [&text](std::size_t at) {
        return at == text.size() || text[at] == ' ' || text[at] == '\t' || text[at] == '\r' ||
               text[at] == '\n' || text[at] == '>';
    };
    // Every block kept as read is asked, and most hold no "<" at all: only
    // the "<" bytes are visited, found by a library search.
    bool open = false;
    bool tag_line = false;
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        const bool closing = at + 1 < text.size() && text[at + 1] == '/';
        const std::size_t name = at + (closing ? 2 : 1);
        if (name + 3 <= text.size() && ascii_lower(text[name]) == 'p' &&
            ascii_lower(text[name + 1]) == 'r' && ascii_lower(text[name + 2]) == 'e' &&
            tag_name_ends(name + 3)) {
            open = !closing;
        }
        if (!tag_line) {
            // A line starts with a tag when only spaces and TABs stand before
            // its "<". The walk back stops at the first other byte, so the
            // blanks before each "<" are read once.
            std::size_t before = at;
            while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) {
                --before;
            }
            tag_line = before == 0 || text[before - 1] == '\n';
        }
    }
    return open && tag_line;
}

// Where the lines after the blocks just read, from first_line, stop being
// raw HTML those blocks leave open; parse.line when they leave none.
// Once raw HTML leaves a <pre> element open, every later line shows as
// preformatted text in a browser, whatever Markdown reads there: the rest of
// the region is written as read. Display math kept as read is text to
// CommonMark, whose lines a block tag interrupts: it may hold such HTML
// too. Lines kept as read that CommonMark takes for paragraph text (lines
// that open no HTML block or code themselves) may hold a line that opens
// HTML running through blank lines to its closer; so may a list that opens
// with an empty item, which this parser may read where CommonMark reads
// text (an empty item under a paragraph), and whose HTML, where it is in an
// item, is then kept as read a little further than needed.
std::size_t raw_html_left_open_end(const MarkdownParse& parse, std::size_t first_new_block,
                                   std::size_t first_line) {
    const Document& document = parse.document;
    // A text known to hold no "<" (a list's nested block, at every level of
    // its nesting) is not searched for a <pre> tag again.
    const std::size_t blocks_to_search = parse.source.absent.tags ? 0 : document.blocks.size();
    for (std::size_t index = first_new_block; index < blocks_to_search; ++index) {
        const MarkdownBlock& block = document.blocks[index];
        const bool commonmark_text =
            block.kind.variant == BlockVariant::Raw && !parse.options.pandoc_abbreviations;
        if ((block.kind.variant == BlockVariant::Verbatim ||
             block.kind.variant == BlockVariant::List || commonmark_text) &&
            leaves_pre_open(
                std::string_view(parse.source.text).substr(block.start, block.end - block.start))) {
            return parse.end_line;
        }
    }
    if (first_new_block >= document.blocks.size() || first_line >= parse.line) {
        return parse.line;
    }
    const MarkdownBlock& first = document.blocks[first_new_block];
    const std::string_view text = parse_line_text(parse, first_line);
    const std::string_view rest = trim_unicode_white_space_start(text);
    const bool verbatim = first.kind.variant == BlockVariant::Verbatim &&
                          is_markdown_category(first, MarkdownBlockCategory::Verbatim);
    // A list kept as read is such a list too.
    const bool empty_item = (first.kind.variant == BlockVariant::List ||
                             is_markdown_category(first, MarkdownBlockCategory::List)) &&
                            is_empty_item_line(text);
    if ((!verbatim && !empty_item) || rest.starts_with('<') || text.size() - rest.size() > 3 ||
        text.substr(0, text.size() - rest.size()).find('\t') != std::string_view::npos) {
        return parse.line;
    }
    return past_raw_html_opened_within(parse.source, first_line, parse.line, parse.end_line);
}

// Whether line `line`, with no paragraph text open above it, opens a
// paragraph to CommonMark at the region's own level: no indented code, no
// list item, no HTML block (a lone tag included), nor any block that
// interrupts text.
bool opens_commonmark_paragraph(const MarkdownParse& parse, std::size_t line) {
    const std::string_view text = parse_line_text(parse, line);
    if (is_blank_line(text) || indent_columns(text) >= 4 || list_marker_after_indent(text) ||
        is_bare_ordered_marker_line(text) ||
        starts_html_block(text.substr(leading_spaces_up_to(text, 3)))) {
        return false;
    }
    const CommonmarkTextRun run = commonmark_text_run(parse.source, line, line + 1);
    return run.end == line + 1 && run.open;
}

// Whether CommonMark ends the block on its last line, whatever stands above
// it: a heading, a break, a closed fence, a comment or raw HTML run to its
// closer.
bool commonmark_closes_block(const MarkdownParse& parse, const MarkdownBlock& block) {
    return is_markdown_category(block, MarkdownBlockCategory::AtxHeading) ||
           is_markdown_category(block, MarkdownBlockCategory::ThematicBreak) ||
           is_markdown_category(block, MarkdownBlockCategory::CodeFence) ||
           is_markdown_category(block, MarkdownBlockCategory::HtmlComment) ||
           is_markdown_category(block, MarkdownBlockCategory::DirectiveComment) ||
           (is_markdown_category(block, MarkdownBlockCategory::SetextHeading) &&
            block.end != parse.open_heading_end);
}

// After the blocks read from line_before on: whether their last line is
// paragraph text of the region's own level to CommonMark, still open, or
// ends a block that leaves nothing open (see MarkdownParse). They go on with
// such text right above them, or open it where nothing is open: after a
// blank line or a block that CommonMark ends on its own line, where lines
// indented as code are code. Under a list, a quote, a note or a table
// CommonMark takes text for lazy text or a row, which leaves neither.
void track_commonmark_text(MarkdownParse& parse, std::size_t blocks_before,
                           std::size_t line_before) {
    const std::uint64_t start = parse_line_start(parse, line_before);
    const bool text_above = parse.commonmark_text_end == start;
    const bool fresh = line_before == parse.first_line ||
                       is_blank_line(parse_line_text(parse, line_before - 1)) ||
                       parse.commonmark_closed_end == start;
    parse.commonmark_text_end.reset();
    parse.commonmark_closed_end.reset();
    const std::vector<MarkdownBlock>& blocks = parse.document.blocks;
    if (parse.options.pandoc_abbreviations || blocks.size() == blocks_before ||
        parse.line <= line_before || blocks.back().end != parse_line_start(parse, parse.line)) {
        return;
    }
    if (commonmark_closes_block(parse, blocks.back())) {
        parse.commonmark_closed_end = blocks.back().end;
        return;
    }
    std::size_t from = line_before;
    if (!text_above) {
        if (!fresh) {
            return;
        }
        if (indent_columns(parse_line_text(parse, line_before)) >= 4) {
            // Indented code, when every line is indented so or blank.
            std::size_t g = line_before + 1;
            while (g < parse.line && (is_blank_line(parse_line_text(parse, g)) ||
                                      indent_columns(parse_line_text(parse, g)) >= 4)) {
                ++g;
            }
            if (g == parse.line) {
                parse.commonmark_closed_end = blocks.back().end;
            }
            return;
        }
        if (!opens_commonmark_paragraph(parse, line_before)) {
            return;
        }
        from = line_before + 1;
    }
    const CommonmarkTextRun run = commonmark_text_run(parse.source, from, parse.line);
    if (run.end == parse.line && run.open) {
        parse.commonmark_text_end = blocks.back().end;
    }
}

// The region as one block written as read, for a parse nested too deeply.
Document verbatim_document(std::uint64_t start, std::uint64_t end, const FormatOptions& options) {
    Document document = new_document(DocumentKind::Markdown, start, end);
    document.options = options;
    if (start < end) {
        MarkdownBlock block;
        block.kind.variant = BlockVariant::Verbatim;
        block.start = start;
        block.end = end;
        block.category = markdown_block_category(MarkdownBlockCategory::Verbatim);
        push_block(document, std::move(block));
    }
    return document;
}

} // namespace

Expected<Document, Diagnostic> parse_markdown_blocks(const Source& source, std::uint64_t start,
                                                     std::uint64_t end,
                                                     const FormatOptions& options,
                                                     const Config& config,
                                                     MarkdownHostByte host_byte) {
    internal_check(start <= end && end <= source.text.size(), "Markdown range outside its source");
    const MarkdownNestingGuard nesting;
    FormatOptions parse_options = options;
    setup_newline(parse_options, source);
    if (nesting.too_deep()) {
        return verbatim_document(start, end, parse_options);
    }

    MarkdownParse parse{source,
                        config,
                        parse_options,
                        host_byte,
                        new_document(DocumentKind::Markdown, start, end),
                        new_directive_tracker(initial_tracker_state(config))};
    parse.document.options = parse_options;
    parse.start = start;
    parse.end = end;
    if (start == end) {
        return std::move(parse.document);
    }
    const auto& lines = source.lines;
    parse.first_line = static_cast<std::size_t>(
        std::partition_point(
            lines.begin(), lines.end(),
            [&](const LineRecord& record) { return record.line().end_offset() <= start; }) -
        lines.begin());
    parse.end_line = static_cast<std::size_t>(
        std::partition_point(lines.begin(), lines.end(),
                             [&](const LineRecord& record) { return record.start < end; }) -
        lines.begin());
    parse.line = parse.first_line;
    // Nearly every block takes a line of its own, so the region's lines
    // bound the block lists: sized once, they are not copied as they grow,
    // leaving no freed old copy in the resident set, and the room a file
    // of long blocks never fills is never touched.
    parse.document.blocks.reserve(parse.end_line - parse.first_line);
    parse.document.plan_index.reserve(parse.end_line - parse.first_line);
    if (start == 0 && end >= kByteOrderMark.size() && parse.first_line == 0 &&
        parse_line_text(parse, 0).starts_with(kByteOrderMark)) {
        // The byte-order mark stays between the region's start and its first
        // block, copied as read; every test on the first line reads the text
        // after it.
        parse.start = kByteOrderMark.size();
    }

    Expected<FrontMatterOutcome, Diagnostic> front_matter = parse_front_matter(parse);
    if (!front_matter) {
        return unexpected(std::move(front_matter.error()));
    }
    if (*front_matter == FrontMatterOutcome::SkipFile) {
        return std::move(parse.document);
    }
    while (parse.line < parse.end_line) {
        const std::size_t blocks_before = parse.document.blocks.size();
        const std::size_t line_before = parse.line;
        const bool under_pandoc_text = follows_pandoc_text(parse);
        Expected<MarkdownLineOutcome, Diagnostic> outcome = dispatch_line(parse);
        if (!outcome) {
            return unexpected(std::move(outcome.error()));
        }
        if (under_pandoc_text && parse.document.blocks.size() > blocks_before &&
            continues_pandoc_text(parse.document.blocks.back())) {
            parse.pandoc_text_end = parse.document.blocks.back().end;
        }
        if (parse.document.blocks.size() > blocks_before) {
            // Once a list has been seen, an indented paragraph may belong to
            // one of its items even past blocks at the margin (a lazy line
            // continues an item without ending it), so it stays as read. So
            // does one after a definition list, where the column of the
            // last definition decides and a rewrite may move that column.
            const std::uint8_t category = parse.document.blocks.back().category.category;
            if (category == static_cast<std::uint8_t>(MarkdownBlockCategory::List) ||
                category == static_cast<std::uint8_t>(MarkdownBlockCategory::DefinitionList) ||
                opens_pandoc_list(parse, parse.document.blocks.back())) {
                parse.after_list = true;
            }
        }
        if (*outcome == MarkdownLineOutcome::SkipFile) {
            return std::move(parse.document);
        }
        std::size_t raw_end = raw_html_left_open_end(parse, blocks_before, line_before);
        if (raw_end > parse.line) {
            // Those lines may leave a <pre> element open themselves: the
            // rest of the region is then written as read too.
            if (leaves_pre_open(std::string_view(parse.source.text)
                                    .substr(parse_line_start(parse, parse.line),
                                            parse_line_start(parse, raw_end) -
                                                parse_line_start(parse, parse.line)))) {
                raw_end = parse.end_line;
            }
            // Written like raw HTML that runs through blank lines: the
            // blanks that end its lines are content (in a <pre> element,
            // they show).
            push_line_block(parse, BlockVariant::Verbatim, MarkdownBlockCategory::HtmlComment,
                            raw_end, DirectiveTargetKind::Block);
        }
        track_commonmark_text(parse, blocks_before, line_before);
    }
    keep_breaks_as_read(parse);
    if (BlockResult error = finish_parse(parse)) {
        return unexpected(std::move(*error));
    }
    return std::move(parse.document);
}

} // namespace tovrin
