// Hashing one message on several threads.
//
// The blocks of a message can be absorbed in any order and on any thread:
// a block's point depends only on the block and its index, the running sum
// is a group sum and the checksum an exclusive-or. These calls split their
// input over `threads` threads (std::thread, started and joined within the
// call) and give exactly the digest, or the state, of the one-thread calls.
// threads = 0 or 1 runs on the calling thread; small inputs stay there too.
#pragma once

#include "hash/curvehash.h"

namespace curvehash {

// Hash(digestBits, message, dataBits, digest) on up to `threads` threads.
HashReturn HashParallel(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest,
                        unsigned threads);

// Update(state, message, dataBits) on up to `threads` threads.
HashReturn UpdateParallel(HashState* state, const BitSequence* message, DataLength dataBits, unsigned threads);

}  // namespace curvehash
