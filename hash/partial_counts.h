// The 128-bit block and bit counts of states and partial results, held as
// two 64-bit halves, low half first; the one limit on block indices; and
// whether a result's blocks can be counted as message bits.
#pragma once

#include <cstdint>

#include "hash/partial.h"

namespace curvehash {

using Count128 = unsigned __int128;

inline Count128 toCount(const std::uint64_t halves[2]) { return (Count128{halves[1]} << 64) | halves[0]; }

inline void fromCount(std::uint64_t halves[2], Count128 value) {
    halves[0] = static_cast<std::uint64_t>(value);
    halves[1] = static_cast<std::uint64_t>(value >> 64);
}

// The limit on block indices, for Update, the parallel split, merging and
// resuming alike. A state's blockCount is the index its next block gets,
// and the index field of a candidate x has counterBits bits (64 at 224, 256
// and 384 digest bits, 128 at 512): Update refuses the block that would
// carry blockCount out of it. So a block count, or the end of a range
// (its first block plus its count), is valid while it is below
// 2^counterBits: at most 2^64 - 1 blocks at 224 to 384 bits.
inline bool blockEndFits(unsigned counterBits, Count128 end) { return counterBits >= 128 || (end >> counterBits) == 0; }

// Whether `more` blocks after the blockCount halves `count` still end within
// the limit above (and the 128-bit sum does not wrap).
inline bool moreBlocksFit(unsigned counterBits, const std::uint64_t count[2], Count128 more) {
    const Count128 end = toCount(count) + more;
    return end >= more && blockEndFits(counterBits, end);
}

// The same for a state, whose counterWords give the width.
inline bool moreBlocksFit(const HashState* state, Count128 more) {
    return moreBlocksFit(static_cast<unsigned>(state->counterWords * wordBits), state->blockCount, more);
}

// Whether the message bits of n blocks of blockBytes bytes, 8 * blockBytes
// * n, fit in 128 bits, the range of the hash's bit count.
inline bool blockBitsFit(std::size_t blockBytes, Count128 n) { return n <= ~Count128{0} / (8 * blockBytes); }

}  // namespace curvehash
