#include "libyaml_data.h"

#include <map>
#include <yaml.h>

namespace tovrin_fuzz {
namespace {

// libyaml reads YAML 1.1, where NEL, LS and PS are line breaks; in YAML 1.2
// they are ordinary characters. A text holding one is read differently by
// the two versions, so it is not judged. A byte-order mark inside the text
// (not at its start) is likewise read differently by readers.
bool holds_version_dependent_chars(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    return text.find("\xC2\x85") != std::string_view::npos ||
           text.find("\xE2\x80\xA8") != std::string_view::npos ||
           text.find("\xE2\x80\xA9") != std::string_view::npos ||
           text.find("\xEF\xBB\xBF") != std::string_view::npos;
}

// libyaml takes a "#" glued to a block scalar header ("|+#") for a comment;
// to YAML 1.2 it is no comment, and the text no block scalar.
bool holds_glued_header_comment(std::string_view text) {
    for (std::size_t at = text.find_first_of("|>"); at != std::string_view::npos;
         at = text.find_first_of("|>", at + 1)) {
        std::size_t next = at + 1;
        while (next < text.size() && (text[next] == '+' || text[next] == '-' ||
                                      (text[next] >= '0' && text[next] <= '9'))) {
            ++next;
        }
        if (next < text.size() && text[next] == '#') {
            return true;
        }
    }
    return false;
}

// Whether a token (an anchor, an alias, a tag) may start at `at`: at the
// text's start or after a blank or an opening bracket or a comma.
bool token_starts_at(std::string_view text, std::size_t at) {
    return at == 0 || text[at - 1] == ' ' || text[at - 1] == '\t' || text[at - 1] == '\n' ||
           text[at - 1] == '\r' || text[at - 1] == '[' || text[at - 1] == '{' ||
           text[at - 1] == ',';
}

// libyaml takes only letters, digits, "-" and "_" into an anchor or alias
// name (YAML 1.1); YAML 1.2 takes any character but blanks and flow
// indicators, so "&a.b" names another anchor to each of them.
bool holds_version_dependent_anchor(std::string_view text) {
    for (std::size_t at = text.find_first_of("&*"); at != std::string_view::npos;
         at = text.find_first_of("&*", at + 1)) {
        if (!token_starts_at(text, at)) {
            continue; // inside a word: no anchor or alias starts here
        }
        for (std::size_t next = at + 1; next < text.size(); ++next) {
            const char c = text[next];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '[' ||
                c == ']' || c == '{' || c == '}') {
                break;
            }
            const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                               (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
            if (!alnum) {
                return true;
            }
        }
    }
    return false;
}

// Inside flow collections libyaml takes every "?" for a key indicator
// (YAML 1.1), so "{?x: 1}" has the key "x" to it and "?x" to YAML 1.2. A
// text with a "?" glued to what follows after a bracket is not judged.
bool holds_version_dependent_question(std::string_view text) {
    const std::size_t bracket = text.find_first_of("[{");
    if (bracket == std::string_view::npos) {
        return false;
    }
    for (std::size_t at = text.find('?', bracket); at != std::string_view::npos;
         at = text.find('?', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] != ' ' && text[at + 1] != '\t' &&
            text[at + 1] != '\n' && text[at + 1] != '\r') {
            return true;
        }
    }
    return false;
}

bool all_of(std::string_view text, std::string_view allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

constexpr std::string_view kDigits = "0123456789";

bool is_core_null(std::string_view t) {
    return t.empty() || t == "~" || t == "null" || t == "Null" || t == "NULL";
}

bool is_core_true(std::string_view t) {
    return t == "true" || t == "True" || t == "TRUE";
}
bool is_core_false(std::string_view t) {
    return t == "false" || t == "False" || t == "FALSE";
}

bool is_core_int(std::string_view t) {
    if (t.starts_with("0o")) {
        return all_of(t.substr(2), "01234567");
    }
    if (t.starts_with("0x")) {
        return all_of(t.substr(2), "0123456789abcdefABCDEF");
    }
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        t.remove_prefix(1);
    }
    return all_of(t, kDigits);
}

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
// [-+]? \. ( inf | Inf | INF ) and \. ( nan | NaN | NAN ).
bool is_core_float(std::string_view t) {
    if (t == ".nan" || t == ".NaN" || t == ".NAN") {
        return true;
    }
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        t.remove_prefix(1);
    }
    if (t == ".inf" || t == ".Inf" || t == ".INF") {
        return true;
    }
    const std::size_t exponent = t.find_first_of("eE");
    std::string_view mantissa = t.substr(0, exponent);
    if (exponent != std::string_view::npos) {
        std::string_view power = t.substr(exponent + 1);
        if (!power.empty() && (power[0] == '-' || power[0] == '+')) {
            power.remove_prefix(1);
        }
        if (!all_of(power, kDigits)) {
            return false;
        }
    }
    const std::size_t dot = mantissa.find('.');
    if (dot == std::string_view::npos) {
        return all_of(mantissa, kDigits);
    }
    const std::string_view whole = mantissa.substr(0, dot);
    const std::string_view fraction = mantissa.substr(dot + 1);
    if (whole.empty()) {
        return all_of(fraction, kDigits);
    }
    return all_of(whole, kDigits) && (fraction.empty() || all_of(fraction, kDigits));
}

std::string core_type_of_plain(std::string_view text) {
    if (is_core_null(text)) {
        return "null";
    }
    if (is_core_true(text) || is_core_false(text)) {
        return "bool";
    }
    if (is_core_int(text)) {
        return "int";
    }
    if (is_core_float(text)) {
        return "float";
    }
    return "str";
}

std::string short_tag(std::string_view tag) {
    constexpr std::string_view kCore = "tag:yaml.org,2002:";
    if (tag.starts_with(kCore)) {
        return std::string(tag.substr(kCore.size()));
    }
    return std::string(tag);
}

// Resolves a scalar's tag and brings its value to a form that compares equal
// for equal data.
void resolve_scalar(DataNode& node, std::string_view tag, std::string_view text, bool plain) {
    if (tag.empty()) {
        node.tag = plain ? core_type_of_plain(text) : "str";
    } else if (tag == "!") {
        node.tag = "str";
    } else {
        node.tag = short_tag(tag);
    }
    if (node.tag == "null" && is_core_null(text)) {
        node.value.clear();
    } else if (node.tag == "bool" && is_core_true(text)) {
        node.value = "true";
    } else if (node.tag == "bool" && is_core_false(text)) {
        node.value = "false";
    } else {
        node.value = std::string(text);
    }
}

std::string_view as_text(const yaml_char_t* text) {
    return text == nullptr ? std::string_view{}
                           : std::string_view(reinterpret_cast<const char*>(text));
}

class Builder {
public:
    DataStream stream;

    // False when the event cannot be placed (an unknown alias).
    bool take(const yaml_event_t& event) {
        switch (event.type) {
        case YAML_SCALAR_EVENT: {
            const std::uint32_t index =
                add_node(DataKind::Scalar, as_text(event.data.scalar.anchor));
            const std::string_view text(reinterpret_cast<const char*>(event.data.scalar.value),
                                        event.data.scalar.length);
            resolve_scalar(stream.nodes[index], as_text(event.data.scalar.tag), text,
                           event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE);
            return true;
        }
        case YAML_SEQUENCE_START_EVENT:
            open(DataKind::Sequence, as_text(event.data.sequence_start.anchor),
                 as_text(event.data.sequence_start.tag), "seq");
            return true;
        case YAML_MAPPING_START_EVENT:
            open(DataKind::Mapping, as_text(event.data.mapping_start.anchor),
                 as_text(event.data.mapping_start.tag), "map");
            return true;
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
            open_.pop_back();
            return true;
        case YAML_ALIAS_EVENT: {
            const auto found = anchors_.find(std::string(as_text(event.data.alias.anchor)));
            if (found == anchors_.end()) {
                return false;
            }
            place(found->second);
            return true;
        }
        case YAML_DOCUMENT_START_EVENT:
            // Anchors do not reach across documents.
            anchors_.clear();
            return true;
        default:
            return true;
        }
    }

private:
    std::vector<std::uint32_t> open_;
    std::map<std::string, std::uint32_t> anchors_;

    void place(std::uint32_t index) {
        if (open_.empty()) {
            stream.documents.push_back(index);
        } else {
            stream.nodes[open_.back()].children.push_back(index);
        }
    }

    std::uint32_t add_node(DataKind kind, std::string_view anchor) {
        const auto index = static_cast<std::uint32_t>(stream.nodes.size());
        stream.nodes.push_back(DataNode{kind, {}, {}, {}});
        place(index);
        if (!anchor.empty()) {
            anchors_[std::string(anchor)] = index;
        }
        return index;
    }

    void open(DataKind kind, std::string_view anchor, std::string_view tag,
              std::string_view implicit) {
        const std::uint32_t index = add_node(kind, anchor);
        stream.nodes[index].tag =
            tag.empty() || tag == "!" ? std::string(implicit) : short_tag(tag);
        open_.push_back(index);
    }
};

constexpr std::uint64_t kVisitBudget = 200000;
// An alias inside the node it names makes the data a cycle, which the visit
// budget alone would only stop after a stack too deep.
constexpr std::uint32_t kDepthLimit = 1000;

struct Comparer {
    const DataStream& a;
    const DataStream& b;
    std::uint64_t visits = 0;

    // Nothing when the budget ran out or the data nests too deep to judge.
    std::optional<bool> equal(std::uint32_t x, std::uint32_t y, std::uint32_t depth = 0) {
        if (++visits > kVisitBudget || depth > kDepthLimit) {
            return std::nullopt;
        }
        const DataNode& m = a.nodes[x];
        const DataNode& n = b.nodes[y];
        // A scalar tagged as Markdown is formatted as Markdown: its text may
        // change, its tag may not.
        const bool markdown = m.tag == "!md" || m.tag == "!markdown";
        if (m.kind != n.kind || m.tag != n.tag || (m.value != n.value && !markdown) ||
            m.children.size() != n.children.size()) {
            return false;
        }
        for (std::size_t i = 0; i < m.children.size(); ++i) {
            const std::optional<bool> child = equal(m.children[i], n.children[i], depth + 1);
            if (!child || !*child) {
                return child;
            }
        }
        return true;
    }
};

} // namespace

namespace {

// libyaml's reading of the text, or nothing when it refuses it (a syntax
// error, an alias to an unknown anchor).
std::optional<DataStream> parse_with_libyaml(std::string_view text) {
    yaml_parser_t parser;
    if (yaml_parser_initialize(&parser) == 0) {
        return std::nullopt;
    }
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    Builder builder;
    bool ok = true;
    for (;;) {
        yaml_event_t event;
        if (yaml_parser_parse(&parser, &event) == 0) {
            ok = false;
            break;
        }
        const bool placed = builder.take(event);
        const bool done = event.type == YAML_STREAM_END_EVENT;
        yaml_event_delete(&event);
        if (!placed) {
            ok = false;
            break;
        }
        if (done) {
            break;
        }
    }
    yaml_parser_delete(&parser);
    if (!ok) {
        return std::nullopt;
    }
    return std::move(builder.stream);
}

bool holds_version_dependent_text(std::string_view text) {
    return holds_version_dependent_chars(text) || holds_glued_header_comment(text) ||
           holds_version_dependent_anchor(text) || holds_version_dependent_question(text);
}

// Whether the line at `at` is a "---" or "..." marker (a blank or the
// line's end after it: "---f" is text).
bool is_marker_line(std::string_view text, std::size_t at, std::string_view marker) {
    return text.substr(at, 3) == marker &&
           (at + 3 == text.size() || text[at + 3] == ' ' || text[at + 3] == '\t' ||
            text[at + 3] == '\n' || text[at + 3] == '\r');
}

bool is_end_marker_line(std::string_view text, std::size_t at) {
    return is_marker_line(text, at, "...");
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// libyaml leaves "#" out of the characters of a tag ("!a#b" is one tag to
// YAML 1.2, a tag and an error to libyaml), and it refuses "%" escapes of
// bytes that do not spell UTF-8 characters ("!a%99"), which YAML 1.2 takes
// as any other escape. Every escape of a byte from 0x80 counts here.
bool holds_tag_with_hash(std::string_view text) {
    for (std::size_t at = text.find('!'); at != std::string_view::npos;
         at = text.find('!', at + 1)) {
        if (!token_starts_at(text, at)) {
            continue; // inside a word: no tag starts here
        }
        for (std::size_t next = at + 1; next < text.size(); ++next) {
            const char c = text[next];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '[' ||
                c == ']' || c == '{' || c == '}') {
                break;
            }
            if (c == '#') {
                return true;
            }
            if (c == '%' && next + 2 < text.size() && is_hex_digit(text[next + 1]) &&
                is_hex_digit(text[next + 2]) &&
                std::string_view("89abcdefABCDEF").find(text[next + 1]) != std::string_view::npos) {
                return true;
            }
        }
    }
    return false;
}

// libyaml takes every ":" that begins a node inside a flow collection for
// a value indicator, so it refuses a key written as nothing ("{: v}",
// "[: x]", "{:}"), which YAML 1.2 reads as a null key, and a plain scalar
// that begins with ":" and a character that may follow it ("[1, :x]"),
// which YAML 1.2 reads as the string ":x", also as a pair's value
// ("{a: :x}") or after properties ("[!t :x]").
// libyaml wants a blank after a tag; inside a flow collection YAML 1.2 ends
// the tag at a flow indicator ("[!t]", "{a: !t}" hold an empty tagged node).
bool holds_tag_before_flow_indicator(std::string_view text) {
    for (std::size_t at = text.find('!'); at != std::string_view::npos;
         at = text.find('!', at + 1)) {
        if (!token_starts_at(text, at)) {
            continue;
        }
        std::size_t end = at + 1;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' &&
               text[end] != '\r' && text[end] != ',' && text[end] != '[' && text[end] != ']' &&
               text[end] != '{' && text[end] != '}') {
            ++end;
        }
        if (end < text.size() && (text[end] == ',' || text[end] == ']' || text[end] == '}')) {
            return true;
        }
    }
    return false;
}

// libyaml refuses an explicit key with nothing after its "?" and blank
// inside a flow sequence ("[? ]", "[ ? , a]"), or nothing but the value's
// ":" ("[2,? : x]", where it reads the pair without "x" and stops there);
// YAML 1.2 reads a pair of an empty key and an empty value, or "x", there.
bool holds_empty_explicit_key_in_flow_sequence(std::string_view text) {
    const std::size_t bracket = text.find('[');
    if (bracket == std::string_view::npos) {
        return false;
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (std::size_t at = text.find('?', bracket); at != std::string_view::npos;
         at = text.find('?', at + 1)) {
        std::size_t before = at;
        while (before > 0 && blank(text[before - 1])) {
            --before;
        }
        std::size_t after = at + 1;
        while (after < text.size() && blank(text[after])) {
            ++after;
        }
        const bool value_indicator = after < text.size() && text[after] == ':' &&
                                     (after + 1 == text.size() || blank(text[after + 1]));
        if (before > 0 && (text[before - 1] == '[' || text[before - 1] == ',') && after > at + 1 &&
            after < text.size() && (text[after] == ']' || text[after] == ',' || value_indicator)) {
            return true;
        }
    }
    return false;
}

bool holds_flow_node_starting_with_colon(std::string_view text) {
    const std::size_t first_bracket = text.find_first_of("[{");
    for (std::size_t at = text.find(':'); at != std::string_view::npos;
         at = text.find(':', at + 1)) {
        std::size_t before = at;
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) {
            --before;
        }
        if (before > 0 &&
            (text[before - 1] == '{' || text[before - 1] == '[' || text[before - 1] == ',')) {
            return true;
        }
        // A value that begins with ":" and a character that may follow it,
        // after a pair's ":" and a blank ("{a: :x}"); any opening bracket
        // before counts as the flow collection.
        const bool plain_follows =
            at + 1 < text.size() &&
            std::string_view(" \t\r\n,[]{}").find(text[at + 1]) == std::string_view::npos;
        if (plain_follows && before > 0 && before < at && text[before - 1] == ':' &&
            first_bracket < before) {
            return true;
        }
        // Likewise after an explicit key's "?" ("[? :x]", "{? :x}"), which
        // YAML 1.2 reads as the key ":x" and PyYAML as an empty key with
        // the value "x".
        if (plain_follows && before > 0 && before < at && text[before - 1] == '?' &&
            first_bracket < before - 1) {
            return true;
        }
        // Likewise after a node's properties ("[!t :x]", "{? &a :x}").
        if (!plain_follows || before == at) {
            continue;
        }
        std::size_t token = before;
        while (token > 0 && text[token - 1] != ' ' && text[token - 1] != '\t' &&
               text[token - 1] != '\n' && text[token - 1] != '\r' &&
               std::string_view(",[]{}").find(text[token - 1]) == std::string_view::npos) {
            --token;
        }
        if (plain_follows && before < at && token < before &&
            (text[token] == '!' || text[token] == '&') && first_bracket < token) {
            return true;
        }
    }
    return false;
}

// Inside a flow collection libyaml refuses a ":" directly followed by one of
// ",?[]{}" ("[a:?]", "{a:}", "[a:,b]"), where YAML 1.2 reads the plain
// scalar "a:?" or the key "a" with an empty value. Any opening bracket
// before the ":" counts as the flow collection.
bool holds_colon_before_flow_character(std::string_view text) {
    const std::size_t bracket = text.find_first_of("[{");
    if (bracket == std::string_view::npos) {
        return false;
    }
    for (std::size_t at = text.find(':', bracket); at != std::string_view::npos;
         at = text.find(':', at + 1)) {
        if (at + 1 < text.size() &&
            std::string_view(",?[]{}").find(text[at + 1]) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// A block scalar on a "---" line, after its properties or none, whose text
// stands at column 0 ("--- |" or "--- !t |" over "text"): YAML 1.2 reads
// it, libyaml wants the text indented.
bool holds_root_block_scalar_at_column_0(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool line_start = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
        if (!line_start || !is_marker_line(text, at, "---")) {
            continue;
        }
        std::size_t header = at + 3;
        while (header < text.size() && (text[header] == ' ' || text[header] == '\t')) {
            ++header;
        }
        // Past the scalar's tag and anchor ("--- !t &a |").
        while (header < text.size() && (text[header] == '!' || text[header] == '&')) {
            while (header < text.size() && text[header] != ' ' && text[header] != '\t' &&
                   text[header] != '\n' && text[header] != '\r') {
                ++header;
            }
            while (header < text.size() && (text[header] == ' ' || text[header] == '\t')) {
                ++header;
            }
        }
        if (header == text.size() || (text[header] != '|' && text[header] != '>')) {
            continue;
        }
        std::size_t line = text.find_first_of("\r\n", header);
        while (line != std::string_view::npos && line < text.size() &&
               (text[line] == '\r' || text[line] == '\n' || text[line] == ' ')) {
            ++line;
        }
        if (line != std::string_view::npos && line < text.size() &&
            (text[line - 1] == '\n' || text[line - 1] == '\r') &&
            !is_marker_line(text, line, "---") && !is_end_marker_line(text, line)) {
            return true;
        }
    }
    return false;
}

// A line of blanks holding a TAB, alone or before a comment (" \t# c"):
// YAML 1.2 reads a comment line or an empty line, where libyaml refuses a
// TAB wherever a block key could start ("a:" over "\t# c"; after a plain
// scalar it reads one).
bool holds_tab_in_blank_or_comment_line(std::string_view text) {
    for (std::size_t at = text.find('\t'); at != std::string_view::npos;
         at = text.find('\t', at + 1)) {
        std::size_t start = at;
        while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) {
            --start;
        }
        const std::size_t end = text.find_first_not_of(" \t", at);
        const bool line_start = start == 0 || text[start - 1] == '\n' || text[start - 1] == '\r';
        if (line_start && (end == std::string_view::npos || text[end] == '\n' ||
                           text[end] == '\r' || text[end] == '#')) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        // The rest of this run of blanks was judged with it: go on past it,
        // so that a long run is read once.
        at = end - 1;
    }
    return false;
}

// YAML 1.2 texts that libyaml refuses: a line that begins, after its
// spaces and the "-" or "?" indicators of compact collections, with a ":"
// and a blank (a key written as nothing, in block context: "- : x"), a
// TAB after a "-", "?" or ":" indicator and its spaces ("-\t-1" is the
// item -1), a document without "---" after a "..." line ("a\n...\nb" and
// "...\n n" are two documents; libyaml wants "---" before every document
// but the first), a tag holding "#" or an escape of a byte from 0x80, a tag followed by a flow
// indicator, a node inside a flow collection that begins with ":", a ":" followed by a flow
// character or "?" there, an empty explicit key in a flow sequence, and a
// TAB in a line of blanks or before a comment.
bool holds_text_only_libyaml_refuses(std::string_view text) {
    if (holds_tag_with_hash(text) || holds_flow_node_starting_with_colon(text) ||
        holds_colon_before_flow_character(text) || holds_tag_before_flow_indicator(text) ||
        holds_root_block_scalar_at_column_0(text) ||
        holds_empty_explicit_key_in_flow_sequence(text) ||
        holds_tab_in_blank_or_comment_line(text)) {
        return true;
    }
    bool after_end_marker = false;
    bool content_seen = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool line_start = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
        // libyaml wants a document before a first "..." ("...\n---\na");
        // YAML 1.2 lets a stream begin with one, after a byte-order mark and
        // comment lines too.
        if (line_start && !content_seen) {
            const std::size_t line = at == 0 && text.starts_with("\xEF\xBB\xBF") ? 3 : at;
            if (is_end_marker_line(text, line)) {
                return true;
            }
            const std::size_t first = text.find_first_not_of(' ', line);
            content_seen = first != std::string_view::npos && text[first] != '\n' &&
                           text[first] != '\r' && text[first] != '#';
        }
        if (line_start && after_end_marker && !is_end_marker_line(text, at)) {
            std::size_t first = at;
            while (first < text.size() && text[first] == ' ') {
                ++first;
            }
            if (first < text.size() && text[first] != '\n' && text[first] != '\r' &&
                text[first] != '#') {
                if (first != at || !is_marker_line(text, at, "---")) {
                    return true;
                }
                after_end_marker = false;
            }
        }
        if (line_start && is_end_marker_line(text, at)) {
            after_end_marker = true;
        }
        if (line_start) {
            std::size_t first = at;
            while (first < text.size() &&
                   (text[first] == ' ' || ((text[first] == '-' || text[first] == '?') &&
                                           first + 1 < text.size() && text[first + 1] == ' '))) {
                ++first;
            }
            if (first < text.size() && text[first] == ':' &&
                (first + 1 == text.size() || text[first + 1] == ' ' || text[first + 1] == '\t' ||
                 text[first + 1] == '\n' || text[first + 1] == '\r')) {
                return true;
            }
        }
        if (text[at] == '-' || text[at] == '?' || text[at] == ':') {
            std::size_t next = at + 1;
            while (next < text.size() && text[next] == ' ') {
                ++next;
            }
            if (next < text.size() && text[next] == '\t') {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::optional<DataStream> read_with_libyaml(std::string_view text) {
    // A flow node that begins with ":" after its properties is read by
    // libyaml as a pair with an empty key ("[!!str :9]" as "[{'': 9}]"),
    // where YAML 1.2 reads the plain scalar ":9": its data says nothing.
    if (holds_version_dependent_text(text) || holds_flow_node_starting_with_colon(text)) {
        return std::nullopt;
    }
    return parse_with_libyaml(text);
}

bool libyaml_refuses(std::string_view text) {
    return !holds_version_dependent_text(text) && !holds_text_only_libyaml_refuses(text) &&
           !parse_with_libyaml(text);
}

DataComparison compare_data(const DataStream& a, const DataStream& b) {
    if (a.documents.size() != b.documents.size()) {
        return DataComparison::Different;
    }
    Comparer comparer{a, b};
    for (std::size_t i = 0; i < a.documents.size(); ++i) {
        const std::optional<bool> equal = comparer.equal(a.documents[i], b.documents[i]);
        if (!equal) {
            return DataComparison::TooLarge;
        }
        if (!*equal) {
            return DataComparison::Different;
        }
    }
    return DataComparison::Equal;
}

} // namespace tovrin_fuzz
