// The four segment builders of a host-language file and the shared parse of
// a Markdown segment. Widths count characters: a marker "# " or an
// indentation of eight spaces takes that many columns from every line.
#include "core/host/segments.h"

#include "core/directives/scope_options.h"
#include "core/directives/tokens.h"
#include "core/formatter_registry.h"
#include "core/host/comment_lines.h"
#include "core/host/roxygen.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/markdown/block_parser.h"
#include "core/markdown/yaml_child.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/yaml/plan_context.h"
#include "core/yaml/region.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tovrin {
namespace {

// The Markdown host byte of a segment parse: a file being formatted, or the
// formatted output parsed again.
MarkdownHostByte markdown_host_byte(HostPass pass) {
    return pass == kHostVerifyPass ? 3 : 1;
}

MarkdownBlock host_block(BlockVariant variant, HostBlockCategory category, std::uint64_t start,
                         std::uint64_t end, std::uint32_t state) {
    return new_block(variant, host_block_category(category), start, end, state);
}

// The marker that every line of a comment block or "#|" run shares, and the
// text left when each line's marker is taken off.
struct MarkedLines {
    std::string_view marker; // into the source text, unless `owned_marker`
    std::optional<std::string> owned_marker;
    std::string text;
};

// A line's marker: its content up to the marker's end, with one following
// space. Nothing when the line has no marker.
using MarkerSplit = std::optional<std::pair<std::string_view, std::string_view>>;

// The split at the first `marker` of the line, the marker with one
// following space.
MarkerSplit split_at_marker(std::string_view content, std::string_view marker) {
    const std::size_t start = content.find(marker);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t marker_end = start + marker.size();
    if (marker_end < content.size() && content[marker_end] == ' ') {
        ++marker_end;
    }
    return std::pair{content.substr(0, marker_end), content.substr(marker_end)};
}

MarkerSplit split_comment_marker(std::string_view content) {
    return split_at_marker(content, "#");
}

// The marker of a roxygen line: "#'" with one following space. Roxygen
// reads only lines that start with "#'", so in a block of them the
// apostrophe belongs to the marker, never to the text.
MarkerSplit split_roxygen_marker(std::string_view content) {
    return split_at_marker(content, "#'");
}

// Whether the comment block is a roxygen block: its first line starts with
// "#'" after its indentation. The first line decides, so that the choice
// holds when the block is read again: filling never moves a line's first
// word, while a later line may start with an apostrophe only because the
// text wrapped there. Every other line must then carry the same marker.
// White space between the "#" and an apostrophe counts as well (without a
// space right after the "#", which makes "# " the marker): formatting
// drops it, and the next run would read "#'".
bool is_roxygen_block(std::string_view text) {
    LineIterator lines{text, 0};
    const auto first = next_source_line(lines);
    if (!first) {
        return false;
    }
    std::string_view content = trim_unicode_white_space_start(first->content);
    if (!content.starts_with('#') || content.substr(1).starts_with(' ')) {
        return false;
    }
    return trim_unicode_white_space_start(content.substr(1)).starts_with('\'');
}

MarkerSplit split_hashpipe_marker(std::string_view content) {
    const std::optional<HashpipeLine> line = parse_hashpipe_line(content);
    if (!line) {
        return std::nullopt;
    }
    return std::pair{line->prefix, line->content};
}

// Takes the block marker off every line of the text. A bare marker
// (no text, no space after it) stands for the block marker; any other line
// must carry exactly the block marker. Nothing when the lines disagree.
template <typename Split>
std::optional<MarkedLines> take_markers(std::string_view text, Split split) {
    MarkedLines marked;
    bool first = true;
    LineIterator lines{text, 0};
    while (const auto line = next_source_line(lines)) {
        const MarkerSplit parts = split(line->content);
        if (!parts) {
            return std::nullopt;
        }
        const auto [marker, rest] = *parts;
        if (first) {
            marked.marker = marker;
            if (rest.empty() && !marker.ends_with(' ')) {
                marked.owned_marker = std::string(marker) + " ";
            }
            first = false;
        } else if (!(rest.empty() && !marker.ends_with(' '))) {
            const std::string_view block_marker =
                marked.owned_marker ? std::string_view(*marked.owned_marker) : marked.marker;
            if (marker != block_marker) {
                return std::nullopt;
            }
        }
        marked.text.append(rest);
        marked.text.append(line->terminator);
    }
    if (first) {
        return std::nullopt;
    }
    return marked;
}

TextFragment marker_fragment(const Source& source, const MarkedLines& marked) {
    if (marked.owned_marker) {
        return TextFragment::owned(*marked.owned_marker);
    }
    return text_fragment_of(source.text, marked.marker);
}

std::uint64_t marker_width(const MarkedLines& marked) {
    return count_utf8_chars(marked.owned_marker ? std::string_view(*marked.owned_marker)
                                                : marked.marker);
}

// Whole lines [start, end) of a comment block, formatted as Markdown or,
// for code, kept as written.
struct CommentSection {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool code = false;
};

// The sections of a roxygen block (text, from offset start of the file):
// the lines before its first tag, then each tag up to the next. roxygen2
// reads a tag only at the start of a line, so no section is ever joined to
// the one before it; the sections of code tags stay as written.
std::vector<CommentSection> roxygen_sections(std::string_view text, std::uint64_t start) {
    std::vector<CommentSection> sections;
    LineIterator lines{text, 0};
    std::uint64_t line_start = start;
    while (const auto line = next_source_line(lines)) {
        const MarkerSplit parts = split_roxygen_marker(line->content);
        const std::optional<std::string_view> tag =
            parts ? roxygen_tag_name(parts->second) : std::nullopt;
        if (sections.empty() || tag) {
            sections.push_back({line_start, line_start, tag && is_roxygen_code_tag(*tag)});
        }
        line_start = start + lines.position;
        sections.back().end = line_start;
    }
    return sections;
}

// The body of a string literal without its trailing blank lines, with the
// indentation its lines share and where that indentation lies.
struct StringBody {
    std::string_view text;
    std::string indent;
    Span indent_span;
    // Columns the body's lines give up to the wrap width: the indentation's,
    // or more (see cut_markdown_string_body).
    std::uint64_t width_cut = 0;
};

StringBody cut_string_body(const Source& source, const HostStringCandidate& candidate) {
    const std::string_view body = range_text(source.text, candidate.body.start, candidate.body.end);
    StringBody cut;
    cut.text = body.substr(0, last_nonblank_line_end(body));
    cut.indent = common_indent(cut.text);
    cut.indent_span = first_line_indent_span(source.text, candidate.body.start, candidate.body.end,
                                             cut.text, cut.indent.size());
    cut.width_cut = count_utf8_chars(cut.indent);
    return cut;
}

// A Markdown string whose text starts on the opening line, such as the usual
// docstring with its summary next to the quotes: that first line stands
// wherever the delimiter ends, so its start says nothing about the body's
// indentation (PEP 257 and inspect.cleandoc ignore it too). The body's
// indentation is that of the lines after it, or, when none of them holds
// text, that of the closing delimiter, so that wrapped lines stay inside
// the code around the string. The first line is taken as it stands.
//
// Lines after the first that stand left of the closing delimiter keep their
// indentation, but the wrap width is still cut by the delimiter's: joined
// onto the first line, their text is read on the next run with the
// delimiter's indentation, and must fit the same width there.
StringBody cut_markdown_string_body(const Source& source, const HostStringCandidate& candidate) {
    if (!body_starts_on_opening_line(source.text, candidate.body.start)) {
        return cut_string_body(source, candidate);
    }
    const std::string_view body = range_text(source.text, candidate.body.start, candidate.body.end);
    StringBody cut;
    cut.text = body.substr(0, last_nonblank_line_end(body));
    LineIterator lines{cut.text, 0};
    const auto first = next_source_line(lines);
    const std::size_t rest_start = first ? lines.position : cut.text.size();
    const std::string_view rest = cut.text.substr(rest_start);
    const std::uint64_t closing_line_start =
        source.lines[line_holding(source, candidate.closer.start)].start;
    const std::string_view closer_indent =
        range_text(source.text, closing_line_start, candidate.closer.start);
    if (last_nonblank_line_end(rest) != 0) {
        cut.indent = common_indent(rest);
        cut.indent_span = first_line_indent_span(source.text, candidate.body.start + rest_start,
                                                 candidate.body.end, rest, cut.indent.size());
        cut.width_cut = count_utf8_chars(cut.indent);
        if (closing_line_start > candidate.body.start && is_blank_line(closer_indent)) {
            cut.width_cut = std::max(cut.width_cut, count_utf8_chars(closer_indent));
        }
        return cut;
    }
    cut.indent = std::string(closer_indent);
    cut.indent_span = cut.indent.empty() ? new_span(candidate.body.start, candidate.body.start)
                                         : new_span(closing_line_start, candidate.closer.start);
    cut.width_cut = count_utf8_chars(cut.indent);
    return cut;
}

// Text that starts on the opening line stands right after the opening
// delimiter, the code and indentation before it: that many columns, less
// those the body's lines give up anyway, come off its first line.
std::uint64_t opening_line_cut(const Source& source, const HostStringCandidate& candidate,
                               const StringBody& body) {
    if (!body_starts_on_opening_line(source.text, candidate.body.start)) {
        return 0;
    }
    const std::uint64_t line_start = source.lines[line_holding(source, candidate.body.start)].start;
    const std::uint64_t column =
        count_utf8_chars(range_text(source.text, line_start, candidate.body.start));
    return column > body.width_cut ? column - body.width_cut : 0;
}

// The body without its indentation. A first line that starts on the
// opening line keeps its text as it stands.
std::string markdown_text_of(const Source& source, const HostStringCandidate& candidate,
                             const StringBody& body) {
    if (!body_starts_on_opening_line(source.text, candidate.body.start)) {
        return strip_line_prefix(body.text, body.indent);
    }
    LineIterator lines{body.text, 0};
    const auto first = next_source_line(lines);
    const std::size_t rest_start = first ? lines.position : body.text.size();
    return std::string(body.text.substr(0, rest_start)) +
           strip_line_prefix(body.text.substr(rest_start), body.indent);
}

Diagnostic error_at(const Source& source, std::uint64_t offset, std::string_view message) {
    return diagnostic_at_offset(source, offset, std::string(message));
}

} // namespace

std::size_t line_holding(const Source& source, std::uint64_t offset) {
    const auto after =
        std::partition_point(source.lines.begin(), source.lines.end(),
                             [&](const LineRecord& record) { return record.start <= offset; });
    internal_check(after != source.lines.begin(), "offset before the first line");
    return static_cast<std::size_t>(after - source.lines.begin()) - 1;
}

FormatOptions host_markdown_segment_options(const FormatOptions& options,
                                            const DirectiveState& state, std::uint64_t cut) {
    FormatOptions scoped = markdown_options_for_state(options, state);
    const bool column =
        scoped.wrap.kind == WrapKind::Column || scoped.wrap.kind == WrapKind::SentenceColumn;
    internal_check(!column || scoped.wrap.width != 0,
                   "Markdown wrap column width must be positive");
    scoped.wrap = wrap_mode_for_indent(scoped.wrap, cut);
    return scoped;
}

FormatOptions host_yaml_segment_options(const FormatOptions& options, const DirectiveState& state,
                                        std::uint64_t cut) {
    FormatOptions scoped = options;
    scoped.line_width = options.line_width > cut ? options.line_width - cut : 1;
    if (state.compact != TriState::Unset) {
        scoped.compact = state.compact == TriState::Yes;
    }
    return scoped;
}

Expected<Document, Diagnostic> format_host_markdown(std::string text, const FormatOptions& options,
                                                    const Config& config, HostPass pass,
                                                    bool f_string, bool python_string) {
    Source source = source_from_text(std::move(text));
    Config child_config = clone_config(config);
    child_config.doctest_sessions = python_string;
    if (f_string) {
        // Braces in an f-string are Python's, not a template language's: a
        // line enclosed in them is kept whole, nothing else is a template.
        child_config.template_delimiters.clear();
        child_config.embedded_markdown_delimiters.clear();
        child_config.template_line_delimiters = {DelimiterPair{"{", "}"}};
    } else {
        child_config.template_delimiters = config.embedded_markdown_delimiters;
        child_config.embedded_markdown_delimiters = config.embedded_markdown_delimiters;
    }
    Expected<Document, Diagnostic> child = parse_markdown_blocks(
        source, 0, source.text.size(), options, child_config, markdown_host_byte(pass));
    if (!child) {
        return unexpected(std::move(child.error()));
    }
    child->source = std::move(source);
    return child;
}

std::optional<Diagnostic> build_host_comment_markdown(HostSegmentContext& context,
                                                      std::uint64_t start, std::uint64_t end,
                                                      std::uint32_t state) {
    const Source& source = context.source;
    const std::string_view text = range_text(source.text, start, end);
    const bool roxygen = is_roxygen_block(text);
    MarkerSplit (*const split)(std::string_view) =
        roxygen ? split_roxygen_marker : split_comment_marker;
    if (!take_markers(text, split)) {
        return error_at(source, start, kHostMarkdownNoTarget);
    }
    // Every section is built before any is appended, so that a failure
    // leaves the document as it was.
    std::vector<std::pair<MarkdownBlock, std::optional<Document>>> built;
    const std::vector<CommentSection> sections =
        roxygen ? roxygen_sections(text, start) : std::vector<CommentSection>{{start, end, false}};
    for (const CommentSection& section : sections) {
        if (section.code) {
            built.emplace_back(host_block(BlockVariant::Verbatim, HostBlockCategory::CommentBlock,
                                          section.start, section.end, state),
                               std::nullopt);
            continue;
        }
        const std::optional<MarkedLines> marked =
            take_markers(range_text(source.text, section.start, section.end), split);
        internal_check(marked.has_value(), "a section of a marked comment block is marked");
        const FormatOptions options = host_markdown_segment_options(
            context.document.options, context.document.states[state], marker_width(*marked));
        Expected<Document, Diagnostic> child =
            format_host_markdown(marked->text, options, context.config, context.pass, false);
        if (!child) {
            return std::move(child.error());
        }
        MarkdownBlock block =
            host_block(BlockVariant::HostCommentMarkdown, HostBlockCategory::CommentBlock,
                       section.start, section.end, state);
        block.kind.edit().marker = marker_fragment(source, *marked);
        built.emplace_back(std::move(block), std::move(*child));
    }
    for (auto& [block, child] : built) {
        if (child) {
            block.kind.edit().child = push_child_document(context.document, std::move(*child));
        }
        push_block(context.document, std::move(block));
    }
    return std::nullopt;
}

std::optional<Diagnostic> build_hashpipe_yaml(HostSegmentContext& context, std::uint64_t start,
                                              std::uint64_t end, std::uint32_t state) {
    const Source& source = context.source;
    const std::optional<MarkedLines> marked =
        take_markers(range_text(source.text, start, end), split_hashpipe_marker);
    if (!marked) {
        return error_at(source, start, kHashpipeNoTarget);
    }
    Source yaml = source_from_text(marked->text);
    FormatOptions options = host_yaml_segment_options(
        context.document.options, context.document.states[state], marker_width(*marked));
    YamlFormatMode mode{0, false, true, context.pass != kHostVerifyPass};
    mode.markdown = markdown_for_yaml();
    Expected<Document, Diagnostic> child =
        format_yaml_region(yaml, 0, yaml.text.size(), options, context.config, mode);
    if (!child) {
        return std::move(child.error());
    }
    child->source = std::move(yaml);
    MarkdownBlock block =
        host_block(BlockVariant::HashpipeYaml, HostBlockCategory::CommentBlock, start, end, state);
    block.kind.edit().marker = marker_fragment(source, *marked);
    block.kind.edit().child = push_child_document(context.document, std::move(*child));
    push_block(context.document, std::move(block));
    return std::nullopt;
}

std::optional<Diagnostic> build_host_markdown_string(HostSegmentContext& context,
                                                     const HostStringCandidate& candidate,
                                                     std::uint32_t state) {
    const Source& source = context.source;
    if (candidate.backslash_message &&
        range_text(source.text, candidate.body.start, candidate.body.end).find('\\') !=
            std::string_view::npos) {
        return error_at(source, candidate.body.start, *candidate.backslash_message);
    }
    const StringBody body = cut_markdown_string_body(source, candidate);
    const LineRecord& closing_line = source.lines[line_holding(source, candidate.closer.start)];
    const FormatOptions options = host_markdown_segment_options(
        context.document.options, context.document.states[state], body.width_cut);
    Expected<Document, Diagnostic> child = format_host_markdown(
        markdown_text_of(source, candidate, body), options, context.config, context.pass,
        candidate.f_string != 0, context.document.kind == DocumentKind::Python);
    if (!child) {
        return std::move(child.error());
    }
    child->opening_line_cut = opening_line_cut(source, candidate, body);
    MarkdownBlock block =
        host_block(BlockVariant::HostMarkdownString, HostBlockCategory::StringLiteral,
                   candidate.string.start, candidate.string.end, state);
    BlockFields& kind = block.kind.edit();
    kind.indent = body.indent_span;
    kind.closer_indent = new_span(closing_line.start, candidate.closer.start);
    kind.opener_start = candidate.opener.start;
    kind.opener_end = candidate.opener.end;
    kind.body_start = candidate.body.start;
    kind.body_end = candidate.body.end;
    kind.closer_start = candidate.closer.start;
    kind.closer_end = candidate.closer.end;
    kind.child = push_child_document(context.document, std::move(*child));
    push_block(context.document, std::move(block));
    return std::nullopt;
}

std::optional<Diagnostic> build_embedded_code(HostSegmentContext& context,
                                              const HostStringCandidate& candidate,
                                              std::uint32_t state) {
    const Source& source = context.source;
    const DirectiveState& settings = context.document.states[state];
    internal_check(settings.formatter.has_value(), "embedded code without a formatter name");
    const std::string name = *settings.formatter;
    if (!has_formatter(context.config, name)) {
        return error_at(source, candidate.body.start,
                        std::string(kUnknownEmbeddedFormatter) + name);
    }
    const StringBody body = cut_string_body(source, candidate);
    MarkdownBlock block = host_block(BlockVariant::EmbeddedCode, HostBlockCategory::StringLiteral,
                                     candidate.string.start, candidate.string.end, state);
    BlockFields& fields = block.kind.edit();
    fields.body_start = candidate.body.start;
    fields.body_end = candidate.body.end;
    fields.formatter = name;
    fields.indent = body.indent_span;
    push_block(context.document, std::move(block));
    return std::nullopt;
}

} // namespace tovrin
