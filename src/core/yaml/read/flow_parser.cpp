#include "core/yaml/read/flow_parser.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"

#include <utility>
#include <variant>

namespace tovrin {
namespace {

// The look-ahead of a sequence item rescans text that the item's parse reads
// again; a plain item with an unclosed "[" can make it run far past the item,
// and many such items would make the parse quadratic. Valid collections
// look ahead over each byte at most once, so a parse whose look-ahead reads
// more than this many bytes per byte of text is refused.
constexpr std::size_t kLookAheadBytesPerTextByte = 4;

// Every collection keeps a copy of the trivia inside it, inner collections'
// included, so deep nesting multiplies them. A parse that would copy more
// trivia records than this many per byte of text is refused, which keeps its
// memory linear in the text.
constexpr std::size_t kTriviaCopiesPerTextByte = 8;

bool is_flow_terminator(char c) {
    return c == ',' || c == ']' || c == '}';
}

// Where a "!tag" or "&anchor" token ends.
bool ends_property_token(char c) {
    return is_ascii_whitespace(c) || c == ',' || c == ':' || c == ']' || c == '}';
}

// The tag and anchor read before a node; offsets into the parsed text.
struct FlowProperties {
    std::size_t start = 0; // before the first token: where the node's span starts
    std::optional<ByteRange> tag;
    std::optional<ByteRange> anchor;
    // A second tag or anchor before one node ("!a !b x"): no YAML, and
    // keeping only one of them would lose the other.
    bool repeated = false;
};

enum class FlowKeyEndKind : std::uint8_t {
    Ended = 0,      // ended without a mapping colon
    AtColon = 1,    // ended at a mapping colon
    Unbalanced = 2, // the text ended inside a quote or a bracket
};

struct FlowKeyEnd {
    std::size_t position = 0;
    FlowKeyEndKind kind = FlowKeyEndKind::Ended;
};

// The state of one parse. Every method that returns a node index returns 0
// for a failure, and a failure anywhere fails the whole parse.
class FlowParser {
public:
    FlowParser(std::string_view text, std::size_t base, YamlNodeList& nodes,
               std::vector<std::uint32_t>& flow_collections, const FlowDirectives& directives)
        : text_(text), nodes_(nodes), flow_collections_(flow_collections),
          template_pairs_(directives.template_pairs), last_close_(template_pairs_.size()),
          base_(base), state_(directives.state), templates_active_(directives.templates_active),
          look_ahead_budget_(kLookAheadBytesPerTextByte * text.size()),
          trivia_copy_budget_(kTriviaCopiesPerTextByte * text.size()) {}

    const std::vector<YamlTriviaSpan>& trivia() const { return trivia_; }
    bool at_end() const { return position_ == text_.size(); }

    // A node in value context.
    std::uint32_t parse_flow_node() {
        const FlowProperties properties = read_flow_properties();
        if (properties.repeated) {
            return 0;
        }
        std::uint32_t node = 0;
        if (at_end() || is_flow_terminator(text_[position_])) {
            node = new_empty_scalar_node(properties);
        } else if (is_opening_bracket(text_[position_])) {
            node = parse_nested_collection();
        } else {
            node = scan_flow_scalar(false, properties);
        }
        attach_flow_properties(node, properties);
        return node;
    }

    // White space, line breaks and comments; blank lines and comments become
    // trivia.
    void skip_flow_space() {
        while (position_ < text_.size()) {
            const char c = text_[position_];
            if (c == ' ' || c == '\t' || c == '\f') {
                ++position_;
            } else if (c == '\r' || c == '\n') {
                std::size_t after = position_ + 1;
                if (c == '\r' && after < text_.size() && text_[after] == '\n') {
                    ++after;
                }
                record_blank_line(position_, after);
                position_ = after;
            } else if (c == '#' && (position_ == 0 || is_ascii_whitespace(text_[position_ - 1]))) {
                record_flow_comment();
            } else {
                return;
            }
        }
    }

private:
    char peek(std::size_t position) const {
        return position < text_.size() ? text_[position] : '\0';
    }

    // The character at the position is followed by white space, a flow
    // terminator or the end of the text.
    bool followed_by_separator(std::size_t position) const {
        const std::size_t next = position + 1;
        return next >= text_.size() || is_ascii_whitespace(text_[next]) ||
               is_flow_terminator(text_[next]);
    }

    // A "?" glued to the "," or closing bracket after it ("[a,?]", "{?}"):
    // YAML wants a blank after a key indicator, and a plain scalar inside
    // brackets does not begin with "?" before a flow indicator, so the text
    // is no YAML.
    bool key_indicator_glued(std::size_t position) const {
        return text_[position] == '?' && position + 1 < text_.size() &&
               is_flow_terminator(text_[position + 1]);
    }

    Span span_of(std::size_t start, std::size_t end) const {
        return new_span(base_ + start, base_ + end);
    }

    Span optional_span_of(const std::optional<ByteRange>& range) const {
        return range ? span_of(range->start, range->end) : Span{};
    }

    std::string_view text_of(ByteRange range) const {
        return text_.substr(range.start, range.end - range.start);
    }

    // Records the line that ends with the break at break_start as a blank
    // line when it holds nothing but white space. Only the white space just
    // before the break is read, so each byte is looked at once.
    void record_blank_line(std::size_t break_start, std::size_t after_break) {
        std::size_t line_start = break_start;
        while (line_start > 0 && is_ascii_whitespace(text_[line_start - 1]) &&
               text_[line_start - 1] != '\r' && text_[line_start - 1] != '\n') {
            --line_start;
        }
        if (line_start == 0 || text_[line_start - 1] == '\r' || text_[line_start - 1] == '\n') {
            trivia_.push_back(
                YamlTriviaSpan{span_of(line_start, after_break), YamlTriviaKind::Blank});
        }
    }

    // The comment at the position, to the end of its line without the break.
    void record_flow_comment() {
        std::size_t end = position_;
        while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') {
            ++end;
        }
        trivia_.push_back(YamlTriviaSpan{span_of(position_, end), YamlTriviaKind::Comment});
        position_ = end;
    }

    // Where the template expression that opens at the position ends, or the
    // position itself when none opens there. An opening delimiter counts only
    // when its closing one occurs later in the text; the last occurrence of
    // each closing delimiter is found once, so a text full of opening
    // delimiters that never close is not searched again and again.
    std::size_t skip_flow_template(std::size_t position) {
        if (!templates_active_) {
            return position;
        }
        const std::string_view rest = text_.substr(position);
        for (std::size_t i = 0; i < template_pairs_.size(); ++i) {
            const DelimiterPair& pair = template_pairs_[i];
            if (pair.open.empty() || pair.close.empty() || !rest.starts_with(pair.open)) {
                continue;
            }
            if (!last_close_[i]) {
                last_close_[i] = text_.rfind(pair.close);
            }
            const std::size_t from = position + pair.open.size();
            if (*last_close_[i] == std::string_view::npos || *last_close_[i] < from) {
                continue;
            }
            return text_.find(pair.close, from) + pair.close.size();
        }
        return position;
    }

    // Where a scan goes on after the byte at p when that byte lies inside a
    // quote or opens a template expression; p itself when the byte is to be
    // looked at.
    std::size_t step_over_quote_or_template(QuoteScan& scan, std::size_t p) {
        if (scan.quote != 0) {
            return scan.step_in_quote(text_, p) + 1;
        }
        return skip_flow_template(p);
    }

    void spend_look_ahead(std::size_t bytes) { look_ahead_spent_ += bytes; }

    bool look_ahead_exhausted() const { return look_ahead_spent_ > look_ahead_budget_; }

    // Tag and anchor tokens at the position, with white space and comments
    // before and after each.
    FlowProperties read_flow_properties() {
        skip_flow_space();
        FlowProperties properties{position_, std::nullopt, std::nullopt};
        while (position_ < text_.size() && (text_[position_] == '!' || text_[position_] == '&')) {
            const std::size_t start = position_;
            while (position_ < text_.size() && !ends_property_token(text_[position_])) {
                ++position_;
            }
            std::optional<ByteRange>& slot =
                text_[start] == '!' ? properties.tag : properties.anchor;
            properties.repeated = properties.repeated || slot.has_value();
            slot = ByteRange{start, position_};
            skip_flow_space();
        }
        return properties;
    }

    // Moves the node's span (and a collection's text span) back to the
    // properties' start and stores them; aliases keep no properties.
    void attach_flow_properties(std::uint32_t node, const FlowProperties& properties) {
        if (node == 0 || (!properties.tag && !properties.anchor)) {
            return;
        }
        YamlNode& record = nodes_[node - 1];
        record.span = span_with_start(record.span, base_ + properties.start);
        const Span tag = optional_span_of(properties.tag);
        const Span anchor = optional_span_of(properties.anchor);
        if (auto* scalar = std::get_if<YamlScalar>(&record.payload)) {
            set_scalar_tag(*scalar, tag);
            set_scalar_anchor(*scalar, anchor);
        } else if (auto* sequence = yaml_flow_sequence_if(record)) {
            sequence->tag = tag;
            sequence->anchor = anchor;
            sequence->text = span_with_start(sequence->text, base_ + properties.start);
        } else if (auto* mapping = yaml_flow_mapping_if(record)) {
            mapping->tag = tag;
            mapping->anchor = anchor;
            mapping->text = span_with_start(mapping->text, base_ + properties.start);
        }
    }

    // Gives a collection a copy of the trivia recorded since `from`; false
    // when the copies would exceed the parse's budget.
    bool attach_flow_trivia(std::vector<YamlTriviaSpan>& trivia, bool& has_trivia,
                            std::size_t from) {
        if (trivia_.size() == from) {
            return true;
        }
        trivia_copies_ += trivia_.size() - from;
        if (trivia_copies_ > trivia_copy_budget_) {
            return false;
        }
        trivia.assign(trivia_.begin() + static_cast<std::ptrdiff_t>(from), trivia_.end());
        has_trivia = true;
        return true;
    }

    std::uint32_t append(YamlNode node) { return append_yaml_node(nodes_, std::move(node)); }

    // A plain or quoted scalar, or an alias, over [start, end) trimmed; 0 when
    // nothing but white space is there.
    std::uint32_t new_flow_scalar_node(std::size_t start, std::size_t end,
                                       const FlowProperties& properties) {
        const ByteRange trimmed = trim_span(text_, start, end);
        if (trimmed.start == trimmed.end) {
            return 0;
        }
        const std::string_view value = text_of(trimmed);
        if (value.front() == '*' && is_alias_value(value)) {
            YamlAlias alias;
            alias.alias = span_of(trimmed.start, trimmed.end);
            return append(new_yaml_node(std::move(alias), base_ + properties.start,
                                        base_ + trimmed.end, {}, state_));
        }
        YamlScalar scalar;
        scalar.value = span_of(trimmed.start, trimmed.end);
        scalar.style = value.front() == '\''  ? YamlScalarStyle::SingleQuoted
                       : value.front() == '"' ? YamlScalarStyle::DoubleQuoted
                                              : YamlScalarStyle::Plain;
        set_scalar_tag(scalar, optional_span_of(properties.tag));
        set_scalar_anchor(scalar, optional_span_of(properties.anchor));
        scalar.core_type = properties.tag ? check_core_tag(value, text_of(*properties.tag))
                                          : check_core_tag(value, std::nullopt);
        return append_rendered_scalar(std::move(scalar), properties.start, trimmed.end);
    }

    // An empty scalar at the position.
    std::uint32_t new_empty_scalar_node(const FlowProperties& properties) {
        YamlScalar scalar;
        scalar.value = span_of(position_, position_);
        set_scalar_tag(scalar, optional_span_of(properties.tag));
        set_scalar_anchor(scalar, optional_span_of(properties.anchor));
        if (!properties.tag) {
            scalar.core_type = YamlCoreType::Null;
        } else {
            const std::string_view tag = text_of(*properties.tag);
            scalar.core_type = tag == "!!str"    ? YamlCoreType::String
                               : tag == "!!null" ? YamlCoreType::Null
                                                 : YamlCoreType::Other;
        }
        return append_rendered_scalar(std::move(scalar), properties.start, position_);
    }

    std::uint32_t append_rendered_scalar(YamlScalar scalar, std::size_t start, std::size_t end) {
        YamlNode node = new_yaml_node(std::move(scalar), base_ + start, base_ + end, {}, state_);
        node.plan.kind = RenderPlanKind::Rendered;
        node.plan.style = RenderStyle::RenderedScalar;
        return append(std::move(node));
    }

    // A scalar from the position up to a flow terminator (or, for a key, a
    // ":"), a comment or the end of the text. Quoted runs and template
    // expressions inside it are taken whole; a comment is recorded and ends
    // the scalar.
    std::uint32_t scan_flow_scalar(bool key, const FlowProperties& properties) {
        const std::size_t start = position_;
        QuoteScan scan;
        std::size_t p = start;
        while (p < text_.size()) {
            if (const std::size_t next = step_over_quote_or_template(scan, p); next != p) {
                p = next;
                continue;
            }
            const char c = text_[p];
            if (c == '#' && (p == start || is_ascii_whitespace(text_[p - 1]))) {
                position_ = p;
                record_flow_comment();
                return new_flow_scalar_node(start, p, properties);
            }
            if (is_flow_terminator(c) || (key && c == ':')) {
                position_ = p;
                return new_flow_scalar_node(start, p, properties);
            }
            // Only a quote that starts the scalar opens a quoted one; inside
            // a plain scalar ("it's") a quote is an ordinary character.
            if (is_quote(c) && p == start) {
                scan.quote = c;
            }
            ++p;
        }
        if (scan.quote != 0) {
            return 0; // the text ends inside a quote
        }
        position_ = text_.size();
        return new_flow_scalar_node(start, position_, properties);
    }

    // Where a plain key that starts at `start` ends. Nothing when the
    // look-ahead budget is spent.
    std::optional<FlowKeyEnd> scan_flow_key_end(std::size_t start) {
        QuoteScan scan;
        std::size_t p = start;
        std::optional<FlowKeyEnd> end;
        while (p < text_.size()) {
            if (const std::size_t next = step_over_quote_or_template(scan, p); next != p) {
                p = next;
                continue;
            }
            const char c = text_[p];
            if (is_closing_bracket(c) || c == ',') {
                if (scan.depth == 0) {
                    end = FlowKeyEnd{p, FlowKeyEndKind::Ended};
                    break;
                }
                if (c != ',') {
                    --scan.depth;
                }
            } else if (c == ':' && scan.depth == 0 && followed_by_separator(p)) {
                end = FlowKeyEnd{p, FlowKeyEndKind::AtColon};
                break;
            } else if (c == '#' && scan.depth == 0 &&
                       (p == start || is_ascii_whitespace(text_[p - 1]))) {
                end = FlowKeyEnd{p, FlowKeyEndKind::Ended};
                break;
            } else if (is_quote(c) && flow_quote_opens_at(text_, p, start, scan.closed_at)) {
                scan.quote = c;
            } else if (is_opening_bracket(c)) {
                ++scan.depth; // a flow indicator, also inside a plain word
            }
            ++p;
        }
        if (!end) {
            const bool open = scan.quote != 0 || scan.depth > 0;
            end =
                FlowKeyEnd{text_.size(), open ? FlowKeyEndKind::Unbalanced : FlowKeyEndKind::Ended};
        }
        spend_look_ahead(end->position - start);
        if (look_ahead_exhausted()) {
            return std::nullopt;
        }
        return end;
    }

    // A node in key context.
    std::uint32_t parse_flow_key() {
        const FlowProperties properties = read_flow_properties();
        if (properties.repeated) {
            return 0;
        }
        std::uint32_t node = 0;
        const char c = peek(position_);
        if (at_end() || is_flow_terminator(c) || (c == ':' && followed_by_separator(position_))) {
            node = new_empty_scalar_node(properties);
        } else if (is_quote(c)) {
            // A quoted key ends at its colon, or where the entry ends when it
            // has no value.
            node = scan_flow_scalar(true, properties);
        } else if (is_opening_bracket(c)) {
            node = parse_nested_collection();
        } else {
            const std::size_t start = position_;
            const std::optional<FlowKeyEnd> end = scan_flow_key_end(start);
            if (!end || end->kind == FlowKeyEndKind::Unbalanced) {
                return 0;
            }
            position_ = end->position;
            node = new_flow_scalar_node(start, position_, properties);
        }
        attach_flow_properties(node, properties);
        return node;
    }

    // "[" or "{" at the position, one level deeper.
    std::uint32_t parse_nested_collection() {
        if (depth_ == kMaxFlowNesting) {
            return 0;
        }
        ++depth_;
        const std::uint32_t node =
            text_[position_] == '[' ? parse_flow_sequence() : parse_flow_mapping();
        --depth_;
        return node;
    }

    // The value of a pair after its key: after ":", a node or an empty scalar
    // before a terminator; without ":", an empty scalar at the position. An
    // implicit key (no "?"), which starts at `implicit_key`, stands on the
    // line of its ":", its properties included: YAML readers refuse one over
    // several lines ("{a\n b: c}", "[a\n : c]", "{!t\n a: c}").
    std::uint32_t parse_pair_value(std::optional<std::size_t> implicit_key) {
        skip_flow_space();
        if (peek(position_) != ':') {
            return new_empty_scalar_node(FlowProperties{position_, std::nullopt, std::nullopt});
        }
        if (implicit_key && key_spans_lines(*implicit_key)) {
            return 0;
        }
        ++position_;
        skip_flow_space();
        if (at_end() || is_flow_terminator(text_[position_])) {
            return new_empty_scalar_node(FlowProperties{position_, std::nullopt, std::nullopt});
        }
        return parse_flow_node();
    }

    std::uint64_t node_end(std::uint32_t node) const { return nodes_[node - 1].span.end; }

    // A flow mapping entry from `start` (relative) to the end of its value.
    YamlFlowEntry new_flow_entry(std::size_t start, std::uint32_t key, std::uint32_t value,
                                 bool explicit_key) const {
        return YamlFlowEntry{key, new_span(base_ + start, node_end(value)), value, explicit_key};
    }

    // A single pair written as a sequence item, without braces; it keeps the
    // trivia recorded since `trivia_from`.
    std::uint32_t new_pair_mapping(std::size_t start, std::uint32_t key, std::uint32_t value,
                                   bool explicit_key, std::size_t trivia_from) {
        const YamlFlowEntry entry = new_flow_entry(start, key, value, explicit_key);
        YamlFlowMapping mapping;
        mapping.entries = {entry};
        mapping.text = entry.entry;
        mapping.braces = false;
        return close_collection(std::move(mapping), entry.entry.begin_offset(), entry.entry.end,
                                trivia_from);
    }

    // Appends a finished flow collection, registers it and gives it its trivia.
    template <typename Collection>
    std::uint32_t close_collection(Collection collection, std::uint64_t start, std::uint64_t end,
                                   std::size_t trivia_from) {
        if (!attach_flow_trivia(collection.trivia, collection.has_trivia, trivia_from)) {
            return 0;
        }
        const std::uint32_t node =
            append(new_yaml_node(std::move(collection), start, end, {}, state_));
        flow_collections_.push_back(node);
        return node;
    }

    // After an item or entry: "," continues (a closing bracket may follow it),
    // the closing bracket ends the collection. Answers whether the collection
    // closed, or nothing when anything else stands there.
    std::optional<bool> read_separator(char closing) {
        skip_flow_space();
        if (at_end()) {
            return std::nullopt;
        }
        if (text_[position_] == closing) {
            ++position_;
            return true;
        }
        if (text_[position_] != ',') {
            return std::nullopt;
        }
        ++position_;
        skip_flow_space();
        if (peek(position_) == closing) {
            ++position_;
            return true;
        }
        return false;
    }

    // Past white space and "!" and "&" tokens, without recording anything.
    std::size_t look_past_properties(std::size_t p) {
        const std::size_t start = p;
        while (true) {
            p = skip_ascii_blanks(text_, p);
            if (p >= text_.size() || (text_[p] != '!' && text_[p] != '&')) {
                break;
            }
            while (p < text_.size() && !ends_property_token(text_[p])) {
                ++p;
            }
        }
        spend_look_ahead(p - start);
        return p;
    }

    // The closing quote of the quoted scalar at `quote` exists and a ":"
    // follows it after white space.
    bool quoted_key_follows(std::size_t quote) {
        const QuoteEnd end = skip_quoted_scalar(text_, quote, text_[quote]);
        spend_look_ahead(end.offset - quote);
        return end.found && peek(skip_ascii_blanks(text_, end.offset + 1)) == ':';
    }

    // Whether a line break stands between `start` and the ":" at the
    // position. A key nested in keys is searched once per level, hence the
    // budget.
    bool key_spans_lines(std::size_t start) {
        spend_look_ahead(position_ - start);
        return look_ahead_exhausted() || holds_line_break(text_.substr(start, position_ - start));
    }

    // One item of a flow sequence at the position: a node, or a single pair
    // written without braces.
    std::uint32_t parse_sequence_item() {
        const std::size_t start = position_;
        const std::size_t trivia_from = trivia_.size();
        if (key_indicator_glued(position_)) {
            return 0;
        }
        if (text_[position_] == '?' && followed_by_separator(position_)) {
            ++position_;
            const std::uint32_t key = parse_flow_key();
            const std::uint32_t value = key == 0 ? 0 : parse_pair_value(std::nullopt);
            return value == 0 ? 0 : new_pair_mapping(start, key, value, true, trivia_from);
        }
        const std::size_t next = look_past_properties(position_);
        const char c = peek(next);
        std::uint32_t key = 0;
        if (is_opening_bracket(c)) {
            const std::uint32_t item = parse_flow_node();
            skip_flow_space();
            if (item == 0 || peek(position_) != ':') {
                return item;
            }
            key = item;
        } else if ((is_quote(c) && quoted_key_follows(next)) ||
                   (c == ':' && followed_by_separator(next))) {
            key = parse_flow_key();
        } else if (next < text_.size()) {
            const std::optional<FlowKeyEnd> end = scan_flow_key_end(next);
            if (!end) {
                return 0;
            }
            if (end->kind != FlowKeyEndKind::AtColon) {
                return parse_flow_node();
            }
            const FlowProperties properties = read_flow_properties();
            if (properties.repeated) {
                return 0;
            }
            internal_check(position_ <= end->position, "flow key properties run past its colon");
            key = new_flow_scalar_node(position_, end->position, properties);
            position_ = end->position;
        } else {
            return parse_flow_node();
        }
        const std::uint32_t value = key == 0 ? 0 : parse_pair_value(start);
        return value == 0 ? 0 : new_pair_mapping(start, key, value, false, trivia_from);
    }

    // Past the opening bracket and the space after it; true when the closing
    // bracket follows at once, which is then taken too.
    bool open_collection(char closing) {
        ++position_;
        skip_flow_space();
        if (peek(position_) != closing) {
            return false;
        }
        ++position_;
        return true;
    }

    std::uint32_t parse_flow_sequence() {
        const std::size_t open = position_;
        const std::size_t trivia_from = trivia_.size();
        std::vector<std::uint32_t> items;
        bool closed = open_collection(']');
        while (!closed) {
            skip_flow_space();
            // An item written as nothing ("[a, , b]") is no YAML.
            const std::uint32_t item =
                at_end() || peek(position_) == ',' ? 0 : parse_sequence_item();
            if (item == 0 || look_ahead_exhausted()) {
                return 0;
            }
            items.push_back(item);
            const std::optional<bool> separator = read_separator(']');
            if (!separator) {
                return 0;
            }
            closed = *separator;
        }
        YamlFlowSequence sequence;
        sequence.text = span_of(open, position_);
        items.shrink_to_fit();
        sequence.items = std::move(items);
        return close_collection(std::move(sequence), base_ + open, base_ + position_, trivia_from);
    }

    std::uint32_t parse_flow_mapping() {
        const std::size_t open = position_;
        const std::size_t trivia_from = trivia_.size();
        std::vector<YamlFlowEntry> entries;
        bool closed = open_collection('}');
        while (!closed) {
            skip_flow_space();
            // An entry written as nothing ("{a: 1, , b: 2}") is no YAML.
            if (peek(position_) == ',') {
                return 0;
            }
            const std::size_t start = position_;
            if (key_indicator_glued(position_)) {
                return 0;
            }
            const bool explicit_key = peek(position_) == '?' && followed_by_separator(position_);
            if (explicit_key) {
                ++position_;
            }
            const std::uint32_t key = parse_flow_key();
            const std::uint32_t value =
                key == 0 ? 0
                         : parse_pair_value(explicit_key ? std::nullopt
                                                         : std::optional<std::size_t>(start));
            if (value == 0) {
                return 0;
            }
            entries.push_back(new_flow_entry(start, key, value, explicit_key));
            const std::optional<bool> separator = read_separator('}');
            if (!separator) {
                return 0;
            }
            closed = *separator;
        }
        YamlFlowMapping mapping;
        entries.shrink_to_fit();
        mapping.entries = std::move(entries);
        mapping.text = span_of(open, position_);
        return close_collection(std::move(mapping), base_ + open, base_ + position_, trivia_from);
    }

    std::vector<YamlTriviaSpan> trivia_; // every comment and blank line so far, in order
    std::string_view text_;              // from the opening bracket to the trimmed end
    YamlNodeList& nodes_;
    std::vector<std::uint32_t>& flow_collections_;
    std::span<const DelimiterPair> template_pairs_;
    // Per template pair: the last occurrence of its closing delimiter (npos
    // for none), found when it is first needed.
    std::vector<std::optional<std::size_t>> last_close_;
    std::size_t base_ = 0; // source offset of the text's first byte
    std::size_t position_ = 0;
    std::uint32_t state_ = 0;
    bool templates_active_ = false;
    std::size_t depth_ = 0; // collections open at the position
    std::size_t look_ahead_spent_ = 0;
    std::size_t look_ahead_budget_ = 0;
    std::size_t trivia_copies_ = 0;
    std::size_t trivia_copy_budget_ = 0;
};

} // namespace

std::uint32_t flow_node_from_span(std::string_view source_text, YamlNodeList& nodes,
                                  std::vector<std::uint32_t>& flow_collections,
                                  const FlowDirectives& directives, const FlowValueRanges& ranges) {
    flow_collections.clear();
    const ByteRange content = trim_span(source_text, ranges.content.start, ranges.content.end);
    if (content.start == content.end || !is_opening_bracket(source_text[content.start])) {
        return 0;
    }
    const NodeProperties properties =
        split_node_properties(source_text, ranges.value.start, ranges.value.end);
    const std::size_t node_count = nodes.size();

    FlowParser parser(range_text(source_text, content.start, content.end), content.start, nodes,
                      flow_collections, directives);
    const std::uint32_t root = parser.parse_flow_node();
    if (root != 0) {
        parser.skip_flow_space();
    }
    const bool collection =
        root != 0 && (yaml_node_kind(nodes[root - 1]) == YamlNodeKind::FlowSequence ||
                      yaml_node_kind(nodes[root - 1]) == YamlNodeKind::FlowMapping);
    if (!collection || !parser.at_end()) {
        nodes.truncate(node_count);
        flow_collections.clear();
        return 0;
    }

    YamlNode& node = nodes[root - 1];
    node.span = new_span(ranges.node.start, ranges.node.end);
    const auto set_root_fields = [&](auto& payload) {
        payload.text = new_span(ranges.value.start, ranges.value.end);
        payload.tag =
            properties.tag ? new_span(properties.tag->start, properties.tag->end) : Span{};
        payload.anchor =
            properties.anchor ? new_span(properties.anchor->start, properties.anchor->end) : Span{};
        payload.trailing_comment =
            ranges.trailing_comment
                ? new_span(ranges.trailing_comment->start, ranges.trailing_comment->end)
                : Span{};
        payload.has_trivia = !parser.trivia().empty();
    };
    if (auto* sequence = yaml_flow_sequence_if(node)) {
        set_root_fields(*sequence);
    } else {
        set_root_fields(yaml_flow_mapping(node));
    }
    return root;
}

} // namespace tovrin
