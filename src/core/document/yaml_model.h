// The records of a YAML region: its node list and document records, and the
// node records themselves. The formatter builds no tree of heap objects: every
// node is one small fixed-size record in the region's node list, and nodes
// refer to each other by one-based 32-bit index (0 = no node). A collection's
// record and a scalar's rarely set parts hang off their node, each in one
// allocation of its own. All spans point into the text of the region's
// source; an absent optional span has start 0.
#pragma once

#include "core/source.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace tovrin {

struct EmbeddedMarkdownResult;

// Width cache values: not measured yet, or measured and impossible on one line.
// Anything below YAML_WIDTH_CACHE_NONE is a width in characters.
inline constexpr std::uint32_t YAML_WIDTH_CACHE_EMPTY = 4294967295U;
inline constexpr std::uint32_t YAML_WIDTH_CACHE_NONE = 4294967294U;
// The source indentation cache before the indentation is measured. The cache
// is 16 bits wide to keep the node small; an indentation too wide for it is
// measured again each time it is asked for.
inline constexpr std::uint16_t YAML_SOURCE_INDENT_CACHE_EMPTY = 65535U;

// The most records a node list may hold, so that every index fits in 32 bits.
inline constexpr std::uint64_t kMaxYamlNodes = 4294967295U;

enum class YamlTriviaKind : std::uint8_t {
    Blank = 0,          // the whole line, terminator included
    Comment = 1,        // from "#" to the end of the line content
    Directive = 2,      // a %YAML / %TAG line, or a fmt: comment the trivia reader queued
    DocumentMarker = 3, // "---" or "..."
};

struct YamlTriviaSpan {
    Span span;
    YamlTriviaKind kind = YamlTriviaKind::Blank;
};

// The leading trivia of a node, entry or item: `count` records from `offset`
// in the model's one trivia array. Most records have none, so a range costs
// them 8 bytes and no allocation, where a vector of their own cost 24 bytes
// and a heap block for every one that had any.
struct YamlTriviaRange {
    std::uint32_t offset = 0;
    std::uint32_t count = 0;

    bool empty() const { return count == 0; }
};

// One entry of a flow mapping. A key or value written as nothing is an empty
// scalar node, never 0.
struct YamlFlowEntry {
    std::uint32_t key = 0;
    Span entry; // from the "?" or key to after the value
    std::uint32_t value = 0;
    bool explicit_key = false; // written with "?"
};

// One entry of a block mapping.
struct YamlMappingEntry {
    YamlTriviaRange leading_trivia;
    Span key_span;         // the key text, trimmed at the end
    Span colon;            // the ":"; empty for an explicit entry without a ":" line
    Span key_line;         // the line holding the ":" (or the "?"), terminator included
    Span entry;            // from the start of the entry's first line to the end of its value
    Span trailing_comment; // after the ":" when the value starts on a later line
    std::uint32_t key = 0;
    std::uint32_t value = 0;   // 0 only when the following lines yield no node
    bool explicit_key = false; // written with "? "
};

// One item of a block sequence.
struct YamlSequenceItem {
    YamlTriviaRange leading_trivia;
    Span marker;             // the "-"
    Span item_line;          // the line holding the "-", terminator included
    Span trailing_comment;   // on the item line when the value does not carry it
    std::uint32_t value = 0; // 0 only when the following lines yield no node
    // The value starts on the item line and is laid out with it: a multi-line
    // quoted scalar, a flow collection or collapse hint, or a mapping or
    // sequence begun on the item line.
    bool inline_value = false;
};

enum class YamlScalarStyle : std::uint8_t {
    Plain = 0,
    SingleQuoted = 1,
    DoubleQuoted = 2,
    Literal = 3, // "|"
    Folded = 4,  // ">"
};

// The core-schema type of a scalar as written.
enum class YamlCoreType : std::uint8_t {
    String = 0,
    Null = 1,
    Bool = 2,
    Int = 3,
    Float = 4,
    Other = 5, // a tag outside the core tags, or a core tag the text does not match
};

enum class YamlChomping : std::uint8_t {
    Clip = 0,  // no indicator
    Strip = 1, // "-"
    Keep = 2,  // "+"
};

// The indicators of a block scalar header.
struct YamlBlockScalarHeader {
    std::uint64_t indent_column = 0; // leading spaces of the header line, or the given column
    YamlChomping chomping = YamlChomping::Clip;
    bool explicit_indent = false;
    std::uint8_t indent_digit = 0; // 1 to 9, with explicit_indent only
};

// A place that holds no value at all.
struct YamlEmpty {};

// The parts of a scalar that most scalars lack: its properties, a comment
// after it, what only a block scalar has and the Markdown plan of a flow
// scalar formatted as Markdown. They live in a record of their own,
// allocated for the scalars that have any, so that the common scalar stays a
// value span and its style. Move-only: its special members are defined where
// the Markdown plan is complete.
struct YamlScalarExtras {
    YamlScalarExtras();
    ~YamlScalarExtras();
    YamlScalarExtras(YamlScalarExtras&&) noexcept;
    YamlScalarExtras& operator=(YamlScalarExtras&&) noexcept;

    // A block scalar formatted as a nested Markdown document: the index of that
    // child in the region's Document.
    std::optional<std::uint32_t> nested_document;
    std::optional<YamlBlockScalarHeader> header; // block scalars only
    Span header_line; // block scalars: the header line with its terminator
    Span body;        // block scalars: the body lines, possibly empty
    Span tag;
    Span anchor;
    Span trailing_comment;
    // Set when planning formats a flow scalar as Markdown; absent otherwise.
    std::unique_ptr<EmbeddedMarkdownResult> markdown_plan;
};

struct YamlScalar {
    // Plain and quoted: the trimmed text after the properties, quotes
    // included. Block: the header text up to the end of the indicators.
    // Empty: the empty span at its position.
    Span value;
    // Absent when every field of it would be empty; read it through
    // scalar_extras and write it through edit_scalar_extras.
    std::unique_ptr<YamlScalarExtras> extras;
    YamlScalarStyle style = YamlScalarStyle::Plain;
    YamlCoreType core_type = YamlCoreType::String;
};

// What a scalar without extras reads.
inline const YamlScalarExtras kNoScalarExtras{};

// The scalar's rare parts; a scalar without any reads as all empty.
inline const YamlScalarExtras& scalar_extras(const YamlScalar& scalar) {
    return scalar.extras ? *scalar.extras : kNoScalarExtras;
}

// The scalar's rare parts for writing, allocated on first use. Writing only
// present spans keeps scalars without them small.
YamlScalarExtras& edit_scalar_extras(YamlScalar& scalar);

// Write one property or comment span. Writing an absent span into a scalar
// without extras leaves it without them: it reads as absent either way.
inline void set_scalar_tag(YamlScalar& scalar, Span tag) {
    if (scalar.extras || tag.present()) {
        edit_scalar_extras(scalar).tag = tag;
    }
}

inline void set_scalar_anchor(YamlScalar& scalar, Span anchor) {
    if (scalar.extras || anchor.present()) {
        edit_scalar_extras(scalar).anchor = anchor;
    }
}

inline void set_scalar_trailing_comment(YamlScalar& scalar, Span trailing_comment) {
    if (scalar.extras || trailing_comment.present()) {
        edit_scalar_extras(scalar).trailing_comment = trailing_comment;
    }
}

struct YamlBlockSequence {
    std::vector<YamlSequenceItem> items;
    std::uint64_t column = 0; // the column of the "- " markers
    Span tag;
    Span anchor;
    Span collapse_hint; // text the planner may write on one line
};

struct YamlBlockMapping {
    std::vector<YamlMappingEntry> entries;
    // The column of the keys; for a mapping begun on an item line, that of its
    // first key.
    std::uint64_t column = 0;
    Span tag;
    Span anchor;
    Span collapse_hint;
};

struct YamlFlowSequence {
    Span text; // "[" to after "]", from the first property when there is one
    std::vector<std::uint32_t> items;
    std::vector<YamlTriviaSpan> trivia; // inside the brackets, inner collections' included
    Span tag;
    Span anchor;
    Span trailing_comment; // after "]", outermost collection of a value only
    bool has_trivia = false;
};

struct YamlFlowMapping {
    std::vector<YamlFlowEntry> entries;
    std::vector<YamlTriviaSpan> trivia;
    Span tag;
    Span anchor;
    Span trailing_comment;
    Span text; // "{" to after "}", or the single pair's text
    // False for a single pair written as a flow sequence item without braces.
    bool braces = true;
    bool has_trivia = false;
};

struct YamlAlias {
    Span alias; // "*name"
    Span trailing_comment;
};

// A stretch of source kept exactly as written.
struct YamlOpaque {
    // Kept for tab indentation or as a root behind a byte-order mark, rather
    // than as a flow construct outside the supported subset.
    bool tab_or_bom = false;
    // A flow collection whose extent was found but which the flow parser
    // refused (text glued after its closing bracket, an unclosed quote, an
    // item that ends in other text), a bracket that never closes, a block
    // scalar header of other characters on a "---" line, or a scalar or alias
    // refused under a tag or anchor alone on the line above, or lines
    // indented with a TAB: no YAML, so the region is written as read.
    bool refused_flow = false;
};

// The node kinds in payload order. These numbers are their own space, apart
// from the target kinds of fmt: directives.
enum class YamlNodeKind : std::uint8_t {
    Empty = 0,
    Scalar = 1,
    BlockSequence = 2,
    BlockMapping = 3,
    FlowSequence = 4,
    FlowMapping = 5,
    Alias = 6,
    Opaque = 7,
};

// A node's contents as the readers build them, in YamlNodeKind order.
using YamlNodeContent = std::variant<YamlEmpty, YamlScalar, YamlBlockSequence, YamlBlockMapping,
                                     YamlFlowSequence, YamlFlowMapping, YamlAlias, YamlOpaque>;

// A node's contents as the node keeps them, in YamlNodeKind order. Scalars,
// by far the most nodes, are kept in place; collections, larger and fewer,
// are kept in records of their own, so that the node stays as small as a
// scalar allows.
using YamlNodePayload =
    std::variant<YamlEmpty, YamlScalar, std::unique_ptr<YamlBlockSequence>,
                 std::unique_ptr<YamlBlockMapping>, std::unique_ptr<YamlFlowSequence>,
                 std::unique_ptr<YamlFlowMapping>, YamlAlias, YamlOpaque>;

// The payload as the node keeps it.
YamlNodePayload yaml_node_payload(YamlNodeContent content);

enum class RenderPlanKind : std::uint8_t {
    Default = 0,           // block layout, trimmed flow text, or the scalar as written
    Verbatim = 1,          // the node span copied unchanged
    Rendered = 2,          // laid out anew in `style`
    NestedDocument = 3,    // a block scalar holding nested Markdown, named by `document`
    EmbeddedFormatter = 4, // a block scalar handed to the state's outside formatter
};

// Meaningful with RenderPlanKind::Rendered only.
enum class RenderStyle : std::uint8_t {
    Table = 0,        // a fmt: table sequence as aligned rows
    Compact = 1,      // a block collection on one line
    InlineFlow = 2,   // a flow collection normalised on one line
    ExpandedFlow = 3, // a flow collection in block form
    EmptyMarkdownScalar = 4,
    MarkdownScalar = 5,
    RenderedScalar = 6,
};

// How one node is written, decided before anything is written.
struct RenderPlan {
    RenderPlanKind kind = RenderPlanKind::Default;
    // Kept as it was when the kind changes; only Rendered reads it.
    RenderStyle style = RenderStyle::Table;
    std::uint32_t document = 0; // NestedDocument: index of the child document
};

enum class YamlProtection : std::uint8_t {
    Free = 0,      // formatted
    Protected = 1, // kept exactly as written
    Undecided = 2, // decided from the directive state at the next planning
};

// One node. Move-only, as its payload owns records through pointers; its
// special members are defined out of line to keep them in one place.
struct YamlNode {
    YamlNode();
    ~YamlNode();
    YamlNode(YamlNode&&) noexcept;
    YamlNode& operator=(YamlNode&&) noexcept;

    // The payload's last bytes after its kind byte are padding, which the
    // small fields right after it may take: without the attribute every
    // node would carry those bytes unused, 8 of 72 on the most common record
    // of a large file.
    [[no_unique_address]] YamlNodePayload payload;
    YamlProtection protection = YamlProtection::Undecided;
    std::uint16_t source_indent = YAML_SOURCE_INDENT_CACHE_EMPTY;
    RenderPlan plan;
    Span span; // the whole node, tag and anchor included
    YamlTriviaRange leading_trivia;
    std::uint32_t state = 0; // index into the Document's directive states
    std::uint32_t value_width = YAML_WIDTH_CACHE_EMPTY;     // as a block value
    std::uint32_t flow_item_width = YAML_WIDTH_CACHE_EMPTY; // as a flow item
};

inline YamlNodeKind yaml_node_kind(const YamlNode& node) {
    return static_cast<YamlNodeKind>(node.payload.index());
}

// The collection a node holds. The plain forms stop like std::get on a node
// of another kind; the _if forms give null for one.
inline const YamlBlockSequence& yaml_block_sequence(const YamlNode& node) {
    return *std::get<std::unique_ptr<YamlBlockSequence>>(node.payload);
}
inline YamlBlockSequence& yaml_block_sequence(YamlNode& node) {
    return *std::get<std::unique_ptr<YamlBlockSequence>>(node.payload);
}
inline const YamlBlockSequence* yaml_block_sequence_if(const YamlNode& node) {
    const auto* held = std::get_if<std::unique_ptr<YamlBlockSequence>>(&node.payload);
    return held != nullptr ? held->get() : nullptr;
}
inline YamlBlockSequence* yaml_block_sequence_if(YamlNode& node) {
    auto* held = std::get_if<std::unique_ptr<YamlBlockSequence>>(&node.payload);
    return held != nullptr ? held->get() : nullptr;
}
inline const YamlBlockMapping& yaml_block_mapping(const YamlNode& node) {
    return *std::get<std::unique_ptr<YamlBlockMapping>>(node.payload);
}
inline YamlBlockMapping& yaml_block_mapping(YamlNode& node) {
    return *std::get<std::unique_ptr<YamlBlockMapping>>(node.payload);
}
inline const YamlBlockMapping* yaml_block_mapping_if(const YamlNode& node) {
    const auto* held = std::get_if<std::unique_ptr<YamlBlockMapping>>(&node.payload);
    return held != nullptr ? held->get() : nullptr;
}
inline YamlBlockMapping* yaml_block_mapping_if(YamlNode& node) {
    auto* held = std::get_if<std::unique_ptr<YamlBlockMapping>>(&node.payload);
    return held != nullptr ? held->get() : nullptr;
}
// The column of a block sequence or mapping; none for any other node.
inline std::optional<std::uint64_t> yaml_block_collection_column(const YamlNode& node) {
    if (const auto* sequence = yaml_block_sequence_if(node)) {
        return sequence->column;
    }
    if (const auto* mapping = yaml_block_mapping_if(node)) {
        return mapping->column;
    }
    return std::nullopt;
}
inline const YamlFlowSequence& yaml_flow_sequence(const YamlNode& node) {
    return *std::get<std::unique_ptr<YamlFlowSequence>>(node.payload);
}
inline YamlFlowSequence& yaml_flow_sequence(YamlNode& node) {
    return *std::get<std::unique_ptr<YamlFlowSequence>>(node.payload);
}
inline const YamlFlowSequence* yaml_flow_sequence_if(const YamlNode& node) {
    const auto* held = std::get_if<std::unique_ptr<YamlFlowSequence>>(&node.payload);
    return held != nullptr ? held->get() : nullptr;
}
inline YamlFlowSequence* yaml_flow_sequence_if(YamlNode& node) {
    auto* held = std::get_if<std::unique_ptr<YamlFlowSequence>>(&node.payload);
    return held != nullptr ? held->get() : nullptr;
}
inline const YamlFlowMapping& yaml_flow_mapping(const YamlNode& node) {
    return *std::get<std::unique_ptr<YamlFlowMapping>>(node.payload);
}
inline YamlFlowMapping& yaml_flow_mapping(YamlNode& node) {
    return *std::get<std::unique_ptr<YamlFlowMapping>>(node.payload);
}
inline const YamlFlowMapping* yaml_flow_mapping_if(const YamlNode& node) {
    const auto* held = std::get_if<std::unique_ptr<YamlFlowMapping>>(&node.payload);
    return held != nullptr ? held->get() : nullptr;
}
inline YamlFlowMapping* yaml_flow_mapping_if(YamlNode& node) {
    auto* held = std::get_if<std::unique_ptr<YamlFlowMapping>>(&node.payload);
    return held != nullptr ? held->get() : nullptr;
}

// The Markdown plan of a flow scalar formatted as Markdown; null for any
// other node and before planning.
inline const EmbeddedMarkdownResult* yaml_markdown_plan(const YamlNode& node) {
    const auto* scalar = std::get_if<YamlScalar>(&node.payload);
    return scalar != nullptr ? scalar_extras(*scalar).markdown_plan.get() : nullptr;
}

// A node over the zero-based byte range [start, end) with the Default plan,
// empty caches and undecided protection. It is not appended anywhere.
YamlNode new_yaml_node(YamlNodeContent content, std::uint64_t start, std::uint64_t end,
                       YamlTriviaRange leading_trivia, std::uint32_t state);

// Stores a measured width in a value or flow item width cache. Widths from
// YAML_WIDTH_CACHE_NONE up would read as sentinels: storing one is an
// internal error.
void store_yaml_width_cache(std::uint32_t& cache, std::uint64_t width);

// Stores a measured indentation in a source indentation cache. One from the
// sentinel value up does not fit: the cache is left as it was.
void store_yaml_source_indent_cache(std::uint16_t& cache, std::uint64_t indent);

// The item's "-" is not the first thing on its line: an outer item's "-"
// stands before it ("- - x"), so the item line holds text of other items.
bool marker_follows_an_outer_item(const Source& source, const YamlSequenceItem& item);

// Stops with an internal error when a list of node_count records is full.
void check_yaml_node_room(std::uint64_t node_count);

// The node list of a region, addressed by zero-based position like a vector.
// Records live in chunks of 16, 32, 64, ... records that never move once
// allocated: growing the list adds a chunk and leaves every record where it
// is. A single vector would move the whole list each time it outgrew its
// storage, holding both copies at once, and on big files that move was the
// largest single cost of formatting.
class YamlNodeList {
public:
    template <typename List, typename Node>
    class Iterator {
    public:
        Iterator(List* list, std::size_t position) : list_(list), position_(position) {}
        Node& operator*() const { return (*list_)[position_]; }
        Node* operator->() const { return &(*list_)[position_]; }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return position_ == other.position_; }
        bool operator!=(const Iterator& other) const { return position_ != other.position_; }

    private:
        List* list_;
        std::size_t position_;
    };
    using iterator = Iterator<YamlNodeList, YamlNode>;
    using const_iterator = Iterator<const YamlNodeList, const YamlNode>;

    YamlNodeList() = default;
    ~YamlNodeList();
    YamlNodeList(YamlNodeList&& other) noexcept;
    YamlNodeList& operator=(YamlNodeList&& other) noexcept;
    YamlNodeList(const YamlNodeList&) = delete;
    YamlNodeList& operator=(const YamlNodeList&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    YamlNode& operator[](std::size_t position) {
        const Slot slot = slot_of(position);
        return chunks_[slot.chunk][slot.offset];
    }
    const YamlNode& operator[](std::size_t position) const {
        const Slot slot = slot_of(position);
        return chunks_[slot.chunk][slot.offset];
    }
    // Position checked: a position past the end is an internal error.
    YamlNode& at(std::size_t position);
    const YamlNode& at(std::size_t position) const;
    YamlNode& back() { return (*this)[size_ - 1]; }
    const YamlNode& back() const { return (*this)[size_ - 1]; }

    void push_back(YamlNode node);
    // Allocates the chunks that hold `count` records; their memory is not
    // written until records are appended.
    void reserve(std::size_t count);
    // Drops the records from position `count` on; their chunks stay for reuse.
    void truncate(std::size_t count);

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

private:
    // Chunk k holds kFirstChunk << k records.
    static constexpr std::size_t kFirstChunkBits = 4;
    static constexpr std::size_t kFirstChunk = std::size_t{1} << kFirstChunkBits;

    struct Slot {
        std::size_t chunk;
        std::size_t offset;
    };
    static Slot slot_of(std::size_t position) {
        const std::size_t shifted = position + kFirstChunk;
        const std::size_t chunk =
            static_cast<std::size_t>(std::bit_width(shifted)) - 1 - kFirstChunkBits;
        return Slot{chunk, shifted - (kFirstChunk << chunk)};
    }
    static std::size_t chunk_bytes(std::size_t chunk);
    void add_chunk();

    std::vector<YamlNode*> chunks_; // raw storage; only the first size_ records are alive
    std::size_t size_ = 0;
};

// Appends the node after check_yaml_node_room and returns its one-based index.
std::uint32_t append_yaml_node(YamlNodeList& nodes, YamlNode node);

// One YAML document of a region.
struct YamlDocumentRecord {
    Span start_marker;      // the "---" line that opens it; absent when none
    Span end_marker;        // the "..." line that closes it; absent when none
    std::uint32_t root = 0; // one-based node index; 0 when the document has no node
};

// The seven counters a YAML region's Document holds, in the order of the
// trace note.
struct YamlTraceCounters {
    std::uint64_t source_scans = 0;
    std::uint64_t parse_passes = 0;
    std::uint64_t yaml_scanned_lines = 0;
    std::uint64_t yaml_semantic_nodes = 0;
    std::uint64_t planned_rendered_scalars = 0;
    std::uint64_t planned_rendered_flow_collections = 0;
    std::uint64_t planned_rendered_block_flow_collections = 0;

    friend bool operator==(const YamlTraceCounters&, const YamlTraceCounters&) = default;
};

// The parsed and planned YAML of a region, as kept in the region's Document.
struct YamlModel {
    std::vector<YamlDocumentRecord> documents; // in source order
    YamlNodeList nodes;                        // node index i is nodes[i - 1]
    // Blank lines, comments, directive lines and document markers after the
    // last node.
    std::vector<YamlTriviaSpan> trailing_trivia;
    // The leading trivia of every node, entry and item, each holding a
    // YamlTriviaRange into it. Records left behind by a parse that was undone
    // stay unused; they are few and never read.
    std::vector<YamlTriviaSpan> trivia;
    Span region;
    // The text is no valid YAML although the line parser read it: it is
    // written as read, and verification wants it back byte for byte.
    bool written_as_read = false;
};

// Appends the records to the model's trivia array and returns their range;
// no records give the empty range and append nothing.
YamlTriviaRange store_yaml_trivia(YamlModel& model, const std::vector<YamlTriviaSpan>& records);

// The records of a range stored in this model.
std::span<const YamlTriviaSpan> yaml_trivia(const YamlModel& model, YamlTriviaRange range);

} // namespace tovrin
