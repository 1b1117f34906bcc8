// The closing steps shared by Final and Hash: the padded last block, the
// checksum block tagged with the bit length, and the digest.
#pragma once

#include <array>
#include <cstddef>

#include "curve/projective.h"
#include "hash/block.h"
#include "hash/hash_interface.h"

namespace curvehash {

// Indexed by the number r (1 to 7) of message bits in a final partial byte;
// entry 0 is unused. lastByteMask[r] keeps the top r bits of a byte,
// lastBytePad[r] is the bit right behind them.
inline constexpr std::array<unsigned char, 8> lastByteMask = [] {
    std::array<unsigned char, 8> table{};
    for (unsigned r = 1; r < 8; ++r) table[r] = static_cast<unsigned char>(0xFF00u >> r);
    return table;
}();
inline constexpr std::array<unsigned char, 8> lastBytePad = [] {
    std::array<unsigned char, 8> table{};
    for (unsigned r = 1; r < 8; ++r) table[r] = static_cast<unsigned char>(0x80u >> r);
    return table;
}();

// target <- source >> 1 as an integer of n Words; target may be source.
void shiftRightOne(const Word* source, std::size_t n, Word* target);

// The low byteCount bytes of the integer in source (least significant byte
// first) into target, most significant byte first.
void copyReversed(const Word* source, std::size_t byteCount, BitSequence* target);

// Pad the input buffer behind the buffered bytes and collect it even when
// nothing is buffered: a kept partial byte (trailingBits) keeps its message
// bits and gets the bit behind them set, otherwise the byte 0x80 follows;
// zero bytes fill the block.
AbsorbResult collectPaddedBlock(HashState* state);

// Collect the checksum block (which includes the padded block), indexed by
// bitCount (its low 64 bits for a 64-bit counter). blockCount is left alone.
AbsorbResult collectChecksumBlock(HashState* state);

// From the sum S of the points (projective, as poolSum leaves it):
// T = S + (x(S) >> 1) * G, and the digest (x(T) >> 1) mod 2^(8 * digestBytes),
// most significant byte first.
void writeDigest(const HashState* state, const ProjectivePoint& sum, BitSequence* digest);

}  // namespace curvehash
