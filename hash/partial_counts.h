// The 128-bit block and bit counts of states and partial results, held as
// two 64-bit halves, low half first; and whether a result's blocks can be
// counted as message bits.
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

// Whether the message bits of a result's blocks, 8 * blockBytes * n, fit in
// 128 bits, the range of the hash's bit count; false for an unsupported
// digest length.
bool partialBitsFit(const PartialResult* result);

}  // namespace curvehash
