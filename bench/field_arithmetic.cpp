// Field operations on every field path beside OpenSSL's GF(2^m) functions
// on the same operands.
//
// Each benchmark cycles through the same fixed set of random elements; the
// OpenSSL side reuses one BN_CTX and preallocated BIGNUMs. Names are
// <operation>/<field>/<path> with the path portable, clmul128, clmul256,
// clmul512 or pmull (each skipped where the processor or the build lacks it)
// or OpenSSL, so one run lists them next to each other; lanesHalfTrace adds
// clmul256's two kernels by name. The
// public functions are called, switched to a path with useFieldPath, so the
// numbers include the cost of the dispatch.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "field/clmul/clmul_config.h"
#include "field/field.h"
#include "field/field_lanes.h"
#include "field/field_path.h"
#include "tests/field/field_test_support.h"

#if CURVEHASH_HAVE_CLMUL
#include "field/clmul/clmul_paths.h"
#endif

namespace curvehash::test {
namespace {

using HalfTraceLanes = void (*)(LaneGroup*, FieldId, const LaneGroup*, std::size_t);

// Enough operands that the branch predictor cannot learn their bits: with a
// few dozen, data-dependent branches look far cheaper than they are on the
// fresh values of a real run.
constexpr std::size_t operandCount = 1024;

struct Operands {
    explicit Operands(const FieldCase& field) : field(field) {
        std::mt19937_64 rng(field.m);
        for (std::size_t i = 0; i < operandCount; ++i) {
            FieldElement value = randomElement(rng, field);
            if (bitLength(value.data(), field.wordCount) == 0) value[0] = 1;  // invertible
            elements.push_back(value);
            bignums.push_back(toBignum(value.data(), field.wordCount));
        }
    }
    const FieldCase& field;
    std::vector<FieldElement> elements;
    std::vector<Bignum> bignums;
};

const Operands& operandsOf(std::size_t fieldIndex) {
    static const std::array<Operands, 3> all = {Operands(fieldCases[0]), Operands(fieldCases[1]),
                                                 Operands(fieldCases[2])};
    return all[fieldIndex];
}

// Serve the field operations by `path` for this benchmark; false (and the
// benchmark skipped) where the path is not available.
bool selectPath(benchmark::State& state, FieldPath path) {
    if (useFieldPath(path)) return true;
    state.SkipWithError("path not available in this build or on this processor");
    return false;
}

void benchMul(benchmark::State& state, std::size_t fieldIndex, FieldPath path) {
    if (!selectPath(state, path)) return;
    const Operands& ops = operandsOf(fieldIndex);
    FieldElement out{};
    std::size_t i = 0;
    for (auto _ : state) {
        fieldMul(out.data(), ops.field.id, ops.elements[i % operandCount].data(),
                 ops.elements[(i + 1) % operandCount].data());
        benchmark::DoNotOptimize(out);
        ++i;
    }
}

void benchSquare(benchmark::State& state, std::size_t fieldIndex, FieldPath path) {
    if (!selectPath(state, path)) return;
    const Operands& ops = operandsOf(fieldIndex);
    FieldElement out{};
    std::size_t i = 0;
    for (auto _ : state) {
        fieldSquare(out.data(), ops.field.id, ops.elements[i % operandCount].data());
        benchmark::DoNotOptimize(out);
        ++i;
    }
}

void benchInvert(benchmark::State& state, std::size_t fieldIndex, FieldPath path) {
    if (!selectPath(state, path)) return;
    const Operands& ops = operandsOf(fieldIndex);
    FieldElement out{};
    std::size_t i = 0;
    for (auto _ : state) {
        fieldInvert(out.data(), ops.field.id, ops.elements[i % operandCount].data());
        benchmark::DoNotOptimize(out);
        ++i;
    }
}

void benchHalfTrace(benchmark::State& state, std::size_t fieldIndex, FieldPath path) {
    if (!selectPath(state, path)) return;
    const Operands& ops = operandsOf(fieldIndex);
    FieldElement out{};
    FieldElement work{};
    std::size_t i = 0;
    for (auto _ : state) {
        work = ops.elements[i % operandCount];  // halfTrace uses its input as working storage
        halfTrace(out.data(), ops.field.id, work.data());
        benchmark::DoNotOptimize(out);
        ++i;
    }
}

// The lane half-trace over 8 groups, the size of one round of the hash's
// absorption (about 32 accepted candidates); items are elements, so the
// rate reads as time per element beside halfTrace's time per call.
constexpr std::size_t laneBenchGroups = 8;

void runLanesHalfTrace(benchmark::State& state, std::size_t fieldIndex, HalfTraceLanes routine) {
    const Operands& ops = operandsOf(fieldIndex);
    constexpr std::size_t sets = operandCount / (laneBenchGroups * laneCount);
    std::vector<LaneGroup> in(sets * laneBenchGroups), out(laneBenchGroups);
    for (std::size_t e = 0; e < in.size() * laneCount; ++e)
        laneLoad(in[e / laneCount], e % laneCount, ops.field.id, ops.elements[e].data());
    std::size_t i = 0;
    for (auto _ : state) {
        routine(out.data(), ops.field.id, &in[(i % sets) * laneBenchGroups], laneBenchGroups);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * laneBenchGroups * laneCount));
}

void benchLanesHalfTrace(benchmark::State& state, std::size_t fieldIndex, FieldPath path) {
    if (!selectPath(state, path)) return;
    runLanesHalfTrace(state, fieldIndex, lanesHalfTrace);
}

#if CURVEHASH_HAVE_CLMUL
// clmul256's two lane half-traces, of which its table entry serves one.
void benchClmul256HalfTraceLanes(benchmark::State& state, std::size_t fieldIndex, bool gfni) {
    if (!(gfni ? clmul256GfniAvailable() : clmul256Available())) {
        state.SkipWithError("not available on this processor");
        return;
    }
    runLanesHalfTrace(state, fieldIndex, gfni ? clmul256HalfTraceLanesGfni : clmul256HalfTraceLanesByElement);
}
#endif

// The same code on every path: a few bits of the element.
void benchTrace(benchmark::State& state, std::size_t fieldIndex) {
    const Operands& ops = operandsOf(fieldIndex);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fieldTrace(ops.field.id, ops.elements[i % operandCount].data()));
        ++i;
    }
}

void benchOpenSslMul(benchmark::State& state, std::size_t fieldIndex) {
    const Operands& ops = operandsOf(fieldIndex);
    BnContext ctx = newBnContext();
    Bignum out = newBignum();
    std::size_t i = 0;
    for (auto _ : state) {
        BN_GF2m_mod_mul_arr(out.get(), ops.bignums[i % operandCount].get(), ops.bignums[(i + 1) % operandCount].get(),
                            ops.field.exponents.data(), ctx.get());
        benchmark::DoNotOptimize(out.get());
        ++i;
    }
}

void benchOpenSslSquare(benchmark::State& state, std::size_t fieldIndex) {
    const Operands& ops = operandsOf(fieldIndex);
    BnContext ctx = newBnContext();
    Bignum out = newBignum();
    std::size_t i = 0;
    for (auto _ : state) {
        BN_GF2m_mod_sqr_arr(out.get(), ops.bignums[i % operandCount].get(), ops.field.exponents.data(), ctx.get());
        benchmark::DoNotOptimize(out.get());
        ++i;
    }
}

void benchOpenSslInvert(benchmark::State& state, std::size_t fieldIndex) {
    const Operands& ops = operandsOf(fieldIndex);
    BnContext ctx = newBnContext();
    Bignum out = newBignum();
    std::size_t i = 0;
    for (auto _ : state) {
        BN_GF2m_mod_inv_arr(out.get(), ops.bignums[i % operandCount].get(), ops.field.exponents.data(), ctx.get());
        benchmark::DoNotOptimize(out.get());
        ++i;
    }
}

// OpenSSL's nearest counterpart of halfTrace: solving z^2 + z = v, which for
// odd m it does with a half-trace of its own (it fails on trace-1 values).
void benchOpenSslSolveQuad(benchmark::State& state, std::size_t fieldIndex) {
    const Operands& ops = operandsOf(fieldIndex);
    BnContext ctx = newBnContext();
    Bignum out = newBignum();
    std::size_t i = 0;
    for (auto _ : state) {
        BN_GF2m_mod_solve_quad_arr(out.get(), ops.bignums[i % operandCount].get(), ops.field.exponents.data(),
                                   ctx.get());
        benchmark::DoNotOptimize(out.get());
        ++i;
    }
}

void registerAll() {
    using PathBench = void (*)(benchmark::State&, std::size_t, FieldPath);
    using OpenSslBench = void (*)(benchmark::State&, std::size_t);
    struct Operation {
        const char* name;
        PathBench ours;
        OpenSslBench openssl;  // OpenSSL's counterpart (for halfTrace: solving z^2 + z = v)
    };
    const Operation operations[] = {
        {"fieldMul", benchMul, benchOpenSslMul},
        {"fieldSquare", benchSquare, benchOpenSslSquare},
        {"fieldInvert", benchInvert, benchOpenSslInvert},
        {"halfTrace", benchHalfTrace, benchOpenSslSolveQuad},
    };
    for (const Operation& op : operations) {
        for (std::size_t f = 0; f < fieldCases.size(); ++f) {
            const std::string prefix = std::string(op.name) + "/" + fieldCases[f].name + "/";
            for (FieldPath path : allFieldPaths)
                benchmark::RegisterBenchmark((prefix + fieldPathName(path)).c_str(), op.ours, f, path);
            benchmark::RegisterBenchmark((prefix + "OpenSSL").c_str(), op.openssl, f);
        }
    }
    for (std::size_t f = 0; f < fieldCases.size(); ++f) {
        const std::string prefix = std::string("lanesHalfTrace/") + fieldCases[f].name + "/";
        for (FieldPath path : allFieldPaths)
            benchmark::RegisterBenchmark((prefix + fieldPathName(path)).c_str(), benchLanesHalfTrace, f, path);
#if CURVEHASH_HAVE_CLMUL
        benchmark::RegisterBenchmark((prefix + "clmul256Gfni").c_str(), benchClmul256HalfTraceLanes, f, true);
        benchmark::RegisterBenchmark((prefix + "clmul256ByElement").c_str(), benchClmul256HalfTraceLanes, f, false);
#endif
    }
    for (std::size_t f = 0; f < fieldCases.size(); ++f)
        benchmark::RegisterBenchmark((std::string("fieldTrace/") + fieldCases[f].name).c_str(), benchTrace, f);
}

}  // namespace
}  // namespace curvehash::test

int main(int argc, char** argv) {
    curvehash::test::registerAll();
    benchmark::AddCustomContext("word bits", std::to_string(curvehash::wordBits));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
