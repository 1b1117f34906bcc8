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
    if (errorNumber == ENOMEM)
        message += "not enough memory";
    else if (errorNumber == fileShrank)
        message += "file shrank while it was read";
    else
        message += std::strerror(errorNumber);
    reportMessage(message);
}

}  // namespace curvehashsum
