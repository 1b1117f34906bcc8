// HashParallel on a 32 MiB message at 224 bits, on 1, 2, 4 and all
// available threads (std::thread::hardware_concurrency): names are
// HashParallel/<threads>. Beside it, on the same message and threads:
// UpdateParallelFrom/<threads> reads it through a MessageReader (a copy
// into each thread's buffer, as a file read by position), and
// PiecesStartingThreads/<threads> against PiecesOnKeptThreads/<threads>
// hash it in 1 MiB pieces with UpdateParallel (threads started for every
// piece) or with one ParallelUpdater (threads kept). Wall time is what
// counts here; pin the process to as many cores as threads (taskset) for a
// fair reading.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <span>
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

// The message through a reader, as pread would give it.
class MemoryReader final : public curvehash::MessageReader {
public:
    explicit MemoryReader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    bool readAt(std::uint64_t offset, std::span<unsigned char> into) const override {
        std::memcpy(into.data(), bytes_.data() + offset, into.size());
        return true;
    }

private:
    const std::vector<unsigned char>& bytes_;
};

void updateParallelFrom(benchmark::State& state, unsigned threads) {
    const std::vector<unsigned char>& m = bigMessage();
    const MemoryReader reader(m);
    unsigned char digest[64];
    for (auto _ : state) {
        curvehash::HashState hash;
        if (curvehash::Init(&hash, 224) != curvehash::SUCCESS ||
            curvehash::UpdateParallelFrom(&hash, reader, m.size(), threads) != curvehash::SUCCESS ||
            curvehash::Final(&hash, digest) != curvehash::SUCCESS)
            state.SkipWithError("UpdateParallelFrom failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.size()));
}

constexpr std::size_t pieceBytes = std::size_t{1} << 20;

template <bool keptThreads>
void inPieces(benchmark::State& state, unsigned threads) {
    const std::vector<unsigned char>& m = bigMessage();
    unsigned char digest[64];
    for (auto _ : state) {
        curvehash::ParallelUpdater updater(threads);
        curvehash::HashState hash;
        bool ok = curvehash::Init(&hash, 224) == curvehash::SUCCESS;
        for (std::size_t at = 0; ok && at < m.size(); at += pieceBytes) {
            const curvehash::DataLength bits = 8 * std::min(pieceBytes, m.size() - at);
            ok = (keptThreads ? updater.update(&hash, m.data() + at, bits)
                              : curvehash::UpdateParallel(&hash, m.data() + at, bits, threads)) == curvehash::SUCCESS;
        }
        if (!ok || curvehash::Final(&hash, digest) != curvehash::SUCCESS) state.SkipWithError("hashing failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.size()));
}

const int registered = [] {
    std::vector<unsigned> counts = {1, 2, 4};
    if (const unsigned all = std::thread::hardware_concurrency(); all > 4) counts.push_back(all);
    const auto add = [](const std::string& name, auto function, unsigned threads) {
        benchmark::RegisterBenchmark((name + "/" + std::to_string(threads)).c_str(), function, threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    for (unsigned threads : counts) {
        add("HashParallel", hashParallel, threads);
        add("UpdateParallelFrom", updateParallelFrom, threads);
        add("PiecesStartingThreads", inPieces<false>, threads);
        add("PiecesOnKeptThreads", inPieces<true>, threads);
    }
    return 0;
}();

}  // namespace
