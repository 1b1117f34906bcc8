// Hash throughput on a 1 MiB message for 224-, 384- and 512-bit digests,
// beside the OpenSSL-composed reference on a smaller message; a table of the
// two rates and their ratio follows the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hash/curvehash.h"
#include "reference/openssl_curvehash.h"

namespace {

constexpr std::size_t hashMessageBytes = 1 << 20;
constexpr std::size_t referenceMessageBytes = 1 << 16;

const std::vector<unsigned char>& message() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> m(hashMessageBytes);
        std::mt19937_64 rng(1);
        for (unsigned char& b : m) b = static_cast<unsigned char>(rng());
        return m;
    }();
    return bytes;
}

void hashThroughput(benchmark::State& state) {
    const int digestBits = static_cast<int>(state.range(0));
    const std::vector<unsigned char>& m = message();
    unsigned char digest[64];
    for (auto _ : state) {
        if (curvehash::Hash(digestBits, m.data(), 8 * hashMessageBytes, digest) != curvehash::SUCCESS)
            state.SkipWithError("Hash failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * hashMessageBytes));
}

void referenceThroughput(benchmark::State& state) {
    const int digestBits = static_cast<int>(state.range(0));
    const std::vector<unsigned char>& m = message();
    unsigned char digest[64];
    for (auto _ : state) {
        if (curvehash::reference::referenceHash(digestBits, m.data(), 8 * referenceMessageBytes, digest) != 0)
            state.SkipWithError("reference hash failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * referenceMessageBytes));
}

BENCHMARK(hashThroughput)->Arg(224)->Arg(384)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(referenceThroughput)->Arg(224)->Arg(384)->Arg(512)->Unit(benchmark::kMillisecond);

// Console output as usual, and the byte rate of every run kept for the table.
class RateReporter : public benchmark::ConsoleReporter {
public:
    // (benchmark function, argument) -> bytes per second.
    std::map<std::pair<std::string, std::string>, double> bytesPerSecond;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto rate = run.counters.find("bytes_per_second");
            if (!run.error_occurred && rate != run.counters.end())
                bytesPerSecond[{run.run_name.function_name, run.run_name.args}] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%u-bit Words: hash on %zu KiB, OpenSSL reference on %zu KiB\n", curvehash::wordBits,
                hashMessageBytes >> 10, referenceMessageBytes >> 10);
    std::printf("%-8s %14s %14s %8s\n", "digest", "hash MB/s", "OpenSSL MB/s", "ratio");
    for (int digestBits : {224, 384, 512}) {
        const std::string arg = std::to_string(digestBits);
        const double ours = reporter.bytesPerSecond[{"hashThroughput", arg}];
        const double theirs = reporter.bytesPerSecond[{"referenceThroughput", arg}];
        if (ours == 0.0 || theirs == 0.0) continue;  // filtered out or failed
        std::printf("%-8d %14.3f %14.3f %8.2f\n", digestBits, ours / 1e6, theirs / 1e6, ours / theirs);
    }
    return 0;
}
