/*
 * Writes the fixed program texts to a stream that the caller chooses. The digest lengths and the
 * default in the help come from the digest header, which the option parser also uses, so the help
 * and the parser's messages cannot drift apart.
 */
#include "curvehashsum/usage.h"

#include <string>

#include "curvehashsum/digest.h"

#ifndef CURVEHASH_VERSION
// Used when the build defines no version. A definition from the build must be a string literal
// too, because printVersion joins it to its neighbours.
#define CURVEHASH_VERSION "unknown"
#endif

namespace curvehashsum {

void printHelp(std::FILE* out) {
    std::fputs(
        "Usage: curvehashsum [OPTION]... [FILE]...\n"
        "Print or check curve-hash checksums.\n"
        "\n"
        "With no FILE, or when FILE is -, read standard input.\n"
        "\n",
        out);
    // These two lines need formatting for the supported lengths and the default; the string behind
    // c_str() lives until the call has ended.
    std::fprintf(out, "  -a, --bits=N          digest length in bits: %s\n", supportedDigestBitsText().c_str());
    std::fprintf(out, "                        (default %d)\n", defaultDigestBits);
    // Plain fputs again: a '%' added to this text would be printed as it stands. The options
    // listed here are kept by hand, so a change to the parser's option table has to be repeated
    // here.
    std::fputs(
        "  -b, --binary          mark the name with '*' (the digest is the same)\n"
        "  -c, --check           read checksums from the FILEs and check them\n"
        "      --tag             create a BSD-style checksum line\n"
        "  -t, --text            mark the name with a blank (the default)\n"
        "  -z, --zero            end each output line with NUL, not newline,\n"
        "                        and disable file name escaping\n"
        "      --threads=N       hash on N threads (default: every processor this\n"
        "                        process may use); 1 hashes on one thread\n"
        "      --num-threads=N   the same as --threads\n"
        "\n"
        "The following five options are useful only when verifying checksums:\n"
        "      --ignore-missing  don't fail or report status for missing files\n"
        "      --quiet           don't print OK for each successfully verified file\n"
        "      --status          don't output anything, the exit status shows success\n"
        "      --strict          exit non-zero for improperly formatted checksum lines\n"
        "  -w, --warn            warn about improperly formatted checksum lines\n"
        "\n"
        "      --help            display this help and exit\n"
        "      --version         output version information and exit\n"
        "\n"
        "When checking, the digest length is read from each line unless -a is given;\n"
        "lines may end in CRLF, and empty lines are skipped. File names holding a\n"
        "backslash, a newline or a carriage return are written escaped, on a line\n"
        "that begins with a backslash. Regular files are mapped into memory and\n"
        "hashed on all threads at once; the digest never depends on the thread count.\n"
        "\n"
        "Exit status: 0 if every file was read (and, with --check, every checksum\n"
        "matched), 1 otherwise, 2 for a usage error.\n",
        out);
}

// The three literals are joined at compile time into one string, so no format is involved and a
// '%' in the version would do no harm.
void printVersion(std::FILE* out) {
    std::fputs("curvehashsum (curvehash) " CURVEHASH_VERSION "\n", out);
}

void printTryHelp(std::FILE* out) {
    std::fputs("Try 'curvehashsum --help' for more information.\n", out);
}

}  // namespace curvehashsum
