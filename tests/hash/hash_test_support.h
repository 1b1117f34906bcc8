// Helpers of the hash tests: digests as byte vectors, messages fed in
// pieces, and seeded random messages and cuts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "hash/hash_interface.h"
#include "random_bytes.h"

namespace curvehash::hashtest {

inline constexpr int digestLengths[] = {224, 256, 384, 512};

inline std::size_t digestBytesOf(int digestBits) { return static_cast<std::size_t>(digestBits / 8); }

inline std::size_t blockBytesOf(int digestBits) {
    return digestBits == 384 ? 24 : digestBits == 512 ? 32 : 16;
}

// Bytes enough to hold dataBits bits.
inline std::size_t bytesFor(std::uint64_t dataBits) { return static_cast<std::size_t>((dataBits + 7) / 8); }

inline Bytes oneShot(int digestBits, const Bytes& message, std::uint64_t dataBits) {
    Bytes digest(digestBytesOf(digestBits));
    EXPECT_EQ(Hash(digestBits, message.data(), dataBits, digest.data()), SUCCESS);
    return digest;
}

// Random cuts of a message of `dataBits` bits into whole-byte pieces of up
// to maxPiece bytes, zero-length ones included; the last piece carries any
// partial byte.
inline std::vector<std::uint64_t> randomPieces(std::mt19937_64& rng, std::uint64_t dataBits, std::size_t maxPiece) {
    std::vector<std::uint64_t> pieces;
    for (std::uint64_t left = dataBits / 8; left > 0;) {
        const std::uint64_t bytes = std::min<std::uint64_t>(left, rng() % (maxPiece + 1));
        pieces.push_back(8 * bytes);
        left -= bytes;
    }
    if (dataBits % 8 != 0) pieces.push_back(dataBits % 8);
    return pieces;
}

// Init, one Update per piece (bit counts; only the last may leave a partial
// byte), Final.
inline Bytes inPieces(int digestBits, const Bytes& message, const std::vector<std::uint64_t>& pieceBits) {
    HashState state;
    EXPECT_EQ(Init(&state, digestBits), SUCCESS);
    std::uint64_t offsetBits = 0;
    for (std::uint64_t bits : pieceBits) {
        EXPECT_EQ(Update(&state, message.data() + offsetBits / 8, bits), SUCCESS);
        offsetBits += bits;
    }
    Bytes digest(digestBytesOf(digestBits));
    EXPECT_EQ(Final(&state, digest.data()), SUCCESS);
    return digest;
}

}  // namespace curvehash::hashtest
