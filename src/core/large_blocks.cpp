/*
 * Takes blocks below 2 MB from operator new and larger ones from memory aligned to, and rounded up
 * to, whole huge pages.
 */
#include "core/large_blocks.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace tovrin {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t huge_page_multiple(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* allocate_large_block(std::size_t bytes) {
    if (bytes < kHugePage) {
        return ::operator new(bytes);
    }
    void* block = std::aligned_alloc(kHugePage, huge_page_multiple(bytes));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    // Only advice: where the kernel gives no huge pages, normal pages serve.
    static_cast<void>(madvise(block, huge_page_multiple(bytes), MADV_HUGEPAGE));
    return block;
}

void release_large_block(void* block, std::size_t bytes) {
    // The size alone selects the deallocator, so this threshold must match the one in
    // allocate_large_block.
    if (bytes < kHugePage) {
        ::operator delete(block);
        return;
    }
    std::free(block);
}

} // namespace tovrin
