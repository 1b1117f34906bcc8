// How many processors this process may run on.
#pragma once

namespace kat {

// The processors in the process's CPU affinity mask (sched_getaffinity),
// or, where that cannot be told, what the standard library reports; at
// least 1.
unsigned availableProcessors();

}  // namespace kat
