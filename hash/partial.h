// Hashing one message in pieces: partial states over block-aligned ranges,
// merged in any order and finished as one digest.
//
// A block's point depends only on the block and its index, the running sum
// is a group sum and the checksum an exclusive-or. So the whole blocks of a
// message can be cut into ranges, each range hashed on its own (on another
// thread, process or machine), and the ranges' results merged:
//
//   for each range r, anywhere:
//     InitPartial(&s, digestBits, r.firstBlock);
//     Update(&s, r.bytes, r.bits);             // any number of calls
//     FinalPartial(&s, &result[r]);
//   then, in one place, in any order:
//     merged = result[0]; MergePartials(&merged, &result[i]) for the others;
//     ResumeFromPartial(&whole, &merged);
//     Update(&whole, tail, tailBits);          // the bytes after the ranges
//     Final(&whole, digest);
//
// gives the digest that Hash gives for the whole message. A PartialResult
// is a plain value: it may be copied, stored and sent elsewhere, between
// processes of the same word width.
//
// What the caller must guarantee; none of it can be checked here, and a
// breach gives a wrong digest rather than an error:
//   - Block alignment. A range starts at byte firstBlock * blockBytes of the
//     message (blockBytes is 16 for 224 and 256 digest bits, 24 for 384, 32
//     for 512) and holds whole blocks only. FinalPartial refuses a range
//     that ends inside a block, or with a partial byte.
//   - Every range exactly once. Together the merged ranges are the blocks
//     0 to n - 1 of the message, each in exactly one range: no gap, no
//     overlap, no range merged twice. The tail handed to the resumed state
//     is then everything after block n - 1.
//   - The total length. The resumed state counts n whole blocks as
//     8 * blockBytes * n message bits, and the tail's Update calls add the
//     rest; so the tail must be exactly the rest of the message, for the
//     length tag of the checksum block is the total.
//   - One digest length. All ranges of a message use the same digestBits
//     (MergePartials and ResumeFromPartial refuse a mix).
#pragma once

#include <cstdint>

#include "hash/hash_interface.h"

namespace curvehash {

// The result of one or more merged ranges.
struct PartialResult {
    Word digestBits;              // of the parameter set
    std::uint64_t blockCount[2];  // blocks in the ranges, 128 bits, low half first
    Word checksum[256 / wordBits];  // exclusive-or of their converted blocks
    Point sum;                    // affine sum of their block points
};

// The result of no blocks: the point at infinity and a zero checksum, at
// digestBits. Merging it changes nothing, and resuming it is Init. SUCCESS,
// or BAD_HASHLEN for an unsupported length (result then unchanged).
HashReturn NeutralPartial(PartialResult* result, int digestBits);

// Whether `result` is a result the library can have written: a supported
// digest length; a block count within the index limit (below 2^64 at 224,
// 256 and 384 bits) whose message bits fit 128 bits; a checksum no longer
// than a block; a sum whose coordinates are reduced and which is the point
// at infinity or a curve point of the odd-order subgroup, the x of every
// block point having trace 1; and, for no blocks, the point at infinity
// and a zero checksum. MergePartials and ResumeFromPartial refuse anything
// else. A count or checksum changed into other valid values cannot be told.
bool IsValidPartial(const PartialResult* result);

// Start a range whose first block is block `firstBlock` of the message.
// Feed it with Update; SUCCESS, or BAD_HASHLEN for an unsupported length.
HashReturn InitPartial(HashState* state, int digestBits, std::uint64_t firstBlock);

// Absorb the range's blocks and write its result. FAIL when a search
// counter ran out, or the range did not end on a block boundary (bytes
// still buffered, or a partial byte). The state is spent.
HashReturn FinalPartial(HashState* state, PartialResult* result);

// into <- into merged with other. FAIL (and into unchanged) when either is
// not a valid result (IsValidPartial), the digest lengths differ, or the
// merged block count would pass the index limit or the 128-bit bit count.
HashReturn MergePartials(PartialResult* into, const PartialResult* other);

// Make `state` a whole state that has absorbed the merged ranges (blocks 0
// to n - 1) and counted their 8 * blockBytes * n bits; continue it with
// Update and Final. BAD_HASHLEN for an unsupported digest length in the
// result, FAIL for any other result that is not valid (IsValidPartial).
HashReturn ResumeFromPartial(HashState* state, const PartialResult* merged);

}  // namespace curvehash
