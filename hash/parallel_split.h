// How the calls of hash/parallel.h split their input, with the smallest
// share of one thread as a parameter: the library passes
// parallelMinBytesPerThread, the tests pass small values so that small
// messages are split too.
#pragma once

#include <cstdint>

#include "hash/curvehash.h"
#include "hash/partial.h"

namespace curvehash {

// Below this many bytes of whole blocks per thread, starting a thread costs
// more than it saves.
inline constexpr std::uint64_t parallelMinBytesPerThread = 64 * 1024;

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
