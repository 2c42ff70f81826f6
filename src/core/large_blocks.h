// Memory for big, long-lived arrays of records (the YAML node list of a large
// file). Blocks of 2 MB and more are backed by transparent huge pages where
// the kernel offers them on request: the first touch of each page is a fault,
// on virtual machines a costly one, and one huge page replaces 512 of them.
#pragma once

#include <cstddef>

namespace tovrin {

// Uninitialised memory of `bytes` bytes, aligned for any record; stops with
// std::bad_alloc when there is none. Release it with release_large_block and
// the same size.
void* allocate_large_block(std::size_t bytes);

void release_large_block(void* block, std::size_t bytes);

} // namespace tovrin
