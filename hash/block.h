// Block absorption: how message blocks become curve points.
//
// The candidate x-coordinate of a block is  x = s + 2^k * i + 2^(2k) * B
// with the odd search counter s and the index field i, k bits each
// (counterWords Words), and the converted block B above them; the Words of x
// above B are zero. A complete block is converted once, straight from the
// message (or from the input buffer), into its PendingBlock, where it waits
// with its index and search counter until the batch is searched.
//
// One search round takes every pending block (with `tries` consecutive
// counters each) and every pair of the running-sum pool, inverts all their
// denominators in one batch, tests each candidate's trace by the mask
// (hash/trace_mask.h), recovers y for the first accepted candidate of each
// block, adds the pool's pairs, and appends the new points to the pool. A
// block with no accepted candidate stays pending with its next counter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hash/hash_interface.h"

namespace curvehash {

// How collecting or absorbing blocks ended.
enum class AbsorbResult {
    absorbed,                // everything went in
    searchCounterExhausted,  // a block's search counter passed 2^k - 1
    blockCountOverflow,      // blockCount wrapped (the block was collected)
};

// The most consecutive counters a round tries per block: with few blocks
// left, trying several at once saves rounds, each of which costs an
// inversion.
inline constexpr unsigned maxTriesPerBlock = 3;

// Words of one block (and of the used part of the checksum).
inline std::size_t blockWords(const HashState* state) { return state->blockBytes * 8 / wordBits; }

// The n Words of the big-endian integer that the n * W / 8 block bytes spell,
// Word 0 least significant. The bytes are taken by byte-swapped loads (or
// plain ones on a big-endian host), so the Words are
// the same on hosts of either byte order.
void blockToWords(Word* block, const unsigned char* bytes, std::size_t n);

// One search round over all pending blocks (each with `tries` counters,
// 1 to maxTriesPerBlock, and pendingBlocks * tries at most
// searchBatchBlocks) and the pool's pairs.
AbsorbResult searchRound(HashState* state, unsigned tries);

// Collect the complete raw block at `bytes` under the index blockCount,
// fold it into the checksum and count it; a full batch is searched at once.
AbsorbResult collectBlock(HashState* state, const unsigned char* bytes);

// Collect a block already converted (the checksum block) under `index`
// (low 64 bits for a 64-bit counter, all 128 bits otherwise, low half
// first), without counting it.
AbsorbResult collectConverted(HashState* state, const Word* block, const std::uint64_t index[2]);

// Search rounds until no block is pending; their points are then all in the
// pool.
AbsorbResult flushBlocks(HashState* state);

// Add dataBits to the message's 128-bit bit count; false when it overflows.
inline bool countBits(HashState* state, DataLength dataBits) {
    state->bitCount[0] += dataBits;
    return state->bitCount[0] >= dataBits || ++state->bitCount[1] != 0;
}

// Feed `byteCount` whole message bytes: complete the buffered block, collect
// every full block straight from the message, buffer the rest. Returns
// SUCCESS, or FAIL when a block cannot be absorbed.
HashReturn absorbBytes(HashState* state, const BitSequence* message, std::uint64_t byteCount);

// Keep the final partial byte of a message (bits of it 1 to 7) raw behind
// the buffered bytes, where the padding of the last block finds it. There is
// room: bufferedBytes is below blockBytes.
inline void keepPartialByte(HashState* state, BitSequence byte, unsigned bits) {
    state->inputBuffer[state->bufferedBytes] = byte;
    state->trailingBits = bits;
}

}  // namespace curvehash
