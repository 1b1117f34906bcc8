#include "curvehashsum/file_digest.h"

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hash/hash_interface.h"
#include "hash/parallel.h"

namespace curvehashsum {

namespace {

using curvehash::BitSequence;
using curvehash::DataLength;
using curvehash::SUCCESS;

constexpr std::size_t singleThreadChunkBytes = 64 * 1024;
constexpr std::size_t firstChunkBytes = 64 * 1024;
constexpr std::size_t chunkBytesPerThread = 1024 * 1024;
// Chunks stop growing at this many threads' worth (64 MiB): that still
// gives every thread of the largest count a share worth splitting, and
// keeps a large thread count from reserving gigabytes for a short input.
constexpr unsigned chunkThreadsAtMost = 64;

// A pipe holds 64 KiB by default, so a writer as fast as `cat` stops and
// waits for every 64 KiB read; with 1 MiB (the largest size any process may
// set, by default) a pipe of 256 MiB was read in a quarter of the time.
constexpr int pipeBytesWanted = 1024 * 1024;

// Grow the pipe fd to pipeBytesWanted where it is a pipe that is smaller;
// where it cannot grow, it works as it is.
void widenPipe(int fd) {
#ifdef F_GETPIPE_SZ
    const int bytes = ::fcntl(fd, F_GETPIPE_SZ);
    if (bytes >= 0 && bytes < pipeBytesWanted) ::fcntl(fd, F_SETPIPE_SZ, pipeBytesWanted);
#else
    (void)fd;
#endif
}

// A read-only private mapping of a whole file, unmapped on destruction.
class MappedFile {
public:
    MappedFile(int fd, std::size_t size) : size_(size) {
        void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (address == MAP_FAILED) return;
        data_ = static_cast<const BitSequence*>(address);
        ::madvise(address, size, MADV_SEQUENTIAL);
    }
    ~MappedFile() {
        if (data_ != nullptr) ::munmap(const_cast<BitSequence*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const BitSequence* data() const { return data_; }  // nullptr when mapping failed

private:
    const BitSequence* data_ = nullptr;
    std::size_t size_;
};

// The bytes of a regular file from byte `start` on, read by position
// (pread) so that every thread of the digest reads its own ranges. The
// first failure is kept for the caller: an errno value, or `shrank` when
// the file ends before the size it had.
class PositionalReader final : public curvehash::MessageReader {
public:
    static constexpr int shrank = -1;

    PositionalReader(int fd, std::uint64_t start) : fd_(fd), start_(start) {}

    bool readAt(std::uint64_t offset, std::span<BitSequence> into) const override {
        std::size_t done = 0;
        while (done < into.size()) {
            const ssize_t got = ::pread(fd_, into.data() + done, into.size() - done, off_t(start_ + offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                int expected = 0;
                error_.compare_exchange_strong(expected, got < 0 ? errno : shrank);
                return false;
            }
            done += std::size_t(got);
        }
        return true;
    }
    int error() const { return error_.load(); }

private:
    int fd_;
    std::uint64_t start_;
    mutable std::atomic<int> error_{0};
};

struct ReadOutcome {
    std::size_t bytes = 0;
    int error = 0;  // errno value of a failed read, or 0
};

// Fills `buffer` from fd, stopping early only at the end of the input or on
// an error. Safe to run on another thread: errno is read right after the call.
ReadOutcome readFull(int fd, std::span<unsigned char> buffer) {
    ReadOutcome outcome;
    while (outcome.bytes < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + outcome.bytes, buffer.size() - outcome.bytes);
        if (got < 0) {
            if (errno == EINTR) continue;
            outcome.error = errno;
            break;
        }
        if (got == 0) break;
        outcome.bytes += std::size_t(got);
    }
    return outcome;
}

}  // namespace

FileDigester::FileDigester(unsigned threads) : threads_(threads > 0 ? threads : 1) {}

int FileDigester::digestFile(const std::string& name, int digestBits, Digest& digest) {
    if (name == "-") return digestGuarded(STDIN_FILENO, false, digestBits, digest);

    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = digestGuarded(fd, true, digestBits, digest);
    ::close(fd);
    return error;
}

int FileDigester::digestGuarded(int fd, bool mayMap, int digestBits, Digest& digest) {
    try {
        return digestDescriptor(fd, mayMap, digestBits, digest);
    } catch (const std::bad_alloc&) {
        return ENOMEM;  // this file only: the next one may need less
    }
}

int FileDigester::digestDescriptor(int fd, bool mayMap, int digestBits, Digest& digest) {
    curvehash::HashState state;
    if (curvehash::Init(&state, digestBits) != SUCCESS) return EINVAL;

    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;

    if (S_ISFIFO(status.st_mode)) widenPipe(fd);
    std::optional<int> positionedResult;
    if (S_ISREG(status.st_mode) && status.st_size > 0)
        positionedResult = hashPositioned(fd, mayMap, std::uint64_t(status.st_size), state);
    if (const int error = positionedResult ? *positionedResult : hashStreamed(fd, state)) return error;

    Digest result;
    result.bits = digestBits;
    if (curvehash::Final(&state, result.bytes.data()) != SUCCESS) return EFBIG;
    digest = result;
    return 0;
}

std::optional<int> FileDigester::hashPositioned(int fd, bool mayMap, std::uint64_t size,
                                                curvehash::HashState& state) {
    // Standard input may have been read in part already: from where it is.
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (start < 0 || std::uint64_t(start) > size) return std::nullopt;
    const std::uint64_t bytes = size - std::uint64_t(start);
    // The bound keeps the bit count, bytes * 8, within 64 bits.
    if (bytes > std::numeric_limits<DataLength>::max() / 8) return std::nullopt;
    // The threads take their ranges in file order: near enough to a
    // sequential read for the kernel's read-ahead, told to read further.
    ::posix_fadvise(fd, start, 0, POSIX_FADV_SEQUENTIAL);
    const PositionalReader reader(fd, std::uint64_t(start));
    // A file may hold less than its size tells (files of /sys), or be
    // truncated while it is read: then it is read again, to its end.
    const curvehash::HashState before = state;
    try {
        if (curvehash::UpdateParallelFrom(&state, reader, bytes, threads_) != SUCCESS) {
            if (reader.error() != PositionalReader::shrank) return reader.error() != 0 ? reader.error() : EFBIG;
            state = before;
            if (::lseek(fd, start, SEEK_SET) < 0) return errno;
            return hashStreamed(fd, state);
        }
    } catch (const std::bad_alloc&) {
        // Not even one read buffer (the state is untouched): a mapping
        // needs none.
        if (!mayMap || start != 0 || bytes > std::numeric_limits<std::size_t>::max()) throw;
        return hashMapped(fd, std::size_t(bytes), state);
    }
    // Leave the descriptor where reading to the end would have, and take
    // what was appended meanwhile as read() would.
    if (::lseek(fd, off_t(size), SEEK_SET) < 0) return errno;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && std::uint64_t(status.st_size) > size) return hashStreamed(fd, state);
    return 0;
}

std::optional<int> FileDigester::hashMapped(int fd, std::size_t size, curvehash::HashState& state) const {
    const MappedFile mapped(fd, size);
    if (mapped.data() == nullptr) return std::nullopt;
    if (curvehash::UpdateParallel(&state, mapped.data(), DataLength(size) * 8, threads_) != SUCCESS) {
        return EFBIG;
    }
    return 0;
}

std::span<unsigned char> FileDigester::chunk(std::size_t which, std::size_t wanted) {
    ReadBuffer& buffer = chunks_[which];
    if (buffer.bytes < wanted) {
        try {
            // Left uninitialised: read() fills what is used.
            buffer.data = std::make_unique_for_overwrite<unsigned char[]>(wanted);
            buffer.bytes = wanted;
        } catch (const std::bad_alloc&) {
            // A smaller buffer only takes more reads; without any, give up.
            if (buffer.bytes == 0) throw;
        }
    }
    return {buffer.data.get(), std::min(buffer.bytes, wanted)};
}

int FileDigester::hashStreamed(int fd, curvehash::HashState& state) {
    // With several threads a second buffer takes the next chunk, read on a
    // thread of its own while the current one is hashed.
    const bool overlapped = threads_ > 1;
    const std::size_t largest =
        overlapped ? chunkBytesPerThread * std::min(threads_, chunkThreadsAtMost) : singleThreadChunkBytes;
    // Chunks start small and double with every chunk the input fills, so a
    // short input never reserves the memory of a long one.
    const auto grown = [largest](std::span<unsigned char> filled) { return std::min(2 * filled.size(), largest); };
    // Its threads are kept from chunk to chunk.
    curvehash::ParallelUpdater updater(threads_);
    std::size_t current = 0;
    std::span<unsigned char> reading = chunk(current, std::min(firstChunkBytes, largest));
    ReadOutcome got = readFull(fd, reading);
    for (;;) {
        if (got.error != 0) return got.error;
        if (got.bytes == 0) return 0;
        // A short chunk is the last one: readFull stops early only at the end.
        const bool last = got.bytes < reading.size();
        const std::size_t following = overlapped ? 1 - current : current;
        std::span<unsigned char> next;
        ReadOutcome nextGot;
        std::thread reader;
        if (!last && overlapped) {
            next = chunk(following, grown(reading));
            try {
                reader = std::thread([&] { nextGot = readFull(fd, next); });
            } catch (const std::system_error&) {
                // No thread to spare: the next chunk is read after this one is hashed.
            }
        }
        const auto result = updater.update(&state, reading.data(), DataLength(got.bytes) * 8);
        const bool readAhead = reader.joinable();
        if (readAhead) reader.join();
        if (result != SUCCESS) return EFBIG;
        if (last) return 0;
        if (!readAhead) {
            // One buffer: it grows only now that its chunk is hashed.
            if (!overlapped) next = chunk(following, grown(reading));
            nextGot = readFull(fd, next);
        }
        got = nextGot;
        reading = next;
        current = following;
    }
}

}  // namespace curvehashsum
