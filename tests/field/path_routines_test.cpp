// The routines of every field path, taken from the library's table, against
// OpenSSL and against the portable code, on the edges of the representation
// and of the reduction and on random operands. Operands carry a canary above
// the word count, which must be neither read nor written.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "field/field.h"
#include "field/field_portable.h"
#include "field/field_routines.h"
#include "field_test_support.h"

namespace curvehash::test {
namespace {

// The representation's edges, then one full 64-bit limb at a time (each limb
// of the high half of a product, in turn, is what the reduction folds) and
// the top 64 bits of the element.
std::vector<FieldElement> edgeOperands(const FieldCase& field) {
    std::vector<FieldElement> values = edgeElements(field);
    for (unsigned lo = 0; lo < field.m; lo += 64) values.push_back(bitRange(field, lo, std::min(lo + 64, field.m)));
    values.push_back(bitRange(field, field.m - 64, field.m));
    return values;
}

class PathRoutines : public ::testing::TestWithParam<std::tuple<FieldPath, FieldCase>> {
protected:
    void SetUp() override {
        if (routines_ == nullptr) GTEST_SKIP() << fieldPathName(std::get<0>(GetParam())) << " is not available here";
    }

    const FieldRoutines& path() const { return *routines_; }
    const FieldCase& field() const { return std::get<1>(GetParam()); }
    std::size_t k() const { return field().wordCount; }
    FieldId id() const { return field().id; }

    std::vector<FieldElement> randomOperands(int count) const {
        std::mt19937_64 rng(field().m * 31 + static_cast<unsigned>(std::get<0>(GetParam())));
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

    // A one-operand routine against its OpenSSL counterpart on the edge
    // operands and `randomCount` random ones.
    template <class Routine, class Reference>
    void expectUnaryMatches(Routine routine, Reference reference, int randomCount) const {
        std::vector<FieldElement> values = edgeOperands(field());
        for (const FieldElement& value : randomOperands(randomCount)) values.push_back(value);
        for (std::size_t i = 0; i < values.size(); ++i)
            expectResult(routine(values[i]), reference(values[i]), "operand " + std::to_string(i));
    }

    FieldElement mul(const FieldElement& a, const FieldElement& b) const {
        FieldElement out = freshOut(k());
        path().mul(out.data(), id(), a.data(), b.data());
        return out;
    }
    FieldElement square(const FieldElement& a) const {
        FieldElement out = freshOut(k());
        path().square(out.data(), id(), a.data());
        return out;
    }
    FieldElement invert(const FieldElement& a) const {
        FieldElement out = freshOut(k());
        path().invert(out.data(), id(), a.data());
        return out;
    }
    // The routines may use the input of the half-trace as working storage.
    FieldElement halfTrace(const FieldElement& a) const {
        FieldElement work = a, out = freshOut(k());
        path().halfTrace(out.data(), id(), work.data());
        return out;
    }
    FieldElement portableHalfTrace(const FieldElement& a) const {
        FieldElement work = a, out = freshOut(k());
        halfTracePortable(out.data(), id(), work.data());
        return out;
    }

    BnContext ctx = newBnContext();
    const FieldRoutines* routines_ = fieldRoutinesOf(std::get<0>(GetParam()));
};

TEST_P(PathRoutines, MultiplyMatchesOpenSsl) {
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
TEST_P(PathRoutines, EveryHighBitReducesAlone) {
    const unsigned m = field().m;
    const FieldElement top = monomial(field(), m - 1);
    for (unsigned s = 0; s < m; ++s) {
        const FieldElement x = monomial(field(), s);
        expectResult(mul(top, x), referenceMul(field(), top.data(), x.data(), ctx.get()),
                     "x^" + std::to_string(m - 1) + " * x^" + std::to_string(s));
        expectResult(square(x), referenceSquare(field(), x.data(), ctx.get()), "(x^" + std::to_string(s) + ")^2");
    }
}

// x^i * x^j against x^(i+j) reduced by fieldReduce (itself held against
// OpenSSL), for every bit i of the multiplicand and every bit j of the
// multiplier's first, a middle and its top Word: each bit of the
// multiplicand shifted by every amount within a Word, at the lowest, a
// middle and the highest Word offset, so that every bit of the product is
// reached from every place a multiplication can put it.
TEST_P(PathRoutines, EverySingleBitProduct) {
    const unsigned m = field().m;
    const std::size_t middleWord = k() / 2;
    std::vector<unsigned> multiplierBits;
    for (unsigned b = 0; b < wordBits; ++b) {
        multiplierBits.push_back(b);
        multiplierBits.push_back(static_cast<unsigned>(middleWord * wordBits) + b);
        if ((k() - 1) * wordBits + b < m) multiplierBits.push_back(static_cast<unsigned>((k() - 1) * wordBits) + b);
    }
    for (unsigned j : multiplierBits) {
        const FieldElement multiplier = monomial(field(), j);
        for (unsigned i = 0; i < m; ++i) {
            WideElement wide{};
            wide[(i + j) / wordBits] = Word{1} << ((i + j) % wordBits);
            FieldElement want = freshOut(k());
            fieldReduce(want.data(), id(), wide.data());
            const FieldElement got = mul(multiplier, monomial(field(), i));
            if (hexWords(got.data(), k()) != hexWords(want.data(), k()) || !canaryIntact(got.data(), k(), got.size())) {
                ADD_FAILURE() << "x^" << j << " * x^" << i;
                return;
            }
        }
    }
}

// Each Word of one operand alone, all its bits set (up to m), times the
// all-ones element and random ones, in both orders, against OpenSSL. The
// portable code cuts the multiplicand into parts of whole Words, one per
// vector lane, and the windows of a part's top Word run over into a spare
// Word of the row: this takes the Words at both ends of every part, and
// every other, one at a time.
TEST_P(PathRoutines, EveryWordOfAnOperandAlone) {
    std::vector<FieldElement> others = randomOperands(4);
    others.push_back(bitRange(field(), 0, field().m));
    for (unsigned lo = 0; lo < field().m; lo += wordBits) {
        const FieldElement word = bitRange(field(), lo, std::min(lo + wordBits, field().m));
        for (std::size_t i = 0; i < others.size(); ++i) {
            const FieldElement want = referenceMul(field(), others[i].data(), word.data(), ctx.get());
            const std::string what = "Word " + std::to_string(lo / wordBits) + " and operand " + std::to_string(i);
            expectResult(mul(others[i], word), want, what + ", the Word as multiplicand");
            expectResult(mul(word, others[i]), want, what + ", the Word as multiplier");
        }
    }
}

TEST_P(PathRoutines, SquareMatchesOpenSsl) {
    expectUnaryMatches(
        [this](const FieldElement& v) { return square(v); },
        [this](const FieldElement& v) { return referenceSquare(field(), v.data(), ctx.get()); }, 300);
}

// Every table of the multi-squaring chain and every multiplication of it
// takes part in each inversion; 0 maps to 0.
TEST_P(PathRoutines, InvertMatchesOpenSsl) {
    expectUnaryMatches(
        [this](const FieldElement& v) { return invert(v); },
        [this](const FieldElement& v) { return referenceInvert(field(), v.data(), ctx.get()); }, 60);
}

// Every row of the half-trace table is reached by a single-bit input; the
// portable half-trace (itself checked against the definition elsewhere)
// serves for those, the definition for the edges and random values. Bit 0
// is never read.
TEST_P(PathRoutines, HalfTraceMatchesDefinitionAndPortable) {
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

TEST_P(PathRoutines, OutputMayBeAnyInput) {
    const std::vector<FieldElement> values = randomOperands(2);
    const FieldElement& a = values[0];
    const FieldElement& b = values[1];

    FieldElement inA = a, inB = b, both = a;
    path().mul(inA.data(), id(), inA.data(), b.data());
    path().mul(inB.data(), id(), a.data(), inB.data());
    path().mul(both.data(), id(), both.data(), both.data());
    expectResult(inA, mul(a, b), "product into the multiplier");
    expectResult(inB, mul(a, b), "product into the multiplicand");
    expectResult(both, square(a), "product of one storage with itself, into it");

    FieldElement squared = a, inverted = a, traced = a;
    path().square(squared.data(), id(), squared.data());
    path().invert(inverted.data(), id(), inverted.data());
    path().halfTrace(traced.data(), id(), traced.data());
    expectResult(squared, square(a), "square in place");
    expectResult(inverted, invert(a), "inverse in place");
    expectResult(traced, halfTrace(a), "half-trace in place");
}

// Operands in storage of exactly wordCount Words: a read or write past it is
// a heap overflow, which the sanitizer build reports.
TEST_P(PathRoutines, TouchesOnlyWordCountWords) {
    const std::vector<FieldElement> values = randomOperands(2);
    auto a = std::make_unique<Word[]>(k());
    auto b = std::make_unique<Word[]>(k());
    auto out = std::make_unique<Word[]>(k());
    std::copy_n(values[0].data(), k(), a.get());
    std::copy_n(values[1].data(), k(), b.get());

    path().mul(out.get(), id(), a.get(), b.get());
    EXPECT_EQ(hexWords(out.get(), k()),
              hexWords(referenceMul(field(), values[0].data(), values[1].data(), ctx.get()).data(), k()));
    path().square(out.get(), id(), a.get());
    EXPECT_EQ(hexWords(out.get(), k()), hexWords(referenceSquare(field(), values[0].data(), ctx.get()).data(), k()));
    path().invert(out.get(), id(), a.get());
    EXPECT_EQ(hexWords(out.get(), k()), hexWords(referenceInvert(field(), values[0].data(), ctx.get()).data(), k()));
    path().halfTrace(out.get(), id(), a.get());
    EXPECT_EQ(hexWords(out.get(), k()), hexWords(portableHalfTrace(values[0]).data(), k()));
}

TEST_P(PathRoutines, MatchesPortableArithmetic) {
    const std::vector<FieldElement> values = randomOperands(40);
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        FieldElement portable = freshOut(k());
        fieldMulPortable(portable.data(), id(), values[i].data(), values[i + 1].data());
        expectResult(mul(values[i], values[i + 1]), portable, "product " + std::to_string(i));
        fieldSquarePortable(portable.data(), id(), values[i].data());
        expectResult(square(values[i]), portable, "square " + std::to_string(i));
        fieldInvertPortable(portable.data(), id(), values[i].data());
        expectResult(invert(values[i]), portable, "inverse " + std::to_string(i));
        expectResult(halfTrace(values[i]), portableHalfTrace(values[i]), "half-trace " + std::to_string(i));
    }
}

INSTANTIATE_TEST_SUITE_P(PathsAndFields, PathRoutines,
                         ::testing::Combine(::testing::ValuesIn(allFieldPaths), ::testing::ValuesIn(fieldCases)),
                         PathAndFieldName{});

}  // namespace
}  // namespace curvehash::test
