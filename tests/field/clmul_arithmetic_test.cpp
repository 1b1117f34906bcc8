// The carry-less-multiply field operations against OpenSSL and against the
// portable code, for each instruction-set path the processor has: the
// backend's own entry points and the 128- and 256-bit paths by name.
// Operands carry a canary above the word count, which must be neither read
// nor written. Builds without the backend (CURVEHASH_PORTABLE_ONLY, other
// architectures) have nothing to test here.
#include <gtest/gtest.h>

#include "field/clmul/clmul_config.h"

#if CURVEHASH_HAVE_CLMUL

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "field/clmul/clmul_paths.h"
#include "field/clmul/field_fast.h"
#include "field/field_portable.h"
#include "field_test_support.h"

namespace curvehash::test {
namespace {

struct FastPath {
    const char* name;
    bool (*available)();
    void (*mul)(Word*, std::size_t, const Word*, const Word*);
    void (*square)(Word*, std::size_t, const Word*);
    void (*invert)(Word*, std::size_t, const Word*);
    void (*halfTrace)(Word*, std::size_t, const Word*);
};

const FastPath fastPaths[] = {
    {"Dispatch", fastFieldAvailable, fieldMulFast, fieldSquareFast, fieldInvertFast, halfTraceFast},
    {"Clmul128", clmul128Available, fieldMulClmul128, fieldSquareClmul128, fieldInvertClmul128, halfTraceClmul128},
    {"Clmul256", clmul256Available, fieldMulClmul256, fieldSquareClmul256, fieldInvertClmul256, halfTraceClmul256},
};

// The element whose bits lo .. hi - 1 are set (hi at most m).
FieldElement bitRange(const FieldCase& field, unsigned lo, unsigned hi) {
    FieldElement out{};
    for (unsigned i = lo; i < hi; ++i) out[i / wordBits] |= Word{1} << (i % wordBits);
    fillAbove(out.data(), field.wordCount, out.size());
    return out;
}

// The representation's edges, then one full 64-bit limb at a time (each limb
// of the high half of a product, in turn, is what the reduction folds) and
// the top 64 bits of the element.
std::vector<FieldElement> edgeOperands(const FieldCase& field) {
    std::vector<FieldElement> values = edgeElements(field);
    for (unsigned lo = 0; lo < field.m; lo += 64) values.push_back(bitRange(field, lo, std::min(lo + 64, field.m)));
    values.push_back(bitRange(field, field.m - 64, field.m));
    return values;
}

class ClmulArithmetic : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override {
        if (!path().available()) GTEST_SKIP() << path().name << " is not available on this processor";
    }

    const FastPath& path() const { return fastPaths[std::get<0>(GetParam())]; }
    const FieldCase& field() const { return fieldCases[std::get<1>(GetParam())]; }
    std::size_t k() const { return field().wordCount; }

    std::vector<FieldElement> randomOperands(int count) const {
        std::mt19937_64 rng(field().m * 31 + std::get<0>(GetParam()));
        std::vector<FieldElement> values;
        for (int i = 0; i < count; ++i) values.push_back(randomElement(rng, field()));
        return values;
    }

    static FieldElement freshOut(std::size_t wordCount) {
        FieldElement out;
        out.fill(~canaryWord);
        fillAbove(out.data(), wordCount, out.size());
        return out;
    }

    void expectResult(const FieldElement& out, const FieldElement& want, const std::string& what) const {
        EXPECT_EQ(hexWords(out.data(), k()), hexWords(want.data(), k())) << what;
        EXPECT_TRUE(canaryIntact(out.data(), k(), out.size())) << what << ": a Word at or above the word count was written";
    }

    FieldElement mul(const FieldElement& a, const FieldElement& b) const {
        FieldElement out = freshOut(k());
        path().mul(out.data(), k(), a.data(), b.data());
        return out;
    }
    FieldElement square(const FieldElement& a) const {
        FieldElement out = freshOut(k());
        path().square(out.data(), k(), a.data());
        return out;
    }
    FieldElement invert(const FieldElement& a) const {
        FieldElement out = freshOut(k());
        path().invert(out.data(), k(), a.data());
        return out;
    }
    FieldElement halfTrace(const FieldElement& a) const {
        FieldElement out = freshOut(k());
        path().halfTrace(out.data(), k(), a.data());
        return out;
    }
    FieldElement portableHalfTrace(const FieldElement& a) const {
        FieldElement work = a, out = freshOut(k());
        halfTracePortable(out.data(), k(), work.data());
        return out;
    }

    BnContext ctx = newBnContext();
};

TEST_P(ClmulArithmetic, MultiplyMatchesOpenSsl) {
    const std::vector<FieldElement> edges = edgeOperands(field());
    for (std::size_t a = 0; a < edges.size(); ++a)
        for (std::size_t b = 0; b < edges.size(); ++b)
            expectResult(mul(edges[a], edges[b]), referenceMul(field(), edges[a].data(), edges[b].data(), ctx.get()),
                         "edge operands " + std::to_string(a) + " and " + std::to_string(b));
    const std::vector<FieldElement> values = randomOperands(300);
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
        expectResult(mul(values[i], values[i + 1]),
                     referenceMul(field(), values[i].data(), values[i + 1].data(), ctx.get()),
                     "random operands " + std::to_string(i));
}

// x^(m-1) times x^s for every s, and x^i squared for every i: each bit of
// the high half of a product (positions m to 2m - 2) alone, so every fold
// of the reduction is taken by itself, including the second rounds for the
// bits that the first fold carries to m and beyond.
TEST_P(ClmulArithmetic, EveryHighBitReducesAlone) {
    const unsigned m = field().m;
    const FieldElement top = monomial(field(), m - 1);
    for (unsigned s = 0; s < m; ++s) {
        const FieldElement x = monomial(field(), s);
        expectResult(mul(top, x), referenceMul(field(), top.data(), x.data(), ctx.get()),
                     "x^" + std::to_string(m - 1) + " * x^" + std::to_string(s));
        expectResult(square(x), referenceSquare(field(), x.data(), ctx.get()), "(x^" + std::to_string(s) + ")^2");
    }
}

TEST_P(ClmulArithmetic, SquareMatchesOpenSsl) {
    std::vector<FieldElement> values = edgeOperands(field());
    for (const FieldElement& value : randomOperands(300)) values.push_back(value);
    for (std::size_t i = 0; i < values.size(); ++i)
        expectResult(square(values[i]), referenceSquare(field(), values[i].data(), ctx.get()),
                     "operand " + std::to_string(i));
}

// Every table of the multi-squaring chain and every multiplication of it
// takes part in each inversion; 0 maps to 0.
TEST_P(ClmulArithmetic, InvertMatchesOpenSsl) {
    std::vector<FieldElement> values = edgeOperands(field());
    for (const FieldElement& value : randomOperands(60)) values.push_back(value);
    for (std::size_t i = 0; i < values.size(); ++i)
        expectResult(invert(values[i]), referenceInvert(field(), values[i].data(), ctx.get()),
                     "operand " + std::to_string(i));
}

// Every row of the half-trace table is reached by a single-bit input; the
// portable half-trace (itself checked against the definition elsewhere)
// serves for those, the definition for the edges and random values. Bit 0
// is never read.
TEST_P(ClmulArithmetic, HalfTraceMatchesDefinitionAndPortable) {
    for (unsigned i = 0; i < field().m; ++i) {
        const FieldElement x = monomial(field(), i);
        expectResult(halfTrace(x), portableHalfTrace(x), "H(x^" + std::to_string(i) + ")");
    }
    std::vector<FieldElement> values = edgeElements(field());
    for (const FieldElement& value : randomOperands(12)) values.push_back(value);
    for (std::size_t i = 0; i < values.size(); ++i) {
        FieldElement even = values[i];
        even[0] &= ~Word{1};
        const FieldElement want = referenceHalfTrace(field(), even.data(), ctx.get());
        expectResult(halfTrace(values[i]), want, "operand " + std::to_string(i));
        expectResult(halfTrace(even), want, "operand " + std::to_string(i) + " with bit 0 cleared");
    }
}

TEST_P(ClmulArithmetic, OutputMayBeAnyInput) {
    const std::vector<FieldElement> values = randomOperands(2);
    const FieldElement& a = values[0];
    const FieldElement& b = values[1];

    FieldElement inA = a, inB = b, both = a;
    path().mul(inA.data(), k(), inA.data(), b.data());
    path().mul(inB.data(), k(), a.data(), inB.data());
    path().mul(both.data(), k(), both.data(), both.data());
    expectResult(inA, mul(a, b), "product into the multiplier");
    expectResult(inB, mul(a, b), "product into the multiplicand");
    expectResult(both, square(a), "product of one storage with itself, into it");

    FieldElement squared = a, inverted = a, traced = a;
    path().square(squared.data(), k(), squared.data());
    path().invert(inverted.data(), k(), inverted.data());
    path().halfTrace(traced.data(), k(), traced.data());
    expectResult(squared, square(a), "square in place");
    expectResult(inverted, invert(a), "inverse in place");
    expectResult(traced, halfTrace(a), "half-trace in place");
}

// Operands in storage of exactly wordCount Words: a read or write past it is
// a heap overflow, which the sanitizer build reports.
TEST_P(ClmulArithmetic, TouchesOnlyWordCountWords) {
    const std::vector<FieldElement> values = randomOperands(2);
    auto a = std::make_unique<Word[]>(k());
    auto b = std::make_unique<Word[]>(k());
    auto out = std::make_unique<Word[]>(k());
    std::copy_n(values[0].data(), k(), a.get());
    std::copy_n(values[1].data(), k(), b.get());

    path().mul(out.get(), k(), a.get(), b.get());
    EXPECT_EQ(hexWords(out.get(), k()),
              hexWords(referenceMul(field(), values[0].data(), values[1].data(), ctx.get()).data(), k()));
    path().square(out.get(), k(), a.get());
    EXPECT_EQ(hexWords(out.get(), k()), hexWords(referenceSquare(field(), values[0].data(), ctx.get()).data(), k()));
    path().invert(out.get(), k(), a.get());
    EXPECT_EQ(hexWords(out.get(), k()), hexWords(referenceInvert(field(), values[0].data(), ctx.get()).data(), k()));
    path().halfTrace(out.get(), k(), a.get());
    EXPECT_EQ(hexWords(out.get(), k()), hexWords(portableHalfTrace(values[0]).data(), k()));
}

TEST_P(ClmulArithmetic, MatchesPortableArithmetic) {
    const std::vector<FieldElement> values = randomOperands(40);
    const FieldElement poly = polyOf(field());
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        FieldElement portable = freshOut(k());
        fieldMulPortable(portable.data(), k(), values[i].data(), values[i + 1].data());
        expectResult(mul(values[i], values[i + 1]), portable, "product " + std::to_string(i));
        fieldSquarePortable(portable.data(), k(), values[i].data());
        expectResult(square(values[i]), portable, "square " + std::to_string(i));
        fieldInvertPortable(portable.data(), k(), values[i].data(), poly.data());
        expectResult(invert(values[i]), portable, "inverse " + std::to_string(i));
        expectResult(halfTrace(values[i]), portableHalfTrace(values[i]), "half-trace " + std::to_string(i));
    }
}

std::string paramName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return std::string(fastPaths[std::get<0>(info.param)].name) + "_" + fieldCases[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(PathsAndFields, ClmulArithmetic,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::Range(0, 3)), paramName);

// A word count that is none of this build's three leaves out alone, on
// every path; the half-trace takes it for B-571, as the portable one does.
TEST(ClmulWordCount, OtherCountsLeaveOutputUnwrittenOrMeanB571) {
    if (!fastFieldAvailable()) GTEST_SKIP() << "no carry-less multiply on this processor";
    FieldElement a, out;
    a.fill(1);
    std::mt19937_64 rng(5);
    const FieldElement element571 = randomElement(rng, fieldCases[2]);
    for (const FastPath& path : fastPaths) {
        if (!path.available()) continue;
        for (std::size_t count = 0; count <= fieldElementWords; ++count) {
            if (count == wordCount283 || count == wordCount409 || count == wordCount571) continue;
            out.fill(canaryWord);
            path.mul(out.data(), count, a.data(), a.data());
            path.square(out.data(), count, a.data());
            path.invert(out.data(), count, a.data());
            EXPECT_TRUE(canaryIntact(out.data(), 0, out.size())) << path.name << ", word count " << count;

            FieldElement work = element571, want{};
            halfTracePortable(want.data(), count, work.data());
            path.halfTrace(out.data(), count, element571.data());
            EXPECT_EQ(hexWords(out.data(), wordCount571), hexWords(want.data(), wordCount571))
                << path.name << ", word count " << count;
        }
    }
}

}  // namespace
}  // namespace curvehash::test

#endif
