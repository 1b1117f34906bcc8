// The --check mode: read checksum lists and verify the files they name.
#pragma once

#include "curvehashsum/options.h"

namespace curvehash {

// True when every list was read and held at least one checksum line, every
// listed file was read and matched, and (with --strict) no line was
// improperly formatted.
bool checkFiles(const Options& options);

}  // namespace curvehash
