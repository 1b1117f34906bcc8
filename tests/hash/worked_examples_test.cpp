// The published worked examples: digests one-shot and incremental, and the
// search counter accepted for every block.
#include <gtest/gtest.h>

#include "hash_test_support.h"
#include "straightforward_hash.h"
#include "reference/worked_examples.h"

namespace curvehash::hashtest {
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

// The block-by-block absorption accepts each block at the published search
// counter, and the batched one gives its digest.
TEST(WorkedExamples, AcceptedSearchCounters) {
    for (const OneShotExample& example : oneShotExamples()) {
        SCOPED_TRACE(describe(example));
        std::vector<std::uint64_t> counters;
        Bytes digest(digestBytesOf(example.digestBits));
        ASSERT_TRUE(straightforwardHash(example.digestBits, example.message.data(), example.dataBits,
                                        digest.data(), &counters));
        EXPECT_EQ(counters, example.acceptedCounters);
        EXPECT_EQ(hex(digest), example.digest);
    }
}

}  // namespace
}  // namespace curvehash::hashtest
