// The published worked examples: digests one-shot and incremental, and the
// search counter accepted for every block.
#include <gtest/gtest.h>

#include "hash/block.h"
#include "hash/final.h"
#include "hash_test_support.h"
#include "reference/worked_examples.h"

namespace curvehash::testing {
namespace {

using namespace curvehash::examples;

std::string hex(const Bytes& digest) { return toHex(digest.data(), digest.size()); }

TEST(WorkedExamples, OneShotAndIncrementalDigests) {
    for (const OneShotExample& example : oneShotExamples()) {
        SCOPED_TRACE(describe(example));
        EXPECT_EQ(hex(oneShot(example.digestBits, example.message, example.dataBits)), example.digest);
        // Whole message in one Update (the 2-bit message as a partial byte).
        EXPECT_EQ(hex(inPieces(example.digestBits, example.message, {example.dataBits})), example.digest);
        // Byte by byte.
        std::vector<std::uint64_t> bytewise;
        for (std::uint64_t left = example.dataBits; left > 0; left -= bytewise.back())
            bytewise.push_back(left >= 8 ? 8 : left);
        EXPECT_EQ(hex(inPieces(example.digestBits, example.message, bytewise)), example.digest);
    }
}

TEST(WorkedExamples, TwoUpdatesOfSixtyFourBytes) {
    const Bytes piece = countingBytes(64);
    Bytes whole = piece;
    whole.insert(whole.end(), piece.begin(), piece.end());
    for (const TwoUpdateExample& example : twoUpdateExamples()) {
        SCOPED_TRACE(example.digestBits);
        HashState state;
        ASSERT_EQ(Init(&state, example.digestBits), SUCCESS);
        ASSERT_EQ(Update(&state, piece.data(), 512), SUCCESS);
        ASSERT_EQ(Update(&state, piece.data(), 512), SUCCESS);
        Bytes digest(digestBytesOf(example.digestBits));
        ASSERT_EQ(Final(&state, digest.data()), SUCCESS);
        EXPECT_EQ(hex(digest), example.digest);
        EXPECT_EQ(hex(oneShot(example.digestBits, whole, 1024)), example.digest);
    }
}

// Feed one block per Update and take Final apart into its steps, reading
// the candidate's search counter after every accepted point.
TEST(WorkedExamples, AcceptedSearchCounters) {
    for (const OneShotExample& example : oneShotExamples()) {
        SCOPED_TRACE(describe(example));
        HashState state;
        ASSERT_EQ(Init(&state, example.digestBits), SUCCESS);
        const std::uint64_t blockBits = 8 * state.blockBytes;
        std::vector<std::uint64_t> counters;
        for (std::uint64_t offset = 0; offset < example.dataBits; offset += blockBits) {
            const std::uint64_t bits = std::min(blockBits, example.dataBits - offset);
            ASSERT_EQ(Update(&state, example.message.data() + offset / 8, bits), SUCCESS);
            if (bits == blockBits) counters.push_back(searchCounter(state));
        }
        ASSERT_EQ(absorbPaddedBlock(&state), 0);
        counters.push_back(searchCounter(state));
        ASSERT_EQ(absorbChecksumBlock(&state), 0);
        counters.push_back(searchCounter(state));
        EXPECT_EQ(counters, example.acceptedCounters);

        Bytes digest(digestBytesOf(example.digestBits));
        writeDigest(&state, digest.data());
        EXPECT_EQ(hex(digest), example.digest);
    }
}

}  // namespace
}  // namespace curvehash::testing
