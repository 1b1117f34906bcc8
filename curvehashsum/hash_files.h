// The default mode: one digest line per file on standard output.
#pragma once

#include "curvehashsum/options.h"

namespace curvehash {

// True when every file was read; each unreadable one is reported on
// standard error and the others are still hashed.
bool hashFiles(const Options& options);

}  // namespace curvehash
