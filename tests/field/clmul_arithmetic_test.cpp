// The carry-less-multiply field operations against OpenSSL (and against the
// portable code, where it is built), for each instruction-set path the
// processor has: the public entry points and the 128- and 256-bit paths by
// name. Operands carry a canary above the word count, which must be neither
// read nor written.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "field/clmul/clmul_paths.h"
#include "field/clmul/field_fast.h"
#include "field_test_support.h"

#if __has_include("field/field_portable.h")
#include "field/field_portable.h"
#define CURVEHASH_TEST_PORTABLE 1
#endif

namespace curvehash::test {
namespace {

struct FastPath {
    const char* name;
    bool (*available)();
    void (*mul)(Word*, std::size_t, const Word*, const Word*);
    void (*square)(Word*, std::size_t, const Word*);
    void (*invert)(Word*, std::size_t, const Word*);
};

const FastPath fastPaths[] = {
    {"Dispatch", fastFieldAvailable, fieldMulFast, fieldSquareFast, fieldInvertFast},
    {"Clmul128", clmul128Available, fieldMulClmul128, fieldSquareClmul128, fieldInvertClmul128},
    {"Clmul256", clmul256Available, fieldMulClmul256, fieldSquareClmul256, fieldInvertClmul256},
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

    FieldElement squared = a, inverted = a;
    path().square(squared.data(), k(), squared.data());
    path().invert(inverted.data(), k(), inverted.data());
    expectResult(squared, square(a), "square in place");
    expectResult(inverted, invert(a), "inverse in place");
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
}

#if CURVEHASH_TEST_PORTABLE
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
    }
}
#endif

std::string paramName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return std::string(fastPaths[std::get<0>(info.param)].name) + "_" + fieldCases[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(PathsAndFields, ClmulArithmetic,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::Range(0, 3)), paramName);

// A word count that is none of this build's three leaves out alone, on
// every path.
TEST(ClmulWordCount, OtherCountsLeaveOutputUnwritten) {
    if (!fastFieldAvailable()) GTEST_SKIP() << "no carry-less multiply on this processor";
    FieldElement a, out;
    a.fill(1);
    for (const FastPath& path : fastPaths) {
        if (!path.available()) continue;
        for (std::size_t count = 0; count <= fieldElementWords; ++count) {
            if (count == wordCount283 || count == wordCount409 || count == wordCount571) continue;
            out.fill(canaryWord);
            path.mul(out.data(), count, a.data(), a.data());
            path.square(out.data(), count, a.data());
            path.invert(out.data(), count, a.data());
            EXPECT_TRUE(canaryIntact(out.data(), 0, out.size())) << path.name << ", word count " << count;
        }
    }
}

}  // namespace
}  // namespace curvehash::test
