// Hashing one message on several threads.
//
// The blocks of a message can be absorbed in any order and on any thread:
// a block's point depends only on the block and its index, the running sum
// is a group sum and the checksum an exclusive-or. These calls cut the
// whole blocks of their input into up to `threads` ranges, hash each as a
// partial state (hash/partial.h) on a std::thread of its own (the first on
// the calling thread; all are joined within the call), merge the results
// and give exactly the digest, or the state, of the one-thread calls.
// threads = 0 or 1 runs on the calling thread alone, and so does an input
// with less than 16 KiB of whole blocks per thread; a larger count is cut
// to one thread per 16 KiB and to at most 1024 threads; a thread that
// cannot be started leaves its range to the calling thread. The library
// starts no thread anywhere else.
#pragma once

#include "hash/hash_interface.h"

namespace curvehash {

// Hash(digestBits, message, dataBits, digest) on up to `threads` threads.
HashReturn HashParallel(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest,
                        unsigned threads);

// Update(state, message, dataBits) on up to `threads` threads.
HashReturn UpdateParallel(HashState* state, const BitSequence* message, DataLength dataBits, unsigned threads);

// The processors in the process's CPU affinity mask (sched_getaffinity),
// or, where that cannot be told, what the standard library reports; at
// least 1. A thread count for the calls above that uses every processor the
// process may run on.
unsigned availableProcessors();

}  // namespace curvehash
