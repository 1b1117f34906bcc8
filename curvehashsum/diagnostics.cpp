#include "curvehashsum/diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace curvehashsum {

void reportMessage(std::string_view message) {
    std::fflush(stdout);
    std::string line(programName);
    line += ": ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void reportError(std::string_view subject, int errorNumber) {
    std::string message(subject);
    message += ": ";
    // The system's text for ENOMEM speaks of allocation; say what it means here.
    message += errorNumber == ENOMEM ? "not enough memory" : std::strerror(errorNumber);
    reportMessage(message);
}

}  // namespace curvehashsum
