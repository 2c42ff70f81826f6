#include "platform/processors.h"

#include <algorithm>
#include <cerrno>
#include <sched.h>
#include <thread>

namespace tovrin {

std::size_t available_processors() {
    // The kernel refuses a mask smaller than its own with EINVAL, so the mask
    // grows until it fits (machines with more than 1024 processors).
    for (std::size_t processors = 1024; processors <= (std::size_t{1} << 20); processors *= 2) {
        cpu_set_t* mask = CPU_ALLOC(processors);
        if (mask == nullptr) {
            break;
        }
        const std::size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, mask);
        const int result = sched_getaffinity(0, size, mask);
        const int error = result == 0 ? 0 : errno;
        const int count = result == 0 ? CPU_COUNT_S(size, mask) : 0;
        CPU_FREE(mask);
        if (result == 0) {
            return static_cast<std::size_t>(std::max(count, 1));
        }
        if (error != EINVAL) {
            break;
        }
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace tovrin
