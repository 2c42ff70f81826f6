// Long-scalar rewrites into block scalars and the line cutter they share.
// A rewrite is made only when the block scalar it writes reads back as the
// same value: a folded body may not start a line with "#", hold tabs or
// control characters, or have spaces at a fold; a literal body may hold no
// CR and no control character other than TAB; lines never stand at column
// 0, where "---" or "..." would end the document.
#include "core/yaml/write/scalar_rewrite.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/yaml/plan/typing.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/emit_entries.h"
#include "core/yaml/write/emit_region.h"
#include "core/yaml/write/scalar_writers.h"

#include <algorithm>
#include <variant>

namespace tovrin {

namespace {

// Not empty, no TAB, LF, FF, CR or space at either end, and no TAB, LF, CR
// or other control character anywhere, and no U+2028 or U+2029.
bool is_foldable_text(std::string_view text) {
    if (text.empty() || is_ascii_whitespace(text.front()) || is_ascii_whitespace(text.back()) ||
        has_unicode_line_separator(text)) {
        return false;
    }
    for (std::size_t at = 0; at < text.size();) {
        const DecodedChar decoded = decode_utf8_char(text, at);
        if (is_control(decoded.code_point)) {
            return false;
        }
        at += decoded.length;
    }
    return true;
}

// A folded body line that would start with "#" could be taken for a comment
// by a reader (or a person); such a fold is not made.
bool fold_lines_are_safe(const std::vector<std::string>& lines) {
    return std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return !line.empty() && line.front() == '#';
    });
}

// A line of spaces or tabs and nothing else: in a literal body, readers
// disagree on whether it is a line of content or an empty line (a last one
// is dropped by some of them), so such a value keeps its quotes.
bool holds_a_line_of_only_white_space(std::string_view value) {
    for (std::size_t at = 0; at <= value.size();) {
        std::size_t end = value.find('\n', at);
        if (end == std::string_view::npos) {
            end = value.size();
        }
        const std::string_view line = value.substr(at, end - at);
        if (!line.empty() && line.find_first_not_of(" \t") == std::string_view::npos) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

// The tag is absent or exactly "!!str"; no anchor, no comment, no header.
bool plain_string_properties(std::string_view source_text, const YamlScalar& scalar) {
    if (scalar_extras(scalar).tag.present() &&
        span_text(source_text, scalar_extras(scalar).tag) != "!!str") {
        return false;
    }
    return !scalar_extras(scalar).anchor.present() &&
           !scalar_extras(scalar).trailing_comment.present() &&
           !scalar_extras(scalar).header_line.present();
}

// The column of a rewritten scalar's body lines.
std::uint64_t body_indentation(const Source& source, const YamlNode& node,
                               const FormatOptions& options,
                               std::optional<std::uint64_t> continuation_indent) {
    if (continuation_indent) {
        return *continuation_indent;
    }
    return node_line_indent(source, node, options.indent_width).indent;
}

} // namespace

namespace {

// How far past a comment line the line it leads is looked for; past that the
// comment is taken to stay where it is, which keeps a body at its column.
constexpr std::size_t kLedLineSearchLimit = 1000;

// The line from `at` on, without its line break, and the start of the next.
struct NextLine {
    std::string_view text;
    std::size_t next = 0;
};

NextLine line_from(std::string_view source_text, std::size_t at) {
    std::size_t end = find_line_break(source_text, at);
    if (end == std::string_view::npos) {
        end = source_text.size();
    }
    return {source_text.substr(at, end - at),
            end + (source_text.compare(end, 2, "\r\n") == 0 ? 2 : 1)};
}

// Whether the first line from `at` on that is neither blank nor a comment
// starts with exactly `spaces` spaces. A comment line at the column of the
// entry or item it leads is written at that entry's new column, which stands
// left of any body of a scalar above it.
bool leads_a_line_at(std::string_view source_text, std::size_t at, std::size_t spaces) {
    for (std::size_t seen = 0; at < source_text.size() && seen < kLedLineSearchLimit; ++seen) {
        const NextLine line = line_from(source_text, at);
        const std::size_t first = std::min(line.text.find_first_not_of(" \t"), line.text.size());
        if (first < line.text.size() && line.text[first] != '#') {
            return line.text.find_first_not_of(' ') == spaces;
        }
        at = line.next;
    }
    return false;
}

// Whether the first line from `at` (a line start) on that is not blank is a
// comment line indented by at least `column` spaces that stays at its column.
bool comment_line_follows_from(std::string_view source_text, std::size_t at, std::uint64_t column) {
    while (at < source_text.size()) {
        const NextLine line = line_from(source_text, at);
        const std::size_t spaces = std::min(line.text.find_first_not_of(' '), line.text.size());
        const std::size_t first = std::min(line.text.find_first_not_of(" \t"), line.text.size());
        if (first < line.text.size()) {
            return line.text[first] == '#' && spaces >= column &&
                   !leads_a_line_at(source_text, line.next, spaces);
        }
        at = line.next;
    }
    return false;
}

} // namespace

bool comment_line_follows_at(std::string_view source_text, const YamlNode& node,
                             std::uint64_t column) {
    std::size_t at = std::min<std::size_t>(node.span.end_offset(), source_text.size());
    if (at > 0 && source_text[at - 1] != '\n' && source_text[at - 1] != '\r') {
        // The span ends inside its line: the next line starts after it.
        at = find_line_break(source_text, at);
        if (at == std::string_view::npos) {
            return false;
        }
        at += source_text.compare(at, 2, "\r\n") == 0 ? 2u : 1u;
    }
    return comment_line_follows_from(source_text, at, column);
}

namespace {

// The start of the first line after the node's span, or nothing when the
// span ends on the last line. A span that ends inside its line is looked up
// in the line table rather than scanned along: the line may hold a whole
// document of flow text with many scalars on it.
std::optional<std::size_t> next_line_start(const Source& source, const YamlNode& node) {
    const std::string_view text = source.text;
    const std::size_t end = std::min<std::size_t>(node.span.end_offset(), text.size());
    if (end == 0 || text[end - 1] == '\n' || text[end - 1] == '\r') {
        return end;
    }
    const auto after = std::upper_bound(
        source.lines.begin(), source.lines.end(), end - 1,
        [](std::size_t offset, const LineRecord& record) { return offset < record.start; });
    if (after == source.lines.end()) {
        return std::nullopt;
    }
    return after->start;
}

// How many bytes after a scalar are looked at for a blank line; past that a
// blank line is taken to follow, which keeps the scalar quoted.
constexpr std::size_t kBlankLineSearchLimit = 1000;

// What follows a scalar before any other text, closing brackets and commas
// passed over: when its flow collection is written in block form, they are
// gone, and so are the blank lines before them, which stand inside the
// collection.
enum class FollowingBlank : std::uint8_t {
    None,   // other text, or the end of the text
    Empty,  // an empty line
    Spaces, // a line of only spaces and tabs
};

FollowingBlank blank_line_after(const Source& source, const YamlNode& node) {
    const std::string_view text = source.text;
    std::size_t at = std::min<std::size_t>(node.span.end_offset(), text.size());
    const std::size_t limit = at + kBlankLineSearchLimit;
    bool line_start = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
    bool line_empty = line_start;
    bool line_spaces = false;
    // A line of spaces anywhere in the run of blank lines ends up in the
    // block's body, past empty lines too.
    bool seen_empty = false;
    bool seen_spaces = false;
    const auto following = [&] {
        if (seen_spaces) {
            return FollowingBlank::Spaces;
        }
        return seen_empty ? FollowingBlank::Empty : FollowingBlank::None;
    };
    for (; at < text.size(); ++at) {
        if (at >= limit) {
            return FollowingBlank::Spaces;
        }
        const char c = text[at];
        if (c == '\n' || c == '\r') {
            if (line_start && line_empty) {
                seen_spaces = seen_spaces || line_spaces;
                seen_empty = seen_empty || !line_spaces;
            }
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                ++at;
            }
            line_start = true;
            line_empty = true;
            line_spaces = false;
        } else if (c == ' ' || c == '\t') {
            line_spaces = true;
        } else if (c == ']' || c == '}' || c == ',') {
            seen_empty = false;
            seen_spaces = false;
            line_empty = false;
        } else {
            return following();
        }
    }
    if (line_start && line_empty && line_spaces) {
        seen_spaces = true;
    }
    return following();
}

} // namespace

bool blank_line_would_join_the_block(const Source& source, const YamlNode& node, bool keep) {
    const FollowingBlank following = blank_line_after(source, node);
    return following == FollowingBlank::Spaces || (keep && following == FollowingBlank::Empty);
}

bool comment_line_follows_at(const Source& source, const YamlNode& node, std::uint64_t column) {
    const std::optional<std::size_t> start = next_line_start(source, node);
    return start && comment_line_follows_from(source.text, *start, column);
}

std::vector<std::string> fold_scalar_lines(std::string_view text, std::uint64_t width) {
    std::vector<std::string> lines;
    if (text.empty()) {
        return lines;
    }
    // Byte offset of every character, and one past the end.
    std::vector<std::size_t> starts;
    starts.reserve(text.size() + 1);
    for (std::size_t at = 0; at < text.size();) {
        starts.push_back(at);
        at += decode_utf8_char(text, at).length;
    }
    const std::size_t count = starts.size();
    starts.push_back(text.size());
    if (count <= width) {
        lines.emplace_back(text);
        return lines;
    }
    auto is_space = [&](std::size_t position) { return text[starts[position]] == ' '; };
    // Single spaces between two characters that are not spaces.
    std::vector<std::size_t> candidates;
    for (std::size_t j = 1; j + 1 < count; ++j) {
        if (is_space(j) && !is_space(j - 1) && !is_space(j + 1)) {
            candidates.push_back(j);
        }
    }
    std::size_t line_start = 0;
    std::size_t next = 0; // the first candidate after line_start
    while (count - line_start > width && next < candidates.size()) {
        std::size_t chosen = next;
        while (chosen + 1 < candidates.size() && candidates[chosen + 1] <= line_start + width) {
            ++chosen;
        }
        const std::size_t cut = candidates[chosen];
        lines.emplace_back(text.substr(starts[line_start], starts[cut] - starts[line_start]));
        line_start = cut + 1;
        next = chosen + 1;
    }
    lines.emplace_back(text.substr(starts[line_start]));
    return lines;
}

std::optional<std::string> fold_long_flow_scalar(const Source& source, const YamlNode& node,
                                                 const FormatOptions& options,
                                                 std::optional<std::uint64_t> continuation_indent,
                                                 std::string_view line_break,
                                                 bool node_span_ends_with_break) {
    const YamlScalar& scalar = scalar_payload_of(node);
    if (!plain_string_properties(source.text, scalar)) {
        return std::nullopt;
    }
    const std::string_view content = scalar_content_text(source.text, scalar);
    std::string decoded;
    std::string_view text = content;
    if (is_quoted_style(scalar.style)) {
        if (const std::optional<std::string_view> inner = quoted_inner_text(content)) {
            text = *inner;
        } else {
            std::optional<std::string> value =
                decode_quoted_scalar(content, QuotedScalarMode::Lenient);
            if (!value) {
                return std::nullopt;
            }
            decoded = std::move(*value);
            text = decoded;
        }
    } else if (scalar.style != YamlScalarStyle::Plain || scalar.core_type != YamlCoreType::String) {
        return std::nullopt;
    }
    // The width first: most values are short, and a text of no more bytes
    // than the width holds no more characters either.
    if (text.size() <= options.prose_width || count_utf8_chars(text) <= options.prose_width ||
        !is_foldable_text(text)) {
        return std::nullopt;
    }
    const std::vector<std::string> lines =
        fold_scalar_lines(text, std::max<std::uint64_t>(options.prose_width, 1));
    const std::uint64_t indent = body_indentation(source, node, options, continuation_indent);
    if (lines.size() < 2 || !fold_lines_are_safe(lines) || indent == 0 ||
        comment_line_follows_at(source, node, indent) ||
        blank_line_would_join_the_block(source, node, false)) {
        return std::nullopt;
    }
    std::string result = render_core_scalar_text(source.text, node, ">-");
    result.append(line_break);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        result.append(indent, ' ');
        result.append(lines[i]);
        if (i + 1 < lines.size() || node_span_ends_with_break) {
            result.append(line_break);
        }
    }
    return result;
}

std::optional<std::string> quoted_to_literal_block(const Source& source, const YamlNode& node,
                                                   const FormatOptions& options,
                                                   std::optional<std::uint64_t> continuation_indent,
                                                   std::string_view line_break,
                                                   bool node_span_ends_with_break,
                                                   PlainBlockSafetyMemo* plain_safety) {
    const YamlScalar& scalar = scalar_payload_of(node);
    // A one-line plain string that must be quoted is taken too: quoted, it
    // would hold both quote kinds and become this block on the next run.
    const bool unsafe_plain =
        scalar.style == YamlScalarStyle::Plain && scalar.core_type == YamlCoreType::String;
    if ((!is_quoted_style(scalar.style) && !unsafe_plain) ||
        !plain_string_properties(source.text, scalar)) {
        return std::nullopt;
    }
    const std::string_view content = scalar_content_text(source.text, scalar);
    if (unsafe_plain && (has_line_break(content) || plain_safe_in_block(content, plain_safety))) {
        return std::nullopt;
    }
    // Single quotes fold their line breaks, which the decoder does not do.
    if (scalar.style == YamlScalarStyle::SingleQuoted &&
        find_line_break(content, 0) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::string> decoded =
        unsafe_plain ? std::optional<std::string>(std::string(content))
                     : decode_quoted_scalar(content, QuotedScalarMode::Lenient);
    if (!decoded || *decoded == "\n") {
        return std::nullopt;
    }
    const std::string_view value = *decoded;

    // A body whose first line starts with a space needs an indentation digit.
    bool needs_digit = false;
    for (std::size_t at = 0; at <= value.size();) {
        std::size_t end = value.find('\n', at);
        if (end == std::string_view::npos) {
            end = value.size();
        }
        if (end > at) {
            needs_digit = value[at] == ' ';
            break;
        }
        at = end + 1;
    }
    if (needs_digit && (options.indent_width < 1 || options.indent_width > 9)) {
        return std::nullopt;
    }
    // Without a parent line (a document root) readers disagree on the column
    // an indentation digit counts from.
    if (needs_digit && !continuation_indent) {
        return std::nullopt;
    }

    if (value.find('\n') == std::string_view::npos) {
        // One line: only when no plain form exists and both quote kinds occur.
        const std::string_view trimmed = trim_ascii_whitespace(value);
        const bool string_like = (!trimmed.empty() && is_quote(trimmed.front())) ||
                                 classify_plain_scalar(value) == PlainScalarType::String;
        if (string_like && plain_safe_in_block(value)) {
            return std::nullopt;
        }
        if (value.find('\'') == std::string_view::npos ||
            value.find_first_of("\"\\") == std::string_view::npos) {
            return std::nullopt;
        }
    }
    if (has_non_printable_char(value) || has_unicode_line_separator(value) ||
        holds_a_line_of_only_white_space(value)) {
        return std::nullopt;
    }
    const std::uint64_t indent = body_indentation(source, node, options, continuation_indent);
    if (indent == 0 || comment_line_follows_at(source, node, indent)) {
        return std::nullopt;
    }

    std::size_t final_breaks = 0;
    while (final_breaks < value.size() && value[value.size() - 1 - final_breaks] == '\n') {
        ++final_breaks;
    }
    if (blank_line_would_join_the_block(source, node, final_breaks >= 2)) {
        return std::nullopt;
    }
    std::string header = "|";
    if (needs_digit) {
        header.push_back(static_cast<char>('0' + options.indent_width));
    }
    if (final_breaks == 0) {
        header.push_back('-');
    } else if (final_breaks >= 2) {
        header.push_back('+');
    }
    std::string result = render_core_scalar_text(source.text, node, header);
    result.append(line_break);

    const std::string_view lines = value.substr(0, value.size() - final_breaks);
    for (std::size_t at = 0;;) {
        std::size_t end = lines.find('\n', at);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = lines.size();
        }
        if (end > at) {
            result.append(indent, ' ');
            result.append(lines.substr(at, end - at));
        }
        if (!last || final_breaks > 0 || node_span_ends_with_break) {
            result.append(line_break);
        }
        if (last) {
            break;
        }
        at = end + 1;
    }
    for (std::size_t i = 1; i < final_breaks; ++i) {
        result.append(line_break);
    }
    return result;
}

std::optional<std::string> reflow_block_scalar_text(std::string_view source_text,
                                                    const YamlNode& node,
                                                    const FormatOptions& options,
                                                    std::optional<std::uint64_t> given_column) {
    const YamlScalar& scalar = scalar_payload_of(node);
    if (scalar.style != YamlScalarStyle::Folded || scalar_extras(scalar).nested_document ||
        scalar_extras(scalar).tag.present() || scalar_extras(scalar).anchor.present() ||
        scalar_extras(scalar).trailing_comment.present() ||
        !scalar_extras(scalar).header_line.present() || !scalar_extras(scalar).body.present()) {
        return std::nullopt;
    }
    // Only ">" and ">-": a keep indicator or an indentation digit declines.
    std::string_view header = span_text(source_text, scalar_extras(scalar).header_line);
    header = header.substr(0, find_line_break(header, 0));
    header = header.substr(0, find_comment_start(header, 0).value_or(header.size()));
    const std::size_t indicator = header.rfind('>');
    if (indicator == std::string_view::npos ||
        header.find_first_not_of(" \t-", indicator + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view body = span_text(source_text, scalar_extras(scalar).body);
    if (body.find('\t') != std::string_view::npos) {
        return std::nullopt;
    }

    std::string joined;
    std::optional<std::size_t> indent;
    // The line ending of the last content line and of each blank line after
    // it, each written back as it was: the next run reads them as they are.
    std::string_view content_break;
    std::vector<std::string_view> trailing_breaks;
    // Lines end at any line break, a lone CR included: a run of them after
    // the text is as many blank lines, each kept.
    LineIterator body_lines{body, 0};
    while (const std::optional<SourceLine> source_line = next_source_line(body_lines)) {
        const std::string_view line = source_line->content;
        if (trim_ascii_whitespace(line).empty()) {
            // Spaces beyond the body's indentation make a line of content.
            if (!indent || line.size() > *indent) {
                return std::nullopt;
            }
            trailing_breaks.push_back(source_line->terminator);
            continue;
        }
        if (!trailing_breaks.empty()) {
            return std::nullopt; // a second paragraph
        }
        content_break = source_line->terminator;
        const std::size_t spaces = line.find_first_not_of(' ');
        if (indent && spaces != *indent) {
            return std::nullopt;
        }
        indent = spaces;
        const std::string_view words = line.substr(spaces);
        // R reads the %\Vignette... entries of a vignette's front matter
        // one line at a time, so folding them together hides the entries
        // from R although the YAML value stays the same.
        if (words.starts_with("%\\")) {
            return std::nullopt;
        }
        if (trim_ascii_whitespace(words) != words) {
            return std::nullopt;
        }
        if (!joined.empty()) {
            joined.push_back(' ');
        }
        joined.append(words);
    }
    if (!is_foldable_text(joined)) {
        return std::nullopt;
    }
    if (!options.canonical && count_utf8_chars(joined) <= options.prose_width) {
        return std::nullopt;
    }
    const std::vector<std::string> lines =
        fold_scalar_lines(joined, std::max<std::uint64_t>(options.prose_width, 1));
    const std::uint64_t prefix = given_column.value_or(*indent);
    if (!fold_lines_are_safe(lines) || prefix == 0 ||
        comment_line_follows_at(source_text, node, prefix)) {
        return std::nullopt;
    }
    // Lines made by the fold take the header line's ending, which the next
    // run reads back as it is, whatever ends the body's last line.
    const std::string_view line_break =
        span_line_ending_or(source_text, scalar_extras(scalar).header_line, options.newline);
    std::string result;
    result.reserve(body.size() + lines.size() * (prefix + 2));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        result.append(prefix, ' ');
        result.append(lines[i]);
        result.append(i + 1 < lines.size() ? line_break : content_break);
    }
    for (const std::string_view ending : trailing_breaks) {
        result.append(ending);
    }
    return result;
}

std::optional<std::string> rewrite_expanded_item_scalar(const YamlEmitContext& context,
                                                        std::uint32_t item, std::uint64_t column,
                                                        const FormatOptions& options,
                                                        std::string_view line_break) {
    const YamlNode& node = emit_node_at(context, item);
    const auto* scalar = std::get_if<YamlScalar>(&node.payload);
    if (scalar == nullptr || node.plan.kind != RenderPlanKind::Rendered ||
        node.plan.style != RenderStyle::RenderedScalar) {
        return std::nullopt;
    }
    const Source& source = *context.source;
    const std::string_view value = trim_ascii_whitespace(span_text(source.text, scalar->value));
    const bool single = scalar->style == YamlScalarStyle::SingleQuoted;
    const bool double_quoted = scalar->style == YamlScalarStyle::DoubleQuoted;
    const bool backslash = value.find('\\') != std::string_view::npos;
    // A plain item that must be quoted and holds both quote kinds would
    // become this block on the next run, once single-quoted.
    const bool plain_with_quotes = scalar->style == YamlScalarStyle::Plain &&
                                   value.find('\'') != std::string_view::npos &&
                                   value.find_first_of("\"\\") != std::string_view::npos;
    if ((single && value.find("''") != std::string_view::npos &&
         (backslash || value.find('"') != std::string_view::npos)) ||
        (double_quoted && backslash) || plain_with_quotes) {
        if (std::optional<std::string> literal =
                quoted_to_literal_block(source, node, options, column, line_break, true)) {
            return literal;
        }
    }
    const bool escaped_space =
        double_quoted && (value.find("\\x20") != std::string_view::npos ||
                          value.find("\\u0020") != std::string_view::npos ||
                          value.find("\\U00000020") != std::string_view::npos);
    if (value.find(' ') != std::string_view::npos || escaped_space) {
        return fold_long_flow_scalar(source, node, options, column, line_break, true);
    }
    return std::nullopt;
}

} // namespace tovrin
