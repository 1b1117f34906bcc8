// Hash throughput on a 1 MiB message for 224-, 384- and 512-bit digests, on
// every field path, beside the OpenSSL-composed reference on a smaller
// message. Names are Hash/<digest bits>/<path>, the path portable, clmul128
// or clmul256 (field/field_path.h; skipped where not available) or OpenSSL;
// a table of the absorption rates and their ratios follows the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "field/field_path.h"
#include "hash/hash_interface.h"
#include "reference/openssl_curvehash.h"
#include "tests/hash/random_bytes.h"

namespace {

constexpr std::size_t hashMessageBytes = 1 << 20;
constexpr std::size_t referenceMessageBytes = 1 << 16;
constexpr int digestLengths[] = {224, 384, 512};

const std::vector<unsigned char>& message() {
    static const std::vector<unsigned char> bytes = [] {
        std::mt19937_64 rng(1);
        return curvehash::hashtest::randomBytes(rng, hashMessageBytes);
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

const int registered = [] {
    for (int digestBits : digestLengths) {
        const std::string prefix = "Hash/" + std::to_string(digestBits) + "/";
        for (curvehash::FieldPath path : curvehash::allFieldPaths)
            benchmark::RegisterBenchmark((prefix + curvehash::fieldPathName(path)).c_str(), hashThroughput,
                                         digestBits, path)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "OpenSSL").c_str(), referenceThroughput, digestBits)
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
    // Nothing ran (--benchmark_list_tests, or a filter that matched none of
    // the hash benchmarks): no table of zeros.
    if (reporter.bytesPerSecond.empty()) return 0;

    std::printf("\n%u-bit Words: hash on %zu KiB, OpenSSL reference on %zu KiB (MB/s = 10^6 bytes/s)\n",
                curvehash::wordBits, hashMessageBytes >> 10, referenceMessageBytes >> 10);
    // One MB/s column per path and OpenSSL, then each path over OpenSSL.
    std::vector<std::string> columns;
    for (curvehash::FieldPath path : curvehash::allFieldPaths) columns.push_back(curvehash::fieldPathName(path));
    columns.push_back("OpenSSL");
    std::printf("%-7s", "digest");
    for (const std::string& column : columns) std::printf(" %10s", column.c_str());
    for (std::size_t p = 0; p + 1 < columns.size(); ++p)
        std::printf(" %17s", (columns[p] + "/OpenSSL").c_str());
    std::printf("\n");
    auto ratio = [](double top, double bottom) { return bottom > 0.0 && top > 0.0 ? top / bottom : 0.0; };
    for (int digestBits : digestLengths) {
        const std::string prefix = "Hash/" + std::to_string(digestBits) + "/";
        std::vector<double> rate;
        for (const std::string& column : columns) rate.push_back(reporter.bytesPerSecond[prefix + column] / 1e6);
        std::printf("%-7d", digestBits);
        for (double r : rate) std::printf(" %10.3f", r);
        for (std::size_t p = 0; p + 1 < rate.size(); ++p) std::printf(" %17.2f", ratio(rate[p], rate.back()));
        std::printf("\n");
    }
    std::printf("(0 where a benchmark was filtered out, skipped or failed)\n");
    return 0;
}
