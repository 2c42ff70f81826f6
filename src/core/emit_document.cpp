// Output assembly of a parsed document. The blocks are written in order with
// the source text between them copied; each block kind has its writer below.
// Child documents are written by a recursive call into their own writer and
// then put into this one, so that every call trims (or not) only what it
// wrote itself and protected stretches survive every level.
#include "core/emit_document.h"

#include "core/directives/scope_options.h"
#include "core/directives/tokens.h"
#include "core/hashpipe.h"
#include "core/host/comment_lines.h"
#include "core/host/roxygen.h"
#include "core/host/string_literals.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/markdown/doctest_session.h"
#include "core/markdown/pandoc_block_starts.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/abbreviations.h"
#include "core/wrap/block_start.h"
#include "core/wrap/gates.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/multiline_start.h"
#include "core/wrap/render.h"
#include "core/wrap/table/pipe_table.h"
#include "core/yaml/write/emit_region.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace tovrin {
namespace {

using EmitStatus = std::optional<Diagnostic>;

// The break that ends the text's first line, or empty.
std::string_view first_line_ending(std::string_view text) {
    LineIterator lines{text, 0};
    const std::optional<SourceLine> line = next_source_line(lines);
    return line ? line->terminator : std::string_view();
}

std::string_view line_ending_or(std::string_view text, std::string_view fallback) {
    const std::string_view ending = final_line_break(text);
    return ending.empty() ? fallback : ending;
}

const DirectiveState& state_of(const Document& document, const MarkdownBlock& block) {
    internal_check(block.state < document.states.size(), "block state index out of range");
    return document.states[block.state];
}

bool is_skipped(const Document& document, const MarkdownBlock& block) {
    return state_of(document, block).skip == TriState::Yes;
}

// Everything one call works with: the document's text, its options and
// registry, and the writer, which outlives the call when a document is
// written in turns.
struct Assembly {
    const Source& source;
    Document& document;
    const FormatOptions& options;
    const FormatterRegistry& registry;
    std::uint64_t line_offset = 0; // file lines before the first line of `source`
    OutputWriter& writer;
};

// An error positioned in this document's text, moved to its line in the file.
Diagnostic in_file(const Assembly& assembly, Diagnostic diagnostic) {
    diagnostic.line += assembly.line_offset;
    return diagnostic;
}

Diagnostic error_at(const Assembly& assembly, std::uint64_t offset, std::string_view message) {
    return in_file(assembly, diagnostic_at_offset_str(assembly.source, offset, message));
}

std::string_view source_range(const Assembly& assembly, std::uint64_t start, std::uint64_t end) {
    return range_text(assembly.source.text, start, end);
}

std::string_view block_text(const Assembly& assembly, const MarkdownBlock& block) {
    return source_range(assembly, block.start, block.end);
}

// Appends text that no writer may change and that must not be extended:
// both marks move to its end.
void append_protected(OutputWriter& writer, std::string_view text) {
    const std::size_t start = writer.text.size();
    writer.text.append(text);
    if (!text.empty()) {
        add_protected_range(writer, ByteRange{start, writer.text.size()});
    }
    writer.blank_mark = writer.text.size();
    writer.end_mark = writer.text.size();
}

// Appends code written as read: protected, so that no writer trims the
// blanks that end its lines, yet the output still gets its final line break.
void append_protected_code(OutputWriter& writer, std::string_view text) {
    const std::size_t start = writer.text.size();
    writer.text.append(text);
    if (!text.empty()) {
        add_protected_range(writer, ByteRange{start, writer.text.size()});
    }
    writer.blank_mark = writer.text.size();
}

// Whether a line opens raw HTML to CommonMark that the block-tag test
// leaves out: an opening or closing tag alone on its line ("</em>", "<span
// class=x>"), or "<pre", "<script", "<style" or "<textarea" before a blank,
// the line's end or ">". Kept as read, such a block keeps its blanks.
bool opens_raw_html(std::string_view rest) {
    std::size_t at = 1;
    if (at < rest.size() && rest[at] == '/') {
        ++at;
    }
    if (!rest.starts_with('<') || at >= rest.size() ||
        std::isalpha(static_cast<unsigned char>(rest[at])) == 0) {
        return false;
    }
    std::size_t end = at;
    while (end < rest.size() &&
           (std::isalnum(static_cast<unsigned char>(rest[end])) != 0 || rest[end] == '-')) {
        ++end;
    }
    std::string name(rest.substr(at, end - at));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool raw_text =
        at == 1 && (name == "pre" || name == "script" || name == "style" || name == "textarea");
    if (raw_text && (end == rest.size() || rest[end] == ' ' || rest[end] == '\t' ||
                     rest[end] == '>' || rest[end] == '\r' || rest[end] == '\n')) {
        return true;
    }
    const std::size_t last = rest.find_last_not_of(" \t\r\n");
    return last != std::string_view::npos && rest[last] == '>';
}

// Whether a line, after at most three spaces, opens raw HTML.
bool line_opens_raw_html(std::string_view line) {
    const std::size_t spaces = std::min(line.find_first_not_of(' '), line.size());
    const std::string_view rest = line.substr(spaces);
    return spaces < 4 && (rest.starts_with("<?") || rest.starts_with("<!") ||
                          opens_raw_html(rest) || html_block_tag(line).has_value());
}

// Whether some line of the text passes the test.
bool holds_line(std::string_view text, bool (*test)(std::string_view)) {
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        if (test(line->content)) {
            return true;
        }
    }
    return false;
}

// Whether some line of the text opens raw HTML, which to CommonMark
// interrupts a paragraph and runs on over the lines after it.
bool holds_raw_html_line(std::string_view text) {
    return holds_line(text, line_opens_raw_html);
}

// A line indented as code (four spaces, or a TAB within them) with text.
// Only spaces and tabs make a line blank to a Markdown reader: a line
// indented past code's column that holds a vertical tab or a form feed is
// code, whose trailing blanks are content.
bool is_code_indented_text_line(std::string_view line) {
    const std::size_t spaces = std::min(line.find_first_not_of(' '), line.size());
    return (spaces >= 4 || (spaces < line.size() && line[spaces] == '\t')) &&
           line.find_first_not_of(" \t") != std::string_view::npos;
}

// A line indented as code whose text opens with ">". Pandoc ends a quote's
// lazy text at such a line and reads it as indented code, whose trailing
// blanks are content.
bool is_code_indented_quote_line(std::string_view line) {
    return is_code_indented_text_line(line) && trim_spaces_and_tabs(line).starts_with('>');
}

// A block kept as read whose text a Markdown reader passes on as it stands:
// indented code (four columns of indentation), a code fence that never
// closes, an interactive Python session (whose expected output is compared
// as written), or an HTML block, raw text whose white space is content
// (also where it starts on a later line: a line kept as read because it
// opens with a tag may be a paragraph to CommonMark, which raw HTML after it
// interrupts).
bool is_verbatim_code(const MarkdownBlock& block, std::string_view text) {
    if (block.kind.variant != BlockVariant::Verbatim ||
        !is_markdown_category(block, MarkdownBlockCategory::Verbatim)) {
        return false;
    }
    const std::string_view line = first_line_of(text);
    if (is_code_indented_text_line(line)) {
        return true;
    }
    // Code may also start on a later line (after a break or a heading this
    // parser left in the block).
    return fence_opener(line).has_value() || opens_doctest_session(line) ||
           holds_raw_html_line(text) || holds_line(text, is_code_indented_text_line);
}

// A container whose items or lines may hold code. Kept as read, it is
// copied protected: trailing blanks on its code lines are content, and a
// container rendered in one run (its nested text written as read, protected)
// and kept as read in the next must come out the same.
bool is_code_container(const MarkdownBlock& block) {
    return is_markdown_category(block, MarkdownBlockCategory::List) ||
           is_markdown_category(block, MarkdownBlockCategory::BlockQuote) ||
           is_markdown_category(block, MarkdownBlockCategory::FootnoteDefinition) ||
           is_markdown_category(block, MarkdownBlockCategory::DefinitionList);
}

Document& child_of(Assembly& assembly, std::uint64_t index) {
    internal_check(index < assembly.document.children.size(), "child document index out of range");
    return assembly.document.children[index];
}

Expected<EmittedText, Diagnostic> emit_child(Assembly& assembly, const MarkdownBlock& block,
                                             const FormatOptions& options) {
    Document& child = child_of(assembly, block.kind.fields().child);
    std::uint64_t line_offset = assembly.line_offset;
    if (child.source) {
        // Text of its own (a string's body, comment lines without their
        // markers) keeps the lines of the stretch it was cut from.
        const std::uint64_t anchor = block.kind.variant == BlockVariant::HostMarkdownString
                                         ? block.kind.fields().body_start
                                         : block.start;
        line_offset += line_column_at(assembly.source, anchor).line - 1;
    }
    return emit_document(assembly.source, child, options, assembly.registry, false, line_offset);
}

FormatOptions child_options(const Assembly& assembly, const MarkdownBlock& block) {
    return markdown_options_for_state(assembly.options, state_of(assembly.document, block));
}

// Whether a line of the text ends in a blank inside a code or math span (or
// a link destination) that runs over the line's break. The blank is the
// span's content: trimmed, it would change the code, and the next run would
// read another text.
bool holds_blank_ending_a_line_in_code(std::string_view text) {
    if (!blank_ends_line_within(text, 0, text.size())) {
        return false;
    }
    InlineScanner scanner(text);
    MultilineInlineSpans spans(scanner);
    while (const std::optional<OffsetPair> span = multiline_inline_spans_next(spans)) {
        if (blank_ends_line_within(text, span->first, span->second)) {
            return true;
        }
    }
    // The walk above passes over link text whole; a code span inside it
    // holds its blanks as well.
    for (const ByteRange& span : code_and_math_spans(scanner)) {
        if (blank_ends_line_within(text, span.start, span.end)) {
            return true;
        }
    }
    return false;
}

// Whether some line of the text opens a code fence. A knitr chunk is read
// wherever its fence lines stand, even inside what a Markdown reader takes
// for raw HTML or math that never closes: its lines are code.
bool holds_fence_line(std::string_view text) {
    return holds_line(text, [](std::string_view line) { return fence_opener(line).has_value(); });
}

// Whether a line of the text ends in a "*" or "_" and then a space or TAB.
// Pandoc lets a delimiter run that a line break follows open emphasis, one
// that a blank follows not: trimmed, the line would emphasize the text
// after it.
bool emphasis_blank_ends_line(std::string_view text) {
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        const std::string_view content = line->content;
        if (content.empty() || !is_space_or_tab(content.back())) {
            continue;
        }
        const std::string_view trimmed = trim_spaces_and_tabs_end(content);
        if (trimmed.ends_with('*') || trimmed.ends_with('_')) {
            return true;
        }
    }
    return false;
}

// Whether a line of the text is an empty item's marker ("10)", "*"), maybe
// after the markers of items that hold it ("1. -") or after a block
// element's tag that opens the line ("</div>2."), and then a space or
// TAB, with a line of text under it, past blank lines too, or the text's
// end: pandoc counts that blank when it decides whether that line is the
// item's.
bool empty_item_blank_ends_line(std::string_view text) {
    LineIterator lines{text, 0};
    bool marker_above = false;
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        const std::string_view content = line->content;
        if (marker_above && !is_blank_line(content)) {
            return true;
        }
        if (marker_above) {
            continue; // a blank line under the marker
        }
        std::string_view innermost = trim_unicode_white_space(content);
        if (const std::optional<std::string_view> after = after_pandoc_block_tag(innermost)) {
            innermost = *after;
        }
        while (const std::optional<std::uint64_t> marker = parse_list_marker(innermost)) {
            const std::string_view rest = trim_unicode_white_space_start(
                innermost.substr(std::min<std::size_t>(*marker, innermost.size())));
            if (rest.empty()) {
                break;
            }
            innermost = rest;
        }
        marker_above =
            !content.empty() && is_space_or_tab(content.back()) && is_lone_list_marker(innermost);
    }
    return marker_above; // the lines below the text may be the item's
}

// Whether, where pandoc reads them, a line of the text ends in a blank that
// pandoc reads as more than the end of the line.
bool pandoc_blank_ends_line(std::string_view text) {
    return abbreviation_blank_ends_line(text) || emphasis_blank_ends_line(text) ||
           empty_item_blank_ends_line(text);
}

// Whether, where pandoc reads it, the block is a line of blanks right under
// a line that ends a processing instruction ("<?x y ?>"). Pandoc then skips
// the indentation of the next line that holds text, which an emptied line
// would give back (indented code would be code again).
bool blanks_under_processing_instruction(const Assembly& assembly, const MarkdownBlock& block) {
    if (!assembly.options.pandoc_abbreviations ||
        !is_markdown_category(block, MarkdownBlockCategory::Blank) ||
        first_line_of(block_text(assembly, block)).empty()) {
        return false;
    }
    std::string_view above = source_range(assembly, 0, block.start);
    // No line stands above a block at the document's start, which may
    // follow a byte order mark: that is no line break to drop.
    if (!above.ends_with('\n') && !above.ends_with('\r')) {
        return false;
    }
    above.remove_suffix(above.ends_with("\r\n") ? 2 : 1);
    const std::size_t brk = find_last_line_break(above, 0, above.size());
    above.remove_prefix(brk == std::string_view::npos ? 0 : brk + 1);
    return trim_unicode_white_space_end(above).ends_with("?>");
}

// Writes a block's source text as it was read; only code, HTML, front
// matter kept as read (YAML, whose block scalars hold trailing blanks),
// divs and display math kept as read (a fence that never closes runs over
// lines other readers take for code or raw HTML), containers that may hold
// code, text holding a code fence and paragraphs (or text kept as read,
// such as a line opening with an HTML tag) whose code spans end lines in
// blanks, or, where pandoc reads them, paragraphs and headings whose lines
// end in a blank that pandoc reads (see pandoc_blank_ends_line), a line
// of blanks under a processing instruction, and a line block or the lines
// that go on with one under another block (they open with a line of
// blanks) keep their trailing blanks.
void write_as_read(Assembly& assembly, const MarkdownBlock& block) {
    const std::string_view text = block_text(assembly, block);
    if (is_code_container(block) || is_verbatim_code(block, text) ||
        is_markdown_category(block, MarkdownBlockCategory::FrontMatter) ||
        is_markdown_category(block, MarkdownBlockCategory::HtmlComment) ||
        is_markdown_category(block, MarkdownBlockCategory::FencedDiv) ||
        is_markdown_category(block, MarkdownBlockCategory::DisplayMath) ||
        blanks_under_processing_instruction(assembly, block) ||
        (block.category.family == BlockFamily::Markdown && holds_fence_line(text)) ||
        (assembly.options.pandoc_abbreviations &&
         is_markdown_category(block, MarkdownBlockCategory::Verbatim) &&
         (opens_line_block(first_line_of(text)) || is_blank_line(first_line_of(text)))) ||
        ((is_markdown_category(block, MarkdownBlockCategory::Paragraph) ||
          is_markdown_category(block, MarkdownBlockCategory::Verbatim)) &&
         holds_blank_ending_a_line_in_code(text)) ||
        ((is_markdown_category(block, MarkdownBlockCategory::Paragraph) ||
          is_markdown_category(block, MarkdownBlockCategory::Verbatim) ||
          is_markdown_category(block, MarkdownBlockCategory::AtxHeading) ||
          is_markdown_category(block, MarkdownBlockCategory::SetextHeading) ||
          is_markdown_category(block, MarkdownBlockCategory::List)) &&
         assembly.options.pandoc_abbreviations && pandoc_blank_ends_line(text))) {
        append_protected_code(assembly.writer, text);
    } else {
        write_output_text(assembly.writer, text);
    }
}

EmitStatus write_planned_block(Assembly& assembly, const MarkdownBlock& block, std::size_t index) {
    const std::vector<std::uint32_t>& plan_index = assembly.document.plan_index;
    internal_check(index < plan_index.size() && plan_index[index] != 0, "retained Markdown plan");
    internal_check(plan_index[index] <= assembly.document.plans.size(), "plan index out of range");
    const BlockPlanSlot& slot = assembly.document.plans[plan_index[index] - 1];
    if (slot.written) {
        write_protected_text(assembly.writer, *slot.written);
        return std::nullopt;
    }
    if (!slot.rendered) {
        write_as_read(assembly, block);
        return std::nullopt;
    }
    EmittedText rendered;
    const NestedEmission emission{
        &assembly.registry,
        assembly.line_offset + line_column_at(assembly.source, block.start).line, &emit_document};
    if (auto error =
            emit_wrap_plan(*slot.rendered, block_text(assembly, block), rendered, emission)) {
        return error;
    }
    write_protected_text(assembly.writer, rendered);
    return std::nullopt;
}

// "---" with the line ending of the fence's own line; an opening fence keeps
// a byte-order mark it was written with.
void write_front_matter_fence(Assembly& assembly, std::string_view fence, bool allow_bom) {
    if (allow_bom && fence.starts_with("\xEF\xBB\xBF")) {
        write_output_text(assembly.writer, fence.substr(0, 3));
    }
    write_output_text(assembly.writer, "---");
    write_output_text(assembly.writer, final_line_break(fence));
}

EmitStatus write_front_matter(Assembly& assembly, const MarkdownBlock& block) {
    const BlockFields& kind = block.kind.fields();
    const std::string_view opener = source_range(assembly, kind.opener_start, kind.opener_end);
    write_front_matter_fence(assembly, opener, true);
    auto child = emit_child(assembly, block, child_options(assembly, block));
    if (!child) {
        return std::move(child.error());
    }
    ensure_line_break(child->text, final_line_break(opener));
    internal_check(child->text.empty() || ends_with_line_break(child->text),
                   "verbatim line block must end at a line boundary");
    // The YAML is written exactly as its emitter made it.
    assembly.writer.text.append(child->text);
    assembly.writer.blank_mark = assembly.writer.text.size();
    write_front_matter_fence(assembly, source_range(assembly, kind.closer_start, kind.closer_end),
                             false);
    return std::nullopt;
}

EmitStatus write_fenced_code(Assembly& assembly, const MarkdownBlock& block) {
    const BlockFields& kind = block.kind.fields();
    const std::string_view opener = source_range(assembly, kind.opener_start, kind.body_start);
    write_output_text(assembly.writer,
                      kind.normalized_opener ? std::string_view(*kind.normalized_opener) : opener);
    if (!kind.has_child) {
        // Copied untouched: blanks at the end of a code line are part of
        // what the block shows, also on its last line.
        append_protected(assembly.writer, source_range(assembly, kind.body_start, kind.body_end));
    } else {
        auto child = emit_child(assembly, block, child_options(assembly, block));
        if (!child) {
            return std::move(child.error());
        }
        ensure_line_break(child->text, line_ending_or(opener, assembly.writer.newline));
        if (check_fence_body(assembly.source, child->text, kind.fence_length, kind.fence_char,
                             kind.opener_start)) {
            // The formatted body would close its own fence early: the block
            // is written as read instead, which is valid as it stands.
            append_protected(assembly.writer,
                             source_range(assembly, kind.body_start, kind.body_end));
        } else if (child_of(assembly, kind.child).kind == DocumentKind::Yaml) {
            // YAML is written exactly as its formatter made it: the blanks
            // that end the lines of a block scalar are its value, and the
            // formatter has already dropped every other trailing blank.
            append_protected(assembly.writer, child->text);
        } else {
            write_protected_text(assembly.writer, *child);
        }
    }
    write_output_text(assembly.writer, source_range(assembly, kind.body_end, kind.closer_end));
    return std::nullopt;
}

// What a host string holds: the messages name it.
enum class StringContent : std::uint8_t { Markdown, Code };

// A backslash that Python or R would read as an escape in a string that is
// not raw. The delimiter decides: a Python prefix without "r", or a lone R
// quote character.
std::optional<std::string_view> backslash_error(std::string_view opener, std::string_view text,
                                                StringContent content) {
    if (text.find('\\') == std::string_view::npos) {
        return std::nullopt;
    }
    const bool markdown = content == StringContent::Markdown;
    const std::optional<std::string> prefix = python_string_prefix(opener);
    if (prefix && (prefix->empty() || *prefix == "f")) {
        return markdown ? "non-raw Python Markdown strings must not contain backslashes"
                        : "non-raw Python code strings must not contain backslashes";
    }
    const std::string_view quote = trim_unicode_white_space(opener);
    if (quote == "\"" || quote == "'") {
        return markdown ? "non-raw R Markdown strings must not contain backslashes"
                        : "non-raw R code strings must not contain backslashes";
    }
    return std::nullopt;
}

// What follows the first line of the text and its line break.
std::string_view after_first_line(std::string_view text) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) {
        return {};
    }
    return text.substr(text.substr(at).starts_with("\r\n") ? at + 2 : at + 1);
}

// The chunk for an outside formatter written as read: the whole block, its
// body protected like the body of a code block without a child, so that no
// writer trims the blanks that end its lines.
void write_embedded_code_as_read(Assembly& assembly, const MarkdownBlock& block) {
    const BlockFields& kind = block.kind.fields();
    write_output_text(assembly.writer, source_range(assembly, block.start, kind.body_start));
    append_protected(assembly.writer, source_range(assembly, kind.body_start, kind.body_end));
    write_output_text(assembly.writer, source_range(assembly, kind.body_end, block.end));
}

// The text a formatter gave back for a host string, refused when it would
// end the string early or hold an escape the string would reinterpret, as
// Markdown put into a string is.
EmitStatus check_host_string_code(const Assembly& assembly, const MarkdownBlock& block,
                                  std::string_view formatted) {
    const std::string_view opener =
        source_range(assembly, block.start, block.kind.fields().body_start);
    const std::string_view closer = source_range(assembly, block.kind.fields().body_end, block.end);
    const std::string_view delimiter = trim_unicode_white_space(closer);
    if (!delimiter.empty() && formatted.find(delimiter) != std::string_view::npos) {
        return error_at(assembly, block.start, "formatted code conflicts with string delimiter");
    }
    if (const auto message = backslash_error(opener, formatted, StringContent::Code)) {
        return error_at(assembly, block.start, *message);
    }
    return std::nullopt;
}

// A code chunk handed to its outside formatter: chunk-option lines ("#|")
// and the indentation of a host string stay out of what the formatter sees
// and are put back around its answer. When the formatter gives nothing back
// the block is written exactly as read, its opener included.
EmitStatus write_embedded_code(Assembly& assembly, const MarkdownBlock& block) {
    const BlockFields& kind = block.kind.fields();
    if (assembly.options.skip_embedded_formatters) {
        write_embedded_code_as_read(assembly, block);
        return std::nullopt;
    }
    const std::string_view body = source_range(assembly, kind.body_start, kind.body_end);
    // Host strings carry an indentation span, empty or not: their trailing
    // blank lines are part of the string's value and never formatted.
    const bool host_string = kind.indent.present();
    const std::size_t code_end = host_string ? last_nonblank_line_end(body) : body.size();
    const std::string_view tail = body.substr(code_end);
    const HashpipeSplit split = split_hashpipe_header(body.substr(0, code_end));
    const std::string_view indent = optional_span_text(assembly.source.text, kind.indent);
    std::string code = host_string && !indent.empty() ? strip_line_prefix(split.rest, indent)
                                                      : std::string(split.rest);

    const std::uint64_t line =
        assembly.line_offset + line_column_at(assembly.source, kind.body_start).line;
    FormatterRun run = run_embedded_formatter(assembly.registry, kind.formatter, code, line);
    if (run.kind == FormatterRunKind::Failed) {
        return std::move(run.error);
    }
    if (run.kind == FormatterRunKind::Unchanged) {
        write_embedded_code_as_read(assembly, block);
        return std::nullopt;
    }
    std::string& formatted = run.text;
    const std::string_view opener = source_range(assembly, block.start, kind.body_start);
    ensure_line_break(formatted, line_ending_or(opener, assembly.writer.newline));
    if (first_line_ending(block_text(assembly, block)) == "\r\n") {
        // Formatters answer in LF lines; a chunk of a CRLF file stays CRLF.
        formatted = with_crlf_line_breaks(formatted);
    }
    if (kind.fence_length > 0) {
        if (auto error = check_fence_body(assembly.source, formatted, kind.fence_length,
                                          kind.fence_char, kind.body_start)) {
            return in_file(assembly, std::move(*error));
        }
    }
    if (host_string) {
        if (auto error = check_host_string_code(assembly, block, formatted)) {
            return error;
        }
    }
    if (kind.normalized_opener) {
        // The rebuilt opening line stands for that line alone: option lines
        // between it and the body (a MyST code cell's ":" lines) stay.
        write_output_text(assembly.writer, *kind.normalized_opener);
        write_output_text(assembly.writer, after_first_line(opener));
    } else {
        write_output_text(assembly.writer, opener);
    }
    // The formatter's answer is code: blanks at the ends of its lines are
    // its own, and no writer trims them.
    append_protected_code(assembly.writer, split.header);
    append_protected_code(assembly.writer,
                          host_string ? indent_nonblank_lines(formatted, indent) : formatted);
    append_protected_code(assembly.writer, tail);
    write_output_text(assembly.writer, source_range(assembly, kind.body_end, block.end));
    return std::nullopt;
}

EmitStatus write_fenced_div(Assembly& assembly, const MarkdownBlock& block) {
    const BlockFields& kind = block.kind.fields();
    const std::string_view opener = source_range(assembly, kind.opener_start, kind.opener_end);
    // To a CommonMark reader the opening fence is a line of text: blanks
    // that end it before a line of the div's content are a hard break.
    if (ends_in_hard_break(opener) &&
        !is_blank_line(first_line_of(source_range(assembly, kind.opener_end, block.end)))) {
        append_protected_code(assembly.writer, opener);
    } else {
        write_output_text(assembly.writer, opener);
    }
    auto child = emit_child(assembly, block, child_options(assembly, block));
    if (!child) {
        return std::move(child.error());
    }
    ensure_line_break(child->text, line_ending_or(opener, assembly.writer.newline));
    write_protected_text(assembly.writer, *child);
    // A closing fence indented as code under a blank line is a line of code
    // to a CommonMark reader: its trailing blanks are content.
    const std::string_view closer = source_range(assembly, kind.closer_start, kind.closer_end);
    if (is_indented_code_line(closer)) {
        append_protected_code(assembly.writer, closer);
    } else {
        write_output_text(assembly.writer, closer);
    }
    return std::nullopt;
}

EmitStatus write_yaml_body(Assembly& assembly) {
    auto emitted = emit_yaml_document(assembly.source, assembly.document, assembly.options,
                                      &assembly.registry, &emit_document);
    if (!emitted) {
        return std::move(emitted.error());
    }
    write_output_text(assembly.writer, emitted->text);
    return std::nullopt;
}

EmitStatus write_host_markdown_string(Assembly& assembly, const MarkdownBlock& block) {
    const BlockFields& kind = block.kind.fields();
    const std::string_view opener = source_range(assembly, kind.opener_start, kind.opener_end);
    const std::string_view closer = source_range(assembly, kind.closer_start, kind.closer_end);
    auto child = emit_child(assembly, block, child_options(assembly, block));
    if (!child) {
        return std::move(child.error());
    }
    const std::string& text = child->text;
    const std::string_view indent = optional_span_text(assembly.source.text, kind.indent);
    // Text that starts on the opening line goes on right after the opener;
    // only the lines below it take the body's indentation.
    std::string_view first_line;
    if (body_starts_on_opening_line(assembly.source.text, kind.body_start)) {
        LineIterator lines{text, 0};
        if (next_source_line(lines)) {
            first_line = std::string_view(text).substr(0, lines.position);
        }
    }
    const std::string_view indented = std::string_view(text).substr(first_line.size());
    // The next run takes the body's indentation from the lines written under
    // the opener. When every one of them starts with white space of its own
    // (the summary took in the only line that did not, say), that run would
    // cut the Markdown deeper and read other blocks: the string stays as read.
    if (!common_indent(indented).empty()) {
        write_output_text(assembly.writer, source_range(assembly, block.start, block.end));
        return std::nullopt;
    }
    const std::string_view delimiter = trim_unicode_white_space(closer);
    if (!delimiter.empty() && text.find(delimiter) != std::string::npos) {
        return error_at(assembly, block.start,
                        "formatted Markdown conflicts with string delimiter");
    }
    if (const auto message = backslash_error(opener, text, StringContent::Markdown)) {
        return error_at(assembly, block.start, *message);
    }
    write_output_text(assembly.writer, opener);
    write_output_text(assembly.writer, first_line);
    write_output_text(assembly.writer, indent_nonblank_lines(indented, indent));
    // The body's trailing blank lines are part of the string's value and were
    // not formatted: they come back as read, with the white space before the
    // closing delimiter.
    const std::string_view body = source_range(assembly, kind.body_start, kind.body_end);
    write_output_text(assembly.writer, body.substr(last_nonblank_line_end(body)));
    write_output_text(assembly.writer, closer);
    return std::nullopt;
}

bool has_line_starting_with_space(std::string_view text) {
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        if (line->content.starts_with(' ')) {
            return true;
        }
    }
    return false;
}

EmitStatus write_prefixed_child(Assembly& assembly, const MarkdownBlock& block,
                                const FormatOptions& options) {
    auto child = emit_child(assembly, block, options);
    if (!child) {
        return std::move(child.error());
    }
    const std::string_view marker = block.kind.fields().marker.text(assembly.source.text);
    // Behind a marker without its space ("#'", "#|"), a line that starts
    // with a space (an item's wrapped line, a nested YAML key) would show
    // the marker with a space, which the next run refuses as another marker:
    // the block stays as read.
    if (!marker.ends_with(' ') && has_line_starting_with_space(child->text)) {
        write_as_read(assembly, block);
        return std::nullopt;
    }
    // In a roxygen block, a word starting with "@" that filling moved to the
    // start of a line would be read as a tag: the block stays as read.
    if (is_roxygen_marker(marker) && later_line_opens_roxygen_tag(child->text)) {
        write_as_read(assembly, block);
        return std::nullopt;
    }
    const std::string_view source_text = block_text(assembly, block);
    if (source_text.empty() || ends_with_line_break(source_text) ||
        !(child->text.empty() || ends_with_line_break(child->text))) {
        write_output_text(assembly.writer, prefix_all_lines(child->text, marker));
        return std::nullopt;
    }
    // The block ends the file without a line break. A last line that is a
    // bare marker ("#|" at the end of a file) leaves nothing after the last
    // line break of the marked text, so the child's text no longer shows it:
    // it is written back as read. Any other last line keeps the file's end
    // as read: a Python or R file is never given a final line break, and a
    // writer that ends its last line (a list item, a quote, a YAML sequence)
    // would add one, which the next run keeps.
    const std::size_t last_break = source_text.find_last_of("\r\n");
    const std::string_view last_line =
        last_break == std::string_view::npos ? source_text : source_text.substr(last_break + 1);
    if (trim_unicode_white_space_end(last_line) == trim_unicode_white_space_end(marker)) {
        write_output_text(assembly.writer, prefix_all_lines(child->text, marker));
        write_output_text(assembly.writer, last_line);
        return std::nullopt;
    }
    const std::string_view text = child->text;
    write_output_text(
        assembly.writer,
        prefix_all_lines(text.substr(0, text.size() - final_line_break(text).size()), marker));
    return std::nullopt;
}

// The YAML of "#|" lines takes only the compact setting from its state.
FormatOptions hashpipe_options(const Assembly& assembly, const MarkdownBlock& block) {
    FormatOptions options = assembly.options;
    const TriState compact = state_of(assembly.document, block).compact;
    if (compact != TriState::Unset) {
        options.compact = compact == TriState::Yes;
    }
    return options;
}

EmitStatus write_block_by_kind(Assembly& assembly, const MarkdownBlock& block, std::size_t index) {
    switch (block.kind.variant) {
    case BlockVariant::Verbatim:
        write_as_read(assembly, block);
        return std::nullopt;
    case BlockVariant::DirectiveComment:
        write_output_text(assembly.writer, block_text(assembly, block));
        return std::nullopt;
    case BlockVariant::Raw:
        // Math or a link definition that a chunk's fence lines or raw HTML
        // (to CommonMark, which knows no math) stand in; to CommonMark a line
        // indented as code in math is code where a quote or a list between
        // has ended the paragraph that the math's first line opens; where
        // pandoc reads them, lines ending in an abbreviation or an emphasis
        // delimiter and a blank are text to pandoc where the math is never
        // closed; so is, to pandoc, a line indented as code that opens with
        // ">" under math that a quote's lazy text holds.
        if (holds_fence_line(block_text(assembly, block)) ||
            holds_raw_html_line(block_text(assembly, block)) ||
            (!assembly.options.pandoc_abbreviations &&
             holds_line(block_text(assembly, block), is_code_indented_text_line)) ||
            (assembly.options.pandoc_abbreviations &&
             (pandoc_blank_ends_line(block_text(assembly, block)) ||
              holds_line(block_text(assembly, block), is_code_indented_quote_line)))) {
            append_protected_code(assembly.writer, block_text(assembly, block));
        } else {
            write_output_text(assembly.writer, block_text(assembly, block));
        }
        return std::nullopt;
    case BlockVariant::EmbeddedCode:
        return write_embedded_code(assembly, block);
    case BlockVariant::ThematicBreak:
        // A break that holds the file's byte-order mark keeps it.
        if (block_text(assembly, block).starts_with("\xEF\xBB\xBF")) {
            write_output_text(assembly.writer, block_text(assembly, block).substr(0, 3));
        }
        write_output_text(assembly.writer, assembly.options.horizontal_rule);
        write_output_text(assembly.writer, final_line_break(block_text(assembly, block)));
        return std::nullopt;
    case BlockVariant::AtxHeading:
    case BlockVariant::SetextHeading:
    case BlockVariant::Paragraph:
    case BlockVariant::PipeTable:
    case BlockVariant::Table:
    case BlockVariant::List:
    case BlockVariant::DefinitionList:
    case BlockVariant::BlockQuote:
        return write_planned_block(assembly, block, index);
    case BlockVariant::FrontMatter:
        return write_front_matter(assembly, block);
    case BlockVariant::FencedCode:
        return write_fenced_code(assembly, block);
    case BlockVariant::FencedDiv:
        return write_fenced_div(assembly, block);
    case BlockVariant::YamlDocument:
        return write_yaml_body(assembly);
    case BlockVariant::HostMarkdownString:
        return write_host_markdown_string(assembly, block);
    case BlockVariant::HostCommentMarkdown:
        return write_prefixed_child(assembly, block, child_options(assembly, block));
    case BlockVariant::HashpipeYaml:
        return write_prefixed_child(assembly, block, hashpipe_options(assembly, block));
    }
    internal_error("internal error: entered unreachable code: block kind");
}

// Directly adjacent nested divs get a blank line between them.
bool separates_adjacent_divs(const Assembly& assembly, bool previous_was_div,
                             const MarkdownBlock& block) {
    const std::string_view out = assembly.writer.text;
    return assembly.document.inside_fenced_div && previous_was_div &&
           block.kind.variant == BlockVariant::FencedDiv && out.ends_with('\n') &&
           !out.ends_with("\n\n") && !out.ends_with("\r\n\r\n");
}

// A Markdown block whose last line may be text of a paragraph to some
// reader: prose written from a plan (or as read in its place), and lines kept
// as read that a reader may take as text (a line starting with ":" or "|",
// display math, a div's closing fence, which is a line of text to a
// CommonMark reader).
bool ends_in_text(const MarkdownBlock& block) {
    if (block.category.family != BlockFamily::Markdown) {
        return false;
    }
    switch (block.kind.variant) {
    case BlockVariant::FencedDiv:
    case BlockVariant::Paragraph:
    case BlockVariant::List:
    case BlockVariant::DefinitionList:
    case BlockVariant::BlockQuote:
    case BlockVariant::Verbatim:
    case BlockVariant::Raw:
        return true;
    default:
        return false;
    }
}

// Whether the rows of a pipe table are lines of a paragraph to its readers:
// a header row whose cells differ in number from the delimiter row's opens
// no table, and the rows under them go on with that text.
bool pipe_rows_are_text(const Assembly& assembly, const MarkdownBlock& block) {
    if (block.kind.variant != BlockVariant::PipeTable) {
        return false;
    }
    const std::string_view text = block_text(assembly, block);
    const std::string_view header = first_line_of(text);
    std::string_view rest = text.substr(header.size());
    rest.remove_prefix(rest.starts_with("\r\n") ? 2 : std::min<std::size_t>(rest.size(), 1));
    const std::string_view delimiter = first_line_of(rest);
    return split_pipe_row(header).size() != split_pipe_row(delimiter).size();
}

// A block of text whose last line ends in a hard line break, directly
// followed by a line that is not blank. The block ends before that line, yet
// a Markdown reader may still take it into the block's last paragraph (a lazy
// line after a list item, quote or footnote; a line indented as code, which
// cannot interrupt a paragraph), and then the break is real. Where the line
// opens a block of its own instead, the break's blanks show nothing.
bool breaks_into_next_line(const Assembly& assembly, std::size_t index) {
    const MarkdownBlock& block = assembly.document.blocks[index];
    if (!ends_in_hard_break(block_text(assembly, block)) ||
        !(ends_in_text(block) || pipe_rows_are_text(assembly, block))) {
        return false;
    }
    const std::string_view after = source_range(assembly, block.end, assembly.document.end);
    // At the end of a div's content the closing fence follows, which is a
    // line of text to a CommonMark reader.
    if (after.empty() && assembly.document.inside_fenced_div) {
        return true;
    }
    return !is_blank_line(first_line_of(after));
}

// The spaces and TABs that end the text's last line, before its line break.
std::string_view final_line_blanks(std::string_view text) {
    const std::string_view body = text.substr(0, text.size() - final_line_break(text).size());
    const std::size_t last = body.find_last_not_of(" \t");
    return last == std::string_view::npos ? body : body.substr(last + 1);
}

// Puts a hard break's blanks back at the end of the last line written since
// `start`, before its line break, protected so that no writer trims them: a
// plan ends its last paragraph without them, and the writer drops blanks at
// the end of what it is given. Output that already ends its last line in
// blanks (text kept as read) keeps them, protected.
void keep_final_hard_break(OutputWriter& writer, std::size_t start, std::string_view blanks) {
    std::string& out = writer.text;
    const std::size_t at = out.size() - final_line_break(out).size();
    if (at == out.size() || at <= start) {
        return;
    }
    const char last = out[at - 1];
    if (last == '\n' || last == '\r' ||
        (!writer.protected_ranges.empty() && writer.protected_ranges.back().end > at)) {
        return;
    }
    // Blanks already there, unprotected, are the break written by a block
    // that keeps its lines: protected too, or a parent that takes this
    // output in as a nested document's would trim them.
    if (last == ' ' || last == '\t') {
        std::size_t from = out.find_last_not_of(" \t", at - 1) + 1;
        if (!writer.protected_ranges.empty()) {
            from = std::max(from, writer.protected_ranges.back().end);
        }
        add_protected_range(writer, ByteRange{from, at});
        return;
    }
    const bool mark_at_end = writer.end_mark == out.size();
    out.insert(at, blanks);
    add_protected_range(writer, ByteRange{at, at + blanks.size()});
    writer.blank_mark = out.size();
    if (mark_at_end) {
        writer.end_mark = out.size();
    }
}

// Whether the last line written since `start` is a lone ":" or "~": with a
// hard break's blanks put back after it, it opens a definition on the next
// reading. Filling judged the line without them, as the writer drops the
// blanks that end a line.
bool last_line_is_bare_definition_marker(const OutputWriter& writer, std::size_t start) {
    const std::string_view out = writer.text;
    const std::string_view body = out.substr(0, out.size() - final_line_break(out).size());
    const std::size_t line_start = body.find_last_of("\r\n") + 1;
    if (line_start < start || line_start >= body.size()) {
        return false;
    }
    const std::string_view line = trim_unicode_white_space(body.substr(line_start));
    return line == ":" || line == "~";
}

// What a writer holds before a block is written, to go back to when the
// block is written again otherwise. Writing may trim the blanks that end the
// output so far, from the blank mark on: those bytes are kept too.
struct WriterMark {
    std::size_t kept = 0;
    std::string tail;
    std::size_t ranges = 0;
    std::optional<ByteRange> last_range;
    std::size_t blank_mark = 0;
    std::size_t end_mark = 0;
};

WriterMark mark_writer(const OutputWriter& writer) {
    WriterMark mark;
    mark.kept = std::min(writer.blank_mark, writer.text.size());
    mark.tail = writer.text.substr(mark.kept);
    mark.ranges = writer.protected_ranges.size();
    if (!writer.protected_ranges.empty()) {
        mark.last_range = writer.protected_ranges.back();
    }
    mark.blank_mark = writer.blank_mark;
    mark.end_mark = writer.end_mark;
    return mark;
}

// Takes back what was written since the mark. The ranges before it stay,
// the last one as it was (a range written since may have joined it, or, when
// only the newest is kept, taken its place).
void rewind_writer(OutputWriter& writer, const WriterMark& mark) {
    internal_check(writer.text.size() >= mark.kept, "output trimmed past its blank mark");
    writer.text.resize(mark.kept);
    writer.text += mark.tail;
    writer.protected_ranges.resize(mark.ranges);
    if (mark.last_range) {
        writer.protected_ranges.back() = *mark.last_range;
    }
    writer.blank_mark = mark.blank_mark;
    writer.end_mark = mark.end_mark;
}

// Whether the block would open a Markdown output with U+FEFF that does not
// open its source (white space before it is dropped). The next run would
// take it for a byte-order mark and read the text after it apart from it,
// so that a blank behind it is no longer a word break. Such a block is
// written as read.
bool would_open_with_byte_order_mark(const Assembly& assembly, const MarkdownBlock& block) {
    if (assembly.document.kind != DocumentKind::Markdown || assembly.document.start != 0) {
        return false;
    }
    const std::string_view text = block_text(assembly, block);
    if (text.starts_with(kByteOrderMark) ||
        !trim_unicode_white_space_start(text).starts_with(kByteOrderMark)) {
        return false;
    }
    return trim_unicode_white_space(assembly.writer.text).empty();
}

// Writes the blocks from the cursor on, up to `end_block` (a run of blank
// lines bridging two paragraphs may carry the cursor past it), with the
// source text before each; the cursor is left after the last one written.
EmitStatus write_blocks(Assembly& assembly, BlockCursor& cursor, std::size_t end_block) {
    Document& document = assembly.document;
    const bool markdown = document.kind == DocumentKind::Markdown;
    std::uint64_t& position = cursor.position;
    bool& previous_was_div = cursor.previous_was_div;
    std::size_t& i = cursor.next_block;
    while (i < end_block && i < document.blocks.size()) {
        if (const auto paragraph = find_bridged_paragraph(document, i)) {
            const MarkdownBlock& blank = document.blocks[i];
            if (position < blank.start) {
                write_output_text(assembly.writer, source_range(assembly, position, blank.start));
            }
            write_output_text(assembly.writer,
                              line_ending_or(block_text(assembly, blank), assembly.writer.newline));
            i = *paragraph;
            position = document.blocks[i - 1].end;
            previous_was_div = false;
            continue;
        }
        const MarkdownBlock& block = document.blocks[i];
        if (position < block.start) {
            write_output_text(assembly.writer, source_range(assembly, position, block.start));
        } else if (separates_adjacent_divs(assembly, previous_was_div, block)) {
            write_output_text(assembly.writer,
                              line_ending_or(block_text(assembly, block), assembly.writer.newline));
        }
        const bool plan_keeps_source = i < document.plan_index.size() &&
                                       document.plan_index[i] != 0 &&
                                       document.plan_index[i] <= document.plans.size() &&
                                       document.plans[document.plan_index[i] - 1].verbatim;
        if (is_markdown_category(block, MarkdownBlockCategory::Shortcode)) {
            append_protected(assembly.writer, block_text(assembly, block));
        } else if (is_skipped(document, block) ||
                   block.kind.variant == BlockVariant::DirectiveComment) {
            if (markdown) {
                append_protected(assembly.writer, block_text(assembly, block));
            } else {
                write_output_text(assembly.writer, block_text(assembly, block));
            }
        } else {
            const std::size_t written_from = assembly.writer.text.size();
            const bool breaks_into_next = breaks_into_next_line(assembly, i);
            const WriterMark before =
                breaks_into_next ? mark_writer(assembly.writer) : WriterMark{};
            // A quote that runs into a lazy line is written as read, every
            // line protected as it was.
            if (plan_keeps_source ||
                (breaks_into_next && block.kind.variant == BlockVariant::BlockQuote) ||
                would_open_with_byte_order_mark(assembly, block)) {
                write_as_read(assembly, block);
            } else if (auto error = write_block_by_kind(assembly, block, i)) {
                return error;
            } else if (breaks_into_next &&
                       last_line_is_bare_definition_marker(assembly.writer, written_from)) {
                rewind_writer(assembly.writer, before);
                write_as_read(assembly, block);
            }
            if (breaks_into_next) {
                keep_final_hard_break(assembly.writer, written_from,
                                      final_line_blanks(block_text(assembly, block)));
            }
        }
        position = block.end;
        previous_was_div = block.kind.variant == BlockVariant::FencedDiv;
        ++i;
    }
    return std::nullopt;
}

// The source text after the last block.
void write_document_tail(Assembly& assembly, const BlockCursor& cursor) {
    if (cursor.position < assembly.document.end) {
        write_output_text(assembly.writer,
                          source_range(assembly, cursor.position, assembly.document.end));
    }
}

const Source& text_source_of(const Source& source, const Document& document) {
    return document.source ? *document.source : source;
}

// The options a document is written with: its own where it has them, and the
// newline of its text.
FormatOptions emission_options(const Source& text_source, const Document& document,
                               FormatOptions options) {
    if (document.options != FormatOptions{}) {
        options = document.options;
    }
    if (text_source.newline != NewlineStyle::None) {
        options.newline = std::string(newline_text(text_source.newline));
    }
    return options;
}

} // namespace

Expected<EmittedText, Diagnostic> emit_document(const Source& source, Document& document,
                                                FormatOptions options,
                                                const FormatterRegistry& registry, bool trim,
                                                std::uint64_t line_offset) {
    const Source& text_source = text_source_of(source, document);
    if (document.skip) {
        EmittedText result;
        result.text = std::string(range_text(text_source.text, document.start, document.end));
        if (document.kind == DocumentKind::Markdown && !result.text.empty()) {
            result.protected_ranges.push_back(ByteRange{0, result.text.size()});
            result.end_mark = result.text.size();
        }
        return result;
    }
    options = emission_options(text_source, document, std::move(options));
    internal_check(document.start <= document.end, "document range reversed");
    OutputWriter writer = new_output_writer(options.newline, trim, document.end - document.start);
    Assembly assembly{text_source, document, options, registry, line_offset, writer};
    BlockCursor cursor;
    cursor.position = document.start;
    if (auto error = write_blocks(assembly, cursor, document.blocks.size())) {
        return unexpected(std::move(*error));
    }
    write_document_tail(assembly, cursor);
    if (trim) {
        finish_output(writer);
    }
    return rendered_text_of(std::move(writer));
}

DocumentEmission begin_document_emission(const Source& source, const Document& document,
                                         FormatOptions options, bool trim) {
    internal_check(!document.skip, "a skipped document is written whole");
    const Source& text_source = text_source_of(source, document);
    options = emission_options(text_source, document, std::move(options));
    internal_check(document.start <= document.end, "document range reversed");
    DocumentEmission emission;
    emission.writer = new_output_writer(options.newline, trim, document.end - document.start);
    emission.writer.last_range_only = true;
    emission.options = std::move(options);
    emission.cursor.position = document.start;
    emission.trim = trim;
    return emission;
}

namespace {

// The assembly of a document written in turns: at the top level, with the
// writer the emission keeps between turns.
Assembly emission_assembly(const Source& source, Document& document,
                           const FormatterRegistry& registry, DocumentEmission& emission) {
    return Assembly{
        text_source_of(source, document), document, emission.options, registry, 0, emission.writer};
}

} // namespace

std::optional<Diagnostic> emit_blocks_before(const Source& source, Document& document,
                                             const FormatterRegistry& registry,
                                             DocumentEmission& emission, std::size_t end_block) {
    Assembly assembly = emission_assembly(source, document, registry, emission);
    return write_blocks(assembly, emission.cursor, end_block);
}

Expected<EmittedText, Diagnostic> finish_document_emission(const Source& source, Document& document,
                                                           const FormatterRegistry& registry,
                                                           DocumentEmission emission) {
    if (auto error =
            emit_blocks_before(source, document, registry, emission, document.blocks.size())) {
        return unexpected(std::move(*error));
    }
    Assembly assembly = emission_assembly(source, document, registry, emission);
    write_document_tail(assembly, emission.cursor);
    if (emission.trim) {
        finish_output(emission.writer);
    }
    return rendered_text_of(std::move(emission.writer));
}

std::optional<Diagnostic> check_fence_body(const Source& source, std::string_view text,
                                           std::uint64_t fence_length, char32_t fence_char,
                                           std::size_t position) {
    // Fences are made of backticks or tildes, both single bytes.
    internal_check(fence_char < 0x80, "fence character outside ASCII");
    const char fence = static_cast<char>(fence_char);
    LineIterator lines{text, 0};
    while (const auto line = next_source_line(lines)) {
        const std::string_view content = line->content;
        const std::size_t indent = std::min(content.find_first_not_of(' '), content.size());
        if (indent > 3) {
            continue;
        }
        const std::size_t run_end =
            std::min(content.find_first_not_of(fence, indent), content.size());
        if (run_end - indent < fence_length || run_end == indent) {
            continue;
        }
        if (trim_unicode_white_space(content.substr(run_end)).empty()) {
            return diagnostic_at_offset_str(source, position,
                                            "formatted code fence would contain closing fence");
        }
    }
    return std::nullopt;
}

} // namespace tovrin
