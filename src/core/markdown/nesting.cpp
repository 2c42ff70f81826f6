#include "core/markdown/nesting.h"

namespace tovrin {

namespace {

// Per thread: the workers format files in parallel, each with its own stack.
thread_local std::size_t open_parses = 0;
// The depth of a guard whose next parse is already counted, or 0.
thread_local std::size_t covering_depth = 0;

} // namespace

MarkdownNestingGuard::MarkdownNestingGuard() {
    if (covering_depth != 0 && covering_depth == open_parses) {
        covering_depth = 0;
        depth_ = open_parses;
        counted_ = false;
    } else {
        depth_ = ++open_parses;
        counted_ = true;
    }
}

MarkdownNestingGuard::~MarkdownNestingGuard() {
    if (counted_) {
        if (covering_depth == depth_) {
            covering_depth = 0;
        }
        --open_parses;
    }
}

bool MarkdownNestingGuard::too_deep() const {
    return depth_ > kMaxMarkdownNestingDepth + 1;
}

void MarkdownNestingGuard::counts_next_parse() {
    covering_depth = depth_;
}

std::size_t markdown_nesting_depth() {
    return open_parses;
}

MarkdownNestingResume::MarkdownNestingResume(std::size_t depth)
    : open_before_(open_parses), covering_before_(covering_depth) {
    open_parses = depth;
    covering_depth = 0;
}

MarkdownNestingResume::~MarkdownNestingResume() {
    open_parses = open_before_;
    covering_depth = covering_before_;
}

} // namespace tovrin
