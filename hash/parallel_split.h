// How the calls of hash/parallel.h split their input, with the smallest
// share of one thread as a parameter: the library passes
// parallelMinBytesPerThread, the tests pass small values so that small
// messages are split too.
#pragma once

#include <cstdint>

#include "hash/hash_interface.h"
#include "hash/partial.h"

namespace curvehash {

// The smallest share of one thread, in bytes of whole blocks. Measured at
// 224 bits on the carry-less path: two threads break even at about 6 KiB
// in all, and 16 KiB per thread already gives 1.45x on two threads and
// 2.9x on four (a thread's start and its closing rounds are fixed costs).
inline constexpr std::uint64_t parallelMinBytesPerThread = 16 * 1024;

HashReturn hashParallelSplit(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest,
                             unsigned threads, std::uint64_t minBytesPerThread);

HashReturn updateParallelSplit(HashState* state, const BitSequence* message, DataLength dataBits, unsigned threads,
                               std::uint64_t minBytesPerThread);

// Fold the merged result of the blocks blockCount to blockCount + n - 1
// into a state that has absorbed the blocks before them: checksum, block
// count and point sum, but not the bit count. FAIL when the block count
// overflows.
HashReturn absorbPartial(HashState* state, const PartialResult* merged);

}  // namespace curvehash
