#include "core/markdown.h"

#include "core/document.h"

namespace tovrin {

// Defined here, where Document is a complete type.
EmbeddedMarkdownResult::EmbeddedMarkdownResult() = default;
EmbeddedMarkdownResult::~EmbeddedMarkdownResult() = default;
EmbeddedMarkdownResult::EmbeddedMarkdownResult(EmbeddedMarkdownResult&&) noexcept = default;
EmbeddedMarkdownResult&
EmbeddedMarkdownResult::operator=(EmbeddedMarkdownResult&&) noexcept = default;

} // namespace tovrin
