// Hash throughput on a 1 MiB message for 224-, 384- and 512-bit digests, on
// both field paths, beside the OpenSSL-composed reference on a smaller
// message. Names are Hash/<digest bits>/<path>, the path fast, portable
// (field/field_path.h) or OpenSSL; a table of the absorption rates and their
// ratios follows the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "field/field_path.h"
#include "hash/curvehash.h"
#include "reference/openssl_curvehash.h"

namespace {

constexpr std::size_t hashMessageBytes = 1 << 20;
constexpr std::size_t referenceMessageBytes = 1 << 16;
constexpr int digestLengths[] = {224, 384, 512};

const std::vector<unsigned char>& message() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> m(hashMessageBytes);
        std::mt19937_64 rng(1);
        for (unsigned char& b : m) b = static_cast<unsigned char>(rng());
        return m;
    }();
    return bytes;
}

void hashThroughput(benchmark::State& state, int digestBits, curvehash::FieldPath path) {
    if (!curvehash::useFieldPath(path)) {
        state.SkipWithError("path not available in this build or on this processor");
        return;
    }
    const std::vector<unsigned char>& m = message();
    unsigned char digest[64];
    for (auto _ : state) {
        if (curvehash::Hash(digestBits, m.data(), 8 * hashMessageBytes, digest) != curvehash::SUCCESS)
            state.SkipWithError("Hash failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * hashMessageBytes));
}

void referenceThroughput(benchmark::State& state, int digestBits) {
    const std::vector<unsigned char>& m = message();
    unsigned char digest[64];
    for (auto _ : state) {
        if (curvehash::reference::referenceHash(digestBits, m.data(), 8 * referenceMessageBytes, digest) != 0)
            state.SkipWithError("reference hash failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * referenceMessageBytes));
}

const char* const pathNames[] = {"fast", "portable", "OpenSSL"};

const int registered = [] {
    for (int digestBits : digestLengths) {
        const std::string prefix = "Hash/" + std::to_string(digestBits) + "/";
        benchmark::RegisterBenchmark((prefix + pathNames[0]).c_str(), hashThroughput, digestBits,
                                     curvehash::FieldPath::fast)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + pathNames[1]).c_str(), hashThroughput, digestBits,
                                     curvehash::FieldPath::portable)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + pathNames[2]).c_str(), referenceThroughput, digestBits)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

// Console output as usual, and the byte rate of every benchmark kept for the
// table: with --benchmark_repetitions the median, otherwise the one run.
class RateReporter : public benchmark::ConsoleReporter {
public:
    // benchmark name -> bytes per second.
    std::map<std::string, double> bytesPerSecond;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto rate = run.counters.find("bytes_per_second");
            if (run.error_occurred || rate == run.counters.end()) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
                bytesPerSecond[run.run_name.function_name] = rate->second.value;  // the median comes last
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::AddCustomContext("word bits", std::to_string(curvehash::wordBits));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%u-bit Words: hash on %zu KiB, OpenSSL reference on %zu KiB (MB/s = 10^6 bytes/s)\n",
                curvehash::wordBits, hashMessageBytes >> 10, referenceMessageBytes >> 10);
    std::printf("%-7s %10s %10s %10s %14s %18s %15s\n", "digest", "fast", "portable", "OpenSSL",
                "fast/OpenSSL", "portable/OpenSSL", "fast/portable");
    for (int digestBits : digestLengths) {
        const std::string prefix = "Hash/" + std::to_string(digestBits) + "/";
        double rate[3];
        for (int p = 0; p < 3; ++p) rate[p] = reporter.bytesPerSecond[prefix + pathNames[p]] / 1e6;
        auto ratio = [](double top, double bottom) { return bottom > 0.0 && top > 0.0 ? top / bottom : 0.0; };
        std::printf("%-7d %10.3f %10.3f %10.3f %14.2f %18.2f %15.2f\n", digestBits, rate[0], rate[1], rate[2],
                    ratio(rate[0], rate[2]), ratio(rate[1], rate[2]), ratio(rate[0], rate[1]));
    }
    std::printf("(0 where a benchmark was filtered out, skipped or failed)\n");
    return 0;
}
