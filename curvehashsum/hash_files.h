// The default mode: one digest line per file on standard output.
#pragma once

#include "curvehashsum/options.h"

namespace curvehashsum {

// True when every file was read; each unreadable one is reported on
// standard error and the others are still hashed. Files are hashed on
// `threads` threads.
bool hashFiles(const Options& options, unsigned threads);

}  // namespace curvehashsum
