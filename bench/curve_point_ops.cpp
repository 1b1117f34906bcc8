// The point operations of each curve, on every field path, beside OpenSSL on
// the same operands: pointAdd vs EC_POINT_add, pointDouble vs EC_POINT_dbl,
// pointFromX vs EC_POINT_set_compressed_coordinates, fixedBaseMul vs
// EC_POINT_mul with the generator, and the projective operations beside the
// affine ones of OpenSSL (projectiveToAffine alone, one inversion and three
// products, has no counterpart). Names are <operation>/<curve>/<path>,
// the path portable, clmul128 or clmul256 (field/field_path.h; skipped where
// the build or the processor lacks it) or OpenSSL.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "curve/curve.h"
#include "curve/projective.h"
#include "field/field_path.h"
#include "field/word.h"
#include "tests/curve/curve_cases.h"
#include "tests/field/field_test_support.h"

namespace {

using namespace curvehash;

using test::CurveCase;
using test::curveCases;

// One deleter with an overload per OpenSSL type, so the same Free serves every unique_ptr here and
// the pointer type picks the matching release function.
struct Free {
    void operator()(BN_CTX* p) const { BN_CTX_free(p); }
    void operator()(EC_GROUP* p) const { EC_GROUP_free(p); }
    void operator()(EC_POINT* p) const { EC_POINT_free(p); }
};
using test::Bignum;
using test::toBignum;
using EcPoint = std::unique_ptr<EC_POINT, Free>;

// One curve with its OpenSSL group and seeded random operands.
class Operands {
public:
    explicit Operands(const CurveCase& c)
        : info(c), k(c.curve->wordCount), group(EC_GROUP_new_by_curve_name(c.nid)), ctx(BN_CTX_new()) {}

    // k Words of a random integer below 2^bits.
    std::vector<Word> randomBits(unsigned bits) { return test::randomScalar(rng, k, bits); }

    // A random multiple of G as an OpenSSL point and as ours.
    void randomPoint(EcPoint& ecPoint, Point& P) {
        // Drawn below 2^(m - 1), for example at most 282 bits when m is 283. Each call advances
        // rng, so two calls give two independent points.
        const std::vector<Word> scalar = randomBits(info.m - 1);
        ecPoint.reset(EC_POINT_new(group.get()));
        // The scalar goes into the generator slot and the point and its factor stay null, so the
        // result is scalar times G alone.
        EC_POINT_mul(group.get(), ecPoint.get(), toBignum(scalar.data(), k).get(), nullptr, nullptr, ctx.get());
        Bignum x(BN_new()), y(BN_new());
        EC_POINT_get_affine_coordinates(group.get(), ecPoint.get(), x.get(), y.get(), ctx.get());
        // The whole Point is reset before the coordinates go in, so nothing from an earlier use of
        // P is left beside them.
        P = Point{};
        P.x = test::fromBignum(x.get(), k, 0);
        P.y = test::fromBignum(y.get(), k, 0);
    }

    // A random x of trace 1, as the hash builds them (about half refused).
    std::vector<Word> randomCandidate() { return test::randomCandidate(rng, info); }

    bool choiceBitOf(const std::vector<Word>& x) const { return test::wordBit(x.data(), info.choiceBit); }

    // A reference, not a copy: the CurveCase must outlive this object. The benchmarks pass
    // elements of curveCases.
    const CurveCase& info;
    const std::size_t k;
    std::unique_ptr<EC_GROUP, Free> group;
    std::unique_ptr<BN_CTX, Free> ctx;
    // The seed is fixed and each Operands starts from it anew, so two benchmarks that draw in the
    // same order get the same values. The comparison with OpenSSL rests on this: a draw added,
    // dropped or moved on one side alone would give the two sides different operands.
    std::mt19937_64 rng{0xbe9c4};
};

// Both candidate benchmarks use this count, so they cycle through the same x values and the same
// share of refusals.
constexpr std::size_t candidateCount = 64;

// The chosen path stays in force after the benchmark ends, so a benchmark of the library's own
// operations has to select its path first and return at once on false, before its timing loop.
bool selectPath(benchmark::State& state, FieldPath path) {
    if (useFieldPath(path)) return true;
    state.SkipWithError("path not available in this build or on this processor");
    return false;
}

// Operands are built before the loop and are not timed. The result goes to a separate out, so each
// iteration repeats the same addition and does not wait on the previous sum.
void BM_pointAdd(benchmark::State& state, int index, FieldPath path) {
    if (!selectPath(state, path)) return;
    Operands ops(curveCases[index]);
    EcPoint ecP, ecQ;
    Point P, Q, out{};
    ops.randomPoint(ecP, P);
    ops.randomPoint(ecQ, Q);
    for (auto _ : state) {
        pointAdd(&out, &P, &Q, ops.info.curve);
        benchmark::DoNotOptimize(out);
    }
}

void BM_pointDouble(benchmark::State& state, int index, FieldPath path) {
    if (!selectPath(state, path)) return;
    Operands ops(curveCases[index]);
    EcPoint ecP;
    Point P, out{};
    ops.randomPoint(ecP, P);
    for (auto _ : state) {
        pointDouble(&out, &P, ops.info.curve);
        benchmark::DoNotOptimize(out);
    }
}

// Takes the first point drawn from the seed, which is the same P that BM_pointDouble doubles.
void BM_OpenSSL_EC_POINT_dbl(benchmark::State& state, int index) {
    Operands ops(curveCases[index]);
    EcPoint ecP, out(EC_POINT_new(ops.group.get()));
    Point P;
    ops.randomPoint(ecP, P);
    for (auto _ : state) {
        EC_POINT_dbl(ops.group.get(), out.get(), ecP.get(), ops.ctx.get());
        benchmark::DoNotOptimize(out.get());
    }
}

// Draws P and then Q, in the order of BM_pointAdd, so both add the same pair.
void BM_OpenSSL_EC_POINT_add(benchmark::State& state, int index) {
    Operands ops(curveCases[index]);
    EcPoint ecP, ecQ, out(EC_POINT_new(ops.group.get()));
    Point P, Q;
    ops.randomPoint(ecP, P);
    ops.randomPoint(ecQ, Q);
    for (auto _ : state) {
        EC_POINT_add(ops.group.get(), out.get(), ecP.get(), ecQ.get(), ops.ctx.get());
        benchmark::DoNotOptimize(out.get());
    }
}

// One attempt per iteration over a fixed mix of accepted and refused x.
void BM_pointFromX(benchmark::State& state, int index, FieldPath path) {
    if (!selectPath(state, path)) return;
    Operands ops(curveCases[index]);
    std::vector<Point> candidates(candidateCount);
    for (Point& P : candidates) {
        const std::vector<Word> x = ops.randomCandidate();
        P = Point{};
        // Copies just the k words of the curve; the reset above leaves everything else in the
        // point zero.
        for (std::size_t i = 0; i < ops.k; ++i) P.x[i] = x[i];
    }
    std::size_t next = 0;
    for (auto _ : state) {
        // The call works on the stored candidate itself, and candidates are not rebuilt between
        // rounds. From the 65th iteration on it meets points it has already handled, so the mix
        // stays fixed only as long as x comes through the call unchanged.
        benchmark::DoNotOptimize(pointFromX(&candidates[next], ops.info.curve));
        next = (next + 1) % candidateCount;
    }
}

void BM_OpenSSL_set_compressed_coordinates(benchmark::State& state, int index) {
    Operands ops(curveCases[index]);
    std::vector<Bignum> xs;
    std::vector<int> choices;
    for (std::size_t i = 0; i < candidateCount; ++i) {
        const std::vector<Word> x = ops.randomCandidate();
        xs.push_back(toBignum(x.data(), ops.k));
        // The choice bit is read from x ahead of time and handed to OpenSSL as the bit that
        // selects one of the two possible y, so neither this nor the conversion to a BIGNUM is
        // timed.
        choices.push_back(ops.choiceBitOf(x));
    }
    EcPoint out(EC_POINT_new(ops.group.get()));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EC_POINT_set_compressed_coordinates(ops.group.get(), out.get(), xs[next].get(),
                                                                     choices[next], ops.ctx.get()));
        next = (next + 1) % candidateCount;
    }
    ERR_clear_error();  // every refusal leaves an error on the queue
}

void BM_fixedBaseMul(benchmark::State& state, int index, FieldPath path) {
    if (!selectPath(state, path)) return;
    Operands ops(curveCases[index]);
    // A single scalar serves the whole run, so the figure belongs to that one value and not to an
    // average over scalars.
    const std::vector<Word> scalar = ops.randomBits(ops.info.m - 1);
    Point out{};
    for (auto _ : state) {
        fixedBaseMul(&out, scalar.size(), scalar.data(), ops.info.curve);
        benchmark::DoNotOptimize(out);
    }
}

void BM_OpenSSL_EC_POINT_mul(benchmark::State& state, int index) {
    Operands ops(curveCases[index]);
    const std::vector<Word> scalar = ops.randomBits(ops.info.m - 1);
    // The first draw again, hence the same scalar as in BM_fixedBaseMul, converted outside the
    // loop.
    const Bignum k = toBignum(scalar.data(), scalar.size());
    EcPoint out(EC_POINT_new(ops.group.get()));
    for (auto _ : state) {
        EC_POINT_mul(ops.group.get(), out.get(), k.get(), nullptr, nullptr, ops.ctx.get());
        benchmark::DoNotOptimize(out.get());
    }
}

// A projective point with Z != 1, as a running sum holds it: 2P.
ProjectivePoint projectiveSample(Operands& ops) {
    EcPoint ecP;
    Point P;
    ops.randomPoint(ecP, P);
    ProjectivePoint R{};
    projectiveFromAffine(&R, &P, ops.info.curve);
    // Doubles in place, with R as both input and output. This runs on the library's current field
    // path, which is why callers select theirs before they ask for a sample.
    projectiveDouble(&R, &R, ops.info.curve);
    return R;
}

// A running sum: every iteration adds the same affine Q into it.
void BM_projectiveAddAffine(benchmark::State& state, int index, FieldPath path) {
    if (!selectPath(state, path)) return;
    Operands ops(curveCases[index]);
    ProjectivePoint sum = projectiveSample(ops);
    EcPoint ecQ;
    Point Q;
    // Drawn after the sample, so it equals the Q of the affine addition benchmarks. After n
    // iterations the sum is 2P + nQ, and each addition has to wait for the one before it.
    ops.randomPoint(ecQ, Q);
    for (auto _ : state) {
        projectiveAddAffine(&sum, &sum, &Q, ops.info.curve);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_projectiveAdd(benchmark::State& state, int index, FieldPath path) {
    if (!selectPath(state, path)) return;
    Operands ops(curveCases[index]);
    ProjectivePoint sum = projectiveSample(ops);
    // A second sample from the same rng, so it comes from another point than sum. Neither operand
    // is fresh from affine form, which makes this the general addition.
    const ProjectivePoint Q = projectiveSample(ops);
    for (auto _ : state) {
        projectiveAdd(&sum, &sum, &Q, ops.info.curve);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_projectiveDouble(benchmark::State& state, int index, FieldPath path) {
    if (!selectPath(state, path)) return;
    Operands ops(curveCases[index]);
    ProjectivePoint P = projectiveSample(ops);
    for (auto _ : state) {
        // The output is the next input: after n iterations P holds the starting sample times 2^n,
        // and the time is that of a dependent chain.
        projectiveDouble(&P, &P, ops.info.curve);
        benchmark::DoNotOptimize(P);
    }
}

void BM_projectiveToAffine(benchmark::State& state, int index, FieldPath path) {
    if (!selectPath(state, path)) return;
    Operands ops(curveCases[index]);
    const ProjectivePoint P = projectiveSample(ops);
    Point out{};
    for (auto _ : state) {
        projectiveToAffine(&out, &P, ops.info.curve);
        benchmark::DoNotOptimize(out);
    }
}

// Must keep the order of curveCases, since one index picks both the label here and the curve in
// the benchmark; a different order would file results under the wrong curve.
const char* const curveNames[] = {"B283", "B409", "B571"};

// Registration happens while this constant is initialised, before main starts running benchmarks.
// Only the curve's index is stored, so the benchmark functions look into curveCases when they run.
// The value 0 itself carries no meaning.
const int registered = [] {
    using PathBench = void (*)(benchmark::State&, int, FieldPath);
    using OpenSslBench = void (*)(benchmark::State&, int);
    struct Operation {
        const char* name;
        PathBench ours;
        // Null where OpenSSL has no counterpart; the loop below then registers no OpenSSL row.
        OpenSslBench openssl;
    };
    // Some OpenSSL functions appear more than once, such as the point addition under three
    // operations. It is measured again for each, so every group has its reference row next to it.
    const Operation operations[] = {
        {"pointAdd", BM_pointAdd, BM_OpenSSL_EC_POINT_add},
        {"pointDouble", BM_pointDouble, BM_OpenSSL_EC_POINT_dbl},
        {"pointFromX", BM_pointFromX, BM_OpenSSL_set_compressed_coordinates},
        {"fixedBaseMul", BM_fixedBaseMul, BM_OpenSSL_EC_POINT_mul},
        {"projectiveAddAffine", BM_projectiveAddAffine, BM_OpenSSL_EC_POINT_add},
        {"projectiveAdd", BM_projectiveAdd, BM_OpenSSL_EC_POINT_add},
        {"projectiveDouble", BM_projectiveDouble, BM_OpenSSL_EC_POINT_dbl},
        {"projectiveToAffine", BM_projectiveToAffine, nullptr},
    };
    for (const Operation& op : operations) {
        for (int c = 0; c < 3; ++c) {
            const std::string prefix = std::string(op.name) + "/" + curveNames[c] + "/";
            // Every path gets a row, available or not, such as pointAdd/B283/portable.
            // Availability is decided when the benchmark runs, where selectPath marks the row as
            // skipped.
            for (FieldPath path : allFieldPaths)
                benchmark::RegisterBenchmark((prefix + fieldPathName(path)).c_str(), op.ours, c, path);
            if (op.openssl != nullptr) benchmark::RegisterBenchmark((prefix + "OpenSSL").c_str(), op.openssl, c);
        }
    }
    return 0;
}();

}  // namespace

int main(int argc, char** argv) {
    benchmark::AddCustomContext("word bits", std::to_string(wordBits));
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever remains is a mistyped or
    // unsupported argument and ends the program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
