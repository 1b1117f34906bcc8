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
// Result codes:
//   SUCCESS      the call completed.
//   FAIL         absorbing a block failed (a search counter or the block
//                counter ran out), or Update was called after an Update
//                whose bit count was not a multiple of 8.
//   BAD_HASHLEN  Init or Hash was given a digest length other than the four
//                above; Update returns the same value 2 when the 128-bit bit
//                count would overflow.
// After any code other than SUCCESS the state must be abandoned (or given a
// new Init); Hash and Final write the digest only on SUCCESS.
#pragma once

#include <cstdint>

#include "curve/curve.h"
#include "field/word.h"

namespace curvehash {

enum HashReturn : int { SUCCESS = 0, FAIL = 1, BAD_HASHLEN = 2 };

// The digest lengths Init and Hash accept, in increasing order.
inline constexpr int supportedDigestBits[] = {224, 256, 384, 512};

using BitSequence = unsigned char;
using DataLength = std::uint64_t;

struct HashState {
    Word digestBits;                // 224, 256, 384 or 512
    Word blockBytes;                // message block length: 16, 16, 24 or 32
    Word digestBytes;               // digestBits / 8
    Word bufferedBytes;             // bytes waiting in the block area
    Word counterWords;              // Words of the search counter (and index)
    std::uint64_t blockCount[2];    // 128-bit block count, low half first
    std::uint64_t bitCount[2];      // 128-bit message bit count, low half first
    Word checksum[256 / wordBits];  // exclusive-or of the converted blocks
    Point candidate;                // x: counter, index, block; also the input buffer
    Point runningSum;               // sum of the block points
    const CurveParams* curve;       // curve of the parameter set
    // Bits of a final partial byte handed to Update (1 to 7), or 0. They
    // wait, top bits first, in the block area behind the buffered bytes;
    // Final pads them exactly as Hash does, and further Updates are refused.
    Word trailingBits;
};

// Select the parameter set of digestBits and clear the state. SUCCESS, or
// BAD_HASHLEN for an unsupported length (the state is then unusable).
HashReturn Init(HashState* state, int digestBits);

// Append dataBits message bits. Complete blocks are absorbed at once, the
// rest waits in the state. A dataBits that is not a multiple of 8 ends the
// message: its last dataBits mod 8 bits are the top bits of the byte behind
// the whole bytes, Final pads them as Hash does, and any further Update
// returns FAIL and changes nothing. Returns SUCCESS, FAIL when a block cannot
// be absorbed, or 2 when the bit count overflows 128 bits.
HashReturn Update(HashState* state, const BitSequence* message, DataLength dataBits);

// Pad and absorb the last block and the checksum block, then write the
// state's digestBits / 8 digest bytes, most significant first. SUCCESS or
// FAIL; the state is spent either way.
HashReturn Final(HashState* state, BitSequence* digest);

// The digest of the first dataBits bits of message (a final partial byte
// contributes its top bits). SUCCESS, FAIL, or BAD_HASHLEN before the
// message or the digest is touched.
HashReturn Hash(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest);

}  // namespace curvehash
