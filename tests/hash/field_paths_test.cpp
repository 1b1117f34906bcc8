// The whole hash on each field path (portable and, where the build and the
// processor have it, carry-less multiply): both give the digests of the hash
// composed from OpenSSL calls, and so of each other, for random messages of
// every digest length and of lengths around the block boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/field_test_support.h"
#include "hash_test_support.h"
#include "reference/openssl_curvehash.h"

namespace curvehash::testing {
namespace {

using test::FieldPathScope;
using test::PathCase;
using test::pathCases;

Bytes referenceDigest(int digestBits, const Bytes& message, std::uint64_t dataBits) {
    Bytes digest(digestBytesOf(digestBits));
    EXPECT_EQ(reference::referenceHash(digestBits, message.data(), dataBits, digest.data()), 0);
    return digest;
}

// Bit lengths that end a message inside, on and just past block boundaries,
// with and without a partial byte, and the empty message.
std::vector<std::uint64_t> assortedLengths(int digestBits, std::mt19937_64& rng) {
    const std::uint64_t blockBits = 8 * blockBytesOf(digestBits);
    return {0, 1, 7, 8, blockBits - 1, blockBits, blockBits + 1, 2 * blockBits + 8,
            3 * blockBits + 5, 600 + rng() % 600};
}

TEST(FieldPaths, EveryPathGivesTheReferenceDigests) {
    std::mt19937_64 rng(0x9A7B5);
    for (int digestBits : digestLengths) {
        for (std::uint64_t dataBits : assortedLengths(digestBits, rng)) {
            SCOPED_TRACE(std::to_string(digestBits) + "-bit digest, message of " + std::to_string(dataBits) +
                         " bits");
            const Bytes message = randomBytes(rng, bytesFor(dataBits));
            const Bytes want = referenceDigest(digestBits, message, dataBits);
            std::vector<Bytes> digests;
            for (const PathCase& path : pathCases) {
                FieldPathScope scope(path.path);
                if (!scope.active()) continue;
                digests.push_back(oneShot(digestBits, message, dataBits));
                EXPECT_EQ(digests.back(), want) << path.name << " path";
            }
            for (const Bytes& digest : digests) EXPECT_EQ(digest, digests.front()) << "the paths disagree";
        }
    }
}

// The state carries nothing that belongs to one path: a message absorbed
// partly on one and finished on the other gives the same digest.
TEST(FieldPaths, PathMayChangeBetweenUpdates) {
    FieldPathScope fast(FieldPath::fast);
    if (!fast.active()) GTEST_SKIP() << "no fast path in this build or on this processor";
    std::mt19937_64 rng(77);
    for (int digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        const Bytes message = randomBytes(rng, 100);
        HashState state;
        ASSERT_EQ(Init(&state, digestBits), SUCCESS);
        ASSERT_EQ(Update(&state, message.data(), 8 * 45), SUCCESS);
        Bytes digest(digestBytesOf(digestBits));
        {
            FieldPathScope portable(FieldPath::portable);
            ASSERT_EQ(Update(&state, message.data() + 45, 8 * 55 - 3), SUCCESS);
            ASSERT_EQ(Final(&state, digest.data()), SUCCESS);
        }
        EXPECT_EQ(digest, referenceDigest(digestBits, message, 8 * 100 - 3));
    }
}

}  // namespace
}  // namespace curvehash::testing
