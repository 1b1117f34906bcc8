// The hash against the curve hash composed from OpenSSL calls, on random,
// all-zero and all-one messages of every digest length.
#include <gtest/gtest.h>

#include "hash_test_support.h"
#include "reference/openssl_curvehash.h"

namespace curvehash::hashtest {
namespace {

Bytes referenceDigest(int digestBits, const Bytes& message, std::uint64_t dataBits) {
    Bytes digest(digestBytesOf(digestBits));
    EXPECT_EQ(reference::referenceHash(digestBits, message.data(), dataBits, digest.data()), 0);
    return digest;
}

TEST(AgainstOpenSSL, AssortedLengthsAndContents) {
    std::mt19937_64 rng(0xC0FFEE);
    for (int digestBits : digestLengths) {
        const std::uint64_t blockBits = 8 * blockBytesOf(digestBits);
        // Partial bytes, one block less, equal and more by a bit or a byte,
        // several blocks with a partial byte, a longer message.
        const std::uint64_t lengths[] = {1, 3, 7, 8, blockBits - 1, blockBits, blockBits + 1, blockBits + 8,
                                         3 * blockBits + 5, 4096 + 6};
        for (std::uint64_t dataBits : lengths) {
            SCOPED_TRACE(std::to_string(digestBits) + " bits, message of " + std::to_string(dataBits) +
                         " bits");
            const Bytes random = randomBytes(rng, bytesFor(dataBits));
            EXPECT_EQ(oneShot(digestBits, random, dataBits), referenceDigest(digestBits, random, dataBits));
            const Bytes zeros(bytesFor(dataBits), 0x00), ones(bytesFor(dataBits), 0xFF);
            EXPECT_EQ(oneShot(digestBits, zeros, dataBits), referenceDigest(digestBits, zeros, dataBits));
            EXPECT_EQ(oneShot(digestBits, ones, dataBits), referenceDigest(digestBits, ones, dataBits));
        }
    }
}

TEST(AgainstOpenSSL, IncrementalWithPartialLastPiece) {
    std::mt19937_64 rng(99);
    for (int digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        const Bytes message = randomBytes(rng, 90);
        const std::vector<std::uint64_t> pieces = {8 * 13, 0, 8 * 40, 8 * 36 + 5};
        std::uint64_t total = 0;
        for (std::uint64_t bits : pieces) total += bits;
        EXPECT_EQ(inPieces(digestBits, message, pieces), referenceDigest(digestBits, message, total));
    }
}

}  // namespace
}  // namespace curvehash::hashtest
