#include "core/document/blocks.h"

#include "core/document/document.h"

namespace tovrin {

// Defined here, where Document is a complete type.
EmbeddedMarkdownResult::EmbeddedMarkdownResult() = default;
EmbeddedMarkdownResult::~EmbeddedMarkdownResult() = default;
EmbeddedMarkdownResult::EmbeddedMarkdownResult(EmbeddedMarkdownResult&&) noexcept = default;
EmbeddedMarkdownResult&
EmbeddedMarkdownResult::operator=(EmbeddedMarkdownResult&&) noexcept = default;

BlockKind::BlockKind(const BlockKind& other)
    : variant(other.variant),
      fields_(other.fields_ ? std::make_unique<BlockFields>(*other.fields_) : nullptr) {}

BlockKind& BlockKind::operator=(const BlockKind& other) {
    if (this != &other) {
        variant = other.variant;
        fields_ = other.fields_ ? std::make_unique<BlockFields>(*other.fields_) : nullptr;
    }
    return *this;
}

const BlockFields& BlockKind::fields() const {
    static const BlockFields defaults;
    return fields_ ? *fields_ : defaults;
}

BlockFields& BlockKind::edit() {
    if (!fields_) {
        fields_ = std::make_unique<BlockFields>();
    }
    return *fields_;
}

void push_block(Document& document, MarkdownBlock block) {
    // A plan_index shorter than the blocks (allowed elsewhere) is filled up
    // first, so the new block's entry lands at its own position.
    document.plan_index.resize(document.blocks.size(), 0);
    document.blocks.push_back(std::move(block));
    document.plan_index.push_back(0);
}

MarkdownBlock new_block(BlockVariant variant, BlockCategory category, std::uint64_t start,
                        std::uint64_t end, std::uint32_t state) {
    MarkdownBlock block;
    block.kind.variant = variant;
    block.start = start;
    block.end = end;
    block.state = state;
    block.category = category;
    return block;
}

std::uint64_t push_child_document(Document& document, Document child) {
    document.children.push_back(std::move(child));
    return document.children.size() - 1;
}

BlockKind clone_markdown_block(const BlockKind& kind) {
    BlockKind copy = kind; // strings and optionals copy their text
    if (kind.fields().marker.is_owned()) {
        // An owned marker shares its text on copy; give the clone its own.
        copy.edit().marker = TextFragment::owned(kind.fields().marker.text(std::string_view{}));
    }
    return copy;
}

} // namespace tovrin
