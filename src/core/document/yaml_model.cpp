/*
 * Turns contents built by the readers into stored node records. new_yaml_node passes them through
 * yaml_node_payload, which moves each collection into a heap record, and append_yaml_node then
 * puts the node in the list and returns its one-based index. Leading trivia goes through
 * store_yaml_trivia first, because the range it returns is part of the node. YamlNodeList builds
 * nodes in raw chunks and knows by size_ alone which are alive, so its methods keep size_ in step
 * with construction and destruction.
 */
#include "core/document/yaml_model.h"

#include "core/document/blocks.h"
#include "core/internal_error.h"
#include "core/large_blocks.h"

#include <memory>
#include <new>
#include <utility>

namespace tovrin {

// Defined here, where the Markdown plan is a complete type.
YamlScalarExtras::YamlScalarExtras() = default;
YamlScalarExtras::~YamlScalarExtras() = default;
YamlScalarExtras::YamlScalarExtras(YamlScalarExtras&&) noexcept = default;
YamlScalarExtras& YamlScalarExtras::operator=(YamlScalarExtras&&) noexcept = default;

// Big files hold about two nodes per line, so every byte of the record
// counts: keep it from growing unnoticed.
static_assert(sizeof(YamlNode) <= 64);

YamlNode::YamlNode() = default;
YamlNode::~YamlNode() = default;
YamlNode::YamlNode(YamlNode&&) noexcept = default;
YamlNode& YamlNode::operator=(YamlNode&&) noexcept = default;

YamlScalarExtras& edit_scalar_extras(YamlScalar& scalar) {
    if (!scalar.extras) {
        scalar.extras = std::make_unique<YamlScalarExtras>();
    }
    return *scalar.extras;
}

// A collection's lists are complete when its node is stored and never grow
// again, so each gives back the spare room its growth left: on big files
// that room is a good part of all entries and items.
YamlNodePayload yaml_node_payload(YamlNodeContent content) {
    // The cast holds only while YamlNodeContent, YamlNodePayload and YamlNodeKind list their kinds
    // in the same order; yaml_node_kind reads the stored payload by the same numbering.
    switch (static_cast<YamlNodeKind>(content.index())) {
    case YamlNodeKind::Empty:
        return YamlEmpty{};
    case YamlNodeKind::Scalar:
        return std::move(std::get<YamlScalar>(content));
    case YamlNodeKind::BlockSequence: {
        auto& sequence = std::get<YamlBlockSequence>(content);
        // Shrinking may reallocate, so it comes before the move, which hands the trimmed buffer to
        // the heap record. References into the items do not survive it.
        sequence.items.shrink_to_fit();
        return std::make_unique<YamlBlockSequence>(std::move(sequence));
    }
    case YamlNodeKind::BlockMapping: {
        auto& mapping = std::get<YamlBlockMapping>(content);
        mapping.entries.shrink_to_fit();
        return std::make_unique<YamlBlockMapping>(std::move(mapping));
    }
    case YamlNodeKind::FlowSequence: {
        auto& sequence = std::get<YamlFlowSequence>(content);
        sequence.items.shrink_to_fit();
        sequence.trivia.shrink_to_fit();
        return std::make_unique<YamlFlowSequence>(std::move(sequence));
    }
    case YamlNodeKind::FlowMapping: {
        auto& mapping = std::get<YamlFlowMapping>(content);
        mapping.entries.shrink_to_fit();
        mapping.trivia.shrink_to_fit();
        return std::make_unique<YamlFlowMapping>(std::move(mapping));
    }
    case YamlNodeKind::Alias:
        return std::get<YamlAlias>(content);
    case YamlNodeKind::Opaque:
        return std::get<YamlOpaque>(content);
    }
    // A variant left valueless by an exception has index variant_npos, which becomes 255 in the
    // 8-bit enum and matches no case.
    internal_error("YAML node content of no kind");
}

YamlNode new_yaml_node(YamlNodeContent content, std::uint64_t start, std::uint64_t end,
                       YamlTriviaRange leading_trivia, std::uint32_t state) {
    YamlNode node;
    node.span = new_span(start, end);
    node.leading_trivia = leading_trivia;
    node.payload = yaml_node_payload(std::move(content));
    node.state = state;
    return node;
}

void store_yaml_width_cache(std::uint32_t& cache, std::uint64_t width) {
    // The largest width accepted is 4294967293, so the narrowing below loses nothing.
    internal_check(width < YAML_WIDTH_CACHE_NONE,
                   "assertion failed: width < YAML_WIDTH_CACHE_NONE as usize");
    cache = static_cast<std::uint32_t>(width);
}

void store_yaml_source_indent_cache(std::uint16_t& cache, std::uint64_t indent) {
    // 65534 is stored; 65535 or more leaves an empty cache empty.
    if (indent < YAML_SOURCE_INDENT_CACHE_EMPTY) {
        cache = static_cast<std::uint16_t>(indent);
    }
}

void check_yaml_node_room(std::uint64_t node_count) {
    // A count of 4294967294 still passes: the node then appended gets index 4294967295, the last
    // that fits.
    internal_check(node_count < kMaxYamlNodes, "YAML AST node count exceeded u32::MAX");
}

YamlNodeList::~YamlNodeList() {
    // The nodes must be destroyed while their chunks still exist, since releasing a chunk runs no
    // destructors.
    truncate(0);
    for (std::size_t chunk = 0; chunk < chunks_.size(); ++chunk) {
        release_large_block(chunks_[chunk], chunk_bytes(chunk));
    }
}

YamlNodeList::YamlNodeList(YamlNodeList&& other) noexcept
    : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {
    other.chunks_.clear();
}

YamlNodeList& YamlNodeList::operator=(YamlNodeList&& other) noexcept {
    // The records this list held leave with `taken`.
    YamlNodeList taken(std::move(other));
    // Going through `taken` also makes self-assignment work: the contents move out and are swapped
    // straight back.
    std::swap(chunks_, taken.chunks_);
    std::swap(size_, taken.size_);
    return *this;
}

YamlNode& YamlNodeList::at(std::size_t position) {
    internal_check(position < size_, "YAML node index out of range");
    return (*this)[position];
}

const YamlNode& YamlNodeList::at(std::size_t position) const {
    internal_check(position < size_, "YAML node index out of range");
    return (*this)[position];
}

std::size_t YamlNodeList::chunk_bytes(std::size_t chunk) {
    return (kFirstChunk << chunk) * sizeof(YamlNode);
}

void YamlNodeList::add_chunk() {
    // Reserve the slot first, so that a failed allocation leaks nothing.
    chunks_.reserve(chunks_.size() + 1);
    // The current chunk count is the new chunk's number, so it sets the size: chunk 0 holds 16
    // records, chunk 2 holds 64.
    chunks_.push_back(static_cast<YamlNode*>(allocate_large_block(chunk_bytes(chunks_.size()))));
}

void YamlNodeList::push_back(YamlNode node) {
    const Slot slot = slot_of(size_);
    // At size 16, slot_of gives chunk 1, offset 0, so a list with one chunk grows here. After a
    // truncate the chunk may already be there and is reused.
    if (slot.chunk == chunks_.size()) {
        add_chunk();
    }
    // The slot is raw memory, so the node is constructed in place; assigning would treat garbage
    // as a live node.
    new (&chunks_[slot.chunk][slot.offset]) YamlNode(std::move(node));
    ++size_;
}

void YamlNodeList::reserve(std::size_t count) {
    if (count == 0) {
        return;
    }
    // For count 40 the last position, 39, lies in chunk 1, so two chunks are needed, with room for
    // 48.
    const std::size_t needed = slot_of(count - 1).chunk + 1;
    while (chunks_.size() < needed) {
        add_chunk();
    }
}

void YamlNodeList::truncate(std::size_t count) {
    while (size_ > count) {
        // size_ drops first, so it is then the position of the last record, the one to destroy.
        --size_;
        (*this)[size_].~YamlNode();
    }
}

std::uint32_t append_yaml_node(YamlNodeList& nodes, YamlNode node) {
    check_yaml_node_room(nodes.size());
    nodes.push_back(std::move(node));
    // The size after the append is the one-based index: the first node gets 1, leaving 0 to mean
    // no node.
    return static_cast<std::uint32_t>(nodes.size());
}

YamlTriviaRange store_yaml_trivia(YamlModel& model, const std::vector<YamlTriviaSpan>& records) {
    if (records.empty()) {
        return YamlTriviaRange{};
    }
    internal_check(model.trivia.size() + records.size() <= kMaxYamlNodes,
                   "YAML trivia count exceeded u32::MAX");
    // The offset is the array's size before the insert, so the range must be built first.
    const YamlTriviaRange range{static_cast<std::uint32_t>(model.trivia.size()),
                                static_cast<std::uint32_t>(records.size())};
    model.trivia.insert(model.trivia.end(), records.begin(), records.end());
    return range;
}

std::span<const YamlTriviaSpan> yaml_trivia(const YamlModel& model, YamlTriviaRange range) {
    // Widening before the addition keeps a large offset plus count from wrapping in 32 bits. The
    // default empty range passes even on an empty array.
    internal_check(static_cast<std::size_t>(range.offset) + range.count <= model.trivia.size(),
                   "YAML trivia range out of bounds");
    // The view points into the model's array, so a later store_yaml_trivia that grows the array
    // invalidates it.
    return std::span<const YamlTriviaSpan>(model.trivia).subspan(range.offset, range.count);
}

bool marker_follows_an_outer_item(const Source& source, const YamlSequenceItem& item) {
    if (!item.marker.present() || !item.item_line.present()) {
        return false;
    }
    const std::string_view before =
        range_text(source.text, item.item_line.begin_offset(), item.marker.begin_offset());
    // For the inner item of "- - x" the text before its marker is "- ", which gives true; for "  -
    // x" it is only spaces, which gives false.
    return before.find_first_not_of(' ') != std::string_view::npos;
}

} // namespace tovrin
