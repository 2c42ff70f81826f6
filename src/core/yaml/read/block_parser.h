// The YAML block parser's dispatch and line cursor. The parser is driven by
// the indentation of lines, not by a token stream: a cursor walks the
// region's lines once, top to bottom, and parse_yaml_node recognises from the
// line at the cursor which construct starts there and hands it to its
// builder (scalars, block scalars, flow values, mappings, sequences), which
// may call parse_yaml_node again for nested nodes. Also here: the operations
// that append nodes, the hand-back of trivia lines to an enclosing builder,
// and the line terms every builder shares.
//
// Nesting is bounded: a construct nested deeper than kMaxYamlNestingDepth
// levels is kept as one opaque node written exactly as read, so that hostile
// input cannot exhaust the stack.
#pragma once

#include "core/diagnostic.h"
#include "core/document/yaml_model.h"
#include "core/expected.h"
#include "core/yaml/plan_context.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrin {

// Levels of nested nodes the parser builds; deeper constructs stay opaque.
inline constexpr std::uint32_t kMaxYamlNestingDepth = 256;

// A node index, or the error that ends the region's parse.
using YamlNodeResult = Expected<std::uint32_t, Diagnostic>;

// ---- Line terms ----

// The content of a line (without its terminator).
std::string_view yaml_line_content(const YamlPlanContext& context, std::size_t line_index);
// Zero-based offsets: the line's first byte, and its end after the terminator.
std::size_t yaml_line_start(const YamlPlanContext& context, std::size_t line_index);
std::size_t yaml_line_end(const YamlPlanContext& context, std::size_t line_index);
// The line that holds the byte at the zero-based offset.
std::size_t yaml_line_of_offset(const YamlPlanContext& context, std::size_t offset);

// find_mapping_colon on the line's content at the column, remembered for the
// line and column last asked about.
std::optional<std::size_t> line_mapping_colon(YamlPlanContext& context, std::size_t line_index,
                                              std::size_t column);

// Whether some trivia of the list is of the kind.
bool holds_kind(const std::vector<YamlTriviaSpan>& trivia, YamlTriviaKind kind);

// The end offset of a pushed node's span (one-based index).
std::uint64_t node_end_of(const YamlPlanContext& context, std::uint32_t node);

// The content's spaces after an optional byte-order mark are followed by a TAB.
bool is_tab_indented(std::string_view content);

// The byte at the position is "-", "?" or ":" and is followed by an ASCII
// blank or the end of the content.
bool indicator_at(std::string_view content, std::size_t position, char indicator);

// The line limit to hand the flow-collection helpers of core/yaml/read/lex.h for
// a value at the offset of the line: the region's limit, narrowed when the
// value is a bracket that never closes (see core/yaml/read/bracket_memo.h).
std::size_t flow_scan_limit(YamlPlanContext& context, std::size_t line_index, std::size_t offset);

// ---- Dispatch ----

// Parses the node that starts at the cursor: a line whose content column is
// at least minimum_column, or a tab-indented line. `pending` becomes the
// node's leading trivia or is given back; `directive_target` is set when a
// fmt: directive waits for this node. Result: the node's index, 0 when no
// node starts here (the region's end, or a shallower line), or the error that
// ends the region. The cursor is left on the first line the node did not
// take.
YamlNodeResult parse_yaml_node(YamlPlanContext& context, std::uint64_t minimum_column,
                               std::vector<YamlTriviaSpan> pending, bool directive_target);

// ---- Appending ----

// Appends a finished node and returns its index. "YAML AST node count
// exceeded u32::MAX" (an internal error) when the list is full.
std::uint32_t push_yaml_node(YamlPlanContext& context, YamlNode node);

// Appends the empty plain scalar of a value written as nothing, with node
// span [start, end) and its empty value at the offset, governed by the state
// for a scalar target. An embedded formatter aimed at it is the error of
// embedded_formatter_target_error at the offset.
YamlNodeResult push_empty_scalar(YamlPlanContext& context, std::uint64_t start, std::uint64_t end,
                                 std::uint64_t offset);

// Appends a node of kind empty over [start, end) with state 0, unplanned: the
// root of a document that holds no node.
std::uint32_t push_empty_node(YamlPlanContext& context, std::uint64_t start, std::uint64_t end);

// Puts a list of trivia in front of the context's pending trivia, so that the
// next trivia reader hands them to the next node of an enclosing construct.
void give_back_trivia(YamlPlanContext& context, std::vector<YamlTriviaSpan> list);

// The cursor is below the limit and the line at the cursor is tab-indented.
bool line_has_tab_indent(const YamlPlanContext& context);

// ---- Nesting bound ----

// Counts one level of nesting for as long as it lives.
class YamlNestingLevel {
public:
    explicit YamlNestingLevel(YamlPlanContext& context);
    ~YamlNestingLevel();
    YamlNestingLevel(const YamlNestingLevel&) = delete;
    YamlNestingLevel& operator=(const YamlNestingLevel&) = delete;

    // The level lies beyond kMaxYamlNestingDepth.
    bool too_deep() const;

private:
    YamlPlanContext& context_;
};

// The entries or items of one block collection while it is read. They wait
// on a stack that the context shares between collections (an inner one ends
// before its outer one reads on), and the collection takes exactly its own
// when it ends: a vector of its own would grow by doubling, allocating and
// copying its records each time, and be copied once more when its node
// trims it to size. The records left on the stack go with the guard.
//
// The outermost collection of a large file can hold nearly the whole stack:
// it takes the stack itself when its records are many and fill at least half
// of it, as a copy would hold every record twice at the peak. The room it
// takes beyond its records is never written, and blocks that large leave
// such pages unmapped; a small collection is copied, so that it holds no
// spare room on the heap.
template <typename Record>
class YamlOpenRecords {
public:
    explicit YamlOpenRecords(std::vector<Record>& stack) : stack_(stack), base_(stack.size()) {}
    ~YamlOpenRecords() {
        stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(base_), stack_.end());
    }
    YamlOpenRecords(const YamlOpenRecords&) = delete;
    YamlOpenRecords& operator=(const YamlOpenRecords&) = delete;

    void push(Record record) { stack_.push_back(std::move(record)); }

    // The records pushed through this guard, in order: the stack itself when
    // they are all of it, many, and fill half of it, else a vector just big
    // enough.
    std::vector<Record> take() {
        constexpr std::size_t kManyRecordsBytes = std::size_t{1} << 20;
        if (base_ == 0 && stack_.size() >= stack_.capacity() / 2 &&
            stack_.size() * sizeof(Record) >= kManyRecordsBytes) {
            std::vector<Record> taken = std::move(stack_);
            stack_.clear(); // a moved-from vector is only valid, not known empty
            return taken;
        }
        return std::vector<Record>(stack_.begin() + static_cast<std::ptrdiff_t>(base_),
                                   stack_.end());
    }

private:
    std::vector<Record>& stack_;
    std::size_t base_;
};

// How the first line of a construct nested too deeply begins.
enum class YamlDeepShape : std::uint8_t {
    Items, // a "- " item
    Keys,  // a mapping key, an explicit "? " key or a ": " value line
    Text,  // anything else
};

// The node kept for a construct nested too deeply: one opaque node from
// `start` to the end of the construct's last line, with the pending trivia as
// its leading trivia. The construct begins on the line at the cursor; it
// takes the following lines that lie deeper than `column`, and those at
// `column` that go on the way its first line began (items after an item,
// keys after a key, text after text), with the comment and blank lines
// between them. The cursor moves past its last line.
std::uint32_t push_too_deep_node(YamlPlanContext& context, std::uint64_t start, std::size_t column,
                                 YamlDeepShape shape, std::vector<YamlTriviaSpan> pending);

} // namespace tovrin
