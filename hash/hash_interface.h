// The curve hash: Init / Update / Final and the one-shot Hash.
//
// Calling order for one message:
//   Init(state, digestBits)            once, on caller-owned storage;
//   Update(state, message, dataBits)   any number of times;
//   Final(state, digest)               once; the state is then spent and
//                                      serves a new message after a new Init.
// Hash(digestBits, message, dataBits, digest) does all three on a state of
// its own.
//
// Digest lengths: 224 and 256 (curve B-283), 384 (B-409), 512 (B-571).
// Message bits are taken from each byte most significant bit first.
//
// Blocks are absorbed in batches: a complete block waits in the state, its
// index fixed when it arrived, until a batch of them is full (or Final
// flushes the rest), and the batch's point search and running-sum additions
// share one field inversion. A block's failure is therefore reported by the
// call that absorbs its batch: a search counter that runs out makes that
// Update, or Final, return FAIL, which may be a later call than the one that
// delivered the block.
//
// Result codes:
//   SUCCESS             the call completed.
//   FAIL                absorbing a block failed (a search counter or the
//                       block counter ran out), or Update was called after
//                       an Update whose bit count was not a multiple of 8.
//   BAD_HASHLEN         Init or Hash was given a digest length other than
//                       the four above.
//   BIT_COUNT_OVERFLOW  Update: the 128-bit message bit count would pass
//                       2^128 - 1 (the same value 2 as BAD_HASHLEN).
// After any code other than SUCCESS the state must be abandoned (or given a
// new Init); Hash and Final write the digest only on SUCCESS.
//
// A HashState holds everything itself (no pointer into the caller's
// message, nothing allocated): see hashStateBytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "curve/curve.h"
#include "field/field_lanes.h"
#include "field/word.h"

namespace curvehash {

enum HashReturn : int { SUCCESS = 0, FAIL = 1, BAD_HASHLEN = 2, BIT_COUNT_OVERFLOW = 2 };

// The digest lengths Init and Hash accept, in increasing order.
inline constexpr int supportedDigestBits[] = {224, 256, 384, 512};

using BitSequence = unsigned char;
using DataLength = std::uint64_t;

// Blocks searched together: the batch whose inversions are shared.
inline constexpr std::size_t searchBatchBlocks = 64;

// Longest message block (32 bytes, for 512-bit digests).
inline constexpr std::size_t maxBlockBytes = 32;

// The low Words of one block's candidate x-coordinate: the odd search
// counter, the block index above it (counterWords Words each) and the
// converted block above them. The Words of x above these are zero.
struct PendingBlock {
    std::array<Word, 512 / wordBits> x;
};

// Affine points whose sum is the running sum of the block points, none of
// them the point at infinity, kept in the lane form of field/field_lanes.h:
// point e is lane e % 4 of x[e / 4] and y[e / 4]. Each batch adds them in
// pairs of lanes, so the pool stays near twice the points a batch brings
// (hash/point_pool.h).
//
// A group here is a LaneGroup's limbs without its 64-byte alignment, which
// a state in caller storage (copied about with memcpy) cannot promise; the
// pool's routines read and write these groups limb by limb or copy them.
struct PoolLaneGroup {
    LaneLimb limbs[maxLanePairs * 2 * laneCount];
};
inline constexpr std::size_t pointPoolCapacity = 2 * searchBatchBlocks + 8;
inline constexpr std::size_t pointPoolGroups = pointPoolCapacity / laneCount;
static_assert(pointPoolCapacity % laneCount == 0);
struct PointPool {
    std::size_t count;
    std::array<PoolLaneGroup, pointPoolGroups> x, y;
};

struct HashState {
    Word digestBits;                // 224, 256, 384 or 512
    Word blockBytes;                // message block length: 16, 16, 24 or 32
    Word digestBytes;               // digestBits / 8
    Word counterWords;              // Words of the search counter (and index)
    std::uint64_t blockCount[2];    // 128-bit block count, low half first
    std::uint64_t firstBlock[2];    // index of the first block (0 but in a partial state)
    std::uint64_t bitCount[2];      // 128-bit message bit count, low half first
    Word checksum[256 / wordBits];  // exclusive-or of the converted blocks
    const CurveParams* curve;       // curve of the parameter set
    const Word* traceMask;          // tr(b / x^2) = parity(traceMask AND 1/x)

    // The block being collected, raw: bufferedBytes of it, always fewer
    // than blockBytes between calls.
    Word bufferedBytes;
    std::array<unsigned char, maxBlockBytes> inputBuffer;
    // Bits of a final partial byte handed to Update (1 to 7), or 0. They
    // wait, top bits first, in inputBuffer behind the buffered bytes;
    // Final pads them exactly as Hash does, and further Updates are refused.
    Word trailingBits;

    // Complete blocks whose point is not found yet, in no particular order;
    // a refused one keeps its next search counter here.
    std::size_t pendingBlocks;
    std::array<PendingBlock, searchBatchBlocks> pending;

    PointPool runningSum;
};

inline constexpr std::size_t hashStateBytes = sizeof(HashState);

// Select the parameter set of digestBits and clear the state. SUCCESS, or
// BAD_HASHLEN for an unsupported length (the state is then unusable).
HashReturn Init(HashState* state, int digestBits);

// Append dataBits message bits. Complete blocks join the batch, which is
// absorbed whenever it is full; the rest waits in the state. A dataBits that
// is not a multiple of 8 ends the message: its last dataBits mod 8 bits are
// the top bits of the byte behind the whole bytes, Final pads them as Hash
// does, and any further Update returns FAIL and changes nothing. Returns
// SUCCESS, FAIL when a block cannot be absorbed, or BIT_COUNT_OVERFLOW.
HashReturn Update(HashState* state, const BitSequence* message, DataLength dataBits);

// Absorb the waiting blocks, the padded last block and the checksum block,
// then write the state's digestBits / 8 digest bytes, most significant
// first. SUCCESS or FAIL; the state is spent either way.
HashReturn Final(HashState* state, BitSequence* digest);

// The digest of the first dataBits bits of message (a final partial byte
// contributes its top bits). SUCCESS, FAIL, or BAD_HASHLEN before the
// message or the digest is touched.
HashReturn Hash(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest);

}  // namespace curvehash
