// Block absorption: how message blocks become curve points.
//
// The candidate x-coordinate is  x = s + 2^k * i + 2^(2k) * B  with the odd
// search counter s and the index field i, k bits each (counterWords Words),
// and the block field B above them. The storage of the block field doubles
// as the input buffer: raw message bytes wait there, byte j of the block at
// byte j of the storage, until the block is complete and is converted in
// place into the big-endian integer B. Words above the block field stay zero
// from Init on.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "hash/curvehash.h"

namespace curvehash {

static_assert(std::endian::native == std::endian::little,
              "the block area keeps raw message bytes in Word storage, least significant byte first");

// First Word of the block field in the candidate x.
inline Word* blockField(HashState* state) { return state->candidate.x.data() + 2 * state->counterWords; }

// The block field's storage as bytes: the input buffer of a partial block.
inline unsigned char* blockArea(HashState* state) {
    return reinterpret_cast<unsigned char*>(blockField(state));
}

// Words of one block (and of the used part of the checksum).
inline std::size_t blockWords(const HashState* state) { return state->blockBytes * 8 / wordBits; }

// Turn the n Words of raw block bytes into the big-endian integer they spell,
// Word 0 least significant: reverse the Word order and the bytes of each Word.
void blockToWords(Word* block, std::size_t n);

// Write the search counter 1 and the index (low 64 bits of `index` when the
// counter is 64 bits wide, all 128 bits otherwise, low half first) into the
// candidate x, then step the counter by 2 until pointFromX accepts. Returns
// 0 with the point in `candidate`, or 1 when the counter is exhausted.
int searchPoint(HashState* state, const std::uint64_t index[2]);

// With a converted block in the block field: find its point under the index
// blockCount, add it into runningSum and count the block. Returns 0, 1 when
// the search counter is exhausted, 2 when blockCount overflows (the point
// has then been added already).
int processBlock(HashState* state);

// Absorb the complete raw block in the block area: convert it, fold it into
// the checksum, processBlock. Returns processBlock's result.
int absorbBlock(HashState* state);

// Feed `byteCount` whole message bytes: complete the buffered block, absorb
// every full block straight from the message, buffer the rest. Returns
// SUCCESS, or FAIL when a block cannot be absorbed.
HashReturn absorbBytes(HashState* state, const BitSequence* message, std::uint64_t byteCount);

// Keep the final partial byte of a message (bits of it 1 to 7) raw behind
// the buffered bytes, where the padding of the last block finds it. There is
// room: bufferedBytes is below blockBytes.
inline void keepPartialByte(HashState* state, BitSequence byte, unsigned bits) {
    blockArea(state)[state->bufferedBytes] = byte;
    state->trailingBits = bits;
}

}  // namespace curvehash
