// The curve hash absorbed block by block, with no batching at all: every
// block searched alone with pointFromX, every point added into the sum with
// pointAdd as soon as it is found. It is the plainest reading of the hash,
// built on the same curve operations as the library, and the batched
// absorption is held against it.
#pragma once

#include <cstdint>
#include <vector>

#include "curve/curve.h"
#include "field/word.h"

namespace curvehash::hashtest {

// The digest of the first dataBits bits of message, or false when the
// digest length is unsupported or a search counter ran out. If given,
// `acceptedCounters` receives the low 64 bits of the search counter
// accepted for each block, the checksum block last.
bool straightforwardHash(int digestBits, const unsigned char* message, std::uint64_t dataBits,
                         unsigned char* digest, std::vector<std::uint64_t>* acceptedCounters = nullptr);

}  // namespace curvehash::hashtest
