// What the C-interface suites share: the digest lengths, a heap-held state
// (a state is 64 KiB) and the OpenSSL composition's digest of a message.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "curvehash.h"
#include "reference/openssl_curvehash.h"
#include "reference/worked_examples.h"

namespace capitest {

using curvehash::examples::toHex;
using Bytes = std::vector<unsigned char>;

inline constexpr unsigned digestLengths[] = {224, 256, 384, 512};

inline std::unique_ptr<curvehash_state> newState() { return std::make_unique<curvehash_state>(); }

// The independent reference's digest of the first `bits` bits of `message`.
inline std::string referenceDigest(unsigned digestBits, const Bytes& message, std::uint64_t bits) {
    curvehash::reference::ReferenceHash reference;
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    EXPECT_EQ(reference.init(static_cast<int>(digestBits)), 0);
    EXPECT_EQ(reference.update(message.data(), bits), 0);
    EXPECT_EQ(reference.final(digest), 0);
    return toHex(digest, digestBits / 8);
}

}  // namespace capitest
