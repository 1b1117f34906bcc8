// How the calls of hash/parallel.h split their input, with the smallest
// share of one thread as a parameter: the library passes
// parallelMinBytesPerThread, the tests pass small values so that small
// messages are split too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hash/hash_interface.h"
#include "hash/partial.h"

namespace curvehash {

// The smallest share of one thread, in bytes of whole blocks. Measured at
// 224 bits on the carry-less path: two threads break even at about 6 KiB
// in all, and 16 KiB per thread already gives 1.45x on two threads and
// 2.9x on four (a thread's start and its closing rounds are fixed costs).
inline constexpr std::uint64_t parallelMinBytesPerThread = 16 * 1024;

// The most threads a call starts, whatever it is asked for: beyond a few
// hundred, more threads only add their start-up and the merging (2^32 - 1
// asked on 256 MiB would otherwise start 16,383 threads, and run at half
// the speed of 15).
inline constexpr unsigned parallelMaxThreads = 1024;

// Ranges per thread: a thread slowed down by other work on the machine
// leaves its later ranges to the others.
inline constexpr unsigned parallelRangesPerThread = 4;

struct ParallelSplit {
    unsigned threads;  // threads used, the calling thread included
    unsigned ranges;   // ranges the blocks are cut into
};

// How `blocks` blocks of blockBytes bytes are split: no more threads than
// asked for or than parallelMaxThreads, and no range under
// minBytesPerThread bytes; {1, 1} when splitting is not worth it.
ParallelSplit parallelSplitFor(std::uint64_t blocks, std::size_t blockBytes, unsigned threads,
                               std::uint64_t minBytesPerThread);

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
