// How the calls of hash/parallel.h split their input, with the smallest
// share of one thread as a parameter: the library passes
// parallelMinBytesPerThread, the tests pass small values so that small
// messages are split too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hash/hash_interface.h"
#include "hash/parallel.h"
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

// Ranges per thread at least: a thread slowed down by other work on the
// machine leaves its later ranges to the others.
inline constexpr unsigned parallelRangesPerThread = 4;

// The longest range, in bytes of whole blocks. A thread keeps one partial
// state for all the ranges it takes, so a range costs no more than taking
// it; what is left is how long the last one runs when all others are done
// (2 ms for 128 KiB at 256 bits on one core).
inline constexpr std::uint64_t parallelRangeBytesAtMost = 128 * 1024;

struct ParallelSplit {
    unsigned threads;      // threads used, the calling thread included
    std::uint64_t ranges;  // ranges the blocks are cut into
};

// How `blocks` blocks of blockBytes bytes are split: no more threads than
// asked for or than parallelMaxThreads, no range under minBytesPerThread
// bytes, parallelRangesPerThread ranges per thread or more, and more still
// where ranges would pass parallelRangeBytesAtMost; {1, 1} when splitting is
// not worth it.
ParallelSplit parallelSplitFor(std::uint64_t blocks, std::size_t blockBytes, unsigned threads,
                               std::uint64_t minBytesPerThread);

HashReturn hashParallelSplit(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest,
                             unsigned threads, std::uint64_t minBytesPerThread);

HashReturn updateParallelSplit(HashState* state, const BitSequence* message, DataLength dataBits, unsigned threads,
                               std::uint64_t minBytesPerThread);

HashReturn updateParallelFromSplit(HashState* state, const MessageReader& reader, std::uint64_t byteCount,
                                   unsigned threads, std::uint64_t minBytesPerThread);

class ThreadCrew;

// updateParallelSplit on the threads of `crew`.
HashReturn updateParallelWithCrew(HashState* state, const BitSequence* message, DataLength dataBits, unsigned threads,
                                  std::uint64_t minBytesPerThread, ThreadCrew& crew);

// Fold the merged result of the blocks blockCount to blockCount + n - 1
// into a state that has absorbed the blocks before them: checksum, block
// count and point sum, but not the bit count. FAIL when the block count
// overflows.
HashReturn absorbPartial(HashState* state, const PartialResult* merged);

}  // namespace curvehash
