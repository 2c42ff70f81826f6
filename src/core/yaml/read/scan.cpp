/*
 * Scans a region line by line, with no memory of a quote or block scalar opened on an earlier
 * line. scan_yaml_lines picks the lines by binary search, finds where content begins, and hands
 * both to the two token scans. find_value runs last because it reads the token lists they leave in
 * the record. Inside these helpers positions are offsets into the line's content; `base`, the
 * content's source offset, is added when a result is stored. Block scalar bodies are scanned like
 * other lines, so has_fmt_directive_comment works out afterwards, from indentation, which lines
 * belong to one.
 */
#include "core/yaml/read/scan.h"

#include "core/ascii.h"
#include "core/utf8.h"
#include "core/yaml/read/lex.h"

#include <algorithm>

namespace tovrin {
namespace {

// The offset just after the closing quote of the double-quoted string opened
// at the offset (backslash escapes honoured), or none when it does not close.
std::optional<std::size_t> double_quote_end(std::string_view text, std::size_t opening) {
    for (std::size_t i = opening + 1; i < text.size(); ++i) {
        // The byte after a backslash is skipped unread, so `\"` does not close the string and the
        // second half of `\\` escapes nothing. A backslash at the very end steps past the text,
        // and the loop ends with no close found.
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return std::nullopt;
}

// Classifies a line by its first characters once byte-order marks and white space are stripped.
// The order of the tests matters: the blank test comes first because text.front() below needs at
// least one character.
YamlLineKind line_kind_of(std::string_view content) {
    std::size_t start = 0;
    while (content.substr(start, kByteOrderMark.size()) == kByteOrderMark) {
        start += kByteOrderMark.size();
    }
    // A length of 0 means no white space at this offset and ends the loop. The step is a byte
    // count, since one white-space character can take several bytes in UTF-8.
    while (const std::size_t white = unicode_white_space_length_at(content, start)) {
        start += white;
    }
    const std::size_t end = trim_end_whitespace(content, start, content.size());
    const std::string_view text = content.substr(start, end - start);
    if (text.empty()) {
        return YamlLineKind::Blank;
    }
    const std::string_view marker = text.substr(0, 3);
    // `---` and `--- a` are markers, `---a` is content. A match on the three-byte prefix proves
    // the text has at least three bytes, and the size test guards the read of text[3].
    if ((marker == "---" || marker == "...") &&
        (text.size() == 3 || is_ascii_whitespace(text[3]))) {
        return YamlLineKind::DocumentMarker;
    }
    if (text.front() == '#') {
        // Nothing but white space may stand between `#` and the name: `#  fmt: x` is a directive,
        // `# see fmt: x` a plain comment.
        std::size_t after = 1;
        while (const std::size_t white = unicode_white_space_length_at(text, after)) {
            after += white;
        }
        return text.substr(after, 4) == "fmt:" ? YamlLineKind::Directive : YamlLineKind::Comment;
    }
    if (text.starts_with("%YAML ") || text.starts_with("%TAG ")) {
        return YamlLineKind::Directive;
    }
    return YamlLineKind::Content;
}

// Turns a pair of content offsets into source offsets. With base 40, a token at 2 to 3 in the line
// is stored as 42 to 43, which is why find_value subtracts the base again.
YamlScanToken token_at(std::size_t base, std::size_t start, std::size_t end, std::uint8_t kind) {
    return YamlScanToken{base + start, base + end, kind};
}

std::uint8_t structural(YamlStructuralTokenKind kind) {
    return static_cast<std::uint8_t>(kind);
}

std::uint8_t property(YamlPropertyTokenKind kind) {
    return static_cast<std::uint8_t>(kind);
}

// Structural tokens from the first content position until a "#" (quoted
// text has none).
void scan_structural_tokens(std::string_view content, std::size_t first, std::size_t base,
                            std::vector<YamlScanToken>& tokens) {
    // `quote` holds the quote character while the scan is inside a quoted string and 0 outside.
    // `closed` keeps the offset of the last closing quote, which flow_quote_opens_at takes into
    // account when it judges the next one.
    char quote = 0;
    std::size_t closed = kNoClosedQuote;
    for (std::size_t i = first; i < content.size(); ++i) {
        const char c = content[i];
        if (quote == '"') {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                quote = 0;
                closed = i;
            }
            continue;
        }
        if (quote == '\'') {
            if (c == '\'' && i + 1 < content.size() && content[i + 1] == '\'') {
                ++i; // "''" is an escaped quote
            } else if (c == '\'') {
                quote = 0;
                closed = i;
            }
            continue;
        }
        // The end of the content counts as a blank, so a line holding just `-` still gives a Dash.
        // `-1` gives none.
        const bool blank_follows = i + 1 == content.size() || is_ascii_whitespace(content[i + 1]);
        switch (c) {
        case '"':
        case '\'':
            // A quote inside a plain word ("it's") opens nothing.
            if (flow_quote_opens_at(content, i, first, closed)) {
                quote = c;
            }
            break;
        case '-':
        case '?':
            if (i == first && blank_follows) {
                const auto kind =
                    c == '-' ? YamlStructuralTokenKind::Dash : YamlStructuralTokenKind::Question;
                tokens.push_back(token_at(base, i, i + 1, structural(kind)));
            }
            break;
        case ':':
            tokens.push_back(token_at(base, i, i + 1, structural(YamlStructuralTokenKind::Colon)));
            break;
        case '[':
            tokens.push_back(
                token_at(base, i, i + 1, structural(YamlStructuralTokenKind::OpenBracket)));
            break;
        case ']':
            tokens.push_back(
                token_at(base, i, i + 1, structural(YamlStructuralTokenKind::CloseBracket)));
            break;
        case '{':
            tokens.push_back(
                token_at(base, i, i + 1, structural(YamlStructuralTokenKind::OpenBrace)));
            break;
        case '}':
            tokens.push_back(
                token_at(base, i, i + 1, structural(YamlStructuralTokenKind::CloseBrace)));
            break;
        case ',':
            tokens.push_back(token_at(base, i, i + 1, structural(YamlStructuralTokenKind::Comma)));
            break;
        case '|':
        case '>':
            // The position test keeps `a | b` from giving a token, while `a: |` and `- >` give
            // one.
            if (is_value_start_position(content, first, i)) {
                tokens.push_back(
                    token_at(base, i, i + 1, structural(YamlStructuralTokenKind::BlockIndicator)));
            }
            break;
        case '#':
            return;
        default:
            break;
        }
    }
}

// Tag, anchor and alias tokens: each may start only where a node may start,
// which the flag tracks.
void scan_property_tokens(std::string_view content, std::size_t first, std::size_t base,
                          std::vector<YamlScanToken>& tokens) {
    // True while a tag, anchor or alias may begin at the next non-blank byte. Blanks leave it
    // alone; indicators set it and ordinary text clears it, so `a: *b` yields an alias and `a *b`
    // does not.
    bool may_start = true;
    std::size_t depth = 0;
    std::size_t i = first;
    while (i < content.size()) {
        const char c = content[i];
        const bool blank_follows = i + 1 == content.size() || is_ascii_whitespace(content[i + 1]);
        if (is_ascii_whitespace(c)) {
            ++i;
            continue;
        }
        switch (c) {
        case '-':
        case '?':
            if (i == first && blank_follows) {
                // Steps over the indicator and the blank after it. The minimum matters when the
                // indicator is the last byte, where adding 2 would pass the end.
                i = std::min(i + 2, content.size());
                may_start = true;
                continue;
            }
            may_start = false;
            break;
        case '[':
        case '{':
            ++depth;
            may_start = true;
            break;
        case ']':
        case '}':
            // The depth is unsigned, so a closing bracket without an opening one must leave it at
            // 0 instead of wrapping to a huge value that would make later commas look like flow
            // separators.
            depth = depth > 0 ? depth - 1 : 0;
            may_start = false;
            break;
        case ':':
            // `a: &x` lets an anchor start, `a:&x` does not. Reading content[i + 1] stays in range
            // because blank_follows is already true at the last byte and ends the test.
            may_start = blank_follows || content[i + 1] == ',' || content[i + 1] == ']' ||
                        content[i + 1] == '}';
            break;
        case ',':
            // A comma separates nodes inside brackets alone: `[a, *b]` holds an alias, while in
            // `a, *b` the comma is plain text.
            may_start = depth > 0;
            break;
        case '#':
            return;
        case '\'': {
            // A doubled quote needs no case of its own here: `'it''s'` is passed as two strings
            // back to back, and the scan resumes at the same place after the last quote.
            const std::size_t close = content.find('\'', i + 1);
            if (close == std::string_view::npos) {
                return;
            }
            i = close + 1;
            may_start = false;
            continue;
        }
        case '"': {
            const auto end = double_quote_end(content, i);
            if (!end) {
                return;
            }
            i = *end;
            may_start = false;
            continue;
        }
        case '!':
        case '&':
        case '*':
            if (may_start) {
                std::size_t end = content.size();
                YamlPropertyTokenKind kind = YamlPropertyTokenKind::Tag;
                // A tag written `!<...>` runs through its `>` and may hold commas or brackets.
                // Other tags stop at a blank, `#`, comma or bracket but not at a colon, so `!a:b`
                // is one token, whereas an anchor or alias ends at a colon through
                // plain_token_end.
                if (c == '!') {
                    if (i + 1 < content.size() && content[i + 1] == '<') {
                        const std::size_t close = content.find('>', i + 2);
                        end = close == std::string_view::npos ? content.size() : close + 1;
                    } else {
                        end = content.find_first_of(" \t\n\f\r#,[]{}", i + 1);
                        end = end == std::string_view::npos ? content.size() : end;
                    }
                } else {
                    kind = c == '&' ? YamlPropertyTokenKind::Anchor : YamlPropertyTokenKind::Alias;
                    end = plain_token_end(content, i);
                }
                tokens.push_back(token_at(base, i, end, property(kind)));
                // A tag or an anchor may be followed by the other and then by the node, so `!t &a
                // x` gives two tokens. An alias is itself the whole node, so nothing may start
                // after it.
                may_start = c != '*';
                i = end;
                continue;
            }
            break;
        default:
            may_start = false;
            break;
        }
        ++i;
    }
}

// Sets the value start, end and kind of the line from its tokens.
void find_value(std::string_view content, std::size_t first, std::size_t base, YamlLineScan& scan) {
    std::size_t start = first;
    if (start < content.size() && content[start] == '-') {
        start = skip_ascii_blanks(content, start + 1);
    }
    if (start < content.size() && content[start] == '?') {
        start = skip_ascii_blanks(content, start + 1);
    }
    const auto colon = std::find_if(
        scan.structural_tokens.begin(), scan.structural_tokens.end(), [](const YamlScanToken& t) {
            return t.kind == static_cast<std::uint8_t>(YamlStructuralTokenKind::Colon);
        });
    if (colon != scan.structural_tokens.end() && colon->start - base >= start) {
        start = skip_ascii_blanks(content, colon->start - base + 1);
    }
    start = skip_ascii_blanks(content, start);
    // One pass is enough because the tokens are in line order: skipping a tag puts `start` on the
    // anchor that the next turn meets. An alias is skipped too, so `a: *b` ends with no value and
    // the kind stays None.
    for (const YamlScanToken& token : scan.property_tokens) {
        if (token.start - base == start) {
            start = skip_ascii_blanks(content, token.end - base);
        }
    }

    if (start >= content.size() || content[start] == '#') {
        return;
    }
    std::size_t end = content.size();
    YamlValueKind kind = YamlValueKind::Plain;
    const char c = content[start];
    if (c == '"') {
        kind = YamlValueKind::DoubleQuoted;
        // With no closing quote on this line the value runs to the end of the content, since the
        // scan does not look at the following lines.
        end = double_quote_end(content, start).value_or(content.size());
    } else if (c == '\'') {
        kind = YamlValueKind::SingleQuoted;
        const std::size_t close = content.find('\'', start + 1);
        end = close == std::string_view::npos ? content.size() : close + 1;
    } else if ((c == '|' || c == '>') && is_value_start_position(content, first, start)) {
        kind = YamlValueKind::BlockScalarHeader;
        for (end = start + 1; end < content.size(); ++end) {
            if (is_ascii_whitespace(content[end]) || content[end] == '#') {
                break;
            }
        }
    } else {
        for (end = start + 1; end < content.size(); ++end) {
            // A `#` starts a comment only after white space, so `a#b` stays whole. The blanks
            // before a comment are trimmed by the loop below.
            if (content[end] == '#' && is_ascii_whitespace(content[end - 1])) {
                break;
            }
        }
        while (end > start && is_ascii_whitespace(content[end - 1])) {
            --end;
        }
    }
    if (end == start) {
        return;
    }
    scan.value_start = base + start;
    scan.value_end = base + end;
    scan.value_kind = kind;
}

} // namespace

bool is_value_start_position(std::string_view line, std::size_t first_position,
                             std::size_t position) {
    if (position == first_position) {
        return true;
    }
    // Only the blanks just before the position are walked, so asking at
    // every character of a line stays linear.
    std::size_t before = position;
    while (before > 0 && is_ascii_whitespace(line[before - 1])) {
        --before;
    }
    // Nothing but blanks comes before the position, so there is no indicator to look at, and the
    // subtraction below would wrap.
    if (before == 0) {
        return false;
    }
    const std::size_t previous = before - 1;
    if (previous == first_position && first_position < line.size() &&
        (line[first_position] == '-' || line[first_position] == '?') && position < line.size() &&
        !is_ascii_whitespace(line[position])) {
        return true;
    }
    return line[previous] == ':';
}

std::size_t plain_token_end(std::string_view text, std::size_t start) {
    if (start >= text.size()) {
        return text.size();
    }
    // The search begins after `start`, so the character there is never tested and the result is
    // always greater than `start`. scan_property_tokens relies on this to move forward past `&` or
    // `*`.
    const std::size_t end = text.find_first_of(" \t\n\f\r#,:[]{}", start + 1);
    return end == std::string_view::npos ? text.size() : end;
}

YamlLineScanResult scan_yaml_lines(const Source& source, std::uint64_t region_start,
                                   std::uint64_t region_end) {
    range_text(source.text, region_start, region_end);
    YamlLineScanResult result;
    result.region_start = region_start;
    result.region_end = region_end;
    // Both searches need the lines sorted by offset. With lines at 0 to 5, 5 to 9 and 9 to 12, the
    // region 5 to 9 selects just the middle one: a line ending at the region's start or beginning
    // at its end is outside.
    const auto first =
        std::partition_point(source.lines.begin(), source.lines.end(), [&](const LineRecord& line) {
            return line.line().end_offset() <= region_start;
        });
    const auto last = std::partition_point(first, source.lines.end(), [&](const LineRecord& line) {
        return line.line().begin_offset() < region_end;
    });
    result.first_line = static_cast<std::uint64_t>(first - source.lines.begin());
    result.end_line = static_cast<std::uint64_t>(last - source.lines.begin());
    result.scans.reserve(static_cast<std::size_t>(last - first));

    // Tokens are gathered here and copied into lists of their exact length.
    std::vector<YamlScanToken> structural_scratch;
    std::vector<YamlScanToken> property_scratch;
    for (auto record = first; record != last; ++record) {
        YamlLineScan& scan = result.scans.emplace_back();
        const std::size_t base = record->content().begin_offset();
        const std::string_view content = span_text(source.text, record->content());
        scan.line_index = static_cast<std::uint64_t>(record - source.lines.begin());
        scan.line_start = record->line().begin_offset();
        scan.line_end = record->line().end_offset();
        scan.content_start = base;
        scan.content_end = record->content().end_offset();
        scan.newline = record->style;

        // Records the first such line and no later one. A TAB at column 0 counts as well, with
        // zero spaces before it.
        if (!result.tab_found) {
            const std::size_t spaces = content.find_first_not_of(' ');
            if (spaces != std::string_view::npos && content[spaces] == '\t') {
                result.tab_found = true;
                result.tab_line = scan.line_index;
                result.tab_column = spaces;
            }
        }
        const BomAndIndent indent = skip_bom_and_indent(content);
        const std::size_t first_position = indent.content_column;
        // The subtracted part is the size of the byte-order mark. With a three-byte mark and two
        // spaces, content begins at 5 and the indentation is 5 - 3 = 2.
        scan.indentation = first_position - (content.size() - indent.length_without_bom);
        scan.line_kind = line_kind_of(content);

        structural_scratch.clear();
        property_scratch.clear();
        scan_structural_tokens(content, first_position, base, structural_scratch);
        scan_property_tokens(content, first_position, base, property_scratch);
        scan.structural_tokens.assign(structural_scratch.begin(), structural_scratch.end());
        scan.property_tokens.assign(property_scratch.begin(), property_scratch.end());
        find_value(content, first_position, base, scan);
    }
    result.scanned_lines = result.scans.size();
    return result;
}

bool has_fmt_directive_comment(std::string_view text, const std::vector<YamlLineScan>& scans) {
    // True while the lines being read belong to the block scalar whose header was seen last;
    // header_indentation is that header's own indentation.
    bool in_body = false;
    std::uint64_t header_indentation = 0;
    for (const YamlLineScan& scan : scans) {
        const std::string_view content = range_text(text, scan.content_start, scan.content_end);
        const std::size_t bom = content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
        if (in_body) {
            const bool blank = skip_ascii_blanks(content, 0) == content.size();
            const bool deeper = scan.indentation > header_indentation;
            const bool tab = bom < content.size() && content[bom] == '\t';
            // The body goes on over blank lines, deeper lines and lines led by a TAB, whose
            // counted indentation is 0. After `a: |`, an indented `# fmt: x` is body text; the
            // same comment at column 0 ends the body and is then tested itself.
            if (blank || deeper || tab) {
                continue;
            }
            in_body = false;
        }
        if (const auto comment = find_comment_start(content, bom)) {
            const std::size_t after = skip_ascii_blanks(content, *comment + 1);
            if (content.substr(after).starts_with("fmt:")) {
                return true;
            }
        }
        // Tested after the comment check, so a directive on the header line is still found. Body
        // lines never get this far, so a `|` within the body cannot open another one.
        if (scan.value_kind == YamlValueKind::BlockScalarHeader) {
            in_body = true;
            header_indentation = scan.indentation;
        }
    }
    return false;
}

} // namespace tovrin
