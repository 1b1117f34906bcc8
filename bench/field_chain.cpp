// The field operations of every path, as dependent chains, beside OpenSSL's
// GF(2^m) arithmetic on the same operands, per field. Each benchmark feeds
// its result back into the next call, so the time is that of a dependent
// chain, as in an inversion or a point operation.
//
// The rows named after a path call that path's routines straight from the
// library's table; the "public" row calls the public fieldMul etc., which
// the library serves by its start-up choice (the widest path here): the
// difference between it and that path's row is the cost of the dispatch.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>

#include <memory>
#include <random>
#include <string>

#include "field/field.h"
#include "field/field_routines.h"
#include "field/word.h"
#include "tests/field/field_test_support.h"

namespace curvehash::test {
namespace {

// The public functions, in the same shape as a table entry.
const FieldRoutines publicRoutines{fieldMul, fieldSquare, fieldInvert, halfTrace, lanesMul, lanesSquare, lanesHalfTrace};

// Two random reduced elements of the field, the same for every benchmark.
struct Operands {
    FieldElement a{}, b{};
};

Operands operandsFor(const FieldCase& field) {
    std::mt19937_64 rng(field.m);
    return {randomElement(rng, field), randomElement(rng, field)};
}

enum class Op { mul, square, invert, halfTrace };

// routines == nullptr: the path is not available here.
void runChain(benchmark::State& state, const FieldRoutines* routines, const FieldCase& field, Op op) {
    if (routines == nullptr) {
        state.SkipWithError("not available in this build or on this processor");
        return;
    }
    // Other benchmarks of this program switch the public functions' path;
    // the public row runs on the start-up choice.
    if (routines == &publicRoutines) useFieldPath(availableFieldPaths().back());
    Operands ops = operandsFor(field);
    const FieldId id = field.id;
    for (auto _ : state) {
        switch (op) {
            case Op::mul: routines->mul(ops.a.data(), id, ops.a.data(), ops.b.data()); break;
            case Op::square: routines->square(ops.a.data(), id, ops.a.data()); break;
            case Op::invert: routines->invert(ops.a.data(), id, ops.a.data()); break;
            case Op::halfTrace:
                // Plus a bit of b, so that the chain does not settle on a
                // fixed point of H.
                routines->halfTrace(ops.a.data(), id, ops.a.data());
                ops.a[1] ^= ops.b[1];
                break;
        }
        benchmark::DoNotOptimize(ops.a);
    }
}

void runOpenSsl(benchmark::State& state, const FieldCase& field, Op op) {
    const Operands ops = operandsFor(field);
    BnContext ctx = newBnContext();
    Bignum a = toBignum(ops.a.data(), field.wordCount);
    Bignum b = toBignum(ops.b.data(), field.wordCount);
    for (auto _ : state) {
        switch (op) {
            case Op::mul: BN_GF2m_mod_mul_arr(a.get(), a.get(), b.get(), field.exponents.data(), ctx.get()); break;
            case Op::square: BN_GF2m_mod_sqr_arr(a.get(), a.get(), field.exponents.data(), ctx.get()); break;
            case Op::invert: BN_GF2m_mod_inv_arr(a.get(), a.get(), field.exponents.data(), ctx.get()); break;
            case Op::halfTrace: break;  // no OpenSSL row (see field_arithmetic.cpp)
        }
        benchmark::DoNotOptimize(a.get());
    }
}

const int registered = [] {
    const std::pair<Op, const char*> ops[] = {
        {Op::mul, "mul"}, {Op::square, "square"}, {Op::invert, "invert"}, {Op::halfTrace, "halfTrace"}};
    for (const FieldCase& field : fieldCases) {
        for (const auto& [op, opName] : ops) {
            const std::string prefix = std::string("chain/") + field.name + "/" + opName + "/";
            for (FieldPath path : allFieldPaths)
                benchmark::RegisterBenchmark((prefix + fieldPathName(path)).c_str(), runChain, fieldRoutinesOf(path),
                                             field, op);
            benchmark::RegisterBenchmark((prefix + "public").c_str(), runChain, &publicRoutines, field, op);
            if (op != Op::halfTrace)
                benchmark::RegisterBenchmark((prefix + "OpenSSL").c_str(), runOpenSsl, field, op);
        }
    }
    return 0;
}();

}  // namespace
}  // namespace curvehash::test
