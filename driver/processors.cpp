/*
 * Counts the CPUs the calling thread may use, with a fallback.
 */
#include "driver/processors.h"

#include <sched.h>

#include <thread>

namespace kat {

unsigned availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // This fails with EINVAL where the kernel's mask outgrows cpu_set_t.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        if (const int count = CPU_COUNT(&set); count > 0) {
            return static_cast<unsigned>(count);
        }
    }
    const unsigned reported = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when it cannot tell.
    return reported > 0 ? reported : 1;
}

}  // namespace kat
