// The rule of the Monte Carlo chain, shared by the generator and the check.
#pragma once

#include <cstddef>

namespace kat {

// Every message of the chain is 1024 bits.
inline constexpr int monteCarloMessageBytes = 128;

// The hashes between two checkpoints of a result file.
inline constexpr int monteCarloInnerHashes = 1000;

// Hashes `message` (all 1024 bits) into digest[0, digestBits / 8), then
// turns `message` into the next one of the chain: the digest, followed by
// the old message without its last digestBits / 8 bytes. The message thus
// begins with the digest just written; to go on from another digest, write
// it over those first bytes. `digest` must not overlap `message`, and
// digestBits / 8 must not exceed 128.
void monteCarloStep(int digestBits, unsigned char (&message)[monteCarloMessageBytes], unsigned char* digest);

}  // namespace kat
