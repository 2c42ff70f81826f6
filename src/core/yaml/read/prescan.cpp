#include "core/yaml/read/prescan.h"

#include "core/ascii.h"
#include "core/byte_search.h"
#include "core/internal_error.h"
#include "core/yaml/read/bracket_memo.h"
#include "core/yaml/read/lex.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrin {
namespace {

bool blank_or_end(std::string_view content, std::size_t position) {
    return position >= content.size() || is_space_tab_or_line_break(content[position]);
}

// A ": " outside quoted scalars: inside one ("x \"y\": z") it is text.
bool holds_separator_outside_quotes(std::string_view content) {
    QuoteScan scan;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (scan.quote != 0) {
            i = scan.step_in_quote(content, i);
            continue;
        }
        if (content[i] == ':' && i + 1 < content.size() && content[i + 1] == ' ') {
            return true;
        }
        scan.step_outside(content, i, 0);
    }
    return false;
}

// A ":" followed by a blank outside quoted scalars; or one that ends
// content holding a quote, which the colon scan may have taken for the
// opening of a quoted string.
bool has_stray_separator(std::string_view content) {
    if (holds_separator_outside_quotes(content)) {
        return true;
    }
    while (!content.empty() && is_space_tab_or_line_break(content.back())) {
        content.remove_suffix(1);
    }
    return content.ends_with(':') && content.find_first_of("'\"") != std::string_view::npos;
}

bool is_opening(char c) {
    return c == '[' || c == '{';
}

char closer_of(char opening) {
    return opening == '[' ? ']' : '}';
}

std::size_t skip_scan_blanks(std::string_view content, std::size_t position) {
    while (position < content.size() && is_space_tab_or_line_break(content[position])) {
        ++position;
    }
    return position;
}

// Past the end of the ASCII-blank-separated token at the position.
std::size_t token_end(std::string_view content, std::size_t position) {
    while (position < content.size() && !is_space_tab_or_line_break(content[position])) {
        ++position;
    }
    return position;
}

// Past blanks and the tokens starting with "&" or "!" (and their blanks).
std::size_t skip_property_tokens(std::string_view content, std::size_t position) {
    position = skip_scan_blanks(content, position);
    while (position < content.size() && (content[position] == '&' || content[position] == '!')) {
        position = skip_scan_blanks(content, token_end(content, position));
    }
    return position;
}

// Past the run of characters that are not Unicode White_Space.
std::size_t unicode_token_end(std::string_view content, std::size_t position) {
    while (position < content.size() && unicode_white_space_length_at(content, position) == 0) {
        ++position;
    }
    return position;
}

// The bracket at `bracket` closes on its own line: the content up to a
// comment, trimmed, ends after it with the closing bracket of its kind.
bool closes_on_its_line(std::string_view content, std::size_t bracket) {
    const std::size_t cut = find_comment_start(content, bracket).value_or(content.size());
    const std::size_t end = trim_end_whitespace(content, bracket + 1, cut);
    return end > bracket + 1 && content[end - 1] == closer_of(content[bracket]);
}

// Where the flow collections that open at a line's value and continue on
// later lines close, as find_flow_collection_end finds them, without
// scanning the same stretch again for every line. One scan from a bracket
// records the close of every bracket it meets outside quotes: a scan started
// at such a bracket would be in the same state from there on, so it closes
// where the recorded one does. Brackets that never close are answered by the
// block parser's bracket memo without a scan. The scans also count the line
// breaks they cross inside quotes, which is what quoted_text_has_line_break
// finds in a collection's text as long as the text holds no "#". Input made
// so that no scan can reuse another's record (every bracket inside a quote of
// every earlier scan) would still rescan; past eight times the region's size
// the scans stop and the region counts as holding an unsupported collection.
class FlowCloseScans {
public:
    FlowCloseScans(const Source& source, std::size_t first_line, std::size_t limit)
        : source_(source), first_line_(first_line), limit_(limit) {
        const std::size_t bytes = region_end() - region_start();
        work_left_ = 8 * bytes + 65536;
    }

    struct Close {
        bool closed = false;
        std::uint64_t bracket = 0; // the closing bracket
        std::size_t line = 0;
        bool quoted_line_break = false;
    };

    // The close of the collection opened by the bracket at the content
    // offset of the line; nothing when the work bound ran out.
    std::optional<Close> close_of(std::size_t line, std::size_t bracket) {
        const std::uint64_t at = source_.lines[line].start + bracket;
        if (const auto known = closes_.find(at); known != closes_.end()) {
            return known->second;
        }
        if (flow_bracket_scan_limit(source_, memo_, line, limit_, bracket) < limit_) {
            return Close{}; // never closes before the region's end
        }
        if (!scan_from(line, bracket)) {
            return std::nullopt;
        }
        const auto scanned = closes_.find(at);
        internal_check(scanned != closes_.end(), "flow scan left its own bracket unrecorded");
        return scanned->second;
    }

    // Some "#", " : ", "::", or line feed followed by "?" or ":" starts in
    // the source range [from, to].
    bool has_unsupported_text(std::uint64_t from, std::uint64_t to) {
        if (!patterns_built_) {
            build_patterns();
        }
        const auto found = std::lower_bound(patterns_.begin(), patterns_.end(), from);
        return found != patterns_.end() && *found <= to;
    }

private:
    struct Open {
        std::uint64_t bracket = 0;
        std::uint64_t breaks = 0; // quoted line breaks crossed before it opened
    };

    std::uint64_t region_start() const {
        return first_line_ < limit_ ? source_.lines[first_line_].start : 0;
    }
    std::uint64_t region_end() const {
        return first_line_ < limit_ ? source_.lines[limit_ - 1].line().end_offset() : 0;
    }

    void build_patterns() {
        patterns_built_ = true;
        const std::string_view text = source_.text;
        const std::uint64_t end = region_end();
        for (std::uint64_t at = region_start(); at < end; ++at) {
            const char c = text[at];
            const char next = at + 1 < text.size() ? text[at + 1] : '\0';
            const char after = at + 2 < text.size() ? text[at + 2] : '\0';
            if (c == '#' || (c == ' ' && next == ':' && after == ' ') ||
                (c == ':' && next == ':') || (c == '\n' && (next == '?' || next == ':'))) {
                patterns_.push_back(at);
            }
        }
    }

    // The scan of match_flow_brackets from the bracket, recording every
    // bracket it meets outside quotes. False when the work bound ran out.
    bool scan_from(std::size_t first, std::size_t bracket) {
        std::vector<Open> open{{source_.lines[first].start + bracket, 0}};
        std::uint64_t breaks = 0;
        char quote = 0;
        bool line_start_begins_node = true;
        for (std::size_t line = first; line < limit_; ++line) {
            const std::string_view content = line_content_text(source_, line);
            const std::uint64_t base = source_.lines[line].start;
            const std::size_t from = line == first ? bracket + 1 : 0;
            if (content.size() - std::min(from, content.size()) + 1 > work_left_) {
                return false;
            }
            work_left_ -= content.size() - std::min(from, content.size()) + 1;
            bool escaped_break = false;
            std::size_t closed_quote = kNoClosedQuote;
            std::size_t scanned = content.size();
            for (std::size_t i = from; i < content.size(); ++i) {
                const char c = content[i];
                if (quote == '"') {
                    if (c == '\\') {
                        escaped_break = i + 1 == content.size();
                        ++i; // the escaped character is inert
                    } else if (c == '"') {
                        quote = 0;
                        closed_quote = i;
                    }
                    continue;
                }
                if (quote == '\'') {
                    if (c == '\'') {
                        if (i + 1 < content.size() && content[i + 1] == '\'') {
                            ++i; // "''" is an escaped quote
                        } else {
                            quote = 0;
                            closed_quote = i;
                        }
                    }
                    continue;
                }
                if (c == '#' && (i == 0 || is_ascii_whitespace(content[i - 1]))) {
                    scanned = i;
                    break; // a comment ends the line's scan
                }
                if (is_quote(c) &&
                    flow_quote_opens_at(content, i, from, closed_quote, line_start_begins_node)) {
                    quote = c;
                } else if (is_opening(c)) {
                    open.push_back(Open{base + i, breaks});
                } else if (c == ']' || c == '}') {
                    const Open closed = open.back();
                    open.pop_back();
                    closes_[closed.bracket] = Close{true, base + i, line, breaks > closed.breaks};
                    if (open.empty()) {
                        return true;
                    }
                }
            }
            if (quote == 0) {
                line_start_begins_node = flow_next_line_may_begin_node(
                    content, scanned, from, closed_quote, line_start_begins_node);
            }
            if (quote != 0 && !escaped_break) {
                ++breaks;
            }
        }
        for (const Open& left : open) {
            closes_[left.bracket] = Close{};
        }
        return true;
    }

    const Source& source_;
    std::size_t first_line_;
    std::size_t limit_;
    YamlBracketMemo memo_;
    std::unordered_map<std::uint64_t, Close> closes_;
    std::vector<std::uint64_t> patterns_;
    bool patterns_built_ = false;
    std::uint64_t work_left_ = 0;
};

// What a line's tests decide.
enum class PrescanLineOutcome : std::uint8_t { Pass, Hit, WorkBound };

// Test 3 for one line: its value opens a flow collection that closes on a
// later line (with nothing but a comment after it), and the collection's text
// holds "#", " : ", "::", a line feed followed by "?" or ":", or a raw line
// break inside quotes.
PrescanLineOutcome test_flow_over_lines(const Source& source, FlowCloseScans& flows,
                                        std::size_t line, std::string_view content) {
    const ValueStart value = value_start_after_indicator(content);
    if (!value.is_flow_collection) {
        return PrescanLineOutcome::Pass;
    }
    const std::optional<std::size_t> bracket = flow_value_bracket(content, value.start);
    if (!bracket || closes_on_its_line(content, *bracket)) {
        return PrescanLineOutcome::Pass;
    }
    const std::optional<FlowCloseScans::Close> close = flows.close_of(line, *bracket);
    if (!close) {
        return PrescanLineOutcome::WorkBound;
    }
    if (!close->closed || close->line <= line) {
        return PrescanLineOutcome::Pass;
    }
    // The close must end the value: other text after it on its line
    // means no collection was found.
    const std::string_view closing = line_content_text(source, close->line);
    const std::uint64_t base = source.lines[close->line].start;
    if (find_trailing_comment(closing, close->bracket + 1 - base, base).kind ==
        TrailingCommentKind::Other) {
        return PrescanLineOutcome::Pass;
    }
    const std::uint64_t open = source.lines[line].start + *bracket;
    if (flows.has_unsupported_text(open, close->bracket) || close->quoted_line_break) {
        return PrescanLineOutcome::Hit;
    }
    return PrescanLineOutcome::Pass;
}

class Prescan {
public:
    Prescan(const Source& source, std::size_t first_line, std::size_t limit, YamlLineColons* colons)
        : source_(source), limit_(limit), flows_(source, first_line, limit), colons_(colons) {}

    std::optional<YamlPrescanHit> run(std::size_t first_line) {
        std::size_t line = first_line;
        while (line < limit_) {
            std::size_t next = line + 1;
            test_ = 0;
            const PrescanLineOutcome outcome = test_line(line, next);
            if (outcome != PrescanLineOutcome::Pass) {
                return YamlPrescanHit{line, test_, outcome == PrescanLineOutcome::WorkBound};
            }
            line = std::max(next, line + 1);
        }
        return std::nullopt;
    }

private:
    std::string_view content_of(std::size_t line) const { return line_content_text(source_, line); }
    std::uint64_t start_of(std::size_t line) const { return source_.lines[line].start; }

    // The line after the one that holds the byte at the source offset.
    std::size_t line_after_offset(std::size_t from_line, std::uint64_t offset) const {
        std::size_t line = from_line;
        while (line + 1 < source_.lines.size() &&
               source_.lines[line].line().end_offset() <= offset) {
            ++line;
        }
        return line + 1;
    }

    PrescanLineOutcome hit(std::uint8_t test) {
        test_ = test;
        return PrescanLineOutcome::Hit;
    }

    // The tests of one line, in order; `next` is the line the walk goes on
    // with when it is to skip lines that belong to this one.
    PrescanLineOutcome test_line(std::size_t line, std::size_t& next) {
        const std::string_view content = content_of(line);
        const std::size_t column = skip_bom_and_indent(content).content_column;
        const std::size_t bom = starts_with_bom(content) ? 3 : 0;
        std::size_t first = bom;
        while (first < content.size() && (content[first] == ' ' || content[first] == '\t')) {
            ++first;
        }

        // 1 is never hit: a block scalar on a "---" line is kept as read by
        // the block parser, with or without properties before its header,
        // and the emitter writes one there when it folds a root scalar.
        // Block scalar bodies are never tested.
        if (const auto header = classify_block_scalar_line(source_, line, limit_)) {
            next = line_after_offset(line, header->node_end - 1);
            return PrescanLineOutcome::Pass;
        }
        // A valid quoted value over several lines switches test 4 off and
        // takes its lines with it.
        bool quoted_over_lines = false;
        if (content.find('\\') != std::string_view::npos) {
            if (const auto quoted = quoted_value_over_lines(line, content, column)) {
                quoted_over_lines = true;
                next = line_after_offset(line, quoted->value_end - 1);
            }
        }
        if (first >= content.size() || content[first] == '#') {
            return PrescanLineOutcome::Pass;
        }
        // 2: a directive line, whatever follows its name ("%TAG x: {k: v}"
        // holds no mapping).
        if (content[first] == '%') {
            return hit(2);
        }
        // Tests 3, 4 and 7 to 10 need a bracket, a quote or a colon on the
        // line: most lines lack one of them, and are spared those scans.
        const std::size_t bracket = find_either_byte(content, '[', '{', bom);
        if (bracket != std::string_view::npos && passes_as_one_line_flow(content, bom, bracket)) {
            return PrescanLineOutcome::Pass;
        }
        // 3: a flow collection over several lines with unsupported syntax.
        const PrescanLineOutcome flow = bracket == std::string_view::npos
                                            ? PrescanLineOutcome::Pass
                                            : test_flow_over_lines(source_, flows_, line, content);
        switch (flow) {
        case PrescanLineOutcome::Hit:
            return hit(3);
        case PrescanLineOutcome::WorkBound:
            test_ = 3;
            return PrescanLineOutcome::WorkBound;
        case PrescanLineOutcome::Pass:
            break;
        }
        // 4: an unterminated quoted value.
        if (!quoted_over_lines && find_either_byte(content, '\'', '"') != std::string_view::npos &&
            has_unterminated_quote(content)) {
            return hit(4);
        }
        // 5: a misplaced value indicator.
        if (content[first] == ':' && (first != column || !blank_or_end(content, first + 1))) {
            return hit(5);
        }
        // 6: an explicit key without its value line; a "?" line that has one
        // gets no further test.
        if (first == column && content[first] == '?' && blank_or_end(content, first + 1)) {
            return explicit_key_lacks_value_line(line, column) ? hit(6) : PrescanLineOutcome::Pass;
        }
        // Before `first` stand only a byte-order mark and blanks: without a
        // ":" from there on, find_mapping_colon finds none either.
        const bool holds_colon = content.find(':', first) != std::string_view::npos;
        const std::optional<std::size_t> colon =
            holds_colon ? find_mapping_colon(content, column) : std::nullopt;
        if (colons_ != nullptr) {
            colons_->record(line, column, colon);
        }
        // 7: a property on a key, or properties alone.
        if ((content[first] == '&' || content[first] == '!') &&
            (colon || only_properties(content, first))) {
            return hit(7);
        }
        // 8: an alias as a key.
        if (content[first] == '*' && colon) {
            return hit(8);
        }
        // 9: a colon in an alias or anchor name after the mapping colon.
        if (colon && alias_or_anchor_with_colon(content, *colon)) {
            return hit(9);
        }
        // 10: a stray mapping separator.
        const bool indicator_line =
            column < content.size() &&
            (content[column] == '-' || content[column] == '?' || content[column] == ':') &&
            blank_or_end(content, column + 1);
        if (!indicator_line && !colon && holds_colon) {
            // A ": " inside a trailing comment is no separator.
            const std::string_view before_comment =
                content.substr(0, find_comment_start(content, column).value_or(content.size()));
            if (has_stray_separator(before_comment.substr(column))) {
                return hit(10);
            }
        }
        // 11: unsupported content after an item dash.
        if (column + 1 < content.size() && content[column] == '-' &&
            is_space_tab_or_line_break(content[column + 1]) &&
            item_value_unsupported(content, column)) {
            return hit(11);
        }
        return PrescanLineOutcome::Pass;
    }

    std::optional<QuotedValueExtent>
    quoted_value_over_lines(std::size_t line, std::string_view content, std::size_t column) {
        const std::uint64_t line_start = start_of(line);
        if (auto quoted = quoted_value_on_line(
                source_, line, limit_, content_column_after_indicator(content), line_start)) {
            return quoted;
        }
        // "- key: value" with the quoted value after the key's colon.
        if (!is_sequence_entry_at(content, column)) {
            return std::nullopt;
        }
        const std::size_t key = skip_scan_blanks(content, column + 1);
        const auto separator = scan_mapping_separator(content.substr(key));
        if (!separator || !is_scan_blank_at(content, key + *separator + 1)) {
            return std::nullopt;
        }
        const std::size_t value = skip_scan_blanks(content, key + *separator + 1);
        return quoted_value_on_line(source_, line, limit_, value, line_start);
    }

    static bool is_scan_blank_at(std::string_view content, std::size_t position) {
        return position < content.size() && is_space_tab_or_line_break(content[position]);
    }

    // Whether the line passes the tests after this one unseen: its first
    // bracket (at `bracket`) closes on the same line, and the text before
    // that bracket holds no "&:" or "*:".
    static bool passes_as_one_line_flow(std::string_view content, std::size_t bom,
                                        std::size_t bracket) {
        const std::string_view before = content.substr(bom, bracket - bom);
        if (before.find("&:") != std::string_view::npos ||
            before.find("*:") != std::string_view::npos) {
            return false;
        }
        return closes_on_its_line(content, bracket);
    }

    // Test 4: the value opens a quote that does not close before the
    // comment start (or the content's end).
    static bool has_unterminated_quote(std::string_view content) {
        const std::size_t value_column = content_column_after_indicator(content);
        const std::size_t comment = find_comment_start(content, 0).value_or(content.size());
        if (value_column >= comment) {
            return false;
        }
        const std::size_t value = skip_property_tokens(content, value_column);
        if (value >= content.size() || (content[value] != '\'' && content[value] != '"')) {
            return false;
        }
        const QuoteEnd end = skip_quoted_scalar(content, value, content[value]);
        return !end.found || end.offset >= comment;
    }

    // Test 6: the next line that is neither blank nor a comment line lacks a
    // ":" at the same column; no such line means no hit.
    bool explicit_key_lacks_value_line(std::size_t line, std::size_t column) const {
        for (std::size_t next = line + 1; next < limit_; ++next) {
            const std::string_view content = content_of(next);
            const std::size_t first = skip_scan_blanks(content, 0);
            if (first == content.size() || content[first] == '#') {
                continue;
            }
            const std::size_t next_column = skip_bom_and_indent(content).content_column;
            return !(next_column == column && column < content.size() && content[column] == ':' &&
                     blank_or_end(content, column + 1));
        }
        return false;
    }

    // Test 7's second form: every White_Space-separated token from the first
    // character starts with "&" or "!", and the last reaches the end.
    static bool only_properties(std::string_view content, std::size_t first) {
        std::size_t at = first;
        while (at < content.size()) {
            if (content[at] != '&' && content[at] != '!') {
                return false;
            }
            at = unicode_token_end(content, at);
            if (at == content.size()) {
                return true;
            }
            while (const std::size_t white = unicode_white_space_length_at(content, at)) {
                at += white;
            }
        }
        return false; // trailing white space after the properties
    }

    // Test 9: the first token after the colon starts with "*" or "&", is two
    // bytes or longer and holds ":" after its first character.
    static bool alias_or_anchor_with_colon(std::string_view content, std::size_t colon) {
        const std::size_t start = skip_scan_blanks(content, colon + 1);
        if (start >= content.size() || (content[start] != '*' && content[start] != '&')) {
            return false;
        }
        const std::string_view token =
            content.substr(start, unicode_token_end(content, start) - start);
        return token.size() >= 2 && token.find(':', 1) != std::string_view::npos;
    }

    // Test 11, for a line with "- " at its column.
    static bool item_value_unsupported(std::string_view content, std::size_t column) {
        const std::size_t start = skip_scan_blanks(content, column + 1);
        if (start >= content.size() || is_opening(content[start])) {
            return false;
        }
        const std::string_view value = content.substr(start);
        // "?" then a blank is an explicit key; "?x" is a plain scalar like
        // any other (the emitter writes one where a quoted "?x" needs no
        // quotes), tested as one below.
        if (value[0] == '?' && blank_or_end(value, 1)) {
            const std::size_t after = skip_scan_blanks(value, 1);
            return after >= value.size() || !is_opening(value[after]);
        }
        const std::size_t unquoted = skip_property_tokens(value, 0);
        if (unquoted < value.size() && (value[unquoted] == '\'' || value[unquoted] == '"')) {
            return false;
        }
        if ((value[0] == '&' || value[0] == '!') && value.find(" : ") != std::string_view::npos) {
            return true;
        }
        // "- !a: x": a YAML reader takes "!a:" for the tag (a tag may hold a
        // colon) and "x" for a scalar, where the block reader sees a key.
        // Readers disagree on where "&a:" ends; the block reader's key is
        // libyaml's, yet a value on the same line could be rewritten into a
        // form that reads otherwise. With the value on later lines it is kept.
        if (value[0] == '&' || value[0] == '!') {
            const auto separator = scan_mapping_separator(value);
            if (separator && *separator < skip_property_tokens(value, 0)) {
                const std::size_t after = skip_scan_blanks(value, *separator + 1);
                if (value[0] == '!' || (after < value.size() && value[after] != '#')) {
                    return true;
                }
            }
        }
        if (const auto separator = scan_mapping_separator(value);
            separator && blank_or_end(value, *separator + 1)) {
            return false;
        }
        return value.find(": ") != std::string_view::npos;
    }

    const Source& source_;
    std::size_t limit_;
    FlowCloseScans flows_;
    YamlLineColons* colons_;
    std::uint8_t test_ = 0;
};

} // namespace

void YamlLineColons::cover(std::size_t first_line, std::size_t limit) {
    first_line_ = first_line;
    entries_.assign(limit > first_line ? limit - first_line : 0, Entry{});
}

void YamlLineColons::record(std::size_t line, std::size_t column,
                            std::optional<std::size_t> colon) {
    internal_check(line >= first_line_ && line - first_line_ < entries_.size(),
                   "YAML line colon recorded outside its region");
    // A line too long for the entry is left unrecorded and scanned again.
    if (column >= UINT32_MAX || (colon && *colon >= UINT32_MAX)) {
        return;
    }
    entries_[line - first_line_] = Entry{static_cast<std::uint32_t>(column + 1),
                                         colon ? static_cast<std::uint32_t>(*colon + 1) : 0u};
}

std::optional<std::optional<std::size_t>> YamlLineColons::find(std::size_t line,
                                                               std::size_t position) const {
    if (line < first_line_ || line - first_line_ >= entries_.size()) {
        return std::nullopt;
    }
    const Entry entry = entries_[line - first_line_];
    if (entry.column == 0) {
        return std::nullopt;
    }
    if (position + 1 != entry.column || entry.colon == 0) {
        return std::optional<std::size_t>{};
    }
    return std::optional<std::size_t>{entry.colon - 1};
}

std::optional<YamlPrescanHit> find_unsupported_yaml_construct(const Source& source,
                                                              std::size_t first_line,
                                                              std::size_t limit,
                                                              YamlLineColons* colons) {
    Prescan prescan(source, first_line, limit, colons);
    return prescan.run(first_line);
}

std::vector<std::uint8_t> flow_over_lines_hits(const Source& source, std::size_t first_line,
                                               std::size_t limit) {
    FlowCloseScans flows(source, first_line, limit);
    std::vector<std::uint8_t> hits;
    for (std::size_t line = first_line; line < limit; ++line) {
        hits.push_back(static_cast<std::uint8_t>(
            test_flow_over_lines(source, flows, line, line_content_text(source, line))));
    }
    return hits;
}

std::optional<std::size_t> find_tab_indented_line(const Source& source, std::size_t first_line,
                                                  std::size_t limit) {
    for (std::size_t line = first_line; line < limit; ++line) {
        const std::string_view content = line_content_text(source, line);
        const std::size_t column = skip_bom_and_indent(content).content_column;
        if (column < content.size() && content[column] == '\t') {
            return line;
        }
    }
    return std::nullopt;
}

} // namespace tovrin
