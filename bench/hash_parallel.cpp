// HashParallel on a 32 MiB message at 224 bits, on 1, 2, 4 and all
// available threads (std::thread::hardware_concurrency): names are
// HashParallel/<threads>. Wall time is what counts here; pin the process
// to as many cores as threads (taskset) for a fair reading.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hash/parallel.h"
#include "tests/hash/random_bytes.h"

namespace {

constexpr std::size_t parallelMessageBytes = std::size_t{32} << 20;

const std::vector<unsigned char>& bigMessage() {
    static const std::vector<unsigned char> bytes = [] {
        std::mt19937_64 rng(7);
        return curvehash::hashtest::randomBytes(rng, parallelMessageBytes);
    }();
    return bytes;
}

void hashParallel(benchmark::State& state, unsigned threads) {
    const std::vector<unsigned char>& m = bigMessage();
    unsigned char digest[64];
    for (auto _ : state) {
        if (curvehash::HashParallel(224, m.data(), 8 * m.size(), digest, threads) != curvehash::SUCCESS)
            state.SkipWithError("HashParallel failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.size()));
}

const int registered = [] {
    std::vector<unsigned> counts = {1, 2, 4};
    if (const unsigned all = std::thread::hardware_concurrency(); all > 4) counts.push_back(all);
    for (unsigned threads : counts)
        benchmark::RegisterBenchmark(("HashParallel/" + std::to_string(threads)).c_str(), hashParallel, threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return 0;
}();

}  // namespace
