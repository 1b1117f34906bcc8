// The digest of a whole file or of standard input.
//
// A regular file of known size is mapped into memory and hashed on the
// digester's threads in one pass. Standard input, pipes, devices, empty or
// unmappable files are read in chunks instead; with more than one thread
// the chunks are large (1 MiB per thread, 64 MiB at most), each is hashed on all threads,
// and the next one is read meanwhile. The digest is the same either way and for every thread count.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "curvehashsum/digest.h"
#include "hash/hash_interface.h"

namespace curvehashsum {

class FileDigester {
public:
    // threads >= 1; 1 hashes on the calling thread only.
    explicit FileDigester(unsigned threads);

    // Digest of the file `name` ("-" is standard input) at digestBits.
    // Returns 0 with `digest` filled, or the errno value of the failure;
    // `digest` is left alone then. A file too long for the hash (2^64
    // blocks) gives EFBIG.
    int digestFile(const std::string& name, int digestBits, Digest& digest);

private:
    int digestDescriptor(int fd, bool mayMap, int digestBits, Digest& digest);

    // Absorb the file through a mapping of its `size` bytes: 0 or an errno
    // value, nullopt when the file cannot be mapped (nothing absorbed then).
    std::optional<int> hashMapped(int fd, std::size_t size, curvehash::HashState& state) const;

    // Absorb what is left to read from fd: 0 or an errno value.
    int hashStreamed(int fd, curvehash::HashState& state);

    unsigned threads_;
    // The read buffers of the streaming path, chunkBytes_ each, made on
    // first use; the second only with several threads.
    std::unique_ptr<unsigned char[]> chunks_[2];
    std::size_t chunkBytes_ = 0;
};

}  // namespace curvehashsum
