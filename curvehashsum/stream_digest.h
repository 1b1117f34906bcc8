// The digest of a whole file or of standard input, read in large chunks
// through Init / Update / Final, so memory stays the same for any size.
#pragma once

#include <string>
#include <vector>

#include "curvehashsum/digest.h"

namespace curvehash {

class StreamDigester {
public:
    static constexpr std::size_t chunkBytes = 64 * 1024;

    StreamDigester();

    // Digest of the file `name` ("-" is standard input) at digestBits.
    // Returns 0 with `digest` filled, or the errno value of the failure;
    // `digest` is left alone then. A file too long for the hash (2^64
    // blocks) gives EFBIG.
    int digestFile(const std::string& name, int digestBits, Digest& digest);

private:
    int digestDescriptor(int fd, int digestBits, Digest& digest);

    std::vector<unsigned char> chunk_;
};

}  // namespace curvehash
