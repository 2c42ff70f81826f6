// One-line recognisers of Markdown block starts. Each reads its line once from
// the left (a few read a second time from the right), so the cost of a test is
// linear in the line's length.
#include "core/wrap/block_start.h"

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/inline/html.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/markdown_marker.h"

namespace tovrin {

namespace {

// "[ ]", "[x]" or "[X]" followed by the end or ASCII whitespace.
bool starts_with_checkbox(std::string_view text) {
    if (text.size() < 3 || text[0] != '[' || text[2] != ']') {
        return false;
    }
    if (text[1] != ' ' && text[1] != 'x' && text[1] != 'X') {
        return false;
    }
    return text.size() == 3 || is_ascii_whitespace(text[3]);
}

bool is_attribute_token(std::string_view token) {
    if (token == "-") {
        return true;
    }
    if (token[0] == '.' || token[0] == '#') {
        if (token.size() < 2) {
            return false;
        }
        return token.substr(1).find_first_of("\"'{}") == std::string_view::npos;
    }
    const std::size_t equals = token.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == token.size()) {
        return false;
    }
    for (const char c : token.substr(0, equals)) {
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_' && c != ':' && c != '-') {
            return false;
        }
    }
    return token.substr(equals + 1).find_first_of("'{}") == std::string_view::npos;
}

// A single "{" opens the line and its match is the last character.
bool is_single_brace_group(std::string_view text) {
    if (text.size() < 2 || text[0] != '{' || text[1] == '{' || text.back() != '}') {
        return false;
    }
    std::size_t depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}') {
            if (depth == 0) {
                return false;
            }
            --depth;
            if (depth == 0) {
                return i + 1 == text.size();
            }
        }
    }
    return false;
}

} // namespace

bool starts_link_definition(std::string_view text) {
    return text.starts_with('[') && text.find("]:") != std::string_view::npos;
}

bool list_marker_after_indent(std::string_view line) {
    const std::size_t spaces = leading_spaces(line);
    if (spaces > 3 || spaces == line.size()) {
        return false;
    }
    return parse_list_marker(line.substr(spaces)).has_value();
}

bool is_bare_ordered_marker_line(std::string_view line) {
    const std::size_t spaces = leading_spaces(line);
    if (spaces > 3) {
        return false;
    }
    std::size_t end = spaces;
    while (end < line.size() && end - spaces < 10 && is_ascii_digit(line[end])) {
        ++end;
    }
    const std::size_t digits = end - spaces;
    if (digits == 0 || digits > 9 || end == line.size() || (line[end] != '.' && line[end] != ')')) {
        return false;
    }
    const std::string_view rest = line.substr(end + 1);
    return rest.find_first_not_of(" \t") == std::string_view::npos;
}

bool is_blockquote_marker(std::string_view line) {
    const std::size_t spaces = leading_spaces(line);
    return spaces <= 3 && spaces < line.size() && line[spaces] == '>';
}

std::optional<FenceOpener> fence_opener(std::string_view line) {
    const std::size_t spaces = leading_spaces(line);
    if (spaces == line.size() || spaces >= 4) {
        return std::nullopt;
    }
    const char fence = line[spaces];
    if (fence != '`' && fence != '~') {
        return std::nullopt;
    }
    std::size_t end = spaces;
    while (end < line.size() && line[end] == fence) {
        ++end;
    }
    if (end - spaces < 3) {
        return std::nullopt;
    }
    // A backtick fence's info string holds no backtick: "```a```" is inline
    // code in a paragraph.
    if (fence == '`' && line.find('`', end) != std::string_view::npos) {
        return std::nullopt;
    }
    return FenceOpener{end - spaces, fence};
}

std::optional<AtxHeading> parse_atx_heading(const Source& source, std::size_t line_index) {
    const std::string_view line = line_content_text(source, line_index);
    const std::size_t base = source.lines[line_index].start;
    std::size_t pos = 0;
    // The file's byte order mark is no text to a reader, so the spaces after
    // it are the line's indentation; a mark further down counts toward it.
    std::size_t mark = 0;
    if (line.size() > 2 && line.substr(0, 3) == "\xEF\xBB\xBF") {
        pos = 3;
        mark = base == 0 && source.bom ? 3 : 0;
    }
    pos += leading_spaces(line.substr(pos));
    if (pos - mark > 3 || pos == line.size() || line[pos] != '#') {
        return std::nullopt;
    }
    const std::size_t marker_start = pos;
    while (pos < line.size() && line[pos] == '#') {
        ++pos;
    }
    const std::size_t marker_end = pos;
    if (marker_end - marker_start > 6) {
        return std::nullopt;
    }
    AtxHeading heading{base + marker_start, base + marker_end, base + line.size(),
                       base + line.size()};
    if (pos == line.size()) {
        return heading;
    }
    if (!is_space_or_tab(line[pos])) {
        return std::nullopt;
    }
    while (pos < line.size() && is_space_or_tab(line[pos])) {
        ++pos;
    }
    if (pos == line.size()) {
        return heading;
    }
    std::size_t start = pos;
    std::size_t end = line.size();
    while (end > start && is_space_or_tab(line[end - 1])) {
        --end;
    }
    // A closing run of "#" goes when a blank separates it from the text; a
    // run glued to a word is part of the text.
    std::size_t run_start = end;
    while (run_start > start && line[run_start - 1] == '#') {
        --run_start;
    }
    if (run_start == start) {
        start = line.size();
        end = line.size();
    } else if (run_start < end && is_space_or_tab(line[run_start - 1])) {
        end = run_start;
        while (end > start && is_space_or_tab(line[end - 1])) {
            --end;
        }
    }
    heading.content_start = base + start;
    heading.content_end = base + end;
    return heading;
}

bool is_thematic_break(std::string_view line) {
    while (line.substr(0, 3) == "\xEF\xBB\xBF") {
        line.remove_prefix(3);
    }
    // Only spaces and TABs may surround the markers: with any other
    // whitespace the line is paragraph text.
    char marker = 0;
    std::size_t count = 0;
    for (const char c : line) {
        if (c == '*' || c == '-' || c == '_') {
            if (marker != 0 && c != marker) {
                return false;
            }
            marker = c;
            ++count;
        } else if (!is_space_or_tab(c)) {
            return false;
        }
    }
    return count >= 3;
}

FencedDivFence fenced_div_fence(std::string_view line) {
    const std::string_view text = trim_unicode_white_space_start(line);
    if (text.size() < 3 || line.size() - text.size() > 3 || text.substr(0, 3) != ":::") {
        return {};
    }
    std::size_t run = 0;
    while (run < text.size() && text[run] == ':') {
        ++run;
    }
    const std::string_view rest = trim_unicode_white_space(text.substr(run));
    const bool opener = rest.find_first_not_of(':') != std::string_view::npos;
    return {opener, run};
}

bool is_rule_line(std::string_view text) {
    const std::string_view trimmed = trim_unicode_white_space(text);
    return trimmed.size() >= 3 && trimmed.find_first_not_of("\t -:=") == std::string_view::npos;
}

GridBorder grid_border(std::string_view text) {
    const std::string_view trimmed = trim_unicode_white_space(text);
    if (trimmed.size() < 2 || trimmed.front() != '+' || trimmed.back() != '+') {
        return {};
    }
    std::size_t segments = 0;
    std::size_t piece_length = 0;
    for (std::size_t i = 1; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (c == '+') {
            segments += piece_length > 0 ? 1 : 0;
            piece_length = 0;
        } else if (c == '-' || c == ':' || c == '=') {
            ++piece_length;
        } else {
            return {};
        }
    }
    return {segments > 0, segments};
}

std::optional<std::string_view> strip_quote_markers(std::string_view line) {
    std::size_t pos = 0;
    while (pos < line.size() && is_ascii_whitespace(line[pos])) {
        ++pos;
    }
    if (pos > 3 || pos == line.size() || line[pos] != '>') {
        return std::nullopt;
    }
    while (true) {
        ++pos; // past the ">"
        std::size_t run = 0;
        bool tab = false;
        while (pos + run < line.size() && is_space_or_tab(line[pos + run])) {
            tab = tab || line[pos + run] == '\t';
            ++run;
        }
        if (run > 4 || tab) {
            return std::nullopt;
        }
        while (pos < line.size() && is_ascii_whitespace(line[pos])) {
            ++pos;
        }
        if (pos < line.size() && line[pos] == '>') {
            continue;
        }
        return line.substr(pos);
    }
}

bool is_footnote_definition(std::string_view line) {
    const std::string_view text = trim_unicode_white_space_start(line);
    return text.size() >= 2 && line.size() - text.size() <= 3 && text.substr(0, 2) == "[^" &&
           text.find("]:") != std::string_view::npos;
}

std::optional<std::size_t> list_item_content(std::string_view line) {
    const std::string_view text = trim_unicode_white_space_start(line);
    const std::optional<std::uint64_t> marker = parse_list_marker(text);
    if (!marker) {
        return std::nullopt;
    }
    std::string_view after = trim_unicode_white_space_start(text.substr(*marker));
    if (after.empty()) {
        // An item that starts with a blank line has its content one column
        // after the marker, however many blanks end the line: the writer
        // drops them, and the next run must read the same item.
        return line.size() - text.size() + *marker + 1;
    }
    if (starts_with_checkbox(after)) {
        after = trim_unicode_white_space_start(after.substr(3));
    }
    return line.size() - after.size();
}

std::optional<TaskCheckboxSpan> task_checkbox_span(std::string_view line) {
    const std::string_view text = trim_unicode_white_space_start(line);
    const std::optional<std::uint64_t> marker = parse_list_marker(text);
    if (!marker) {
        return std::nullopt;
    }
    if (!starts_with_checkbox(trim_unicode_white_space_start(text.substr(*marker)))) {
        return std::nullopt;
    }
    const std::size_t m = line.size() - text.size() + *marker;
    return TaskCheckboxSpan{m + 5, m + 9};
}

std::optional<std::string> html_block_tag(std::string_view line) {
    const std::string_view text = trim_unicode_white_space_start(line);
    if (text.size() < 2 || text[0] != '<' || text[1] == '/' || text[1] == '!' || text[1] == '?') {
        return std::nullopt;
    }
    if (!is_ascii_letter(text[1]) || autolink_span_at(text, 0).has_value()) {
        return std::nullopt;
    }
    const std::size_t name_end = html_tag_name_end(text, 2);
    const std::string_view name = text.substr(1, name_end - 1);
    if (text.find('>', name_end) == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view trimmed = trim_unicode_white_space_end(text);
    if (trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == "/>") {
        return std::nullopt;
    }
    if (find_html_end_tag(line, name)) {
        return std::nullopt;
    }
    return std::string(name);
}

bool is_open_tag_line(std::string_view line) {
    const std::string_view text = trim_unicode_white_space_start(line);
    if (text.empty() || text.find('>') != std::string_view::npos || text[0] != '<') {
        return false;
    }
    if (text.substr(0, 2) == "<!" || text.substr(0, 2) == "<?") {
        return false;
    }
    if (autolink_span_at(text, 0).has_value()) {
        return false;
    }
    std::size_t pos = 1;
    if (pos < text.size() && text[pos] == '/') {
        ++pos;
    }
    if (pos == text.size() || !is_ascii_letter(text[pos])) {
        return false;
    }
    pos = html_tag_name_end(text, pos + 1);
    if (pos == text.size()) {
        return true;
    }
    const char next = text[pos];
    if (next == '@' || next == ':') {
        return false;
    }
    if (next == '/') {
        return true;
    }
    return is_unicode_white_space(decode_utf8_char(text, pos).code_point);
}

bool find_html_end_tag(std::string_view text, std::string_view tag_name) {
    std::size_t pos = text.find("</");
    while (pos != std::string_view::npos) {
        const std::size_t name_start = pos + 2;
        const std::size_t name_end = html_tag_name_end(text, name_start);
        if (equals_ignoring_ascii_case(text.substr(name_start, name_end - name_start), tag_name)) {
            const std::string_view after = trim_unicode_white_space_start(text.substr(name_end));
            if (!after.empty() && after[0] == '>') {
                return true;
            }
        }
        pos = text.find("</", name_end);
    }
    return false;
}

bool is_attribute_line(std::string_view text) {
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') {
        return false;
    }
    const std::string_view inside = text.substr(1, text.size() - 2);
    if (trim_unicode_white_space(inside).empty()) {
        return false;
    }
    bool quoted = false;
    std::size_t token_start = 0;
    bool in_token = false;
    for (std::size_t i = 0; i < inside.size();) {
        const char c = inside[i];
        if (c == '"') {
            quoted = !quoted;
        }
        const DecodedChar decoded = decode_utf8_char(inside, i);
        const bool separator = !quoted && is_unicode_white_space(decoded.code_point);
        if (separator && in_token) {
            if (!is_attribute_token(inside.substr(token_start, i - token_start))) {
                return false;
            }
            in_token = false;
        } else if (!separator && !in_token) {
            token_start = i;
            in_token = true;
        }
        i += decoded.length;
    }
    if (quoted) {
        return false;
    }
    return !in_token || is_attribute_token(inside.substr(token_start));
}

bool is_template_line(std::string_view line, std::span<const DelimiterPair> pairs) {
    const std::string_view text = trim_unicode_white_space(line);
    for (const DelimiterPair& pair : pairs) {
        if (pair.open == "{" && pair.close == "}") {
            if (is_single_brace_group(text)) {
                return true;
            }
            continue;
        }
        if (text.size() > pair.open.size() + pair.close.size() && text.starts_with(pair.open) &&
            text.ends_with(pair.close)) {
            return true;
        }
    }
    return false;
}

bool line_interrupts_paragraph(std::string_view line) {
    // Literal views: a prefix of known length is compared inline, where a
    // C string would cost a call to measure it on every line.
    using namespace std::string_view_literals;
    const std::size_t spaces = leading_spaces(line);
    const std::string_view rest = line.substr(spaces);
    // Indented code.
    if (spaces >= 4 || (spaces <= 3 && !rest.empty() && rest[0] == '\t')) {
        return true;
    }
    // Most lines open with a letter or a digit, and of the tests below only
    // "Table:" meets such a line: the others need punctuation (or "<" after
    // white space) first.
    if (!rest.empty() && is_ascii_alphanumeric(rest[0])) {
        return rest.starts_with("Table:"sv);
    }
    if (rest.starts_with("$$"sv) || rest.starts_with("\\["sv) || rest.starts_with("\\begin{"sv) ||
        rest.starts_with("{{<"sv) || rest.starts_with("{{%"sv)) {
        return true;
    }
    // Judged without trailing blanks, which writing trims: "{a} " is "{a}"
    // on the next run.
    if (rest.starts_with("|"sv) || is_attribute_line(trim_spaces_and_tabs_end(rest))) {
        return true;
    }
    // A kramdown attribute list on its own line gives the block above its
    // attributes; joined into the text it is text.
    if (rest.starts_with("{:"sv) && trim_spaces_and_tabs_end(rest).ends_with('}')) {
        return true;
    }
    if (rest.starts_with(":"sv) || rest.starts_with("Table:"sv)) {
        return true;
    }
    if (rest.starts_with("<!--"sv) || rest.starts_with("<div"sv) || rest.starts_with("</div"sv)) {
        return true;
    }
    if (starts_html_block(rest) || is_open_tag_line(line) || html_block_tag(line).has_value()) {
        return true;
    }
    if (starts_link_definition(rest)) {
        return true;
    }
    if (rest.starts_with("#."sv) || rest.starts_with("+"sv)) {
        return true;
    }
    return is_rule_line(rest);
}

} // namespace tovrin
