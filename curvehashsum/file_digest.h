// The digest of a whole file or of standard input.
//
// A regular file (standard input too, from where it stands) is hashed on
// the digester's threads in one pass, each thread reading its ranges by
// position into a buffer of its own (64 KiB at most); where not even one
// buffer can be had, a named file is mapped into memory instead; one that
// turns out shorter than its size is read again, to its end. Pipes,
// devices and empty files are read in chunks: the first of 64 KiB, each
// one twice the last while the input fills them, up to 64 KiB with one
// thread, or 1 MiB per thread (64 MiB at most) with more; then each chunk
// is hashed on all threads (kept from chunk to chunk) while the next one
// is read; a pipe is widened to 1 MiB first, where the system allows.
// Where memory for a larger chunk cannot be had, the smaller one serves.
// The digest is the same either way and for every thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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
    // blocks) gives EFBIG, and memory that cannot be had ENOMEM.
    int digestFile(const std::string& name, int digestBits, Digest& digest);

private:
    // digestDescriptor, with allocation failure as ENOMEM.
    int digestGuarded(int fd, bool mayMap, int digestBits, Digest& digest);

    int digestDescriptor(int fd, bool mayMap, int digestBits, Digest& digest);

    // Absorb a regular file of `size` bytes from fd's offset on, by
    // position: 0 or an error, nullopt when it cannot be read so (nothing
    // absorbed then). Throws std::bad_alloc, nothing absorbed, when there
    // is no memory to read with and no mapping may stand in.
    std::optional<int> hashPositioned(int fd, bool mayMap, std::uint64_t size, curvehash::HashState& state);

    // Absorb the file through a mapping of its `size` bytes: 0 or an errno
    // value, nullopt when the file cannot be mapped (nothing absorbed then).
    std::optional<int> hashMapped(int fd, std::size_t size, curvehash::HashState& state) const;

    // Absorb what is left to read from fd: 0 or an errno value.
    int hashStreamed(int fd, curvehash::HashState& state);

    unsigned threads_;
    // Buffer `which` of the streaming path, grown to `wanted` bytes where
    // memory allows: its first `wanted` bytes, or all of a smaller buffer
    // that could not grow. Throws std::bad_alloc only when there is none.
    std::span<unsigned char> chunk(std::size_t which, std::size_t wanted);

    struct ReadBuffer {
        std::unique_ptr<unsigned char[]> data;
        std::size_t bytes = 0;
    };
    // The read buffers of the streaming path, kept from file to file; the
    // second only with several threads.
    ReadBuffer chunks_[2];
};

}  // namespace curvehashsum
