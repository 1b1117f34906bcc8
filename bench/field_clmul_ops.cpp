// The carry-less-multiply field operations beside OpenSSL's GF(2^m)
// arithmetic on the same operands, per field. Each benchmark feeds its
// result back into the next call, so the time is that of a dependent chain,
// as in an inversion or a point operation.
//
// The Clmul128 and Clmul256 rows run each instruction-set path by name,
// Fast picks one as fieldMulFast and its siblings do, and Public is the
// public fieldMul etc. switched to the fast path: the difference between
// Public and the path it runs (Clmul256 where available) is the cost of the
// dispatch.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>

#include <array>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "field/clmul/clmul_paths.h"
#include "field/clmul/field_fast.h"
#include "field/field.h"
#include "field/field_path.h"
#include "field/word.h"

namespace curvehash {
namespace {

struct BenchField {
    const char* name;
    unsigned m;
    std::size_t wordCount;
    int exponents[6];
};

const BenchField benchFields[] = {
    {"B283", 283, wordCount283, {283, 12, 7, 5, 0, -1}},
    {"B409", 409, wordCount409, {409, 87, 0, -1}},
    {"B571", 571, wordCount571, {571, 10, 5, 2, 0, -1}},
};

struct BenchPath {
    const char* name;
    bool (*available)();
    void (*mul)(Word*, std::size_t, const Word*, const Word*);
    void (*square)(Word*, std::size_t, const Word*);
    void (*invert)(Word*, std::size_t, const Word*);
    void (*halfTrace)(Word*, std::size_t, const Word*);
};

// The public functions, on the fast path.
bool publicFastAvailable() { return useFieldPath(FieldPath::fast); }

// f of the field that wordCount selects, as the public fieldInvert takes it.
const Word* polyOf(std::size_t wordCount) {
    static const auto polys = [] {
        std::array<FieldElement, std::size(benchFields)> all{};
        for (std::size_t f = 0; f < all.size(); ++f)
            for (int e : benchFields[f].exponents) {
                if (e < 0) break;
                all[f][e / wordBits] |= Word{1} << (e % wordBits);
            }
        return all;
    }();
    for (std::size_t f = 0; f < polys.size(); ++f)
        if (benchFields[f].wordCount == wordCount) return polys[f].data();
    return polys[0].data();
}

void publicInvert(Word* out, std::size_t wordCount, const Word* value) {
    fieldInvert(out, wordCount, value, polyOf(wordCount));
}

// halfTrace may use its input as working storage; the chain below passes
// the same storage as input and output, so nothing is lost.
void publicHalfTrace(Word* out, std::size_t wordCount, const Word* value) {
    halfTrace(out, wordCount, const_cast<Word*>(value));
}

const BenchPath benchPaths[] = {
    {"Fast", fastFieldAvailable, fieldMulFast, fieldSquareFast, fieldInvertFast, halfTraceFast},
    {"Clmul128", clmul128Available, fieldMulClmul128, fieldSquareClmul128, fieldInvertClmul128, halfTraceClmul128},
    {"Clmul256", clmul256Available, fieldMulClmul256, fieldSquareClmul256, fieldInvertClmul256, halfTraceClmul256},
    {"Public", publicFastAvailable, fieldMul, fieldSquare, publicInvert, publicHalfTrace},
};

// Two random reduced elements of the field, the same for every benchmark.
struct Operands {
    FieldElement a{}, b{};
};

Operands operandsFor(const BenchField& field) {
    std::mt19937_64 rng(field.m);
    Operands ops;
    for (FieldElement* e : {&ops.a, &ops.b}) {
        auto* bytes = reinterpret_cast<unsigned char*>(e->data());
        for (unsigned i = 0; i < (field.m + 7) / 8; ++i) bytes[i] = static_cast<unsigned char>(rng());
        bytes[field.m / 8] &= static_cast<unsigned char>((1u << (field.m % 8)) - 1);
    }
    return ops;
}

enum class Op { mul, square, invert, halfTrace };

void runFast(benchmark::State& state, const BenchPath& path, const BenchField& field, Op op) {
    if (!path.available()) {
        state.SkipWithError("not available on this processor");
        return;
    }
    Operands ops = operandsFor(field);
    for (auto _ : state) {
        switch (op) {
            case Op::mul: path.mul(ops.a.data(), field.wordCount, ops.a.data(), ops.b.data()); break;
            case Op::square: path.square(ops.a.data(), field.wordCount, ops.a.data()); break;
            case Op::invert: path.invert(ops.a.data(), field.wordCount, ops.a.data()); break;
            case Op::halfTrace:
                // Plus a bit of b, so that the chain does not settle on a
                // fixed point of H.
                path.halfTrace(ops.a.data(), field.wordCount, ops.a.data());
                ops.a[1] ^= ops.b[1];
                break;
        }
        benchmark::DoNotOptimize(ops.a);
    }
}

struct BnFree {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
struct CtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};

void runOpenSsl(benchmark::State& state, const BenchField& field, Op op) {
    const Operands ops = operandsFor(field);
    const int bytes = static_cast<int>(field.wordCount * sizeof(Word));
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    std::unique_ptr<BIGNUM, BnFree> a(BN_lebin2bn(reinterpret_cast<const unsigned char*>(ops.a.data()), bytes, nullptr));
    std::unique_ptr<BIGNUM, BnFree> b(BN_lebin2bn(reinterpret_cast<const unsigned char*>(ops.b.data()), bytes, nullptr));
    for (auto _ : state) {
        switch (op) {
            case Op::mul: BN_GF2m_mod_mul_arr(a.get(), a.get(), b.get(), field.exponents, ctx.get()); break;
            case Op::square: BN_GF2m_mod_sqr_arr(a.get(), a.get(), field.exponents, ctx.get()); break;
            case Op::invert: BN_GF2m_mod_inv_arr(a.get(), a.get(), field.exponents, ctx.get()); break;
            case Op::halfTrace: break;  // no OpenSSL row (see field_arithmetic.cpp)
        }
        benchmark::DoNotOptimize(a.get());
    }
}

const int registered = [] {
    const std::pair<Op, const char*> ops[] = {
        {Op::mul, "mul"}, {Op::square, "square"}, {Op::invert, "invert"}, {Op::halfTrace, "halfTrace"}};
    for (const BenchField& field : benchFields) {
        for (const auto& [op, opName] : ops) {
            const std::string prefix = std::string(field.name) + "/" + opName + "/";
            for (const BenchPath& path : benchPaths)
                benchmark::RegisterBenchmark((prefix + path.name).c_str(), runFast, path, field, op);
            if (op != Op::halfTrace)
                benchmark::RegisterBenchmark((prefix + "OpenSSL").c_str(), runOpenSsl, field, op);
        }
    }
    return 0;
}();

}  // namespace
}  // namespace curvehash
