/*
 * Hashes a descriptor chunk by chunk until read returns 0 and reports failures as errno values.
 * The one buffer is reused from file to file, so a digester serves one call at a time.
 */
#include "curvehashsum/stream_digest.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "hash/curvehash.h"

namespace curvehash {

StreamDigester::StreamDigester() : chunk_(chunkBytes) {}

int StreamDigester::digestFile(const std::string& name, int digestBits, Digest& digest) {
    if (name == "-") return digestDescriptor(STDIN_FILENO, digestBits, digest);

    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = digestDescriptor(fd, digestBits, digest);
    ::close(fd);
    return error;
}

int StreamDigester::digestDescriptor(int fd, int digestBits, Digest& digest) {
    HashState state;
    if (Init(&state, digestBits) != SUCCESS) return EINVAL;
    for (;;) {
        const ssize_t got = ::read(fd, chunk_.data(), chunk_.size());
        if (got < 0) {
            // A signal interrupted the read before it delivered data; trying again loses nothing.
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) break;
        // Update counts in bits, hence the factor 8.
        if (Update(&state, chunk_.data(), DataLength(got) * 8) != SUCCESS) return EFBIG;
    }
    Digest result;
    result.bits = digestBits;
    if (Final(&state, result.bytes.data()) != SUCCESS) return EFBIG;
    // Copied only after Final succeeded, which leaves the caller's digest alone on failure.
    digest = result;
    return 0;
}

}  // namespace curvehash
