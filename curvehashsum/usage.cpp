#include "curvehashsum/usage.h"

#ifndef CURVEHASH_VERSION
#define CURVEHASH_VERSION "unknown"
#endif

namespace curvehash {

void printHelp(std::FILE* out) {
    std::fputs(
        "Usage: curvehashsum [OPTION]... [FILE]...\n"
        "Print or check curve-hash checksums.\n"
        "\n"
        "With no FILE, or when FILE is -, read standard input.\n"
        "\n"
        "  -a, --bits=N  digest length in bits: 224, 256 (the default), 384 or 512\n"
        "  -c, --check   read checksums from the FILEs and check them\n"
        "      --tag     create a BSD-style checksum line\n"
        "\n"
        "The following four options are useful only when verifying checksums:\n"
        "      --quiet   don't print OK for each successfully verified file\n"
        "      --status  don't output anything, the exit status shows success\n"
        "      --strict  exit non-zero for improperly formatted checksum lines\n"
        "  -w, --warn    warn about improperly formatted checksum lines\n"
        "\n"
        "      --help    display this help and exit\n"
        "      --version output version information and exit\n"
        "\n"
        "When checking, the digest length is read from each line unless -a is given.\n"
        "File names holding a backslash or a newline are written escaped, on a line\n"
        "that begins with a backslash.\n"
        "\n"
        "Exit status: 0 if every file was read (and, with --check, every checksum\n"
        "matched), 1 otherwise, 2 for a usage error.\n",
        out);
}

void printVersion(std::FILE* out) {
    std::fputs("curvehashsum (curvehash) " CURVEHASH_VERSION "\n", out);
}

void printTryHelp(std::FILE* out) {
    std::fputs("Try 'curvehashsum --help' for more information.\n", out);
}

}  // namespace curvehash
