// The whole hash on every field path this build and processor have: each
// gives the digests of the hash composed from OpenSSL calls, and so of the
// others, for random messages of
// every digest length and of lengths around the block boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/field_test_support.h"
#include "hash_test_support.h"
#include "reference/openssl_curvehash.h"

namespace curvehash::hashtest {
namespace {

using test::FieldPathScope;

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
            for (const FieldPath path : availableFieldPaths()) {
                FieldPathScope scope(path);
                digests.push_back(oneShot(digestBits, message, dataBits));
                EXPECT_EQ(digests.back(), want) << fieldPathName(path) << " path";
            }
            for (const Bytes& digest : digests) EXPECT_EQ(digest, digests.front()) << "the paths disagree";
        }
    }
}

// The state carries nothing that belongs to one path: a message absorbed
// partly on the widest path and finished on the portable one gives the same
// digest.
TEST(FieldPaths, PathMayChangeBetweenUpdates) {
    const FieldPath widest = availableFieldPaths().back();
    if (widest == FieldPath::portable) GTEST_SKIP() << "only the portable path in this build or on this processor";
    FieldPathScope first(widest);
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
}  // namespace curvehash::hashtest
