/*
 * Helpers for reading YAML by lines and building its node list. Line indexes and byte offsets are
 * converted through the source's line table, and small tests classify the characters of a line.
 * The push functions append to the model's nodes and hand back an index. They share the context,
 * whose cursor is a line index and whose pending_trivia holds trivia not yet attached to a node.
 */
#include "core/yaml/block_parser.h"

#include "core/internal_error.h"
#include "core/yaml/lex.h"
#include "core/yaml/trivia.h"

#include <utility>

namespace tovrin {

std::string_view yaml_line_content(const YamlPlanContext& context, std::size_t line_index) {
    return line_content_text(*context.source, line_index);
}

std::size_t yaml_line_start(const YamlPlanContext& context, std::size_t line_index) {
    internal_check(line_index < context.source->lines.size(), "YAML line index out of range");
    return context.source->lines[line_index].start;
}

std::size_t yaml_line_end(const YamlPlanContext& context, std::size_t line_index) {
    internal_check(line_index < context.source->lines.size(), "YAML line index out of range");
    return context.source->lines[line_index].line().end_offset();
}

// Binary search in which the answer stays within [low, high). With lines starting at 0, 10 and 20,
// offset 15 moves low to 1, then high to 2, and gives 1; offset 10 also gives 1. An offset past
// the last line gives the last line. An empty line table gives 0, an index that yaml_line_start
// rejects.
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

// A tab counts only where the indent ends: spaces followed by a tab match, a tab after other text
// does not.
bool is_tab_indented(std::string_view content) {
    const std::size_t column = skip_bom_and_indent(content).content_column;
    return column < content.size() && content[column] == '\t';
}

bool is_blank_content(std::string_view content) {
    for (const char c : content) {
        if (!is_ascii_blank(c)) {
            return false;
        }
    }
    return true;
}

// The blank or line end after the indicator is required: at position 0, "- a" and "-" match '-',
// but "-a" does not.
bool indicator_at(std::string_view content, std::size_t position, char indicator) {
    return position < content.size() && content[position] == indicator &&
           (position + 1 == content.size() || is_ascii_blank(content[position + 1]));
}

std::size_t skip_blanks(std::string_view content, std::size_t position) {
    while (position < content.size() && is_ascii_blank(content[position])) {
        ++position;
    }
    return position;
}

std::size_t flow_scan_limit(YamlPlanContext& context, std::size_t line_index, std::size_t offset) {
    (void)line_index;
    (void)offset;
    return context.limit;
}

YamlNodeResult parse_yaml_node(YamlPlanContext& context, std::uint64_t minimum_column,
                               std::vector<YamlTriviaSpan> pending, bool directive_target) {
    (void)minimum_column;
    (void)directive_target;
    give_back_trivia(context, std::move(pending));
    return std::uint32_t{0};
}

std::uint32_t push_yaml_node(YamlPlanContext& context, YamlNode node) {
    return append_yaml_node(context.model.nodes, std::move(node));
}

// The node stands for a value that is not written: a null scalar whose text span is empty at
// offset. The directive state is looked up first, so when it names a formatter the error returns
// before any node is appended.
YamlNodeResult push_empty_scalar(YamlPlanContext& context, std::uint64_t start, std::uint64_t end,
                                 std::uint64_t offset) {
    const std::uint32_t state =
        directive_state_for_target(context.tracker, context.document, DirectiveTargetKind::YamlScalar);
    if (context.document.states[state].formatter) {
        return unexpected(embedded_formatter_target_error(context, state, offset));
    }
    YamlScalar scalar;
    scalar.value = new_span(offset, offset);
    scalar.core_type = YamlCoreType::Null;
    return push_yaml_node(context, new_yaml_node(std::move(scalar), start, end, {}, state));
}

// Uses state 0 without consulting the directive tracker, so unlike push_empty_scalar it has no
// error to return.
std::uint32_t push_empty_node(YamlPlanContext& context, std::uint64_t start, std::uint64_t end) {
    return push_yaml_node(context, new_yaml_node(YamlEmpty{}, start, end, {}, 0));
}

void give_back_trivia(YamlPlanContext& context, std::vector<YamlTriviaSpan> list) {
    if (list.empty()) {
        return;
    }
    // The returned trivia goes in front of what is already pending: giving back a, b while c waits
    // leaves a, b, c. The waiting entries are moved out before the assignment below replaces their
    // vector.
    list.insert(list.end(), std::make_move_iterator(context.pending_trivia.begin()),
                std::make_move_iterator(context.pending_trivia.end()));
    context.pending_trivia = std::move(list);
}

bool line_has_tab_indent(const YamlPlanContext& context) {
    // The limit is exclusive and is tested first, so no line at or past it is read.
    return context.cursor < context.limit &&
           is_tab_indented(yaml_line_content(context, context.cursor));
}

YamlNestingLevel::YamlNestingLevel(YamlPlanContext& context) : context_(context) {}

YamlNestingLevel::~YamlNestingLevel() = default;

bool YamlNestingLevel::too_deep() const {
    return false;
}

std::uint32_t push_too_deep_node(YamlPlanContext& context, std::uint64_t start,
                                 std::size_t column, YamlDeepShape shape,
                                 std::vector<YamlTriviaSpan> pending) {
    (void)column;
    (void)shape;
    // Keeps the index of the consumed line, since the cursor has already moved on when the node's
    // end is looked up. The cursor must be on an existing line, or yaml_line_end fails its check.
    const std::size_t last = context.cursor;
    context.cursor = last + 1;
    YamlOpaque opaque;
    return push_yaml_node(context, new_yaml_node(opaque, start, yaml_line_end(context, last),
                                                 std::move(pending), 0));
}

} // namespace tovrin
