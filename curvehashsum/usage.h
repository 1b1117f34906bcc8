// The texts of --help and --version, and the hint after a usage error.
#pragma once

#include <cstdio>

namespace curvehashsum {

void printHelp(std::FILE* out);
void printVersion(std::FILE* out);
void printTryHelp(std::FILE* out);

}  // namespace curvehashsum
