#include "core/yaml/read/refused_yaml.h"

#include "core/ascii.h"
#include "core/lines.h"
#include "core/utf8.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tovrin {
namespace {

bool is_flow_indicator(char c) {
    return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

// The characters that have a meaning of their own where a node begins.
bool is_indicator(char c) {
    switch (c) {
    case ',':
    case '[':
    case ']':
    case '{':
    case '}':
    case '#':
    case '&':
    case '*':
    case '!':
    case '|':
    case '>':
    case '\'':
    case '"':
    case '%':
    case '@':
    case '`':
        return true;
    default:
        return false;
    }
}

// The scalar's text after its tag and anchor, trimmed.
std::string_view scalar_content(std::string_view text, const YamlScalar& scalar) {
    std::size_t start = scalar.value.begin_offset();
    const YamlScalarExtras& extras = scalar_extras(scalar);
    for (const Span property : {extras.tag, extras.anchor}) {
        if (property.present()) {
            start = std::max(start, property.end_offset());
        }
    }
    const std::size_t end = scalar.value.end_offset();
    return start < end ? trim_ascii_whitespace(range_text(text, start, end)) : std::string_view{};
}

// A plain scalar does not begin with an indicator, except "-", "?" and ":"
// directly followed by a character that may stand in a plain scalar there
// (no blank; inside a flow collection no flow indicator either): "[-]",
// "key: @x" and "&a - x" are no YAML.
// `after` is the character that follows the content in the text, 0 at the
// text's end ("{-: 1}" holds the plain key "-").
bool plain_start_refused(std::string_view content, char after, bool in_flow) {
    if (content.empty()) {
        return false;
    }
    const char first = content.front();
    if (first == '-' || first == '?' || first == ':') {
        const char next = content.size() > 1 ? content[1] : after;
        return next == 0 || is_ascii_whitespace(next) || (in_flow && is_flow_indicator(next));
    }
    return is_indicator(first);
}

// Inside a flow collection a plain scalar holds no bracket ("[a[b]").
bool flow_plain_holds_bracket(std::string_view content) {
    return content.find_first_of("[]{}") != std::string_view::npos;
}

// A quoted scalar ends at its closing quote: "key: \"a\" b" is no YAML.
bool quoted_scalar_has_text_after(std::string_view content) {
    if (content.empty() || (content.front() != '"' && content.front() != '\'')) {
        return false;
    }
    const QuoteEnd end = skip_quoted_scalar(content, 0, content.front());
    return !end.found || end.offset + 1 != content.size();
}

// A double-quoted scalar's escapes are those of YAML: "\\V" is no YAML.
bool double_quoted_escape_refused(std::string_view content) {
    if (!content.starts_with('"')) {
        return false;
    }
    for (std::size_t at = content.find('\\'); at != std::string_view::npos;
         at = content.find('\\', at)) {
        if (at + 1 >= content.size()) {
            return true;
        }
        const char c = content[at + 1];
        const std::size_t digits = c == 'x' ? 2 : c == 'u' ? 4 : c == 'U' ? 8 : 0;
        if (digits == 0 &&
            std::string_view("0abt\tnvfre \"/\\N_LP\r\n").find(c) == std::string_view::npos) {
            return true;
        }
        if (digits > 0 && !decode_hex_escape(content.substr(at + 2), digits)) {
            return true;
        }
        at += 2 + digits;
    }
    return false;
}

// Where the token that ends at `token_end` begins, given `at`, where a scan
// back that stops at flow indicators stopped. A tag or anchor holding a
// bracket ("!a[]c", "![") is one token though the scan stopped at its
// bracket; so is one holding a comma ("&u,A") outside a flow collection:
// inside one the comma would end a node ("[&a,b: &c x]"), outside it is part
// of the token, which a rewrite would drop.
std::size_t property_token_start(std::string_view text, std::size_t at, std::size_t token_end,
                                 bool in_flow) {
    std::size_t word = at;
    bool comma = false;
    while (word > 0 && !is_ascii_whitespace(text[word - 1])) {
        --word;
        if (text[word] == ',') {
            // The walk ends at the first comma inside brackets, so that a
            // long run of nodes between commas ("[*a,*a,*a]") is walked once.
            if (in_flow) {
                return at;
            }
            comma = true;
        }
    }
    const std::string_view whole = text.substr(word, token_end - word);
    if (!whole.starts_with('!') && !whole.starts_with('&')) {
        return at;
    }
    return comma || whole.find_first_of("[]{}") != std::string_view::npos ? word : at;
}

// An alias has no properties: "&b *a", "!t *a" and "![ *a" are no YAML.
// Looks at the token before the alias on its line, which outside a flow
// collection may hold a flow indicator too ("!{ *a").
bool alias_has_properties(std::string_view text, Span alias, bool in_flow) {
    std::size_t at = alias.begin_offset();
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) {
        --at;
    }
    const std::size_t token_end = at;
    while (at > 0 && !is_ascii_whitespace(text[at - 1]) &&
           !(in_flow && is_flow_indicator(text[at - 1]))) {
        --at;
    }
    at = property_token_start(text, at, token_end, in_flow);
    return at < token_end && (text[at] == '&' || text[at] == '!');
}

// An alias glued to a ":" ("*a: b"): libyaml reads the alias "a" as a key,
// YAML 1.2 takes the colon into the name ("a:") and then refuses what
// follows or reads an alias of another anchor, so no reading keeps both.
bool alias_glued_to_colon(std::string_view text, Span alias) {
    const std::size_t end = alias.end_offset();
    return end < text.size() && text[end] == ':';
}

// A comment is separated from what stands before it: "[a]#c" is no YAML.
bool comment_is_glued(std::string_view text, Span comment) {
    const std::size_t at = comment.begin_offset();
    return comment.present() && at > 0 && !is_ascii_whitespace(text[at - 1]);
}

// Only spaces and TABs stand between a flow collection's closing bracket
// and its comment or line end: "[]" followed by a no-break space is no
// YAML, though the line reader takes that space for white space.
bool flow_collection_followed_by_text(std::string_view text, Span node, Span collection,
                                      Span comment) {
    if (!collection.present()) {
        return false;
    }
    const std::size_t end = comment.present() ? comment.begin_offset() : node.end_offset();
    for (std::size_t at = collection.end_offset(); at < end && at < text.size(); ++at) {
        if (!is_ascii_whitespace(text[at])) {
            return true;
        }
    }
    return false;
}

// Flow text kept as read in which a bracket or a quote opens and never
// closes ("-" over " {"), a bracket closes one of the other kind ("{a"
// over " b]"), or text other than a comment or a key's ":" follows the
// outermost closing bracket on its line ("- s: {" over "}}"): no YAML.
bool bracket_left_open(std::string_view stretch) {
    QuoteScan scan;
    std::string open; // the opening brackets not closed yet, innermost last
    // Between the outermost closing bracket and its line's end.
    bool after_collection = false;
    for (std::size_t at = 0; at < stretch.size(); ++at) {
        if (scan.quote != 0) {
            at = scan.step_in_quote(stretch, at);
            continue;
        }
        if (stretch[at] == '#' && (at == 0 || is_ascii_whitespace(stretch[at - 1]))) {
            const std::size_t end = find_line_break(stretch, at);
            if (end == std::string_view::npos) {
                break;
            }
            at = end;
            after_collection = false;
            continue;
        }
        if (after_collection) {
            const char c = stretch[at];
            const bool blank_follows =
                at + 1 == stretch.size() || is_ascii_whitespace(stretch[at + 1]);
            if (c == '\n' || c == '\r' || (c == ':' && blank_follows)) {
                after_collection = false;
            } else if (c != ' ' && c != '\t') {
                return true;
            }
        }
        const std::size_t depth = scan.depth;
        scan.step_outside(stretch, at, 0);
        if (scan.depth > depth) {
            open.push_back(stretch[at]);
        } else if (scan.depth < depth) {
            if (open.empty() || (open.back() == '[') != (stretch[at] == ']')) {
                return true;
            }
            open.pop_back();
            after_collection = open.empty();
        }
    }
    return scan.depth > 0 || scan.quote != 0;
}

// A line inside a flow collection or a scalar over lines that begins with
// "---" or "..." and a blank or its end: a document marker, which ends the
// document wherever it stands, so no collection or scalar may hold one.
bool text_holds_marker_line(std::string_view text) {
    for (std::size_t at = find_line_break(text, 0); at != std::string_view::npos;
         at = find_line_break(text, at + 1)) {
        const std::string_view rest = text.substr(at + 1);
        if ((rest.starts_with("---") || rest.starts_with("...")) &&
            (rest.size() == 3 || is_ascii_whitespace(rest[3]))) {
            return true;
        }
    }
    return false;
}

// A sequence or mapping begun on an item line stands after spaces only:
// "-\t-" and "-\tkey: x" are no YAML.
bool item_collection_after_tab(std::string_view text, const YamlNodeList& nodes,
                               const YamlSequenceItem& item) {
    if (item.value == 0 || item.value > nodes.size() || !item.item_line.present()) {
        return false;
    }
    const YamlNode& value = nodes[item.value - 1];
    const std::optional<std::uint64_t> column = yaml_block_collection_column(value);
    if (!column) {
        return false;
    }
    const std::size_t start = item.item_line.begin_offset() + *column;
    const std::size_t end = std::min<std::size_t>(start, item.item_line.end_offset());
    for (std::size_t at = item.marker.end_offset(); at < end && at < text.size(); ++at) {
        if (text[at] == '\t') {
            return true;
        }
    }
    return false;
}

bool lone_properties_refused(std::string_view rest);

// Properties alone after a key's colon or an item's dash, for the value
// below ("c: !a !b" over "  x", "c: !a{}" over "  x"): refused as they
// would be on the node.
bool trailing_properties_refused(std::string_view text, std::size_t from, Span line) {
    if (!line.present() || from >= line.end_offset() || line.end_offset() > text.size()) {
        return false;
    }
    return lone_properties_refused(range_text(text, from, line.end_offset()));
}

// The keys of a block mapping stand at its column: "-   a: x" over "  y: z"
// is no YAML (the mapping begun on the item line stands at column 4), and
// written again as "- a: x" it would take "y" in.
bool entry_off_its_column(std::string_view text, const YamlBlockMapping& mapping) {
    for (const YamlMappingEntry& entry : mapping.entries) {
        if (entry.explicit_key || !entry.key_span.present() || !entry.key_line.present() ||
            entry.key_span.begin_offset() < entry.key_line.begin_offset()) {
            continue;
        }
        const std::size_t bom = starts_with_bom(span_text(text, entry.key_line)) ? 3 : 0;
        if (entry.key_span.begin_offset() - entry.key_line.begin_offset() != mapping.column + bom) {
            return true;
        }
    }
    return false;
}

bool is_hex_digit(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A "%" in a tag, verbatim or not, begins an escape of two hex digits:
// "!a%G1" and "!a%" are no YAML.
bool tag_escape_refused(std::string_view tag) {
    for (std::size_t at = tag.find('%'); at != std::string_view::npos; at = tag.find('%', at + 1)) {
        if (at + 2 >= tag.size() || !is_hex_digit(tag[at + 1]) || !is_hex_digit(tag[at + 2])) {
            return true;
        }
    }
    return false;
}

// A character a URI may hold, as a verbatim tag or a %TAG prefix writes it.
bool is_uri_character(char c) {
    return is_ascii_alphanumeric(c) ||
           std::string_view("-%#;/?:@&=+$,_.!~*'()[]").find(c) != std::string_view::npos;
}

// A tag is "!<...>" (verbatim, judged only for its closing ">" and its
// escapes), "!" alone, or a handle
// ("!", "!!" or "!" word characters "!") and a suffix of one or more URI
// characters but flow indicators: "!$d<Df", "!a|b", "!!" and "!e!" are no
// YAML. A "!" inside the suffix, which YAML 1.1 readers take, is let stand
// ("!a.b!c"), but not after a handle's word characters ("!e!x").
bool tag_refused(std::string_view tag) {
    if (tag_escape_refused(tag)) {
        return true;
    }
    if (tag.starts_with("!<")) {
        if (tag.size() < 4 || tag.back() != '>') {
            return true; // "!<" never closed
        }
        // Between the brackets URI characters only: "!<a<b>" is no YAML.
        return !std::all_of(tag.begin() + 2, tag.end() - 1, is_uri_character);
    }
    if (tag.empty() || tag.front() != '!') {
        return false;
    }
    if (tag.size() > 1 && tag.back() == '!') {
        return true;
    }
    // A named handle ("!e!x") is declared by a %TAG directive, and a file
    // holding a directive is written as read: here it is undeclared. libyaml
    // takes "_" into a handle's name too ("!a_!!b"), which YAML 1.2 refuses
    // as a suffix holding "!".
    const std::size_t handle_end = tag.find('!', 1);
    if (handle_end != std::string_view::npos && handle_end > 1 &&
        std::all_of(tag.begin() + 1, tag.begin() + static_cast<std::ptrdiff_t>(handle_end),
                    [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_'; })) {
        return true;
    }
    for (const char c : tag.substr(1)) {
        if (!is_ascii_alphanumeric(c) &&
            std::string_view("-%#;/?:@&=+$_.~*'()!").find(c) == std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// An anchor has a name without flow indicators: "&" alone and "&{" are no
// YAML.
bool anchor_refused(std::string_view anchor) {
    return anchor.size() < 2 || anchor.find_first_of(",[]{}") != std::string_view::npos;
}

// The text after an indicator up to its line's end, when it holds
// properties alone (the node stands below): a tag or an anchor refused on
// any node, or two tags or two anchors, are no YAML. False when a value
// stands on the line: its node holds the properties and is judged itself.
bool lone_properties_refused(std::string_view rest) {
    // Most lines hold a value, or nothing, here: no property comes first.
    const std::size_t first = skip_ascii_blanks(rest, 0);
    if (first == rest.size() || (rest[first] != '!' && rest[first] != '&')) {
        return false;
    }
    rest = rest.substr(0, find_comment_start(rest, 0).value_or(rest.size()));
    std::size_t tags = 0;
    std::size_t anchors = 0;
    bool refused = false;
    for (std::size_t at = skip_ascii_blanks(rest, 0); at < rest.size();
         at = skip_ascii_blanks(rest, at)) {
        if (rest[at] != '!' && rest[at] != '&') {
            return false;
        }
        std::size_t end = at;
        while (end < rest.size() && !is_ascii_whitespace(rest[end])) {
            ++end;
        }
        const std::string_view word = rest.substr(at, end - at);
        refused = refused || (word.front() == '!' ? tag_refused(word) : anchor_refused(word));
        (word.front() == '!' ? tags : anchors) += 1;
        at = end;
    }
    return refused || tags > 1 || anchors > 1;
}

// A tag prefix's escapes: "%" and two hex digits each, whose bytes, in the
// text as read, form UTF-8 ("x%C3%A9"; "x%FF" and "x%G1" are no YAML).
bool tag_prefix_escapes_refused(std::string_view prefix) {
    if (tag_escape_refused(prefix)) {
        return true;
    }
    std::string bytes;
    for (std::size_t at = 0; at < prefix.size(); ++at) {
        if (prefix[at] != '%') {
            bytes += prefix[at];
            continue;
        }
        const std::optional<char32_t> byte = decode_hex_escape(prefix.substr(at + 1), 2);
        bytes += static_cast<char>(byte.value_or(0));
        at += 2;
    }
    return !is_valid_utf8(bytes);
}

// What follows a directive's last parameter: nothing, or blanks and, after
// one at least, a comment ("%YAML 1.2 x" and "%YAML 1.2#c" are no YAML).
bool directive_end_refused(std::string_view rest) {
    const std::size_t at = rest.find_first_not_of(" \t");
    return at != std::string_view::npos && (at == 0 || rest[at] != '#');
}

// The word after a directive's name and its blanks, and the text after it;
// an empty word when no blank follows the name or nothing the blanks.
std::pair<std::string_view, std::string_view> directive_parameter(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == 0 || start == std::string_view::npos) {
        return {};
    }
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    return {text.substr(start, end - start), text.substr(end)};
}

// "1.2": digits, a dot, digits, a version YAML readers of the 1.x line read
// (libyaml refuses all but 1.1 and 1.2, and numbers of ten digits).
bool yaml_version_refused(std::string_view version) {
    const std::size_t dot = version.find('.');
    if (dot == std::string_view::npos) {
        return true;
    }
    const std::string_view major = version.substr(0, dot);
    const std::string_view minor = version.substr(dot + 1);
    const auto number = [](std::string_view digits) -> std::optional<unsigned> {
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), is_ascii_digit)) {
            return std::nullopt;
        }
        unsigned value = 0;
        for (const char digit : digits) {
            value = value * 10 + static_cast<unsigned>(digit - '0');
        }
        return value;
    };
    const std::optional<unsigned> major_value = number(major);
    const std::optional<unsigned> minor_value = number(minor);
    return major_value != 1u || !minor_value || (*minor_value != 1 && *minor_value != 2);
}

// A %TAG handle: "!", "!!", or "!" word characters "!".
bool tag_handle_refused(std::string_view handle) {
    if (handle == "!" || handle == "!!") {
        return false;
    }
    return handle.size() < 3 || handle.front() != '!' || handle.back() != '!' ||
           !std::all_of(handle.begin() + 1, handle.end() - 1,
                        [](char c) { return is_ascii_alphanumeric(c) || c == '-'; });
}

// A %TAG prefix: "!" or a URI character other than a flow indicator first,
// URI characters after it.
bool tag_prefix_refused(std::string_view prefix) {
    return prefix.empty() || (prefix.front() != '!' && is_flow_indicator(prefix.front())) ||
           !std::all_of(prefix.begin(), prefix.end(), is_uri_character) ||
           tag_prefix_escapes_refused(prefix);
}

} // namespace

bool yaml_directive_line_refused(std::string_view line) {
    while (!line.empty() && is_line_break_byte(line.back())) {
        line.remove_suffix(1);
    }
    if (line.starts_with("%YAML")) {
        const auto [version, rest] = directive_parameter(line.substr(5));
        return yaml_version_refused(version) || directive_end_refused(rest);
    }
    if (line.starts_with("%TAG")) {
        const auto [handle, after_handle] = directive_parameter(line.substr(4));
        const auto [prefix, rest] = directive_parameter(after_handle);
        return tag_handle_refused(handle) || tag_prefix_refused(prefix) ||
               directive_end_refused(rest);
    }
    return true;
}

bool yaml_marker_properties_refused(std::string_view line) {
    const DocumentMarker found = document_marker_line(line);
    const std::size_t start = skip_ascii_blanks(line, 0);
    if (found.kind != DocumentMarkerKind::Marker || line.substr(start).starts_with("...")) {
        return false;
    }
    return lone_properties_refused(line.substr(found.rest_offset));
}

namespace {

// The tag and the anchor of any node, each an empty span when absent.
struct NodePropertySpans {
    Span tag;
    Span anchor;
};

NodePropertySpans node_properties(const YamlNode& node) {
    if (const auto* scalar = std::get_if<YamlScalar>(&node.payload)) {
        return {scalar_extras(*scalar).tag, scalar_extras(*scalar).anchor};
    }
    if (const auto* sequence = yaml_block_sequence_if(node)) {
        return {sequence->tag, sequence->anchor};
    }
    if (const auto* mapping = yaml_block_mapping_if(node)) {
        return {mapping->tag, mapping->anchor};
    }
    if (const auto* flow_sequence = yaml_flow_sequence_if(node)) {
        return {flow_sequence->tag, flow_sequence->anchor};
    }
    if (const auto* flow_mapping = yaml_flow_mapping_if(node)) {
        return {flow_mapping->tag, flow_mapping->anchor};
    }
    return {};
}

// A node has one tag and one anchor at most: "!a !b x" and "&a &b x" are no
// YAML. The node keeps the last of each, so a property token anywhere
// between those two, or just before them, is a second one, which a rewrite
// would drop.
bool properties_repeated(std::string_view text, const NodePropertySpans& properties, bool in_flow) {
    std::size_t end = 0;
    for (const Span property : {properties.tag, properties.anchor}) {
        if (property.present()) {
            end = std::max<std::size_t>(end, property.end_offset());
        }
    }
    // A node's span may start at its key's line start, so the run is taken
    // from its first property.
    std::size_t begin = end;
    for (const Span property : {properties.tag, properties.anchor}) {
        if (property.present()) {
            begin = std::min<std::size_t>(begin, property.begin_offset());
        }
    }
    if (end <= begin || end > text.size()) {
        return false;
    }
    // The token before, on an earlier line too ("- & &x" over " k: v"),
    // past comments ("!a" over "  #" over "  !b x").
    std::size_t at = begin;
    std::size_t token_end = at;
    for (;;) {
        bool line_break = false;
        while (at > 0 && is_ascii_whitespace(text[at - 1])) {
            line_break = line_break || text[at - 1] == '\n' || text[at - 1] == '\r';
            --at;
        }
        token_end = at;
        while (at > 0 && !is_ascii_whitespace(text[at - 1]) && !is_flow_indicator(text[at - 1])) {
            --at;
        }
        // Only a line above can end in a comment: on the line the walk
        // started from no comment comes before it, so a long line of nodes
        // is not searched again for each one.
        if (!line_break) {
            break;
        }
        // The line of the token's end: the token may be empty, its end at
        // a line break, where a flow indicator ends a comment ("#{").
        const std::size_t line_start =
            token_end == 0 ? 0 : text.find_last_of("\r\n", token_end - 1) + 1;
        const std::optional<std::size_t> comment =
            find_comment_start(text.substr(line_start, token_end - line_start), 0);
        if (!comment || line_start + *comment >= token_end) {
            break;
        }
        at = line_start + *comment;
    }
    // "- !a[]c !b x", "a: &u,A: &x {k: v}": a second property all the same.
    at = property_token_start(text, at, token_end, in_flow);
    if (at < token_end && (text[at] == '!' || text[at] == '&')) {
        const std::size_t line_start = text.find_last_of("\r\n", at) + 1;
        const std::string_view line = text.substr(line_start, token_end - line_start);
        if (!find_comment_start(line, 0).has_value()) {
            return true;
        }
    }
    std::size_t tokens = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if ((text[i] == '!' || text[i] == '&') &&
            (i == begin || is_ascii_whitespace(text[i - 1]))) {
            ++tokens;
        }
    }
    return tokens > static_cast<std::size_t>(properties.tag.present()) +
                        static_cast<std::size_t>(properties.anchor.present());
}

// An anchor defined or an alias used at an offset.
struct NamedPlace {
    std::size_t offset = 0;
    std::string_view name;
    bool alias = false;
};

void add_anchor(std::string_view text, Span anchor, std::vector<NamedPlace>& places) {
    if (anchor.present()) {
        places.push_back(
            NamedPlace{anchor.begin_offset(), span_text(text, anchor).substr(1), false});
    }
}

// The end of the token that begins at `at`: the next blank or flow
// indicator.
std::size_t flow_token_end(std::string_view text, std::size_t at) {
    while (at < text.size() && !is_ascii_whitespace(text[at]) && !is_flow_indicator(text[at])) {
        ++at;
    }
    return at;
}

// Walks a stretch kept as read over the places where a node may begin: a
// line's first text, after "[", "{" and ",", and after "-", "?" and ":"
// followed by a blank, and after a node's tag or anchor. Quoted scalars that
// begin there and comments are passed over. An alias or an anchor without a
// name there, a tag that no tag holds, a second tag or anchor on one node,
// or a node beginning with "@" or "`", is no YAML: returns true.
// Else the anchors and aliases met are added to `places` when given, at
// their offsets in the text; an anchor in a comment or a quoted scalar is
// none.
bool opaque_node_starts_refused(std::string_view text, Span span, std::vector<NamedPlace>* places) {
    const std::string_view stretch = optional_span_text(text, span);
    bool begin = true;
    // The properties met on this line since the last other token: a node
    // takes at most one tag and one anchor ("&a &b x", "!a !b x").
    bool tag_met = false;
    bool anchor_met = false;
    for (std::size_t at = 0; at < stretch.size();) {
        const char c = stretch[at];
        const bool blank_after = at + 1 == stretch.size() || is_ascii_whitespace(stretch[at + 1]);
        if (c != ' ' && c != '\t' && !(begin && (c == '&' || c == '!'))) {
            tag_met = false;
            anchor_met = false;
        }
        if (is_line_break_byte(c)) {
            begin = true;
            ++at;
        } else if (c == ' ' || c == '\t') {
            ++at;
        } else if (c == '#' && (at == 0 || is_ascii_whitespace(stretch[at - 1]))) {
            at = find_line_break(stretch, at);
        } else if (begin && (c == '\'' || c == '"')) {
            const QuoteEnd end = skip_quoted_scalar(stretch, at, c);
            at = end.found ? end.offset + 1 : stretch.size();
            begin = false;
        } else if (begin && (c == '*' || c == '&' || c == '!')) {
            const std::size_t end = flow_token_end(stretch, at + 1);
            if (end == at + 1 && c != '!') {
                return true;
            }
            // A tag no reader takes ("!!", "!a<b") before a block header on
            // a "---" line, which is kept as read. A verbatim tag ("!<a,b>")
            // may hold flow indicators, which end the token early.
            const std::string_view token = stretch.substr(at, end - at);
            if (c == '!' && !token.starts_with("!<") && tag_refused(token)) {
                return true;
            }
            if ((c == '!' && tag_met) || (c == '&' && anchor_met)) {
                return true;
            }
            tag_met = tag_met || c == '!';
            anchor_met = anchor_met || c == '&';
            if ((c == '*' || c == '&') && places != nullptr) {
                places->push_back(NamedPlace{span.begin_offset() + at,
                                             stretch.substr(at + 1, end - at - 1), c == '*'});
            }
            begin = c != '*';
            at = end;
        } else if (begin && (c == '@' || c == '`')) {
            return true;
        } else {
            begin = c == '[' || c == '{' || c == ',' ||
                    ((c == '-' || c == '?' || c == ':') && blank_after);
            ++at;
        }
    }
    return false;
}

// The anchors and aliases of the model in the order of the text.
std::vector<NamedPlace> named_places(std::string_view text, const YamlModel& model) {
    std::vector<NamedPlace> places;
    for (const YamlNode& node : model.nodes) {
        if (const auto* scalar = std::get_if<YamlScalar>(&node.payload)) {
            add_anchor(text, scalar_extras(*scalar).anchor, places);
        } else if (const auto* alias = std::get_if<YamlAlias>(&node.payload)) {
            const std::string_view name = trim_ascii_whitespace(span_text(text, alias->alias));
            places.push_back(NamedPlace{alias->alias.begin_offset(), name.substr(1), true});
        } else if (const auto* sequence = yaml_block_sequence_if(node)) {
            add_anchor(text, sequence->anchor, places);
        } else if (const auto* mapping = yaml_block_mapping_if(node)) {
            add_anchor(text, mapping->anchor, places);
        } else if (const auto* flow_sequence = yaml_flow_sequence_if(node)) {
            add_anchor(text, flow_sequence->anchor, places);
        } else if (const auto* flow_mapping = yaml_flow_mapping_if(node)) {
            add_anchor(text, flow_mapping->anchor, places);
        } else if (std::holds_alternative<YamlOpaque>(node.payload)) {
            opaque_node_starts_refused(text, node.span, &places);
        }
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const NamedPlace& a, const NamedPlace& b) { return a.offset < b.offset; });
    return places;
}

// Marks the nodes that stand inside a flow collection.
std::vector<bool> nodes_in_flow(const YamlNodeList& nodes) {
    std::vector<bool> in_flow(nodes.size() + 1, false);
    const auto mark = [&in_flow](std::uint32_t index) {
        if (index < in_flow.size()) {
            in_flow[index] = true;
        }
    };
    for (const YamlNode& node : nodes) {
        if (const auto* sequence = yaml_flow_sequence_if(node)) {
            for (const std::uint32_t item : sequence->items) {
                mark(item);
            }
        } else if (const auto* mapping = yaml_flow_mapping_if(node)) {
            for (const YamlFlowEntry& entry : mapping->entries) {
                mark(entry.key);
                mark(entry.value);
            }
        }
    }
    return in_flow;
}

// A block scalar takes its indentation from its indicator or else from its
// first line that is not empty; an empty line before that one with more
// spaces ("|" over "  " over " b"), or a later line with text and fewer
// spaces ("|" over "    a" over "  b"), is no YAML, though the parser keeps
// every line right of the parent in the body.
bool block_scalar_line_refused(std::string_view text, const YamlScalarExtras& extras) {
    if (!extras.header || !extras.body.present()) {
        return false;
    }
    const std::string_view body = span_text(text, extras.body);
    std::optional<std::size_t> column;
    if (extras.header->explicit_indent) {
        column = extras.header->indent_column + extras.header->indent_digit;
    }
    std::size_t widest_empty = 0;
    for (std::size_t at = 0; at < body.size();) {
        std::size_t end = find_line_break(body, at);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        const std::string_view line = body.substr(at, end - at);
        const std::size_t spaces = std::min(line.find_first_not_of(' '), line.size());
        if (spaces < line.size() && !is_ascii_whitespace(line[spaces])) {
            if (!column) {
                if (spaces < widest_empty) {
                    return true;
                }
                column = spaces;
            } else if (spaces < *column) {
                return true;
            }
        } else if (!column) {
            widest_empty = std::max(widest_empty, spaces);
        }
        at = end + 1;
    }
    return false;
}

// A node's properties stand apart from its text: inside brackets the reader
// ends a tag or an anchor at a ":" ("[!:` ]", "[!t:x]"), where YAML readers
// take the colon and what follows into the tag, or refuse the text after it.
bool property_glued_to_text(const YamlScalar& scalar) {
    const std::size_t start = scalar.value.begin_offset();
    if (!scalar.value.present() || scalar.value.end_offset() <= start) {
        return false;
    }
    const YamlScalarExtras& extras = scalar_extras(scalar);
    for (const Span property : {extras.tag, extras.anchor}) {
        if (property.present() && property.end_offset() == start) {
            return true;
        }
    }
    return false;
}

bool scalar_refused(std::string_view text, const YamlScalar& scalar, bool in_flow) {
    if (property_glued_to_text(scalar)) {
        return true;
    }
    if (scalar_extras(scalar).header) {
        return block_scalar_line_refused(text, scalar_extras(scalar));
    }
    const std::string_view content = scalar_content(text, scalar);
    if (scalar.style == YamlScalarStyle::Plain) {
        const std::size_t end =
            content.empty()
                ? 0
                : static_cast<std::size_t>(content.data() - text.data()) + content.size();
        const char after = end < text.size() ? text[end] : '\0';
        return plain_start_refused(content, after, in_flow) ||
               (in_flow && flow_plain_holds_bracket(content)) || text_holds_marker_line(content);
    }
    return text_holds_marker_line(content) || quoted_scalar_has_text_after(content) ||
           (scalar.style == YamlScalarStyle::DoubleQuoted && double_quoted_escape_refused(content));
}

// A node's own tag or anchor refused, or a second one before it; `in_flow`
// when the node stands inside a flow collection.
bool node_properties_refused(std::string_view text, const YamlNode& node, bool in_flow) {
    const NodePropertySpans properties = node_properties(node);
    return (properties.tag.present() && tag_refused(span_text(text, properties.tag))) ||
           (properties.anchor.present() && anchor_refused(span_text(text, properties.anchor))) ||
           properties_repeated(text, properties, in_flow);
}

} // namespace

bool yaml_scalar_node_refused(std::string_view text, const YamlNode& node) {
    const auto* scalar = std::get_if<YamlScalar>(&node.payload);
    return scalar != nullptr &&
           (node_properties_refused(text, node, false) || scalar_refused(text, *scalar, false));
}

bool yaml_model_holds_refused_construct(const Source& source, const YamlModel& model) {
    return yaml_nodes_hold_refused_construct(source.text, model.nodes);
}

bool yaml_nodes_hold_refused_construct(std::string_view text, const YamlNodeList& nodes) {
    const std::vector<bool> in_flow = nodes_in_flow(nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const YamlNode& node = nodes[i];
        const bool outermost = !in_flow[i + 1];
        if (node_properties_refused(text, node, in_flow[i + 1])) {
            return true;
        }
        if (const auto* scalar = std::get_if<YamlScalar>(&node.payload)) {
            if (scalar_refused(text, *scalar, !outermost) ||
                comment_is_glued(text, scalar_extras(*scalar).trailing_comment)) {
                return true;
            }
        } else if (const auto* alias = std::get_if<YamlAlias>(&node.payload)) {
            if (alias_has_properties(text, alias->alias, !outermost) ||
                alias_glued_to_colon(text, alias->alias)) {
                return true;
            }
        } else if (const auto* sequence = yaml_block_sequence_if(node)) {
            if (sequence->collapse_hint.present()) {
                return true;
            }
            for (const YamlSequenceItem& item : sequence->items) {
                if (item_collection_after_tab(text, nodes, item) ||
                    trailing_properties_refused(text, item.marker.end_offset(), item.item_line)) {
                    return true;
                }
            }
        } else if (const auto* mapping = yaml_block_mapping_if(node)) {
            if (mapping->collapse_hint.present() || entry_off_its_column(text, *mapping)) {
                return true;
            }
            for (const YamlMappingEntry& entry : mapping->entries) {
                if (entry.colon.present() &&
                    trailing_properties_refused(text, entry.colon.end_offset(), entry.key_line)) {
                    return true;
                }
            }
        } else if (const auto* flow_sequence = yaml_flow_sequence_if(node)) {
            if (comment_is_glued(text, flow_sequence->trailing_comment) ||
                flow_collection_followed_by_text(text, node.span, flow_sequence->text,
                                                 flow_sequence->trailing_comment) ||
                (outermost &&
                 text_holds_marker_line(optional_span_text(text, flow_sequence->text)))) {
                return true;
            }
        } else if (const auto* flow_mapping = yaml_flow_mapping_if(node)) {
            if (comment_is_glued(text, flow_mapping->trailing_comment) ||
                flow_collection_followed_by_text(text, node.span, flow_mapping->text,
                                                 flow_mapping->trailing_comment) ||
                (outermost &&
                 text_holds_marker_line(optional_span_text(text, flow_mapping->text)))) {
                return true;
            }
        } else if (const auto* opaque = std::get_if<YamlOpaque>(&node.payload)) {
            // A bracket closed only past a document marker ("[" over "---"
            // over "a]") makes no node either.
            if (opaque->refused_flow ||
                (!opaque->tab_or_bom && bracket_left_open(span_text(text, node.span))) ||
                (!opaque->tab_or_bom && opaque_node_starts_refused(text, node.span, nullptr)) ||
                text_holds_marker_line(span_text(text, node.span))) {
                return true;
            }
        }
    }
    return false;
}

bool yaml_aliases_name_anchors(const Source& source, const YamlModel& model,
                               std::set<std::string>& anchors) {
    std::vector<std::size_t> document_starts;
    for (const YamlDocumentRecord& record : model.documents) {
        if (record.root != 0 && record.root <= model.nodes.size()) {
            document_starts.push_back(model.nodes[record.root - 1].span.begin_offset());
        }
    }
    std::sort(document_starts.begin(), document_starts.end());
    // Document k holds the places from the start of its root on; the first
    // one goes on from what the caller knows, each later one starts afresh.
    std::size_t document = 1;
    for (const NamedPlace& place : named_places(source.text, model)) {
        const auto next =
            std::upper_bound(document_starts.begin(), document_starts.end(), place.offset);
        const std::size_t current =
            std::max<std::size_t>(static_cast<std::size_t>(next - document_starts.begin()), 1);
        if (current != document) {
            anchors.clear();
            document = current;
        }
        if (!place.alias) {
            anchors.emplace(place.name);
        } else if (!anchors.contains(std::string(place.name))) {
            return false;
        }
    }
    return true;
}

} // namespace tovrin
