// The partial-state calls of the C interface: ranges hashed on their own,
// merged in any order and resumed give the digest of the whole message;
// partials keep their documented layout; malformed partials, misaligned
// ranges and states in the wrong phase are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "c_interface/c_interface_support.h"

namespace {

using namespace capitest;

// Lengths other than 384 and 512 fall through to 16 without a check, so callers pass supported
// lengths.
std::size_t blockBytesOf(unsigned digestBits) { return digestBits == 384 ? 24 : digestBits == 512 ? 32 : 16; }

// With seed 1 the first bytes are 1, 8, 15. The i >> 7 term adds one more after each 128 bytes, so
// that byte 256 is 3 and not 1 again, and blocks 256 bytes apart differ.
Bytes patternBytes(std::size_t count, unsigned seed) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>((i * (2 * seed + 5) + (i >> 7) + seed) & 0xFF);
    return bytes;
}

// The expected value here comes from the library's own one-shot call, where the split test takes
// it from the independent reference.
std::string wholeDigest(unsigned digestBits, const Bytes& message) {
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    EXPECT_EQ(curvehash_hash(digestBits, message.data(), message.size(), digest), CURVEHASH_OK);
    return toHex(digest, digestBits / 8);
}

// The partial of blocks [firstBlock, endBlock) of message, fed in uneven
// pieces so that blocks straddle the calls (or in one parallel call).
curvehash_partial rangePartial(unsigned digestBits, const Bytes& message, std::uint64_t firstBlock,
                               std::uint64_t endBlock, unsigned threads = 1) {
    const std::size_t blockBytes = blockBytesOf(digestBits);
    auto state = newState();
    // The state is told the index of its first block in the whole message, since the bytes alone
    // do not say where the range lies.
    EXPECT_EQ(curvehash_partial_init(state.get(), digestBits, firstBlock), CURVEHASH_OK);
    const unsigned char* at = message.data() + firstBlock * blockBytes;
    std::size_t left = (endBlock - firstBlock) * blockBytes;
    if (threads > 1) {
        EXPECT_EQ(curvehash_update_parallel(state.get(), at, left, threads), CURVEHASH_OK);
    } else {
        for (std::size_t i = 0; left != 0; ++i) {
            // Pieces alternate between 7 bytes and one byte more than three blocks, the last being
            // cut to what remains. Two 16-byte blocks go in as 7 and 25. An empty range makes no
            // update call on this path.
            const std::size_t piece = std::min<std::size_t>(i % 2 == 0 ? 7 : 3 * blockBytes + 1, left);
            EXPECT_EQ(curvehash_update(state.get(), at, piece), CURVEHASH_OK);
            at += piece;
            left -= piece;
        }
    }
    curvehash_partial partial;
    // The known fill gives any byte that partial_final left unwritten a fixed value, which the
    // byte comparisons in the tests below can then notice.
    std::memset(&partial, 0xA5, sizeof partial);
    EXPECT_EQ(curvehash_partial_final(state.get(), &partial), CURVEHASH_OK);
    return partial;
}

// Resume `merged` and finish it with the `tailBits` bits of message from byte `tailAt`.
std::string resumedDigest(unsigned digestBits, const curvehash_partial& merged, const Bytes& message,
                          std::size_t tailAt, std::uint64_t tailBits) {
    auto state = newState();
    EXPECT_EQ(curvehash_resume(state.get(), &merged), CURVEHASH_OK);
    EXPECT_EQ(curvehash_update(state.get(), message.data() + tailAt, tailBits / 8), CURVEHASH_OK);
    // The tail's whole bytes must go first because a partial byte ends the message. A tail of 31
    // bits is 3 bytes and then 7 bits of the fourth.
    EXPECT_EQ(curvehash_update_bits(state.get(), message.data() + tailAt + tailBits / 8, tailBits % 8), CURVEHASH_OK);
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    EXPECT_EQ(curvehash_final(state.get(), digest), CURVEHASH_OK);
    return toHex(digest, digestBits / 8);
}

// The merge works in place: `into` becomes the partial of both ranges together, and `other` is
// only read.
void mergeInto(curvehash_partial* into, const curvehash_partial& other) {
    EXPECT_EQ(curvehash_partial_merge(into, &other), CURVEHASH_OK);
}

// Ways of merging the partials of consecutive ranges into one.
using MergeOrder = std::function<curvehash_partial(const std::vector<curvehash_partial>&)>;

// The span must hold at least one partial, or the recursion would not end. Four parts give a tree
// of two pairs: 0 is merged into 1, 2 into 3, and then the left pair into the right one, so two
// results of earlier merges meet.
curvehash_partial mergeTree(const std::vector<curvehash_partial>& parts, std::size_t begin, std::size_t end) {
    if (end - begin == 1) return parts[begin];
    const std::size_t middle = begin + (end - begin) / 2;
    curvehash_partial right = mergeTree(parts, middle, end);
    mergeInto(&right, mergeTree(parts, begin, middle));
    return right;
}

// Each order works on copies, so the same parts can be used for all of them. The list must not be
// empty; a single part comes back unmerged.
const std::pair<const char*, MergeOrder> mergeOrders[] = {
    {"first to last", [](const std::vector<curvehash_partial>& parts) {
         curvehash_partial merged = parts.front();
         for (std::size_t i = 1; i < parts.size(); ++i) mergeInto(&merged, parts[i]);
         return merged;
     }},
    {"last to first", [](const std::vector<curvehash_partial>& parts) {
         curvehash_partial merged = parts.back();
         // The last part is the starting value, so the loop begins at the one before it: three
         // parts are taken as 2, then 1, then 0.
         for (std::size_t i = parts.size() - 1; i-- > 0;) mergeInto(&merged, parts[i]);
         return merged;
     }},
    {"halves, right into left", [](const std::vector<curvehash_partial>& parts) {
         return mergeTree(parts, 0, parts.size());
     }},
};

TEST(CInterfacePartial, SplitThenMergeGivesTheWholeDigest) {
    struct Split {
        const char* what;
        std::vector<std::uint64_t> bounds;  // range r is blocks [bounds[r], bounds[r + 1])
        std::uint64_t tailBits;             // the message bits after the last range
    };
    constexpr std::uint64_t blocks = 40;
    // The tail lengths are fixed in bits while the block size varies. 8 * 17 bits are a block and
    // a byte at 16 bytes a block, but less than one block at 24 or 32, so one row tests different
    // cases at different digest lengths.
    const Split splits[] = {
        {"one range, no tail", {0, blocks}, 0},
        {"one range, a tail of a block and a byte", {0, blocks - 1}, 8 * 17},
        {"an empty range first, a bit tail", {0, 0, blocks}, 5},
        {"ranges of one block", {0, 1, 2, 3, blocks}, 8 * 3 + 7},
        {"uneven ranges, a tail of bytes and bits", {0, 13, 14, 27, 38}, 8 * 40 + 3},
        {"no blocks: an empty range, all of it the tail", {0, 0}, 8 * 21 + 1},
    };
    for (unsigned digestBits : digestLengths) {
        const std::size_t blockBytes = blockBytesOf(digestBits);
        for (const Split& split : splits) {
            const std::size_t tailAt = split.bounds.back() * blockBytes;
            // For the uneven split at 384 bits the tail starts at byte 38 * 24 = 912, and the
            // total is 7296 + 323 = 7619 bits. Rounded up, the message has 953 bytes.
            const std::uint64_t totalBits = 8 * tailAt + split.tailBits;
            const Bytes message = patternBytes((totalBits + 7) / 8, digestBits);
            const std::string expected = referenceDigest(digestBits, message, totalBits);
            std::vector<curvehash_partial> parts;
            // The bounds 0, 0, 40 give an empty partial and then one of all 40 blocks. Each range
            // is hashed in a state of its own, so nothing but the partial carries over to the
            // merge.
            for (std::size_t r = 0; r + 1 < split.bounds.size(); ++r)
                parts.push_back(rangePartial(digestBits, message, split.bounds[r], split.bounds[r + 1]));
            for (const auto& [order, merge] : mergeOrders) {
                SCOPED_TRACE(std::to_string(digestBits) + " bits, " + split.what + ", merged " + order);
                // Across the lengths, splits and orders this compares 4 * 6 * 3 = 72 digests.
                EXPECT_EQ(resumedDigest(digestBits, merge(parts), message, tailAt, split.tailBits), expected);
            }
        }
    }
}

TEST(CInterfacePartial, RangesFedOnSeveralThreads) {
    // Ranges of 40 KiB, enough to be split over the threads.
    for (unsigned digestBits : {256u, 384u}) {
        SCOPED_TRACE(digestBits);
        // The division rounds down: 2560 blocks at 256 bits, and 1706 blocks of 24 bytes at 384
        // bits, which is 40944 bytes and so slightly under 40 KiB.
        const std::uint64_t rangeBlocks = 40 * 1024 / blockBytesOf(digestBits);
        const Bytes message = patternBytes(2 * rangeBlocks * blockBytesOf(digestBits) + 11, 3);
        // The second range is hashed first, and the two use different thread counts, so neither
        // the order of the work nor the way it is shared out may show in the result.
        curvehash_partial merged = rangePartial(digestBits, message, rangeBlocks, 2 * rangeBlocks, 3);
        mergeInto(&merged, rangePartial(digestBits, message, 0, rangeBlocks, 4));
        EXPECT_EQ(resumedDigest(digestBits, merged, message, message.size() - 11, 8 * 11),
                  wholeDigest(digestBits, message));
    }
}

// Byte at + i supplies bits 8i to 8i + 7, whatever the byte order of the machine. The widening
// must come before the shift, and `bytes` must not exceed 8, or the shift would reach the width of
// the type.
std::uint64_t littleEndianAt(const curvehash_partial& partial, std::size_t at, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value |= std::uint64_t{partial.bytes[at + i]} << (8 * i);
    return value;
}

TEST(CInterfacePartial, APartialIsAPlainValueInItsDocumentedLayout) {
    // The struct may have no padding or extra members, since it is stored and compared as raw
    // bytes.
    static_assert(sizeof(curvehash_partial) == CURVEHASH_PARTIAL_BYTES);
    for (unsigned digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        const Bytes message = patternBytes(30 * blockBytesOf(digestBits), 9);
        const curvehash_partial head = rangePartial(digestBits, message, 0, 12);
        const curvehash_partial rest = rangePartial(digestBits, message, 12, 30);
        for (const auto* partial : {&head, &rest}) {
            EXPECT_EQ(std::memcmp(partial->bytes, "CHP1", 4), 0);
            EXPECT_EQ(littleEndianAt(*partial, 4, 4), digestBits);
            EXPECT_EQ(littleEndianAt(*partial, 16, 8), 0u);  // the high half of the block count
        }
        // The count is the number of blocks in the range and not its position: `rest` begins at
        // block 12 but holds 30 - 12 = 18.
        EXPECT_EQ(littleEndianAt(head, 8, 8), 12u);
        EXPECT_EQ(littleEndianAt(rest, 8, 8), 18u);

        // Stored as bytes and read back elsewhere; the merge is the same
        // value in either order.
        Bytes stored(sizeof head + sizeof rest);
        // Copying through a byte buffer shows that nothing in a partial depends on its address.
        // Reading back with memcpy into real objects also avoids relying on the alignment of the
        // stored bytes.
        std::memcpy(stored.data(), &head, sizeof head);
        std::memcpy(stored.data() + sizeof head, &rest, sizeof rest);
        curvehash_partial fromStore[2];
        std::memcpy(fromStore, stored.data(), stored.size());
        curvehash_partial headFirst = fromStore[0], restFirst = fromStore[1];
        mergeInto(&headFirst, fromStore[1]);
        mergeInto(&restFirst, fromStore[0]);
        // Equal digests would not be enough for this check. The merged sum needs one unique
        // encoding, or the two orders could give different bytes for the same value.
        EXPECT_EQ(std::memcmp(&headFirst, &restFirst, sizeof headFirst), 0);
        EXPECT_EQ(littleEndianAt(headFirst, 8, 8), 30u);
        // The ranges cover the whole message, so the tail is empty and starts at its end.
        EXPECT_EQ(resumedDigest(digestBits, headFirst, message, message.size(), 0), wholeDigest(digestBits, message));
    }
}

// The count is split into a low half at bytes 8 to 15 and a high half at 16 to 23, both
// little-endian; low 10 and high 1 mean 2^64 + 10 blocks. The argument is a copy, and its other
// fields stay as they were, so the result keeps a sum made from a different number of blocks.
curvehash_partial withCount(curvehash_partial partial, std::uint64_t low, std::uint64_t high) {
    for (std::size_t i = 0; i < 8; ++i) {
        partial.bytes[8 + i] = static_cast<unsigned char>(low >> (8 * i));
        partial.bytes[16 + i] = static_cast<unsigned char>(high >> (8 * i));
    }
    return partial;
}

// Every refusal of a partial leaves the other argument of a merge as it was,
// and a state that was to be resumed from it refusing.
void expectRefused(const curvehash_partial& bad, const curvehash_partial& good) {
    // The bad partial is tried on both sides of the merge, since the destination has to be checked
    // as well as the source. In each case the destination must keep its bytes, so the checks have
    // to come before any write to it.
    curvehash_partial into = bad;
    EXPECT_EQ(curvehash_partial_merge(&into, &good), CURVEHASH_FAIL);
    EXPECT_EQ(std::memcmp(&into, &bad, sizeof bad), 0);
    into = good;
    EXPECT_EQ(curvehash_partial_merge(&into, &bad), CURVEHASH_FAIL);
    EXPECT_EQ(std::memcmp(&into, &good, sizeof good), 0);
    auto state = newState();
    // A refused resume must not leave a state that accepts input, so update and final are tried
    // after it.
    EXPECT_EQ(curvehash_resume(state.get(), &bad), CURVEHASH_FAIL);
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    EXPECT_EQ(curvehash_update(state.get(), "abc", 3), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_final(state.get(), digest), CURVEHASH_FAIL);
    unsigned bits = 0;
    std::uint64_t count[2];
    EXPECT_EQ(curvehash_partial_info(&bad, &bits, count), CURVEHASH_FAIL);
}

TEST(CInterfacePartial, RefusesMalformedPartials) {
    // 256 bits: curve B-283, 16-byte blocks. Bit 283 of a coordinate is
    // bit 3 of its byte 35.
    const Bytes message = patternBytes(10 * 16, 1);
    const curvehash_partial good = rangePartial(256, message, 0, 10);
    // The partial of an empty range is well-formed, which makes it the base for the case of a
    // checksum without blocks further down.
    const curvehash_partial empty = rangePartial(256, message, 0, 0);
    // The checksum field runs from byte 24 to 55 and x from 56 to 127, followed by y. At 256 bits
    // a block fills 16 of the 32 checksum bytes, so byte checksumAt + 16 is the first that must be
    // zero.
    constexpr std::size_t checksumAt = 24, xAt = 56, yAt = 128;
    // Each entry breaks one rule. For the bit limit, a high half of 2^57 means 2^121 blocks, and
    // at 128 bits each that is 2^128 bits, one more than allowed. Bit 284 of y is bit 4 of its
    // byte 35, since 35 * 8 + 4 = 284.
    const std::pair<const char*, std::function<void(curvehash_partial&)>> damages[] = {
        {"another format tag", [](curvehash_partial& p) { p.bytes[3] = '2'; }},
        {"a digest length of 255", [](curvehash_partial& p) { p.bytes[4] = 255; }},
        {"a digest length of 2^16 + 256", [](curvehash_partial& p) { p.bytes[6] = 1; }},
        {"a checksum longer than a block", [](curvehash_partial& p) { p.bytes[checksumAt + 16] = 1; }},
        {"x not reduced (bit m)", [](curvehash_partial& p) { p.bytes[xAt + 35] ^= 1 << 3; }},
        {"x not reduced (its last byte)", [](curvehash_partial& p) { p.bytes[xAt + 71] = 0x80; }},
        {"y not reduced (bit m + 1)", [](curvehash_partial& p) { p.bytes[yAt + 35] ^= 1 << 4; }},
        {"a sum off the curve", [](curvehash_partial& p) { p.bytes[yAt] ^= 1; }},
        {"a sum, but no blocks", [](curvehash_partial& p) { p = withCount(p, 0, 0); }},
        {"more blocks than 2^128 - 1 bits hold", [](curvehash_partial& p) { p = withCount(p, 0, 1ull << 57); }},
        {"2^64 + 10 blocks: past the 64-bit block index", [](curvehash_partial& p) { p = withCount(p, 10, 1); }},
        {"2^64 blocks", [](curvehash_partial& p) { p = withCount(p, 0, 1); }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        // Damage starts from a fresh copy each time, so a refusal can come only from the change
        // named in the trace.
        curvehash_partial bad = good;
        damage(bad);
        expectRefused(bad, good);
    }
    curvehash_partial emptyWithChecksum = empty;
    // Without any blocks nothing can have been added to the checksum, so a non-zero byte there
    // contradicts the count of 0.
    emptyWithChecksum.bytes[checksumAt] = 1;
    expectRefused(emptyWithChecksum, good);
    // Not a partial at all.
    curvehash_partial zeros;
    std::memset(&zeros, 0, sizeof zeros);
    expectRefused(zeros, good);
}

TEST(CInterfacePartial, MergeRefusesMixedLengthsAndTooManyBlocks) {
    const Bytes message = patternBytes(64, 2);
    // Both lengths use 16-byte blocks, so these are bytes 0 to 31 and 32 to 63 of one message. The
    // ranges fit together, and what differs is the digest length.
    const curvehash_partial p224 = rangePartial(224, message, 0, 2), p256 = rangePartial(256, message, 2, 4);
    curvehash_partial into = p224;
    EXPECT_EQ(curvehash_partial_merge(&into, &p256), CURVEHASH_FAIL);  // the same curve, another digest
    EXPECT_EQ(std::memcmp(&into, &p224, sizeof into), 0);

    // Counts whose sum passes a limit: at 512 bits 2^119 blocks of 32 bytes
    // are 2^127 bits, and two are too long; at 256 the 64-bit block index
    // holds counts below 2^64, so two of 2^63 are too many.
    const struct {
        unsigned digestBits;
        std::uint64_t low, high;
    } halves[] = {{512, 0, 1ull << 55}, {256, 1ull << 63, 0}};
    for (const auto& h : halves) {
        SCOPED_TRACE(h.digestBits);
        // Hashing so many blocks is out of reach, so the large count is written over that of a
        // real one-block partial, whose valid sum keeps the other checks satisfied.
        const curvehash_partial half = withCount(rangePartial(h.digestBits, message, 0, 1), h.low, h.high);
        curvehash_partial empty;
        ASSERT_EQ(curvehash_partial_neutral(&empty, h.digestBits), CURVEHASH_OK);
        into = half;
        // Merging with the neutral partial succeeds, which shows that the half is acceptable by
        // itself. The refusal that follows must then come from the sum of the counts, 2^63 + 2^63
        // = 2^64 at 256 bits.
        EXPECT_EQ(curvehash_partial_merge(&into, &empty), CURVEHASH_OK);
        EXPECT_EQ(std::memcmp(&into, &half, sizeof into), 0);
        EXPECT_EQ(curvehash_partial_merge(&into, &half), CURVEHASH_FAIL);
        EXPECT_EQ(std::memcmp(&into, &half, sizeof into), 0);
    }
}

TEST(CInterfacePartial, RefusesARangeThatEndsInsideABlock) {
    const Bytes message = patternBytes(100, 4);
    for (unsigned digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        const std::size_t blockBytes = blockBytesOf(digestBits);
        auto state = newState();
        curvehash_partial partial;
        // The block index is simply stated by the caller; the bytes fed next are taken from the
        // start of the message and need not match it.
        ASSERT_EQ(curvehash_partial_init(state.get(), digestBits, 3), CURVEHASH_OK);
        // One byte beyond two whole blocks is enough for the finish to be refused, and that
        // refusal also spends the state, as the second attempt shows.
        ASSERT_EQ(curvehash_update(state.get(), message.data(), 2 * blockBytes + 1), CURVEHASH_OK);
        EXPECT_EQ(curvehash_partial_final(state.get(), &partial), CURVEHASH_FAIL);
        EXPECT_EQ(curvehash_partial_final(state.get(), &partial), CURVEHASH_FAIL);  // spent

        ASSERT_EQ(curvehash_partial_init(state.get(), digestBits, 0), CURVEHASH_OK);
        ASSERT_EQ(curvehash_update(state.get(), message.data(), blockBytes), CURVEHASH_OK);
        // Three extra bits after a whole block break the alignment just as a byte does, and they
        // enter through the other update call.
        ASSERT_EQ(curvehash_update_bits(state.get(), message.data(), 3), CURVEHASH_OK);
        EXPECT_EQ(curvehash_partial_final(state.get(), &partial), CURVEHASH_FAIL);
    }
}

TEST(CInterfacePartial, StatesAreFinishedOnlyInTheirOwnPhase) {
    auto state = newState();
    curvehash_partial partial = rangePartial(384, patternBytes(48, 5), 0, 2);
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];

    // A state started for a whole message can end only in a digest. The attempt to take a partial
    // from it retires it, so the proper finish fails as well.
    ASSERT_EQ(curvehash_init(state.get(), 384), CURVEHASH_OK);
    EXPECT_EQ(curvehash_partial_final(state.get(), &partial), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_final(state.get(), digest), CURVEHASH_FAIL);  // retired by the wrong finish

    ASSERT_EQ(curvehash_partial_init(state.get(), 384, 0), CURVEHASH_OK);
    // The reverse case: a state started for a range does not give a digest, and asking for one
    // spends it.
    EXPECT_EQ(curvehash_final(state.get(), digest), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_partial_final(state.get(), &partial), CURVEHASH_FAIL);

    // `partial` was the output argument of two refused calls above. That it can still be resumed
    // shows that it survived them in a valid form.
    ASSERT_EQ(curvehash_resume(state.get(), &partial), CURVEHASH_OK);
    EXPECT_EQ(curvehash_partial_final(state.get(), &partial), CURVEHASH_FAIL);
    // The wrong finish retired the resumed state, so even an empty piece is refused.
    EXPECT_EQ(curvehash_update(state.get(), "", 0), CURVEHASH_FAIL);

    // A length that is not supported has its own result code, but the state refuses input
    // afterwards as it does after other failures.
    EXPECT_EQ(curvehash_partial_init(state.get(), 383, 0), CURVEHASH_BAD_LENGTH);
    EXPECT_EQ(curvehash_update(state.get(), "abc", 3), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_partial_final(state.get(), &partial), CURVEHASH_FAIL);

    EXPECT_EQ(curvehash_partial_init(nullptr, 384, 0), CURVEHASH_FAIL);
    ASSERT_EQ(curvehash_partial_init(state.get(), 384, 0), CURVEHASH_OK);
    EXPECT_EQ(curvehash_partial_final(state.get(), nullptr), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_partial_merge(nullptr, &partial), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_partial_merge(&partial, nullptr), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_resume(nullptr, &partial), CURVEHASH_FAIL);
    // Resuming from null also has to leave the state refusing, which the empty update after it
    // checks.
    EXPECT_EQ(curvehash_resume(state.get(), nullptr), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_update(state.get(), "", 0), CURVEHASH_FAIL);
}

}  // namespace

namespace {

using namespace capitest;

TEST(CInterfacePartial, TheNeutralPartialChangesNothing) {
    for (unsigned digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        const std::size_t blockBytes = blockBytesOf(digestBits);
        const Bytes message = patternBytes(9 * blockBytes + 5, 6);
        curvehash_partial neutral;
        ASSERT_EQ(curvehash_partial_neutral(&neutral, digestBits), CURVEHASH_OK);
        // The same bytes as the partial of an empty range.
        const curvehash_partial empty = rangePartial(digestBits, message, 7, 7);
        // `neutral` had no initial value, so equality over its full size also requires the call to
        // write all of its bytes.
        EXPECT_EQ(std::memcmp(&neutral, &empty, sizeof neutral), 0);

        // Merged on either side, it leaves a partial as it was.
        const curvehash_partial part = rangePartial(digestBits, message, 0, 9);
        curvehash_partial into = part;
        ASSERT_EQ(curvehash_partial_merge(&into, &neutral), CURVEHASH_OK);
        EXPECT_EQ(std::memcmp(&into, &part, sizeof into), 0);
        // Now the neutral partial is the destination, as when a running total starts from nothing,
        // and it has to take on the other's value byte for byte.
        into = neutral;
        ASSERT_EQ(curvehash_partial_merge(&into, &part), CURVEHASH_OK);
        EXPECT_EQ(std::memcmp(&into, &part, sizeof into), 0);

        // Resumed, it is a fresh state: all of the message is the tail.
        EXPECT_EQ(resumedDigest(digestBits, neutral, message, 0, 8 * message.size()), wholeDigest(digestBits, message));
    }
}

TEST(CInterfacePartial, TheNeutralPartialRefusesOtherLengthsAndNull) {
    curvehash_partial out;
    // The marker and its saved copy show that a refused length leaves the output untouched.
    std::memset(&out, 0x5A, sizeof out);
    const curvehash_partial before = out;
    for (unsigned digestBits : {0u, 160u, 255u, 257u, 1024u}) {
        SCOPED_TRACE(digestBits);
        EXPECT_EQ(curvehash_partial_neutral(&out, digestBits), CURVEHASH_BAD_LENGTH);
        EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
    }
    EXPECT_EQ(curvehash_partial_neutral(nullptr, 256), CURVEHASH_FAIL);
}

TEST(CInterfacePartial, InfoReadsTheLengthAndCountOfWhatMergeAccepts) {
    // 1280 bytes hold 40 of the largest blocks, 32 bytes each; the lengths with smaller blocks use
    // only the front of the message.
    const Bytes message = patternBytes(40 * 32, 8);
    for (unsigned digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        curvehash_partial merged = rangePartial(digestBits, message, 0, 13);
        // Ranges of 13 and 27 blocks make the 40 expected below.
        mergeInto(&merged, rangePartial(digestBits, message, 13, 40));
        unsigned bits = 0;
        // The starting values differ from the expected ones, so a high half that info failed to
        // write would still be 9 and not 0.
        std::uint64_t count[2] = {9, 9};
        ASSERT_EQ(curvehash_partial_info(&merged, &bits, count), CURVEHASH_OK);
        EXPECT_EQ(bits, digestBits);
        EXPECT_EQ(count[0], 40u);
        EXPECT_EQ(count[1], 0u);
    }
    // A count with a high half, read back as written.
    const curvehash_partial big = withCount(rangePartial(512, message, 0, 3), 3, 1);
    unsigned bits = 0;
    std::uint64_t count[2] = {0, 0};
    ASSERT_EQ(curvehash_partial_info(&big, &bits, count), CURVEHASH_OK);
    EXPECT_EQ(bits, 512u);
    EXPECT_EQ(count[0], 3u);
    EXPECT_EQ(count[1], 1u);

    // What merge refuses, info refuses, and writes nothing.
    curvehash_partial bad = rangePartial(256, message, 0, 3);
    bad.bytes[128] ^= 1;  // y off the curve
    // These markers must all survive the refusal, so info may store neither the length nor the
    // count before the whole partial has passed its checks.
    bits = 7;
    count[0] = count[1] = 7;
    EXPECT_EQ(curvehash_partial_info(&bad, &bits, count), CURVEHASH_FAIL);
    EXPECT_EQ(bits, 7u);
    EXPECT_EQ(count[0], 7u);
    EXPECT_EQ(count[1], 7u);
    // With a valid partial at hand, the null output pointers are the sole reason for the last two
    // refusals.
    const curvehash_partial good = rangePartial(256, message, 0, 3);
    EXPECT_EQ(curvehash_partial_info(nullptr, &bits, count), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_partial_info(&good, nullptr, count), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_partial_info(&good, &bits, nullptr), CURVEHASH_FAIL);
}

}  // namespace
