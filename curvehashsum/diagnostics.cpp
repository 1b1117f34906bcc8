#include "curvehashsum/diagnostics.h"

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
    message += std::strerror(errorNumber);
    reportMessage(message);
}

}  // namespace curvehashsum
