// Properties of the digest and the helpers behind it: digest lengths, the
// padding of a partial final byte, the byte order of blocks and digests.
#include <gtest/gtest.h>

#include <array>

#include "hash/block.h"
#include "hash/final.h"
#include "hash_test_support.h"

namespace curvehash::hashtest {
namespace {

// Both lengths use 16-byte blocks, so one message can be compared directly: 224 bits are 28 bytes,
// and the tail starts after the first 32 - 28 = 4 bytes of the longer digest.
TEST(DigestRules, Digest224IsTheTailOf256) {
    std::mt19937_64 rng(3);
    // The empty message, one shorter than a block with a partial byte, exactly one 128-bit block,
    // and 1029 = 8 * 128 + 5, eight blocks and a partial byte.
    for (std::uint64_t dataBits : {0u, 13u, 128u, 1029u}) {
        const Bytes message = randomBytes(rng, bytesFor(dataBits));
        const Bytes d224 = oneShot(224, message, dataBits);
        const Bytes d256 = oneShot(256, message, dataBits);
        EXPECT_EQ(d224, Bytes(d256.begin() + 4, d256.end())) << dataBits;
    }
}

TEST(DigestRules, BitsBehindTheLastMessageBitAreIgnored) {
    std::mt19937_64 rng(5);
    for (int digestBits : digestLengths) {
        for (unsigned r = 1; r < 8; ++r) {
            SCOPED_TRACE(std::to_string(digestBits) + " bits, " + std::to_string(r) +
                         " bits in the last byte");
            const std::uint64_t dataBits = 8 * 19 + r;
            Bytes clean = randomBytes(rng, 20);
            // Message bits fill a byte from the top, so the 8 - r low bits lie behind the end: for
            // r = 3, low is 0x1F and the message keeps 0xE0.
            const unsigned char low = static_cast<unsigned char>(0xFF >> r);
            clean[19] &= static_cast<unsigned char>(~low);
            Bytes dirty = clean;
            dirty[19] |= low;
            const Bytes expected = oneShot(digestBits, clean, dataBits);
            EXPECT_EQ(oneShot(digestBits, dirty, dataBits), expected);
            // The first Update ends on a whole byte, 152 bits, so the second starts at byte 19 and
            // delivers only the r bits of the dirty byte.
            EXPECT_EQ(inPieces(digestBits, dirty, {8 * 19, r}), expected);
            // One more message bit changes the padded byte and the length tag.
            EXPECT_NE(oneShot(digestBits, clean, dataBits + 1), expected);
        }
    }
}

TEST(DigestRules, UnsupportedDigestLengthsLeaveTheDigestAlone) {
    const unsigned char message[4] = {1, 2, 3, 4};
    for (int digestBits : {0, 1, 160, 223, 225, 255, 257, 383, 511, 513, 1024, -224, -512}) {
        SCOPED_TRACE(digestBits);
        // Larger than the longest digest, 64 bytes, so that a write past a digest's end would show
        // in the fill pattern too.
        std::array<unsigned char, 80> digest;
        digest.fill(0xA5);
        EXPECT_EQ(Hash(digestBits, message, 32, digest.data()), BAD_HASHLEN);
        for (unsigned char b : digest) ASSERT_EQ(b, 0xA5);
        HashState state;
        EXPECT_EQ(Init(&state, digestBits), BAD_HASHLEN);
    }
}

// For r = 3 the mask is 0xE0 and the pad 0x10: the message bits stay, and a single 1 follows them.
TEST(DigestRules, PartialByteTablesFollowTheirRule) {
    for (unsigned r = 1; r < 8; ++r) {
        unsigned mask = 0;
        for (unsigned bit = 0; bit < r; ++bit) mask |= 0x80u >> bit;  // the top r bits
        EXPECT_EQ(lastByteMask[r], mask) << r;
        EXPECT_EQ(lastBytePad[r], (0x80u >> r)) << r;
        // Disjoint bits let the pad be ORed in without changing a message bit.
        EXPECT_EQ(lastByteMask[r] & lastBytePad[r], 0) << r;
    }
    // The padded bytes of a single message byte.
    const struct { unsigned char byte; unsigned r; unsigned char padded; } cases[] = {
        {0xFF, 1, 0xC0}, {0x7F, 1, 0x40}, {0xFF, 7, 0xFF}, {0x00, 7, 0x01}, {0xC0, 2, 0xE0},
    };
    // For 0x7F with r = 1, the mask 0x80 leaves 0, and the pad 0x40 gives 0x40.
    for (const auto& c : cases)
        EXPECT_EQ((c.byte & lastByteMask[c.r]) | lastBytePad[c.r], c.padded) << int(c.byte) << " " << c.r;
}

TEST(DigestRules, BlockBytesBecomeOneBigEndianInteger) {
    for (std::size_t blockBytes : {16u, 24u, 32u}) {
        SCOPED_TRACE(blockBytes);
        const std::size_t n = blockBytes * 8 / wordBits;
        std::array<Word, 8> words{};
        std::array<unsigned char, 32> bytes{};
        // Every byte value differs, so a swapped or misplaced byte cannot go unnoticed.
        for (std::size_t j = 0; j < blockBytes; ++j) bytes[j] = static_cast<unsigned char>(0x11 + j);
        blockToWords(words.data(), bytes.data(), n);
        // Byte j of the block weighs 2^(8 (L - 1 - j)).
        for (std::size_t j = 0; j < blockBytes; ++j) {
            // With 16 bytes, byte 0 sits at bit 120 and byte 15 at bit 0, whatever the Word size.
            const std::size_t bit = 8 * (blockBytes - 1 - j);
            EXPECT_EQ((words[bit / wordBits] >> (bit % wordBits)) & 0xFF, 0x11 + j) << j;
        }
    }
}

TEST(DigestRules, ShiftRightOneAndReversedCopy) {
    std::mt19937_64 rng(17);
    std::array<Word, fieldElementWords> source;
    for (Word& w : source) w = static_cast<Word>(rng());
    const std::size_t n = fieldElementWords;
    auto bitOf = [](const Word* v, std::size_t i) { return (v[i / wordBits] >> (i % wordBits)) & 1; };

    std::array<Word, fieldElementWords> shifted{}, inPlace = source;
    shiftRightOne(source.data(), n, shifted.data());
    // In place, each Word must take its new top bit from the next higher Word before that one is
    // overwritten.
    shiftRightOne(inPlace.data(), n, inPlace.data());
    EXPECT_EQ(shifted, inPlace);
    // Stops one short, as bit i + 1 of the last position would lie outside the source; the top bit
    // is checked apart.
    for (std::size_t i = 0; i + 1 < n * wordBits; ++i)
        ASSERT_EQ(bitOf(shifted.data(), i), bitOf(source.data(), i + 1)) << i;
    EXPECT_EQ(bitOf(shifted.data(), n * wordBits - 1), 0u);

    // copyReversed writes the low bytes of the integer, most significant first.
    unsigned char out[30];
    // 30 bytes are 240 bits, so with 32-bit or 64-bit Words the copy ends inside a Word; out[0]
    // holds bits 232 to 239.
    copyReversed(source.data(), sizeof out, out);
    for (std::size_t i = 0; i < sizeof out; ++i) {
        const std::size_t bit = 8 * (sizeof out - 1 - i);
        EXPECT_EQ(out[i], (source[bit / wordBits] >> (bit % wordBits)) & 0xFF) << i;
    }
}

}  // namespace
}  // namespace curvehash::hashtest
