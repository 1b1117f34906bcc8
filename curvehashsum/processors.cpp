#include "curvehashsum/processors.h"

#include <thread>

#include <sched.h>

namespace curvehashsum {

unsigned availableProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (::sched_getaffinity(0, sizeof mask, &mask) == 0) {
        const int count = CPU_COUNT(&mask);
        if (count > 0) return unsigned(count);
    }
    // No affinity to ask (or more processors than the mask holds).
    const unsigned reported = std::thread::hardware_concurrency();
    return reported > 0 ? reported : 1;
}

}  // namespace curvehashsum
