// One Hash of a 128-byte message, the length of every Monte Carlo message,
// at each digest length on every field path: here the fixed costs of Final
// (the last search rounds, the sum of the pool, k * G) outweigh the blocks.
// Names are ShortHash/<digest bits>/<path>.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "field/field_path.h"
#include "hash/hash_interface.h"

namespace {

constexpr std::size_t shortMessageBytes = 128;

void shortHash(benchmark::State& state, int digestBits, curvehash::FieldPath path) {
    if (!curvehash::useFieldPath(path)) {
        state.SkipWithError("path not available in this build or on this processor");
        return;
    }
    // Each digest feeds the next message, as in a Monte Carlo chain, so no
    // two iterations hash the same bytes.
    std::array<unsigned char, shortMessageBytes> message{};
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<unsigned char>(i * 37 + 11);
    unsigned char digest[64];
    std::size_t next = 0;
    for (auto _ : state) {
        if (curvehash::Hash(digestBits, message.data(), 8 * shortMessageBytes, digest) != curvehash::SUCCESS)
            state.SkipWithError("Hash failed");
        message[next] ^= digest[0];
        next = (next + 1) % message.size();
        benchmark::DoNotOptimize(digest);
    }
}

const int registered = [] {
    for (int digestBits : curvehash::supportedDigestBits) {
        const std::string prefix = "ShortHash/" + std::to_string(digestBits) + "/";
        for (curvehash::FieldPath path : curvehash::allFieldPaths)
            benchmark::RegisterBenchmark((prefix + curvehash::fieldPathName(path)).c_str(), shortHash, digestBits,
                                         path)
                ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

}  // namespace
