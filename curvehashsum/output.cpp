#include "curvehashsum/output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "curvehashsum/diagnostics.h"

namespace curvehashsum {

void writeOutputLine(std::string_view line) {
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
    if (written && std::fflush(stdout) == 0) return;
    const int error = errno != 0 ? errno : EIO;
    reportError("write error", error);
    // _Exit: no second attempt to flush what is still buffered.
    std::_Exit(1);
}

}  // namespace curvehashsum
