#include "core/yaml/read/block_parser.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/yaml/plan/entry_plan.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/read/block_mapping.h"
#include "core/yaml/read/block_scalar.h"
#include "core/yaml/read/block_sequence.h"
#include "core/yaml/read/bracket_memo.h"
#include "core/yaml/read/flow_value.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/read/scalar_value.h"
#include "core/yaml/read/scan.h"
#include "core/yaml/read/trivia.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tovrin {

std::string_view yaml_line_content(const YamlPlanContext& context, std::size_t line_index) {
    return line_content_text(*context.source, line_index);
}

std::optional<std::size_t> line_mapping_colon(YamlPlanContext& context, std::size_t line_index,
                                              std::size_t column) {
    YamlColonMemo& memo = context.colon_memo;
    if (memo.line != line_index || memo.column != column) {
        const std::optional<std::optional<std::size_t>> known =
            context.line_colons.find(line_index, column);
        memo.colon =
            known ? *known : find_mapping_colon(yaml_line_content(context, line_index), column);
        memo.line = line_index;
        memo.column = column;
    }
    return memo.colon;
}

std::size_t yaml_line_start(const YamlPlanContext& context, std::size_t line_index) {
    internal_check(line_index < context.source->lines.size(), "YAML line index out of range");
    return context.source->lines[line_index].start;
}

std::size_t yaml_line_end(const YamlPlanContext& context, std::size_t line_index) {
    internal_check(line_index < context.source->lines.size(), "YAML line index out of range");
    return context.source->lines[line_index].line().end_offset();
}

std::size_t yaml_line_of_offset(const YamlPlanContext& context, std::size_t offset) {
    const std::vector<LineRecord>& lines = context.source->lines;
    std::size_t low = 0;
    std::size_t high = lines.size();
    // The last line that starts at or before the offset.
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (lines[middle].start <= offset) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

bool is_tab_indented(std::string_view content) {
    const std::size_t column = skip_bom_and_indent(content).content_column;
    return column < content.size() && content[column] == '\t';
}

bool indicator_at(std::string_view content, std::size_t position, char indicator) {
    return position < content.size() && content[position] == indicator &&
           (position + 1 == content.size() || is_ascii_whitespace(content[position + 1]));
}

std::size_t flow_scan_limit(YamlPlanContext& context, std::size_t line_index, std::size_t offset) {
    return flow_bracket_scan_limit(*context.source, context.bracket_memo, line_index, context.limit,
                                   offset);
}

std::uint32_t push_yaml_node(YamlPlanContext& context, YamlNode node) {
    const std::uint32_t index = append_yaml_node(context.model.nodes, std::move(node));
    // Children are appended before their parents, so each node is planned
    // after everything it holds, and a block collection's entries are then
    // planned in its own context.
    if (context.plan_while_parsing) {
        choose_render_plan(context, index);
        plan_entries_while_parsing(context, index);
    }
    return index;
}

YamlNodeResult push_empty_scalar(YamlPlanContext& context, std::uint64_t start, std::uint64_t end,
                                 std::uint64_t offset) {
    const std::uint32_t state = directive_state_for_target(context.tracker, context.document,
                                                           DirectiveTargetKind::YamlScalar);
    if (context.document.states[state].formatter) {
        return unexpected(embedded_formatter_target_error(context, state, offset));
    }
    YamlScalar scalar;
    scalar.value = new_span(offset, offset);
    scalar.core_type = YamlCoreType::Null;
    return push_yaml_node(context, new_yaml_node(std::move(scalar), start, end, {}, state));
}

std::uint32_t push_empty_node(YamlPlanContext& context, std::uint64_t start, std::uint64_t end) {
    return push_yaml_node(context, new_yaml_node(YamlEmpty{}, start, end, {}, 0));
}

void give_back_trivia(YamlPlanContext& context, std::vector<YamlTriviaSpan> list) {
    if (list.empty()) {
        return;
    }
    list.insert(list.end(), std::make_move_iterator(context.pending_trivia.begin()),
                std::make_move_iterator(context.pending_trivia.end()));
    context.pending_trivia = std::move(list);
}

bool holds_kind(const std::vector<YamlTriviaSpan>& trivia, YamlTriviaKind kind) {
    return std::any_of(trivia.begin(), trivia.end(),
                       [kind](const YamlTriviaSpan& item) { return item.kind == kind; });
}

std::uint64_t node_end_of(const YamlPlanContext& context, std::uint32_t node) {
    return context.model.nodes[node - 1].span.end_offset();
}

bool line_has_tab_indent(const YamlPlanContext& context) {
    return context.tab_indented_lines && context.cursor < context.limit &&
           is_tab_indented(yaml_line_content(context, context.cursor));
}

YamlNestingLevel::YamlNestingLevel(YamlPlanContext& context) : context_(context) {
    ++context_.nesting_depth;
}

YamlNestingLevel::~YamlNestingLevel() {
    --context_.nesting_depth;
}

bool YamlNestingLevel::too_deep() const {
    return context_.nesting_depth > kMaxYamlNestingDepth;
}

std::uint32_t push_too_deep_node(YamlPlanContext& context, std::uint64_t start, std::size_t column,
                                 YamlDeepShape shape, std::vector<YamlTriviaSpan> pending) {
    std::size_t last = context.cursor;
    for (std::size_t line = context.cursor + 1; line < context.limit; ++line) {
        const std::string_view content = yaml_line_content(context, line);
        const std::size_t first = skip_ascii_blanks(content, 0);
        if (first == content.size() || content[first] == '#') {
            continue; // taken only when a later line of the construct follows
        }
        if (document_marker_line(content).kind != DocumentMarkerKind::NotMarker) {
            break;
        }
        const std::size_t line_column = skip_bom_and_indent(content).content_column;
        bool goes_on = line_column > column || is_tab_indented(content);
        if (!goes_on && line_column == column) {
            const bool item = indicator_at(content, column, '-');
            const bool key = !item && (indicator_at(content, column, '?') ||
                                       indicator_at(content, column, ':') ||
                                       find_mapping_colon(content, column).has_value());
            goes_on = shape == YamlDeepShape::Items  ? item
                      : shape == YamlDeepShape::Keys ? key
                                                     : !item && !key;
        }
        if (!goes_on) {
            break;
        }
        last = line;
    }
    context.cursor = last + 1;
    // The stretch takes the directives waiting for it, as any stretch kept as
    // written does, so that they do not fall to a later node; whatever they
    // ask, the stretch is written as read.
    const std::uint32_t state = directive_state_for_target(context.tracker, context.document,
                                                           DirectiveTargetKind::KeptAsWritten);
    return push_yaml_node(context,
                          new_yaml_node(YamlOpaque{false}, start, yaml_line_end(context, last),
                                        store_yaml_trivia(context.model, pending), state));
}

namespace {

// Whether a construct of brackets opened on the node's line runs over
// several lines: the scan reads quoted runs (a backslash escapes inside
// double quotes), counts brackets outside them and ends a line's scan at a
// comment ("#" after a blank, or at the scan's start); the state carries over from
// line to line. Answers the construct's last line, if it runs over several.
struct BracketScan {
    QuoteScan state;

    // Scans one line; true when a closing bracket brings the depth back to 0
    // (asked only on the lines after the node's).
    bool line(std::string_view content, std::size_t from, bool stop_at_close) {
        for (std::size_t i = from; i < content.size(); ++i) {
            if (state.quote != 0) {
                i = state.step_in_quote(content, i);
                continue;
            }
            const char c = content[i];
            // A comment ends the line's scan: brackets in it are no brackets.
            // Inside brackets too, only a "#" after a blank starts one: the
            // flow parser reads "[x (#5)]" as one item, and the emitter
            // writes such items into flow collections.
            if (c == '#' && (i == from || is_ascii_whitespace(content[i - 1]))) {
                state.end_line(content, i, from);
                return false;
            }
            const std::size_t before = state.depth;
            state.step_outside(content, i, from);
            if (stop_at_close && before == 1 && state.depth == 0 && is_closing_bracket(c)) {
                return true;
            }
        }
        state.end_line(content, content.size(), from);
        return false;
    }
};

std::optional<std::size_t> multi_line_bracket_construct(const YamlPlanContext& context,
                                                        std::size_t column) {
    BracketScan scan;
    scan.line(yaml_line_content(context, context.cursor), column, false);
    if (scan.state.depth == 0) {
        return std::nullopt;
    }
    std::size_t line = context.cursor + 1;
    for (; line < context.limit; ++line) {
        if (scan.line(yaml_line_content(context, line), 0, true)) {
            return line;
        }
    }
    return line - 1;
}

// The position of the value after the indicator of the line (whose content
// is `content`): after "- ", after a mapping colon, or after a ":" at the
// column.
std::optional<std::size_t> value_position(YamlPlanContext& context, std::size_t line,
                                          std::string_view content, std::size_t column) {
    if (indicator_at(content, column, '-')) {
        return skip_ascii_blanks(content, column + 1);
    }
    if (const std::optional<std::size_t> colon = line_mapping_colon(context, line, column)) {
        return skip_ascii_blanks(content, *colon + 1);
    }
    if (indicator_at(content, column, ':')) {
        return skip_ascii_blanks(content, column + 1);
    }
    return std::nullopt;
}

// The shape of a line for a construct nested too deeply.
YamlDeepShape shape_of_line(std::string_view content, std::size_t column) {
    if (indicator_at(content, column, '-')) {
        return YamlDeepShape::Items;
    }
    if (indicator_at(content, column, '?') || indicator_at(content, column, ':') ||
        find_mapping_colon(content, column)) {
        return YamlDeepShape::Keys;
    }
    return YamlDeepShape::Text;
}

// A block scalar on a "---" line, properties allowed before its header: the
// root is the rest of the document, from the value on, kept as read. Its body
// may stand at any column down to 0, which the block scalar reader does not
// take, and only a marker line at column 0 ends it.
// Whether the body of a block scalar on a "---" line, lines `first` to
// `end` (exclusive) before the next marker, holds text after the scalar has
// ended: its indentation is the header's digit (as libyaml reads it at the
// root; YAML 1.2 takes one column less) or that of its first line with
// text, a line left of it ends the scalar, and after the end only comment
// lines may follow ("--- >" over " a" over "b" is no YAML).
bool marker_block_scalar_has_text_after(const YamlPlanContext& context, std::string_view header,
                                        std::size_t first, std::size_t end) {
    std::optional<std::size_t> indent;
    const std::size_t digit = header.find_first_of("123456789");
    const std::size_t comment = header.find('#');
    if (digit != std::string_view::npos && digit < comment) {
        indent = static_cast<std::size_t>(header[digit] - '0');
    }
    bool ended = false;
    for (std::size_t line = first; line < end; ++line) {
        const std::string_view content = yaml_line_content(context, line);
        const std::size_t spaces = std::min(content.find_first_not_of(' '), content.size());
        const std::size_t text = content.find_first_not_of(" \t\r\n");
        if (text == std::string_view::npos) {
            continue;
        }
        if (!indent) {
            indent = spaces;
        } else if (spaces < *indent) {
            ended = true;
        }
        if (ended && content[text] != '#') {
            return true;
        }
    }
    return false;
}

YamlNodeResult block_scalar_on_marker_line(YamlPlanContext& context, std::size_t start,
                                           std::vector<YamlTriviaSpan> pending) {
    const std::size_t first = context.cursor;
    std::size_t end_line = context.limit;
    for (std::size_t line = first + 1; line < context.limit; ++line) {
        // An indented "..." is a line of the body, as YAML readers take it.
        const std::string_view content = yaml_line_content(context, line);
        if (!content.starts_with(' ') && !content.starts_with('\t') &&
            document_marker_line(content).kind != DocumentMarkerKind::NotMarker) {
            end_line = line;
            break;
        }
    }
    const std::uint32_t state_index = directive_state_for_target(
        context.tracker, context.document, DirectiveTargetKind::KeptAsWritten);
    const std::size_t end = yaml_line_end(context, end_line - 1);
    const YamlLineScanResult scanned = scan_yaml_lines(*context.source, start, end);
    const DirectiveState& state = context.document.states[state_index];
    if (state.markdown != TriState::No || state.formatter || state.table != TriState::Unset ||
        has_fmt_directive_comment(context.source->text, scanned.scans)) {
        return unexpected(diagnostic_at_offset_str(
            *context.source, start,
            "formatting a block scalar on a document marker line is unsupported"));
    }
    // A header of other characters than the indicators ("--- |}"), or text
    // after the scalar's end, is no YAML: the node is refused, not only kept.
    const std::size_t line_start = yaml_line_start(context, first);
    const bool refused = !classify_block_scalar_line(*context.source, first, context.limit,
                                                     GivenValuePosition{start - line_start, 0})
                              .has_value() ||
                         marker_block_scalar_has_text_after(
                             context, yaml_line_content(context, first).substr(start - line_start),
                             first + 1, end_line);
    YamlOpaque opaque;
    opaque.refused_flow = refused;
    context.cursor = end_line;
    return push_yaml_node(
        context,
        new_yaml_node(opaque, start, end, store_yaml_trivia(context.model, pending), state_index));
}

// A value that the trivia reader left on a "---" line, after the marker
// trivia it recorded: the root is that value.
std::optional<YamlNodeResult> value_on_marker_line(YamlPlanContext& context,
                                                   std::vector<YamlTriviaSpan>& pending) {
    const auto marker = std::find_if(pending.rbegin(), pending.rend(), [](const YamlTriviaSpan& t) {
        return t.kind == YamlTriviaKind::DocumentMarker;
    });
    const std::size_t line = context.cursor;
    const std::size_t line_start = yaml_line_start(context, line);
    if (marker == pending.rend() || marker->span.begin_offset() != line_start) {
        return std::nullopt;
    }
    const std::string_view content = yaml_line_content(context, line);
    const DocumentMarker found = document_marker_line(content);
    if (found.kind != DocumentMarkerKind::MarkerWithValue ||
        line_start + found.rest_offset != marker->span.end_offset()) {
        return std::nullopt;
    }
    const std::size_t value = found.rest_offset;
    const std::size_t line_end = yaml_line_end(context, line);
    const NodeProperties properties = split_node_properties(content, value, content.size());
    if (properties.content.start < content.size() &&
        (content[properties.content.start] == '|' || content[properties.content.start] == '>')) {
        return block_scalar_on_marker_line(context, line_start + value, std::move(pending));
    }
    const FlowCollectionExtent flow = find_flow_collection_end(
        *context.source, line, flow_scan_limit(context, line, value), value, line_start + value);
    if (flow.kind == FlowExtentKind::Unclosed) {
        // A bracket that never closes: no YAML.
        YamlNodeResult opaque =
            make_unsupported_flow_node(context, line_start + value, line_end, std::move(pending));
        if (opaque) {
            std::get<YamlOpaque>(context.model.nodes[*opaque - 1].payload).refused_flow = true;
        }
        return opaque;
    }
    if (flow.kind != FlowExtentKind::None) {
        return parse_flow_collection(context, flow, std::move(pending));
    }
    YamlScalarExtent extent;
    extent.node_start = line_start + value;
    extent.node_end = line_end;
    extent.value_start = line_start + value;
    std::size_t value_end = content.size();
    YamlPositionComment position;
    if (const std::optional<std::size_t> comment = find_comment_start(content, value)) {
        value_end = value_end_before_comment(content, value, *comment);
        extent.trailing_comment = ByteRange{line_start + *comment, line_start + content.size()};
        position.has_comment = true;
        position.comment_start = line_start + *comment;
        position.comment_end = line_start + content.size();
    }
    extent.value_end = line_start + value_end;
    position.value_start = extent.value_start;
    position.value_end = extent.value_end;
    if (std::optional<Diagnostic> error = check_trailing_comment_directive(context, position)) {
        return YamlNodeResult{unexpected(std::move(*error))};
    }
    context.cursor = line + 1;
    YamlNodeResult scalar =
        parse_multiline_scalar(context, extent, YamlContinuation::None, value, value + 1);
    if (scalar && *scalar != 0) {
        context.model.nodes[*scalar - 1].leading_trivia = store_yaml_trivia(context.model, pending);
    }
    return scalar;
}

// A root behind a byte-order mark: the rest of the document, kept as read.
YamlNodeResult bom_root(YamlPlanContext& context, std::vector<YamlTriviaSpan> pending) {
    const std::size_t first = context.cursor;
    std::size_t end_line = context.limit;
    for (std::size_t line = first + 1; line < context.limit; ++line) {
        const std::string_view content = yaml_line_content(context, line);
        if (!starts_with_bom(content) && !content.starts_with(' ') &&
            document_marker_line(content).kind != DocumentMarkerKind::NotMarker) {
            end_line = line;
            break;
        }
    }
    const std::size_t last = end_line - 1;
    const std::uint32_t state_index = directive_state_for_target(
        context.tracker, context.document, DirectiveTargetKind::KeptAsWritten);
    const std::size_t start = yaml_line_start(context, first);
    const std::size_t end = yaml_line_end(context, last);
    const YamlLineScanResult scanned = scan_yaml_lines(*context.source, start, end);
    const DirectiveState& state = context.document.states[state_index];
    if (state.markdown != TriState::No || state.formatter || state.table != TriState::Unset ||
        has_fmt_directive_comment(context.source->text, scanned.scans)) {
        return unexpected(diagnostic_at_offset_str(
            *context.source, start, "formatting this BOM-prefixed YAML root is unsupported"));
    }
    context.cursor = end_line;
    return push_yaml_node(context,
                          new_yaml_node(YamlOpaque{true}, start, end,
                                        store_yaml_trivia(context.model, pending), state_index));
}

// Whether the plain value at `start` of the line, right after a mapping
// colon, holds a ":" and a blank before its first bracket ("k: : {" or
// "k: a: [" over lines): a mapping on the line of a key's value, which a
// reader refuses.
bool value_holds_mapping_indicator(std::string_view content, std::size_t start) {
    if (start == 0 || start >= content.size() || content[start] == '\'' || content[start] == '"') {
        return false;
    }
    const std::size_t before = content.find_last_not_of(" \t", start - 1);
    if (before == std::string_view::npos || content[before] != ':') {
        return false;
    }
    const std::size_t bracket =
        std::min({content.find_first_of("[{", start),
                  find_comment_start(content, start).value_or(content.size()), content.size()});
    for (std::size_t colon = content.find(':', start); colon < bracket;
         colon = content.find(':', colon + 1)) {
        if (colon + 1 < content.size() && is_ascii_whitespace(content[colon + 1])) {
            return true;
        }
    }
    return false;
}

// Whether the node's line, past its block indicators ("-", "?", ":" and
// the colons of keys), ends in a flow value that does not close on a later
// line with at most a comment after it, or that does not parse as YAML, or
// holds a quoted scalar there: the bracket that opens on the line stands
// after its closing quote ("'x' {a" over "}"). `opaque` is the stretch the
// line begins.
bool nested_flow_value_refused(YamlPlanContext& context, std::size_t line, std::size_t column,
                               std::uint32_t opaque) {
    const std::string_view content = yaml_line_content(context, line);
    std::size_t at = column;
    while (at < content.size()) {
        if (indicator_at(content, at, '-') || indicator_at(content, at, '?') ||
            indicator_at(content, at, ':')) {
            at = skip_ascii_blanks(content, at + 1);
        } else if (const std::optional<std::size_t> colon =
                       scan_mapping_separator(content.substr(at))) {
            // A key written plain may not begin with a block scalar's
            // header or a reserved indicator ("|: [", "@k: ["): readers
            // refuse it.
            const char first = content[at];
            if (first == '|' || first == '>' || first == '@' || first == '`') {
                return true;
            }
            at = skip_ascii_blanks(content, at + *colon + 1);
        } else {
            break;
        }
    }
    if (at >= content.size()) {
        return false;
    }
    const std::size_t value = split_node_properties(content, at, content.size()).content.start;
    if (value < content.size() && (content[value] == '\'' || content[value] == '"')) {
        return true;
    }
    if (!flow_value_bracket(content, at)) {
        return false;
    }
    const FlowCollectionExtent flow =
        find_flow_collection_end(*context.source, line, flow_scan_limit(context, line, at), at,
                                 yaml_line_start(context, line) + at);
    return !flow_value_parses(context, flow, context.model.nodes[opaque - 1].state);
}

// The flow look-ahead of a node's first line: a flow value there is parsed
// ahead into the cache; without one, brackets that open on the line and run
// over several lines make the node opaque.
std::optional<YamlNodeResult> look_ahead(YamlPlanContext& context, std::size_t column,
                                         std::vector<YamlTriviaSpan>& pending) {
    const std::size_t line = context.cursor;
    const std::string_view content = yaml_line_content(context, line);
    if (const std::optional<std::size_t> value = value_position(context, line, content, column)) {
        const NodeProperties properties = split_node_properties(content, *value, content.size());
        if (!properties.tag && !properties.anchor &&
            flow_collection_at(*context.source, line, flow_scan_limit(context, line, *value),
                               *value, true)) {
            return std::nullopt; // the entry's builder takes the collapse hint
        }
    }
    drop_flow_cache(context);
    const std::size_t line_start = yaml_line_start(context, line);
    const std::size_t start = value_start_after_indicator(content).start;
    const FlowCollectionExtent flow = find_flow_collection_end(
        *context.source, line, flow_scan_limit(context, line, start), start, line_start);
    if (flow.kind == FlowExtentKind::Closed || flow.kind == FlowExtentKind::ClosedWithComment) {
        // A value whose brackets close is left to the builder of its entry
        // even when the trial parse refused it: that parse knows the
        // template delimiters, and a refusal there marks the text as no
        // YAML instead of keeping the node as read among formatted ones.
        look_ahead_flow_value(context, flow);
        return std::nullopt;
    }
    if (const std::optional<std::size_t> last = multi_line_bracket_construct(context, column)) {
        YamlNodeResult opaque = make_unsupported_flow_node(
            context, line_start, yaml_line_end(context, *last), std::move(pending));
        // A flow value whose closing bracket has text after it ("k: [a," over
        // " b]x", or a key over lines "[a," over " b]: c") is no YAML, nor is
        // a value that holds a mapping indicator before it ("k: : {" over
        // " }").
        // Nor is a flow value of a key or item on the line ("- b: [a: 1: 2"
        // over "]") that does not parse as YAML.
        if (opaque && ((flow.kind == FlowExtentKind::None &&
                        (flow_value_bracket(content, start) ||
                         value_holds_mapping_indicator(content, start))) ||
                       nested_flow_value_refused(context, line, column, *opaque))) {
            std::get<YamlOpaque>(context.model.nodes[*opaque - 1].payload).refused_flow = true;
        }
        return opaque;
    }
    return std::nullopt;
}

} // namespace

YamlNodeResult parse_yaml_node(YamlPlanContext& context, std::uint64_t minimum_column,
                               std::vector<YamlTriviaSpan> pending, bool directive_target) {
    if (context.cursor >= context.limit) {
        give_back_trivia(context, std::move(pending));
        return std::uint32_t{0};
    }
    if (std::optional<YamlNodeResult> marker_value = value_on_marker_line(context, pending)) {
        return std::move(*marker_value);
    }
    if (line_has_tab_indent(context)) {
        return parse_tab_indented_lines(context, std::move(pending));
    }
    const std::size_t line = context.cursor;
    const std::string_view content = yaml_line_content(context, line);
    const std::size_t column = skip_bom_and_indent(content).content_column;
    if (column < minimum_column) {
        give_back_trivia(context, std::move(pending));
        return std::uint32_t{0};
    }
    YamlNestingLevel level(context);
    if (level.too_deep()) {
        return push_too_deep_node(context, yaml_line_start(context, line), column,
                                  shape_of_line(content, column), std::move(pending));
    }
    if (starts_with_bom(content)) {
        return bom_root(context, std::move(pending));
    }
    if (const std::optional<FlowCollapseHint> hint = flow_collection_on_line(
            *context.source, line, flow_scan_limit(context, line, column), minimum_column)) {
        return apply_flow_collapse_hint(context, minimum_column, std::move(pending), *hint,
                                        directive_target);
    }
    if (std::optional<YamlNodeResult> opaque = look_ahead(context, column, pending)) {
        return std::move(*opaque);
    }
    if (indicator_at(content, column, '-')) {
        const std::uint32_t state = directive_state_for_target(context.tracker, context.document,
                                                               DirectiveTargetKind::BlockSequence);
        std::vector<YamlTriviaSpan> node_trivia = pending;
        return parse_sequence_items(context, column, yaml_line_start(context, line), state,
                                    std::move(node_trivia), std::move(pending));
    }
    if (indicator_at(content, column, '?')) {
        return parse_explicit_key_mapping(context, column, std::move(pending), directive_target);
    }
    if (line_mapping_colon(context, line, column)) {
        return parse_block_mapping(context, column, std::move(pending), directive_target);
    }
    if (const std::optional<BlockScalarHeader> header = classify_block_scalar_line(
            *context.source, line, context.limit, GivenValuePosition{column, column})) {
        YamlNodeResult scalar = parse_block_scalar(context, *header);
        if (scalar) {
            context.model.nodes[*scalar - 1].leading_trivia =
                store_yaml_trivia(context.model, pending);
        }
        return scalar;
    }
    const std::size_t line_start = yaml_line_start(context, line);
    const FlowCollectionExtent flow = find_flow_collection_end(
        *context.source, line, flow_scan_limit(context, line, column), column, line_start);
    if (flow.kind == FlowExtentKind::Closed || flow.kind == FlowExtentKind::ClosedWithComment) {
        return parse_flow_collection(context, flow, std::move(pending));
    }
    return parse_scalar_value(context, minimum_column, std::move(pending));
}

} // namespace tovrin
