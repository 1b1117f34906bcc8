// A program outside the source tree that uses the installed library: prints
// the 224-bit digest of the empty message in capitals, as the published
// digests are written, and fails if the library reports an error.
#include <cstdio>

#include "hash/curvehash.h"

int main() {
    unsigned char digest[28];
    if (curvehash::Hash(224, nullptr, 0, digest) != curvehash::SUCCESS) return 1;
    for (unsigned char byte : digest) std::printf("%02X", byte);
    std::printf("\n");
    return 0;
}
