// The --check mode: read checksum lists and verify the files they name.
#pragma once

#include "curvehashsum/options.h"

namespace curvehashsum {

// True when every list was read and held at least one checksum line, every
// listed file was read and matched (with --ignore-missing: every listed file
// that exists, and at least one), and (with --strict) no line was improperly
// formatted. Files are hashed on `threads` threads.
bool checkFiles(const Options& options, unsigned threads);

}  // namespace curvehashsum
