// Seeded random messages, for the hash tests and the hash benchmarks alike.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace curvehash::hashtest {

using Bytes = std::vector<unsigned char>;

inline Bytes randomBytes(std::mt19937_64& rng, std::size_t count) {
    Bytes bytes(count);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(rng());
    return bytes;
}

}  // namespace curvehash::hashtest
