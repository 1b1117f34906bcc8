// The OpenSSL-composed curve hash against the published worked examples.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "reference/openssl_curvehash.h"
#include "reference/worked_examples.h"

namespace curvehash::reference {
namespace {

using namespace curvehash::examples;

TEST(ReferenceHash, ReproducesOneShotExamples) {
    for (const OneShotExample& example : oneShotExamples()) {
        SCOPED_TRACE(describe(example));
        // 64 bytes hold the longest digest, 512 / 8. A shorter one fills just the front, 28 bytes
        // for 224 bits, and the rest stays uninitialized, so the comparison below reads digestBits
        // / 8 bytes.
        unsigned char digest[64];
        std::vector<std::uint64_t> counters;
        // ASSERT leaves the test on a nonzero result, because digest may then be unwritten; the
        // examples after it do not run.
        ASSERT_EQ(referenceHash(example.digestBits, example.message.data(), example.dataBits, digest,
                                &counters),
                  0);
        EXPECT_EQ(toHex(digest, static_cast<std::size_t>(example.digestBits / 8)), example.digest);
        EXPECT_EQ(counters, example.acceptedCounters);
    }
}

TEST(ReferenceHash, ReproducesTwoUpdateExamples) {
    const std::vector<unsigned char> piece = countingBytes(64);
    for (const TwoUpdateExample& example : twoUpdateExamples()) {
        SCOPED_TRACE(example.digestBits);
        ReferenceHash hash;
        ASSERT_EQ(hash.init(example.digestBits), 0);
        ASSERT_EQ(hash.update(piece.data(), 512), 0);
        // The first 512 bits are 64 whole bytes, so the message is still open here; the same bytes
        // again make it 1024 bits long.
        ASSERT_EQ(hash.update(piece.data(), 512), 0);
        unsigned char digest[64];
        ASSERT_EQ(hash.final(digest), 0);
        EXPECT_EQ(toHex(digest, static_cast<std::size_t>(example.digestBits / 8)), example.digest);
    }
}

}  // namespace
}  // namespace curvehash::reference
