// Init / Update / Final against Hash: any cut of the message, partial final
// bytes, the state between calls, reuse of a spent state and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "hash_test_support.h"

namespace curvehash::hashtest {
namespace {

TEST(Incremental, AnyCutGivesTheOneShotDigest) {
    std::mt19937_64 rng(20240611);
    // Lengths around one and several blocks of every parameter set, with and
    // without a partial final byte.
    const std::uint64_t lengths[] = {0, 5, 8, 127, 128, 129, 191, 192, 200, 256, 263, 1000, 2053};
    for (int digestBits : digestLengths) {
        for (std::uint64_t dataBits : lengths) {
            SCOPED_TRACE(std::to_string(digestBits) + " bits, message of " + std::to_string(dataBits) +
                         " bits");
            const Bytes message = randomBytes(rng, bytesFor(dataBits));
            const Bytes expected = oneShot(digestBits, message, dataBits);

            EXPECT_EQ(inPieces(digestBits, message, {dataBits}), expected);
            std::vector<std::uint64_t> bytewise(dataBits / 8, 8);
            if (dataBits % 8 != 0) bytewise.push_back(dataBits % 8);
            EXPECT_EQ(inPieces(digestBits, message, bytewise), expected);
            for (int trial = 0; trial < 4; ++trial) {
                const std::size_t maxPiece = 2 * blockBytesOf(digestBits) + 3;
                EXPECT_EQ(inPieces(digestBits, message, randomPieces(rng, dataBits, maxPiece)), expected);
            }
        }
    }
}

TEST(Incremental, StateBetweenUpdatesOfSixtyFourBytes) {
    // 24-byte blocks: each 64-byte Update leaves (blocks collected, bytes
    // buffered) as below, and the end state is that of one 192-byte Update.
    std::mt19937_64 rng(7);
    const Bytes message = randomBytes(rng, 192);
    HashState pieces, whole;
    ASSERT_EQ(Init(&pieces, 384), SUCCESS);
    const struct { std::uint64_t blocks; Word buffered; } after[] = {{2, 16}, {5, 8}, {8, 0}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Update(&pieces, message.data() + 64 * i, 512), SUCCESS);
        EXPECT_EQ(pieces.blockCount[0], after[i].blocks);
        EXPECT_EQ(pieces.bufferedBytes, after[i].buffered);
        EXPECT_EQ(pieces.bitCount[0], 512u * (i + 1));
    }
    ASSERT_EQ(Init(&whole, 384), SUCCESS);
    ASSERT_EQ(Update(&whole, message.data(), 192 * 8), SUCCESS);
    EXPECT_EQ(std::memcmp(pieces.checksum, whole.checksum, sizeof whole.checksum), 0);
    ASSERT_EQ(pieces.pendingBlocks, whole.pendingBlocks);
    // Counter, index and block of each waiting candidate x.
    const std::size_t xWords = 2 * whole.counterWords + 24 * 8 / wordBits;
    for (std::size_t b = 0; b < whole.pendingBlocks; ++b)
        EXPECT_EQ(std::memcmp(pieces.pending[b].x.data(), whole.pending[b].x.data(), xWords * sizeof(Word)), 0) << b;
    Bytes fromPieces(48), fromWhole(48);
    ASSERT_EQ(Final(&pieces, fromPieces.data()), SUCCESS);
    ASSERT_EQ(Final(&whole, fromWhole.data()), SUCCESS);
    EXPECT_EQ(fromPieces, fromWhole);
}

TEST(Incremental, UpdateAfterPartialByteIsRefusedAndChangesNothing) {
    std::mt19937_64 rng(11);
    const Bytes message = randomBytes(rng, 40);
    for (int digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        HashState state;
        ASSERT_EQ(Init(&state, digestBits), SUCCESS);
        ASSERT_EQ(Update(&state, message.data(), 8 * 20 + 3), SUCCESS);
        HashState before;
        std::memcpy(&before, &state, sizeof state);
        EXPECT_EQ(Update(&state, message.data() + 21, 8), FAIL);
        EXPECT_EQ(Update(&state, message.data() + 21, 0), FAIL);
        EXPECT_EQ(std::memcmp(&before, &state, sizeof state), 0);
        Bytes digest(digestBytesOf(digestBits));
        ASSERT_EQ(Final(&state, digest.data()), SUCCESS);
        EXPECT_EQ(digest, oneShot(digestBits, message, 8 * 20 + 3));
    }
}

TEST(Incremental, InitOnSpentOrDirtyStorageStartsAfresh) {
    std::mt19937_64 rng(13);
    const Bytes first = randomBytes(rng, 100);
    const Bytes second = randomBytes(rng, 77);
    for (int digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        const Bytes expected = oneShot(digestBits, second, 77 * 8);
        Bytes digest(digestBytesOf(digestBits));

        HashState state;
        std::memset(&state, 0xA5, sizeof state);
        ASSERT_EQ(Init(&state, digestBits), SUCCESS);
        ASSERT_EQ(Update(&state, second.data(), 77 * 8), SUCCESS);
        ASSERT_EQ(Final(&state, digest.data()), SUCCESS);
        EXPECT_EQ(digest, expected) << "storage full of 0xA5";

        // Spend the state on another message, with the widest parameter set
        // and a partial byte, then start again.
        ASSERT_EQ(Init(&state, 512), SUCCESS);
        ASSERT_EQ(Update(&state, first.data(), 100 * 8 - 3), SUCCESS);
        unsigned char spentDigest[64];
        ASSERT_EQ(Final(&state, spentDigest), SUCCESS);
        digest.assign(digestBytesOf(digestBits), 0);
        ASSERT_EQ(Init(&state, digestBits), SUCCESS);
        ASSERT_EQ(Update(&state, second.data(), 77 * 8), SUCCESS);
        ASSERT_EQ(Final(&state, digest.data()), SUCCESS);
        EXPECT_EQ(digest, expected) << "spent state";
    }
}

TEST(Incremental, CounterOverflows) {
    const Bytes block(32, 0x5C);
    // bitCount wrapping past 2^128 - 1 gives 2 before any byte is absorbed.
    {
        HashState state;
        ASSERT_EQ(Init(&state, 224), SUCCESS);
        state.bitCount[0] = state.bitCount[1] = ~std::uint64_t{0};
        EXPECT_EQ(Update(&state, block.data(), 16 * 8), BIT_COUNT_OVERFLOW);
        EXPECT_EQ(state.blockCount[0], 0u);
        EXPECT_EQ(state.bitCount[0], 16u * 8 - 1);
        EXPECT_EQ(state.bitCount[1], 0u);
    }
    // A carry from the low into the high half of bitCount is not an overflow.
    {
        HashState state;
        ASSERT_EQ(Init(&state, 224), SUCCESS);
        state.bitCount[0] = ~std::uint64_t{0};
        EXPECT_EQ(Update(&state, block.data(), 8), SUCCESS);
        EXPECT_EQ(state.bitCount[0], 7u);
        EXPECT_EQ(state.bitCount[1], 1u);
    }
    // The block counter: 2^64 blocks fill a 64-bit index field; a 128-bit
    // one carries on into the high half.
    const struct {
        int digestBits;
        std::uint64_t low, high;
        HashReturn result;
    } blockCases[] = {
        {224, ~std::uint64_t{0}, 0, FAIL},
        {384, ~std::uint64_t{0}, 0, FAIL},
        {512, ~std::uint64_t{0}, 0, SUCCESS},
        {512, ~std::uint64_t{0}, ~std::uint64_t{0}, FAIL},
        {224, ~std::uint64_t{0} - 1, 0, SUCCESS},
    };
    for (const auto& c : blockCases) {
        SCOPED_TRACE(c.digestBits);
        HashState state;
        ASSERT_EQ(Init(&state, c.digestBits), SUCCESS);
        state.blockCount[0] = c.low;
        state.blockCount[1] = c.high;
        EXPECT_EQ(Update(&state, block.data(), 8 * blockBytesOf(c.digestBits)), c.result);
        if (c.result == SUCCESS) {
            const std::uint64_t low = c.low + 1;
            EXPECT_EQ(state.blockCount[0], low);
            EXPECT_EQ(state.blockCount[1], c.high + (low == 0 ? 1 : 0));
        }
    }
}

}  // namespace
}  // namespace curvehash::hashtest
