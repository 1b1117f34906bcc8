// Hashing one message on several threads.
//
// The blocks of a message can be absorbed in any order and on any thread:
// a block's point depends only on the block and its index, the running sum
// is a group sum and the checksum an exclusive-or. These calls cut the
// whole blocks of their input into ranges that up to `threads` threads take
// one after another as they come free (the calling thread among them; all
// are joined within the call). Each thread hashes its ranges into one
// partial state (hash/partial.h); the threads' results are merged and give
// exactly the digest, or the state, of the one-thread calls.
// threads = 0 or 1 runs on the calling thread alone, and so does an input
// with less than 16 KiB of whole blocks per thread; a larger count is cut
// to one thread per 16 KiB and to at most 1024 threads; a thread that
// cannot be started leaves its ranges to the others. The library starts no
// thread anywhere else, and keeps none but a ParallelUpdater's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "hash/hash_interface.h"

namespace curvehash {

// Hash(digestBits, message, dataBits, digest) on up to `threads` threads.
HashReturn HashParallel(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest,
                        unsigned threads);

// Update(state, message, dataBits) on up to `threads` threads.
HashReturn UpdateParallel(HashState* state, const BitSequence* message, DataLength dataBits, unsigned threads);

class ThreadCrew;

// UpdateParallel for the pieces of one message that come one after another,
// as a stream read in chunks: the threads are started at the first piece
// worth splitting and kept, waiting, until the updater is destroyed, instead
// of being started for every piece. For one thread at a time.
class ParallelUpdater {
public:
    explicit ParallelUpdater(unsigned threads);
    ~ParallelUpdater();
    ParallelUpdater(const ParallelUpdater&) = delete;
    ParallelUpdater& operator=(const ParallelUpdater&) = delete;

    HashReturn update(HashState* state, const BitSequence* message, DataLength dataBits);

private:
    unsigned threads_;
    std::unique_ptr<ThreadCrew> crew_;
};

// Where UpdateParallelFrom takes its message from. readAt fills `into` with
// the into.size() bytes at byte `offset` of the message and returns true,
// or returns false when it cannot (the call then fails). It is called on
// several threads at once, for disjoint bytes, each byte once.
class MessageReader {
public:
    virtual bool readAt(std::uint64_t offset, std::span<BitSequence> into) const = 0;

protected:
    ~MessageReader() = default;
};

// Each thread of UpdateParallelFrom reads into a buffer of its own of at
// most this many bytes (and no more than the message holds).
inline constexpr std::size_t parallelReadBufferBytes = 64 * 1024;

// Update(state, the byteCount bytes of `reader`, 8 * byteCount) on up to
// `threads` threads, split as above. FAIL also when a read fails; the state
// must then be abandoned. Throws std::bad_alloc, with the state untouched,
// when not even the calling thread's buffer can be had; a thread that
// cannot have one leaves its share to the others.
HashReturn UpdateParallelFrom(HashState* state, const MessageReader& reader, std::uint64_t byteCount,
                              unsigned threads);

// The processors in the process's CPU affinity mask (sched_getaffinity),
// or, where that cannot be told, what the standard library reports; at
// least 1. A thread count for the calls above that uses every processor the
// process may run on.
unsigned availableProcessors();

}  // namespace curvehash
