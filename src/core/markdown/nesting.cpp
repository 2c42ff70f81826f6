#include "core/markdown/nesting.h"

namespace tovrin {

namespace {

// Per thread: the workers format files in parallel, each with its own stack.
thread_local std::size_t open_parses = 0;

} // namespace

MarkdownNestingGuard::MarkdownNestingGuard() : depth_(++open_parses) {}

MarkdownNestingGuard::~MarkdownNestingGuard() { --open_parses; }

bool MarkdownNestingGuard::too_deep() const { return depth_ > kMaxMarkdownNestingDepth; }

std::size_t markdown_nesting_depth() { return open_parses; }

} // namespace tovrin
