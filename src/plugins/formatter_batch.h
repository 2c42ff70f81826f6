// Running the outside-formatter requests of one document side by side: each
// chunk's process is independent of the others, so a file with many chunks
// waits about as long as its slowest run rather than for the sum of them.
#pragma once

#include "core/formatter_registry.h"

#include <cstddef>
#include <vector>

namespace tovrin {

// Runs every request through run_formatter_process on at most
// `max_parallel` threads and gives the answers in the requests' order, each
// with the notes its run left.
std::vector<FormatterAnswer> run_formatter_requests(const FormatterRegistry& registry,
                                                    const std::vector<FormatterRequest>& requests,
                                                    std::size_t max_parallel);

// The same, with as many threads as this process has processors: the batch
// runner the program hands to the formatting core.
std::vector<FormatterAnswer> run_formatter_batch(const FormatterRegistry& registry,
                                                 const std::vector<FormatterRequest>& requests);

} // namespace tovrin
