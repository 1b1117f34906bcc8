/*
 * Advances a Monte Carlo chain by one hash, which must read the message before it is shifted.
 */
#include "driver/monte_carlo_chain.h"

#include <algorithm>
#include <cstring>

#include "hash/hash_interface.h"

namespace kat {

void monteCarloStep(int digestBits, unsigned char (&message)[monteCarloMessageBytes], unsigned char* digest) {
    const auto digestBytes = static_cast<std::size_t>(std::clamp(digestBits / 8, 0, monteCarloMessageBytes));
    curvehash::Hash(digestBits, message, 8 * monteCarloMessageBytes, digest);
    // For 224 bits, bytes 0 to 99 move to 28 to 127; the ranges overlap, hence memmove.
    std::memmove(message + digestBytes, message, monteCarloMessageBytes - digestBytes);
    std::memcpy(message, digest, digestBytes);
}

}  // namespace kat
