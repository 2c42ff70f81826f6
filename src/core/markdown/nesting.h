// The bound on how deeply Markdown parses nest: a list in a quote in a list
// parses its inner regions again, and a hostile file could nest without end.
// Every Markdown parse holds a guard for its duration; a parse entered deeper
// than the bound gives its region back as one block written as read, so the
// stack stays small whatever the input.
#pragma once

#include <cstddef>

namespace tovrin {

inline constexpr std::size_t kMaxMarkdownNestingDepth = 100;

// Counts the Markdown parses open on this thread while it lives.
class MarkdownNestingGuard {
public:
    MarkdownNestingGuard();
    ~MarkdownNestingGuard();
    MarkdownNestingGuard(const MarkdownNestingGuard&) = delete;
    MarkdownNestingGuard& operator=(const MarkdownNestingGuard&) = delete;

    // This parse lies more than kMaxMarkdownNestingDepth levels inside the
    // outermost one (the document itself is no level of nesting).
    bool too_deep() const;

    // The next guard made on this thread while this one is the innermost
    // belongs to the same level and is not counted again: a fragment that
    // holds a guard across its parse and its planning is one level, not two.
    void counts_next_parse();

private:
    std::size_t depth_; // the depth of this parse, 1 for the outermost
    bool counted_;      // this guard raised the depth
};

// The number of Markdown parses open on this thread.
std::size_t markdown_nesting_depth();

// While it lives, this thread counts `depth` Markdown parses open, as many as
// were open where a nested fragment was found whose formatting was put off;
// the count in force before comes back after it.
class MarkdownNestingResume {
public:
    explicit MarkdownNestingResume(std::size_t depth);
    ~MarkdownNestingResume();
    MarkdownNestingResume(const MarkdownNestingResume&) = delete;
    MarkdownNestingResume& operator=(const MarkdownNestingResume&) = delete;

private:
    std::size_t open_before_;
    std::size_t covering_before_;
};

} // namespace tovrin
