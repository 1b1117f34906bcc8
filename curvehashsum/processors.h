// How many processors this process may run on.
#pragma once

namespace curvehashsum {

// The processors in the process's CPU affinity mask, at least 1.
unsigned availableProcessors();

}  // namespace curvehashsum
