/*
 * Turns the text pieces of a YAML scalar into one value that can be compared. yaml_scalar_value
 * picks a reader by whether a body is given and then by style: block bodies are unindented, joined
 * and chomped, quoted text is decoded, and plain text is folded. typed_value then replaces the
 * reader's String kind with the kind of the core type, while an unreadable value passes through
 * unchanged. Text that needs no rebuilding comes back as a slice of the input, so the input must
 * outlive the result; rebuilt text is owned by the result.
 */
#include "core/yaml/compare/comparison_value.h"

#include "core/ascii.h"
#include "core/lines.h"
#include "core/utf8.h"
#include "core/yaml/compare/quoted_value.h"

#include <algorithm>
#include <vector>

namespace tovrin {
namespace {

bool holds_byte_order_mark(std::string_view text) {
    return text.find(kByteOrderMark) != std::string_view::npos;
}

// Relies on YamlScalarValue starting out with kind Unreadable; another default would turn each
// refusal in this file into a value.
YamlScalarValue unreadable() {
    return YamlScalarValue{};
}

YamlScalarValue owned_value(std::string text) {
    YamlScalarValue value;
    value.kind = YamlScalarValueKind::String;
    value.owned = std::move(text);
    // text() looks at this flag and not at whether owned is empty, so a rebuilt empty string needs
    // it as well.
    value.is_owned = true;
    return value;
}

// The result points into text, so this must not be given a view of a local copy such as the
// normalized text of the block and plain readers.
YamlScalarValue sliced_value(std::string_view text) {
    YamlScalarValue value;
    value.kind = YamlScalarValueKind::String;
    value.slice = text;
    return value;
}

// Splits at LF; a text ending in LF gives a last, empty piece.
std::vector<std::string_view> split_at_line_feeds(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            // The tail is pushed even when it is empty, so the result holds at least one piece,
            // also for empty text.
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

// The content indentation of a block scalar body, or nothing when the body's
// first content line is not indented past the parent or an empty line before
// it is indented deeper than it.
std::optional<std::uint64_t> body_indentation(const std::vector<std::string_view>& pieces,
                                              const YamlBlockScalarHeader& header,
                                              std::uint64_t parent_column) {
    if (header.explicit_indent) {
        // With the parent at column 2, an indentation digit of 2 gives 4. Lines are not checked
        // here; block_scalar_value refuses content lines that fall short of it.
        return parent_column + header.indent_digit;
    }
    std::size_t widest_before = 0;
    for (const std::string_view piece : pieces) {
        const std::size_t spaces = leading_spaces(piece);
        if (spaces < piece.size()) {
            // Example with parent column 0: the pieces "   " and "  a" give a widest_before of 3
            // against 2 spaces, so no indentation can be told. A line of spaces followed by a tab
            // counts as content, since only spaces are indentation.
            if (spaces <= parent_column || widest_before > spaces) {
                return std::nullopt;
            }
            return spaces;
        }
        widest_before = std::max(widest_before, spaces);
    }
    // No piece has content, so the widest line of spaces sets the indentation. Every line then
    // becomes empty after stripping, and just the line breaks are left for chomping.
    return widest_before;
}

// The views point into the normalized body held by block_scalar_value, so a BodyLine must not
// outlive that string.
struct BodyLine {
    std::string_view text; // after the indentation; empty for an empty line
    bool more_indented = false;
};

// Folded joining: line breaks between plain text lines become spaces, while
// empty lines and lines indented deeper keep theirs.
std::string fold_lines(const std::vector<BodyLine>& lines) {
    std::string value;
    std::size_t first_text = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].text.empty()) {
            first_text = i;
            break;
        }
    }
    if (first_text == lines.size()) {
        // Without any text, n lines are separated by n - 1 breaks: three empty lines give "\n\n".
        value.append(lines.empty() ? 0 : lines.size() - 1, '\n');
        return value;
    }
    value.append(first_text, '\n');
    std::size_t previous = first_text;
    value.append(lines[first_text].text);
    for (std::size_t i = first_text + 1; i < lines.size(); ++i) {
        if (lines[i].text.empty()) {
            continue;
        }
        // Worked cases: "a", "b" gives "a b", and "a", "", "b" gives "a\nb", because the first
        // break is folded away and each empty line adds one. If either neighbour is more indented
        // the first break is kept too, so "a", "", " b" gives "a\n\n b".
        const std::size_t empty_between = i - previous - 1;
        const bool either_more_indented = lines[previous].more_indented || lines[i].more_indented;
        if (empty_between > 0) {
            value.append(empty_between + (either_more_indented ? 1 : 0), '\n');
        } else {
            value.push_back(either_more_indented ? '\n' : ' ');
        }
        value.append(lines[i].text);
        previous = i;
    }
    // Trailing empty lines keep their breaks here, because apply_chomping decides how many
    // survive. The lines "a" and "" give "a\n".
    value.append(lines.size() - previous - 1, '\n');
    return value;
}

void apply_chomping(std::string& value, YamlChomping chomping) {
    // Expects value to still carry its trailing breaks. For "a\n\n" kept is 0, so Strip leaves
    // "a", Clip leaves "a\n" and Keep leaves it as it is.
    const std::size_t kept = value.find_last_not_of('\n');
    switch (chomping) {
    case YamlChomping::Strip:
        value.resize(kept == std::string::npos ? 0 : kept + 1);
        break;
    case YamlChomping::Clip:
        // A value made of breaks alone clips to nothing, not to one break. A value without a final
        // break, such as "a", fails the size test below and gets none added.
        if (kept == std::string::npos) {
            value.clear();
        } else if (kept + 1 < value.size()) {
            value.resize(kept + 2);
        }
        break;
    case YamlChomping::Keep:
        break;
    }
}

// Whether every piece from `from` on is empty, white space or a comment.
bool only_comments_or_empty(const std::vector<std::string_view>& pieces, std::size_t from) {
    for (std::size_t i = from; i < pieces.size(); ++i) {
        const std::size_t start = pieces[i].find_first_not_of(" \t");
        if (start != std::string_view::npos && pieces[i][start] != '#') {
            return false;
        }
    }
    return true;
}

YamlScalarValue block_scalar_value(std::string_view body, YamlScalarStyle style,
                                   const std::optional<YamlBlockScalarHeader>& header,
                                   std::uint64_t parent_column) {
    if (!header || (style != YamlScalarStyle::Literal && style != YamlScalarStyle::Folded)) {
        return unreadable();
    }
    // pieces and lines are views into this local copy, which is why the result has to be returned
    // as owned text.
    const std::string normalized = normalize_line_breaks(body);
    if (holds_byte_order_mark(normalized)) {
        return unreadable();
    }
    const std::vector<std::string_view> pieces = split_at_line_feeds(normalized);
    const std::optional<std::uint64_t> indentation =
        body_indentation(pieces, *header, parent_column);
    if (!indentation) {
        return unreadable();
    }
    std::vector<BodyLine> lines;
    lines.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string_view piece = pieces[i];
        const std::size_t spaces = leading_spaces(piece);
        // Lines made up of spaces alone may be shorter than the indentation, since they count as
        // empty lines. The second condition lets them through.
        if (spaces < *indentation && spaces < piece.size()) {
            // A comment indented less than the content ends the scalar: it
            // and the lines after it are trailing comments, which may only
            // be comments or empty lines.
            if (piece[spaces] == '#' && only_comments_or_empty(pieces, i)) {
                // The pieces "a" and "# note" become the lines "a" and "", which join to "a\n",
                // just as if the body had ended after the first break.
                lines.push_back(BodyLine{}); // the line break ending the content
                break;
            }
            return unreadable();
        }
        // The smaller of the two counts is removed because substr throws when it starts past the
        // end, as it would for a one-space line under an indentation of 2. With an indentation of
        // 2, "    b" becomes "  b" and is marked as more indented.
        const std::string_view rest = piece.substr(std::min<std::uint64_t>(spaces, *indentation));
        lines.push_back(
            BodyLine{rest, !rest.empty() && (rest.front() == ' ' || rest.front() == '\t')});
    }
    std::string value;
    if (style == YamlScalarStyle::Literal) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Breaks go between lines and not after them; the final break comes from the empty
            // last piece that a body ending in LF produces.
            if (i > 0) {
                value.push_back('\n');
            }
            value.append(lines[i].text);
        }
    } else {
        value = fold_lines(lines);
    }
    apply_chomping(value, header->chomping);
    return owned_value(std::move(value));
}

YamlScalarValue quoted_scalar_value(std::string_view text, YamlScalarStyle style) {
    const char quote = style == YamlScalarStyle::DoubleQuoted ? '"' : '\'';
    // The size test has to come first: a lone quote would match as both front and back, and front
    // must not be called on an empty view.
    if (text.size() < 2 || text.front() != quote || text.back() != quote) {
        return unreadable();
    }
    const std::string_view inner = text.substr(1, text.size() - 2);
    const char escape = style == YamlScalarStyle::DoubleQuoted ? '\\' : '\'';
    YamlScalarValue value;
    // Without a line break or an escape, the text between the quotes already is the value. For
    // single quotes the escape is the quote itself, so 'its' is sliced while 'it''s' goes through
    // the decoder.
    if (inner.find_first_of(std::string{'\r', '\n', escape}) == std::string_view::npos) {
        value = sliced_value(inner);
    } else {
        std::optional<std::string> decoded = read_quoted_scalar_value(text);
        if (!decoded) {
            return unreadable();
        }
        value = owned_value(std::move(*decoded));
    }
    // A value holding U+FEFF, written or escaped, is not proven: readers
    // disagree on whether it is part of the text.
    if (holds_byte_order_mark(value.text())) {
        return unreadable();
    }
    return value;
}

YamlScalarValue plain_scalar_value(std::string_view text) {
    if (holds_byte_order_mark(text)) {
        return unreadable();
    }
    // One-line text is returned as given, without trimming, so the caller has to pass trimmed
    // text, as scalar_properties_stripped_text returns it.
    if (find_line_break(text, 0) == std::string_view::npos) {
        return sliced_value(text);
    }
    const std::string normalized = normalize_line_breaks(text);
    std::string value;
    std::size_t blank_run = 0;
    bool seen_text = false;
    for (const std::string_view line : split_at_line_feeds(normalized)) {
        const std::string_view trimmed = trim_bytes(line, is_space_tab_or_line_break);
        if (trimmed.empty()) {
            ++blank_run;
            continue;
        }
        // Breaks are written just before the next text, so blank lines at the start and the end
        // leave nothing behind. "a\n b" reads as "a b", and "a\n\n b" has a blank_run of 1 and
        // reads as "a\nb".
        if (seen_text) {
            if (blank_run == 0) {
                value.push_back(' ');
            } else {
                value.append(blank_run, '\n');
            }
        }
        value.append(trimmed);
        seen_text = true;
        blank_run = 0;
    }
    return owned_value(std::move(value));
}

// The read value typed by the scalar's core type.
YamlScalarValue typed_value(YamlScalarValue value, YamlCoreType core_type) {
    // This has to come before the switch, whose String, Int, Float and Other cases overwrite the
    // kind and would make an unreadable value look read.
    if (value.kind == YamlScalarValueKind::Unreadable) {
        return value;
    }
    switch (core_type) {
    case YamlCoreType::Null:
        // The text is dropped, so different spellings of null give the same value.
        return YamlScalarValue{YamlScalarValueKind::Null, false, {}, {}, false};
    case YamlCoreType::Bool: {
        const std::string_view text = value.text();
        if (text == "true" || text == "True" || text == "TRUE") {
            return YamlScalarValue{YamlScalarValueKind::Bool, true, {}, {}, false};
        }
        if (text == "false" || text == "False" || text == "FALSE") {
            return YamlScalarValue{YamlScalarValueKind::Bool, false, {}, {}, false};
        }
        // A scalar typed Bool whose text is none of these six spellings is refused rather than
        // guessed.
        return unreadable();
    }
    case YamlCoreType::String:
        value.kind = YamlScalarValueKind::String;
        return value;
    // Numbers keep their written text, and scalar_values_equal compares that text. So 0x10 and 16
    // count as different, as do the floats 1.0 and 1.00.
    case YamlCoreType::Int:
        value.kind = YamlScalarValueKind::Int;
        return value;
    case YamlCoreType::Float:
        value.kind = YamlScalarValueKind::Float;
        return value;
    case YamlCoreType::Other:
        value.kind = YamlScalarValueKind::Other;
        return value;
    }
    return unreadable();
}

} // namespace

std::string normalize_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            // Skipping the LF of a pair gives one break for CR LF instead of two: "a\r\n\rb"
            // becomes "a\n\nb".
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string_view scalar_properties_stripped_text(std::string_view text, Span value, Span tag,
                                                 Span anchor) {
    std::size_t start = value.begin_offset();
    // With properties, just their ends count and the value's own start is ignored. In "!!str &a x"
    // the tag ends at 5, the anchor at 8 and the value at 10, so the range 8 to 10 is trimmed to
    // "x".
    if (tag.present() || anchor.present()) {
        start = 0;
        if (tag.present()) {
            start = tag.end_offset();
        }
        if (anchor.present()) {
            start = std::max(start, anchor.end_offset());
        }
    }
    const std::size_t end = value.end_offset();
    // Properties that end after the value leave no value text, and the range would otherwise run
    // backwards.
    if (start > end) {
        return {};
    }
    return trim_bytes(range_text(text, start, end), is_space_tab_or_line_break);
}

std::string_view scalar_value_text(std::string_view text, const YamlScalar& scalar) {
    return scalar_properties_stripped_text(text, scalar.value, scalar_extras(scalar).tag,
                                           scalar_extras(scalar).anchor);
}

YamlScalarValue yaml_scalar_value(std::string_view value_text, std::optional<std::string_view> body,
                                  YamlScalarStyle style, YamlCoreType core_type,
                                  const std::optional<YamlBlockScalarHeader>& header,
                                  std::uint64_t parent_column) {
    YamlScalarValue value;
    // The presence of a body picks the block reader, even if the body is empty. A flow style with
    // a body, or a block style without one, ends up unreadable.
    if (body) {
        value = block_scalar_value(*body, style, header, parent_column);
    } else {
        switch (style) {
        case YamlScalarStyle::SingleQuoted:
        case YamlScalarStyle::DoubleQuoted:
            value = quoted_scalar_value(value_text, style);
            break;
        case YamlScalarStyle::Plain:
            value = plain_scalar_value(value_text);
            break;
        case YamlScalarStyle::Literal:
        case YamlScalarStyle::Folded:
            value = unreadable();
            break;
        }
    }
    return typed_value(std::move(value), core_type);
}

YamlScalarValue formatted_scalar_value(std::string_view text, const YamlScalar& scalar,
                                       std::uint64_t parent_column) {
    std::optional<std::string_view> body;
    if (scalar_extras(scalar).body.present()) {
        body = span_text(text, scalar_extras(scalar).body);
    }
    return yaml_scalar_value(scalar_value_text(text, scalar), body, scalar.style, scalar.core_type,
                             scalar_extras(scalar).header, parent_column);
}

} // namespace tovrin
