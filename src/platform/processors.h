// How many processors this process may run on: the worker pool is sized by
// it, so that a CPU affinity set by taskset or a container is honoured.
#pragma once

#include <cstddef>

namespace tovrin {

// The processors in the calling thread's CPU affinity mask, as `nproc`
// counts them; the online processors when the mask cannot be read. At
// least 1.
std::size_t available_processors();

} // namespace tovrin
