// One-line recognisers of Markdown block starts. Each reads its line once from
// the left (a few read a second time from the right), so the cost of a test is
// linear in the line's length.
#include "core/wrap/block_start.h"

#include "core/ascii.h"
#include "core/directives/comments.h"
#include "core/lines.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/inline/html.h"
#include "core/wrap/inline/scanner.h"

#include <algorithm>
#include <array>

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

namespace {

// Whether the bracket that opens text closes, brackets nested inside it
// balanced and backslash escapes skipped, right before a colon. With
// skip_code, code spans are skipped too (pandoc reads a label's inlines, so
// a "]" in code does not close it); "$" or "<" there (math or raw HTML that
// pandoc may skip as well) leaves only the loose test. Searching for code
// span closers may cost at most the text's length again, past which the
// loose test decides too: either way the answer covers every reading.
bool label_closes_before_colon(std::string_view text, bool skip_code) {
    const auto loose = [text] { return text.find("]:") != std::string_view::npos; };
    std::size_t depth = 0;
    std::size_t budget = text.size();
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            i += 2;
            continue;
        }
        if (skip_code && (c == '$' || c == '<')) {
            return loose();
        }
        if (skip_code && c == '`') {
            const std::size_t run = text.find_first_not_of('`', i) == std::string_view::npos
                                        ? text.size() - i
                                        : text.find_first_not_of('`', i) - i;
            std::size_t j = i + run;
            std::size_t end = i + run;
            while (j < text.size()) {
                const std::size_t open = text.find('`', j);
                if (open == std::string_view::npos) {
                    // The search read the rest of the text: it counts
                    // against the budget like a search that found runs.
                    j = text.size();
                    break;
                }
                std::size_t close = open;
                while (close < text.size() && text[close] == '`') {
                    ++close;
                }
                if (close - open == run) {
                    end = close;
                    break;
                }
                j = close;
            }
            const std::size_t searched = j - (i + run);
            if (searched > budget) {
                return loose();
            }
            budget -= searched;
            i = end;
            continue;
        }
        if (c == '[') {
            ++depth;
        } else if (c == ']' && depth > 0 && --depth == 0) {
            return i + 1 < text.size() && text[i + 1] == ':';
        }
        ++i;
    }
    return false;
}

} // namespace

bool starts_link_definition(std::string_view text) {
    // Both readings need a "]" right before a colon: a text without one is
    // answered by one search, not by two walks of its brackets.
    return text.starts_with('[') && text.find("]:") != std::string_view::npos &&
           (label_closes_before_colon(text, false) || label_closes_before_colon(text, true));
}

bool list_marker_after_indent(std::string_view line) {
    const std::size_t spaces = leading_spaces_up_to(line, 4);
    if (spaces > 3 || spaces == line.size()) {
        return false;
    }
    return parse_list_marker(line.substr(spaces)).has_value();
}

bool is_bare_ordered_marker_line(std::string_view line) {
    const std::size_t spaces = leading_spaces_up_to(line, 4);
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
    const std::size_t spaces = leading_spaces_up_to(line, 4);
    return spaces <= 3 && spaces < line.size() && line[spaces] == '>';
}

std::optional<FenceOpener> fence_opener(std::string_view line) {
    const std::size_t spaces = leading_spaces_up_to(line, 4);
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

bool is_indented_code_line(std::string_view text) {
    std::size_t spaces = 0;
    while (spaces < text.size() && spaces < 3 && text[spaces] == ' ') {
        ++spaces;
    }
    if (spaces < text.size() && text[spaces] == '\t') {
        return true;
    }
    return spaces == 3 && text.size() > 3 && text[3] == ' ';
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
    // "[^]:" names no note: it is paragraph text.
    const std::size_t colon = text.find("]:");
    return text.size() >= 2 && line.size() - text.size() <= 3 && text.substr(0, 2) == "[^" &&
           colon != std::string_view::npos && colon > 2;
}

std::optional<ListItemLayout> list_item_layout(std::string_view line) {
    const std::string_view text = trim_unicode_white_space_start(line);
    const std::optional<std::uint64_t> marker = parse_list_marker(text);
    if (!marker) {
        return std::nullopt;
    }
    const std::size_t marker_end = line.size() - text.size() + *marker;
    std::string_view after = trim_unicode_white_space_start(text.substr(*marker));
    if (after.empty()) {
        // An item that starts with a blank line has its content one column
        // after the marker, however many blanks end the line: the writer
        // drops them, and the next run must read the same item.
        return ListItemLayout{marker_end + 1, std::nullopt};
    }
    ListItemLayout layout;
    if (starts_with_checkbox(after)) {
        layout.checkbox = TaskCheckboxSpan{marker_end + 5, marker_end + 9};
        after = trim_unicode_white_space_start(after.substr(3));
    }
    layout.content = line.size() - after.size();
    return layout;
}

std::optional<std::size_t> list_item_content(std::string_view line) {
    if (const std::optional<ListItemLayout> layout = list_item_layout(line)) {
        return layout->content;
    }
    return std::nullopt;
}

std::optional<TaskCheckboxSpan> task_checkbox_span(std::string_view line) {
    if (const std::optional<ListItemLayout> layout = list_item_layout(line)) {
        return layout->checkbox;
    }
    return std::nullopt;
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

bool opens_line_block(std::string_view line) {
    return line.starts_with('|') && (line.size() == 1 || line[1] == ' ');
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

namespace {

// The starts both readers end a paragraph before, whatever comes after them:
// display math, a LaTeX environment, a table row or caption, a definition or
// fenced-div colon, an HTML block and a link or footnote definition. The
// block parser asks them through line_interrupts_paragraph, line filling
// through starts_block_marker.
bool starts_shared_block(std::string_view rest) {
    using namespace std::string_view_literals;
    return rest.starts_with("$$"sv) || rest.starts_with("\\["sv) ||
           rest.starts_with("\\begin{"sv) || rest.starts_with('|') || rest.starts_with(':') ||
           rest.starts_with("Table:"sv) || starts_html_block(rest) || starts_link_definition(rest);
}

} // namespace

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
    if (starts_shared_block(rest) || rest.starts_with("{{<"sv) || rest.starts_with("{{%"sv)) {
        return true;
    }
    // Judged without trailing blanks, which writing trims: "{a} " is "{a}"
    // on the next run.
    if (is_attribute_line(trim_spaces_and_tabs_end(rest))) {
        return true;
    }
    // A kramdown attribute list on its own line gives the block above its
    // attributes; joined into the text it is text.
    if (rest.starts_with("{:"sv) && trim_spaces_and_tabs_end(rest).ends_with('}')) {
        return true;
    }
    if (rest.starts_with("<div"sv) || rest.starts_with("</div"sv)) {
        return true;
    }
    if (is_open_tag_line(line) || html_block_tag(line).has_value()) {
        return true;
    }
    if (rest.starts_with("#."sv) || rest.starts_with("+"sv)) {
        return true;
    }
    return is_rule_line(rest);
}

namespace {

// Whether the byte at index exists and is ASCII whitespace (TAB, LF, FF, CR,
// space: the blanks).
bool whitespace_at(std::string_view text, std::size_t index) {
    return index < text.size() && is_ascii_whitespace(text[index]);
}

template <typename Predicate>
std::size_t run_length(std::string_view text, std::size_t from, Predicate predicate) {
    std::size_t end = from;
    while (end < text.size() && predicate(text[end])) {
        ++end;
    }
    return end - from;
}

int roman_value(char upper) {
    switch (upper) {
    case 'I':
        return 1;
    case 'V':
        return 5;
    case 'X':
        return 10;
    case 'L':
        return 50;
    case 'C':
        return 100;
    case 'D':
        return 500;
    case 'M':
        return 1000;
    default:
        return 0;
    }
}

struct RomanStep {
    int value;
    std::string_view text;
};

constexpr std::array<RomanStep, 13> kRomanSteps{{
    {1000, "M"},
    {900, "CM"},
    {500, "D"},
    {400, "CD"},
    {100, "C"},
    {90, "XC"},
    {50, "L"},
    {40, "XL"},
    {10, "X"},
    {9, "IX"},
    {5, "V"},
    {4, "IV"},
    {1, "I"},
}};

// Names of the HTML elements whose tags open a block wherever they stand on
// the line, sorted for binary search.
constexpr std::array<std::string_view, 66> kHtmlBlockNames{{
    "address", "article",  "aside",    "base",     "basefont", "blockquote", "body",
    "caption", "center",   "col",      "colgroup", "dd",       "details",    "dialog",
    "dir",     "div",      "dl",       "dt",       "fieldset", "figcaption", "figure",
    "footer",  "form",     "frame",    "frameset", "h1",       "h2",         "h3",
    "h4",      "h5",       "h6",       "head",     "header",   "hr",         "html",
    "iframe",  "legend",   "li",       "link",     "main",     "menu",       "menuitem",
    "nav",     "noframes", "ol",       "optgroup", "option",   "p",          "param",
    "pre",     "script",   "search",   "section",  "style",    "summary",    "table",
    "tbody",   "td",       "textarea", "tfoot",    "th",       "thead",      "title",
    "tr",      "track",    "ul",
}};

} // namespace

bool is_html_block_name(std::string_view lower_name) {
    return std::binary_search(kHtmlBlockNames.begin(), kHtmlBlockNames.end(), lower_name);
}

namespace {

// Ignoring White_Space, the text is one of "*", "-", "_" repeated at least
// three times.
bool is_rule_text(std::string_view text) {
    char mark = 0;
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '*' || c == '-' || c == '_') {
            if (mark != 0 && c != mark) {
                return false;
            }
            mark = c;
            ++count;
            ++i;
            continue;
        }
        const DecodedChar decoded = decode_utf8_char(text, i);
        if (!is_unicode_white_space(decoded.code_point)) {
            return false;
        }
        i += decoded.length;
    }
    return count >= 3;
}

// The length of an example-list marker at the start of text, up to and
// without the white space that must follow it: "(@" label ")", or "@" label
// and "." or ")", the label of ASCII letters, digits, "-" and "_" and maybe
// empty. Pandoc numbers such items across the whole document.
std::optional<std::uint64_t> example_marker_length(std::string_view text) {
    const bool parenthesised = text.starts_with("(@");
    if (!parenthesised && !text.starts_with('@')) {
        return std::nullopt;
    }
    const std::size_t label_start = parenthesised ? 2 : 1;
    const std::size_t label = run_length(text, label_start, [](char c) {
        return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_';
    });
    const std::size_t close = label_start + label;
    if (close >= text.size() || !(text[close] == ')' || (!parenthesised && text[close] == '.'))) {
        return std::nullopt;
    }
    if (!whitespace_at(text, close + 1)) {
        return std::nullopt;
    }
    return close + 1;
}

bool is_atx_heading(std::string_view text) {
    const std::size_t hashes = run_length(text, 0, [](char c) { return c == '#'; });
    return hashes >= 1 && hashes <= 6 &&
           (hashes == text.size() || is_ascii_whitespace(text[hashes]));
}

} // namespace

std::optional<std::uint64_t> parse_list_marker(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // Each kind of marker is told by its first byte, so only the one it may
    // start is read: the text of most lines asked about opens none.
    const char first = text[0];
    if (first == '*' || first == '+' || first == '-') {
        if (text.size() == 1 || whitespace_at(text, 1)) {
            return 1;
        }
        return std::nullopt;
    }
    if (is_ascii_digit(first)) {
        const std::size_t digits = run_length(text, 0, is_ascii_digit);
        if (digits < text.size() && (text[digits] == '.' || text[digits] == ')') &&
            whitespace_at(text, digits + 1)) {
            return digits + 1;
        }
        return std::nullopt;
    }
    if (first == '(' && text.size() > 1) {
        const std::size_t run =
            run_length(text, 1, [](char c) { return is_ascii_letter(c) || is_ascii_digit(c); });
        const std::string_view number = text.substr(1, run);
        const bool all_digits = run_length(number, 0, is_ascii_digit) == run;
        if (run >= 1 && run <= 8 && (all_digits || is_roman_numeral(number)) &&
            1 + run < text.size() && text[1 + run] == ')' && whitespace_at(text, 2 + run)) {
            return run + 2;
        }
    }
    if (first == '(' || first == '@') {
        return example_marker_length(text);
    }
    if (!is_ascii_letter(first)) {
        return std::nullopt;
    }
    // A roman numeral: most words are not followed by "." or ")".
    const std::size_t letters = run_length(text, 0, is_ascii_letter);
    if (letters <= 8 && letters < text.size() && (text[letters] == '.' || text[letters] == ')') &&
        whitespace_at(text, letters + 1) && is_roman_numeral(text.substr(0, letters))) {
        return letters + 1;
    }
    return std::nullopt;
}

bool is_common_list_marker(std::string_view marker) {
    if (marker.size() == 1) {
        return is_bullet_marker(marker[0]);
    }
    const std::size_t digits = marker.size() - 1;
    return digits >= 1 && digits <= 9 && (marker.back() == '.' || marker.back() == ')') &&
           std::all_of(marker.begin(), marker.end() - 1, is_ascii_digit);
}

bool item_interrupts_paragraph(std::string_view line) {
    const std::size_t spaces = leading_spaces_up_to(line, 4);
    if (spaces > 3 || spaces == line.size()) {
        return false;
    }
    const std::string_view rest = line.substr(spaces);
    const std::optional<std::uint64_t> marker = parse_list_marker(rest);
    if (!marker || is_blank_line(rest.substr(static_cast<std::size_t>(*marker)))) {
        return false;
    }
    const std::string_view mark = rest.substr(0, static_cast<std::size_t>(*marker));
    if (!is_common_list_marker(mark)) {
        return false;
    }
    if (mark.size() == 1) {
        return true; // a bullet
    }
    // A numbered item interrupts only when it starts a list at 1, which
    // leading zeros do not change: "01." and "001)" count as "1.".
    const std::size_t last_digit = mark.size() - 2;
    return mark[last_digit] == '1' && mark.find_first_not_of('0') == last_digit;
}

bool starts_with_example_marker(std::string_view text) {
    return example_marker_length(text).has_value();
}

bool is_roman_numeral(std::string_view letters) {
    if (letters.size() == 1 && is_ascii_letter(letters[0])) {
        return true;
    }
    if (letters.empty() || letters.size() > 8) {
        return false;
    }
    std::string upper;
    for (const char c : letters) {
        const char u = ascii_upper(c);
        if (roman_value(u) == 0) {
            return false;
        }
        upper.push_back(u);
    }
    // Summed from the right: a letter worth less than the largest one to its
    // right is subtracted, the total never going below zero.
    int total = 0;
    int largest = 0;
    for (auto it = upper.rbegin(); it != upper.rend(); ++it) {
        const int value = roman_value(*it);
        if (value < largest) {
            total = std::max(total - value, 0);
        } else {
            total += value;
            largest = value;
        }
    }
    if (total == 0) {
        return false;
    }
    std::string canonical;
    for (const RomanStep& step : kRomanSteps) {
        while (total >= step.value) {
            canonical.append(step.text);
            total -= step.value;
        }
    }
    return canonical == upper;
}

namespace {

// Whether the "|" at `at` is escaped: an odd run of backslashes before it.
bool escaped_at(std::string_view text, std::size_t at) {
    std::size_t backslashes = 0;
    while (backslashes < at && text[at - 1 - backslashes] == '\\') {
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

// The row without one opening and one closing "|".
std::string_view row_inside_pipes(std::string_view row) {
    if (row.starts_with('|')) {
        row.remove_prefix(1);
    }
    if (row.ends_with('|') && !escaped_at(row, row.size() - 1)) {
        row.remove_suffix(1);
    }
    return row;
}

} // namespace

std::optional<std::size_t> table_delimiter_cells(std::string_view text) {
    const std::string_view row = trim_spaces_and_tabs(text);
    // The first cell must start with a hyphen or a colon, unless the row
    // opens with a pipe; most lines fail here, and this is asked of every
    // line that filling makes.
    if (row.empty() || (row[0] != '|' && row[0] != ':' && row[0] != '-')) {
        return std::nullopt;
    }
    const bool marked = row.find_first_of("|:") != std::string_view::npos;
    const std::string_view inside = row_inside_pipes(row);
    if (!marked || inside.empty()) {
        return std::nullopt;
    }
    std::size_t cells = 0;
    std::size_t start = 0;
    while (start <= inside.size()) {
        const std::size_t pipe = std::min(inside.find('|', start), inside.size());
        std::string_view cell = trim_spaces_and_tabs(inside.substr(start, pipe - start));
        if (cell.starts_with(':')) {
            cell.remove_prefix(1);
        }
        if (cell.ends_with(':')) {
            cell.remove_suffix(1);
        }
        if (cell.empty() || cell.find_first_not_of('-') != std::string_view::npos) {
            return std::nullopt;
        }
        ++cells;
        start = pipe + 1;
    }
    return cells;
}

std::size_t table_row_cells(std::string_view text) {
    const std::string_view inside = row_inside_pipes(trim_spaces_and_tabs(text));
    std::size_t cells = 1;
    for (std::size_t at = 0; at < inside.size(); ++at) {
        if (inside[at] == '|' && !escaped_at(inside, at)) {
            ++cells;
        }
    }
    return cells;
}

namespace {

// The number of spaces and TABs at the start of text.
std::size_t leading_blanks(std::string_view text) {
    return text.size() - trim_bytes_start(text, is_space_or_tab).size();
}

// "~" and white space before more text: a definition marker. Judged without
// the line's trailing blanks, which writing drops: "~ " alone is "~" on the
// next run, no marker.
bool starts_with_tilde_marker(std::string_view rest) {
    const std::string_view text = trim_spaces_and_tabs_end(rest);
    return text.size() > 2 && text.starts_with('~') && whitespace_at(text, 1);
}

} // namespace

bool starts_block_marker(std::string_view text) {
    // Literal views: a prefix of known length is compared inline, where a
    // C string would cost a call to measure it on every line.
    using namespace std::string_view_literals;
    const std::size_t indent = leading_blanks(text);
    if (indent > 3 || indent == text.size()) {
        return false;
    }
    const std::string_view rest = text.substr(indent);
    // Most lines open with a letter or a digit: such a line opens a block
    // only as "Table:" or as a list marker, every other test below needing
    // another first byte.
    if (is_ascii_alphanumeric(rest[0])) {
        return rest.starts_with("Table:"sv) || parse_list_marker(rest).has_value();
    }
    // The heading, break, quote and fence tests are wider than the block
    // parser's (parse_atx_heading, is_thematic_break, is_blockquote_marker,
    // fence_opener) on purpose: any ASCII whitespace after the "#" run, any
    // White_Space between rule marks, and any ">", "```" or "~~~" count, so
    // that no reader can take a filled line for one of those blocks. The
    // parser's answer implies this one, which the generated-lines test of
    // this module holds them to.
    return is_atx_heading(rest) || is_rule_text(rest) || rest.starts_with('>') ||
           rest.starts_with("```"sv) || rest.starts_with("~~~"sv) || starts_shared_block(rest) ||
           starts_with_tilde_marker(rest) || parse_list_marker(rest).has_value();
}

bool is_lone_list_marker(std::string_view trimmed) {
    constexpr std::size_t kLongestMarker = 24; // longer words are never a marker
    if (trimmed.size() > kLongestMarker) {
        return false;
    }
    // The word with a space after it, as a marker needs one; on the stack, as
    // this is asked of every line a paragraph is filled into.
    char probe[kLongestMarker + 1];
    std::copy(trimmed.begin(), trimmed.end(), probe);
    probe[trimmed.size()] = ' ';
    const std::optional<std::uint64_t> length =
        parse_list_marker(std::string_view(probe, trimmed.size() + 1));
    return length.has_value() && *length >= trimmed.size();
}

bool starts_with_pandoc_only_marker(std::string_view trimmed) {
    return !trimmed.empty() && !is_bullet_marker(trimmed[0]) && !is_ascii_digit(trimmed[0]) &&
           (parse_list_marker(trimmed).has_value() || is_lone_list_marker(trimmed));
}

bool starts_with_star_run_before_text(std::string_view text) {
    std::size_t run = 0;
    while (run < text.size() && text[run] == '*') {
        ++run;
    }
    if (run == 0 || run == text.size()) {
        return false;
    }
    const auto after = static_cast<unsigned char>(text[run]);
    return after > 0x20 && after < 0x80 && after != '-' && after != '_';
}

namespace {

// continuation_starts_block, where `under_text` says whether a paragraph
// line stands right above the text: an underline or a delimiter row heads
// only such a line.
bool starts_block_after(std::string_view text, bool under_text) {
    // Most lines start with a letter or a digit. Such a line starts a block
    // only as "Table:" or as a list marker, which needs a "." or ")" right
    // after its run of letters or digits; the tests below all need some
    // other first byte. Filling asks this of every line it makes.
    if (!text.empty() && (is_ascii_letter(text[0]) || is_ascii_digit(text[0]))) {
        if (text.starts_with("Table:")) {
            return true;
        }
        std::size_t run = 1;
        while (run < text.size() && (is_ascii_letter(text[run]) || is_ascii_digit(text[run]))) {
            ++run;
        }
        if (run == text.size() || (text[run] != '.' && text[run] != ')')) {
            return false;
        }
    }
    // Lines that start with a link, a code span or emphasis are common too.
    // Of all the tests, a "[" line meets only the link reference definition,
    // a backtick line only the fence, and a line of "*" before other text
    // none (see starts_with_star_run_before_text).
    if (text.starts_with('[')) {
        return starts_link_definition(text);
    }
    if (text.starts_with('`')) {
        return text.starts_with("```");
    }
    if (starts_with_star_run_before_text(text)) {
        return false;
    }
    if (starts_block_marker(text)) {
        return true;
    }
    // The block parser looks past a form feed, a no-break space or other
    // White_Space before some block starts (a fenced-div fence, a footnote),
    // and past U+FEFF before a heading or a thematic break: a line that
    // starts with them is judged by the text after them too, so that a
    // wrapped word starting with one cannot open a block at a line start.
    const std::size_t blanks = leading_blanks(text);
    if (blanks < text.size() && (static_cast<unsigned char>(text[blanks]) < 0x20 ||
                                 static_cast<unsigned char>(text[blanks]) >= 0x80)) {
        std::string_view rest = text;
        while (true) {
            while (rest.starts_with(kByteOrderMark)) {
                rest.remove_prefix(kByteOrderMark.size());
            }
            const std::string_view after = trim_unicode_white_space_start(rest);
            if (after.size() == rest.size()) {
                break;
            }
            rest = after;
        }
        // The text left starts with neither, so this goes one call deep.
        if (rest.size() != text.size() && starts_block_after(rest, under_text)) {
            return true;
        }
    }
    const std::size_t indent = leading_blanks(text);
    if (indent > 3) {
        return false;
    }
    const std::string_view rest = text.substr(indent);
    // Whatever the block reader ends a paragraph before ("+", "#.", "{{<",
    // "<div", a tag the line leaves open such as "<g>#" or "<a", an
    // attribute line, a rule) would split the paragraph on the next reading.
    if (line_interrupts_paragraph(rest)) {
        return true;
    }
    const std::string_view trimmed = trim_unicode_white_space(rest);
    if (trimmed.empty()) {
        return false;
    }
    if (is_lone_list_marker(trimmed)) {
        return true;
    }
    // A setext underline or a delimiter row makes a heading or a table head
    // of the line before; a rule line of three bytes or more ends the
    // paragraph.
    return (under_text && heads_line_above(trimmed)) || is_rule_line(trimmed);
}

} // namespace

bool continuation_starts_block(std::string_view text) {
    return starts_block_after(text, true);
}

bool text_start_opens_block(std::string_view text) {
    return starts_block_after(text, false);
}

bool heads_line_above(std::string_view text) {
    const std::string_view trimmed = trim_spaces_and_tabs(text);
    if (trimmed.empty()) {
        return false;
    }
    const auto only = [trimmed](char mark) {
        return trimmed.find_first_not_of(mark) == std::string_view::npos;
    };
    return only('=') || only('-') || table_delimiter_cells(trimmed).has_value();
}

bool line_starts_block_marker(std::span<const std::string_view> words, std::string& buffer) {
    // Line filling asks this after every word it places, so joining the whole
    // line each time would be quadratic in its length. Only a line starting
    // with "[" ("]:" anywhere), "<" (a tag's ">"), "{" (an attribute line
    // ends in "}"), one of "-*_=:" (lines made of those and whitespace) or
    // with whitespace or a non-ASCII character
    // (which may be Unicode whitespace) can need more than its first two
    // words; for every other line the first word and the one after it decide.
    std::size_t count = words.size();
    if (count > 2 && !words[0].empty()) {
        const auto first = static_cast<unsigned char>(words[0][0]);
        const bool whole_line =
            first <= 0x20 || first >= 0x80 ||
            std::string_view("[<{-*_=:").find(static_cast<char>(first)) != std::string_view::npos;
        if (!whole_line) {
            count = 2;
        }
    }
    buffer.clear();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            buffer.push_back(' ');
        }
        buffer.append(words[i]);
    }
    return continuation_starts_block(buffer);
}

namespace {

// Whether the tag that text starts with names a block element.
bool tag_names_block_element(std::string_view text) {
    const std::size_t name_start = (text.size() > 1 && text[1] == '/') ? 2 : 1;
    const std::size_t name_length = html_tag_name_end(text, name_start) - name_start;
    std::string name;
    for (const char c : text.substr(name_start, name_length)) {
        name.push_back(ascii_lower(c));
    }
    return is_html_block_name(name);
}

} // namespace

bool starts_html_block(std::string_view text) {
    if (text.starts_with("<!") || text.starts_with("<?")) {
        return true;
    }
    if (!html_tag_at(text, 0)) {
        return false;
    }
    const std::size_t close = text.find('>');
    if (close == std::string_view::npos) {
        return false;
    }
    if (tag_names_block_element(text)) {
        return true;
    }
    // Any other tag opens a block only when it stands alone on its line.
    const std::string_view after = text.substr(close + 1);
    return run_length(after, 0, is_ascii_whitespace) == after.size();
}

bool starts_with_inline_tag_before_text(std::string_view text) {
    if (!html_tag_at(text, 0) || tag_names_block_element(text)) {
        return false;
    }
    const std::size_t close = text.find('>');
    return close != std::string_view::npos &&
           run_length(text, close + 1, is_ascii_whitespace) < text.size() - close - 1;
}

bool starts_with_block_element_tag(std::string_view text) {
    return html_tag_at(text, 0) && tag_names_block_element(text);
}

bool opens_block_element(std::string_view text) {
    if (!text.starts_with('<')) {
        return false;
    }
    const std::size_t name_start = text.starts_with("</") ? 2 : 1;
    if (!tag_names_block_element(text)) {
        return false;
    }
    const std::string_view after = text.substr(html_tag_name_end(text, name_start));
    return after.empty() || after[0] == ' ' || after[0] == '\t' || after[0] == '>' ||
           after[0] == '\r' || after[0] == '\n' || after.starts_with("/>");
}

bool starts_nested_block(std::string_view text) {
    constexpr std::array<std::string_view, 9> kStarts{
        {"|", "```", "~~~", "$$", "\\[", "\\begin{", ":::", "{{<", "{{%"}};
    for (const std::string_view start : kStarts) {
        if (text.starts_with(start)) {
            return true;
        }
    }
    return parse_list_marker(text).has_value();
}

IndentedNestedBlock indented_nested_block(std::string_view text) {
    return indented_nested_block(text, leading_spaces(text));
}

IndentedNestedBlock indented_nested_block(std::string_view text, std::size_t spaces) {
    if (spaces == 0) {
        return {false, 0};
    }
    std::size_t i = spaces;
    while (i < text.size()) {
        const DecodedChar decoded = decode_utf8_char(text, i);
        if (!is_unicode_white_space(decoded.code_point)) {
            break;
        }
        i += decoded.length;
    }
    if (i == text.size()) {
        return {false, spaces};
    }
    return {starts_nested_block(text.substr(i)), spaces};
}

} // namespace tovrin
