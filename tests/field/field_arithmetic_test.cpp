// Reduction, squaring, multiplication and inversion against OpenSSL, on the
// edge values and on random elements of all three fields, through the
// public functions on every field path this processor has.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "field/field.h"
#include "field_test_support.h"

namespace curvehash::test {
namespace {

constexpr int randomElementCount = 150;

class FieldArithmetic : public ::testing::TestWithParam<std::tuple<FieldPath, FieldCase>> {
protected:
    void SetUp() override {
        if (!path_.active()) GTEST_SKIP() << fieldPathName(std::get<0>(GetParam())) << " path not available here";
    }

    // Edge values first, then random elements; all carry a canary above the
    // word count, which the operations must neither read nor write.
    std::vector<FieldElement> operands() const {
        std::vector<FieldElement> values = edgeElements(field());
        std::mt19937_64 rng(field().m);
        for (int i = 0; i < randomElementCount; ++i) values.push_back(randomElement(rng, field()));
        return values;
    }

    const FieldCase& field() const { return std::get<1>(GetParam()); }
    std::size_t k() const { return field().wordCount; }
    FieldId id() const { return field().id; }

    // `out` must hold `want` in its first k Words and the untouched canary above.
    void expectResult(const FieldElement& out, const FieldElement& want) const {
        EXPECT_EQ(hexWords(out.data(), k()), hexWords(want.data(), k()));
        EXPECT_TRUE(canaryIntact(out.data(), k(), out.size())) << "a Word at or above the word count was written";
    }

    static FieldElement freshOut() {
        FieldElement out;
        out.fill(~canaryWord);  // differs from every canary, so above-k writes show
        return out;
    }
    static FieldElement freshOut(std::size_t wordCount) {
        FieldElement out = freshOut();
        fillAbove(out.data(), wordCount, out.size());
        return out;
    }

    BnContext ctx = newBnContext();
    FieldPathScope path_{std::get<0>(GetParam())};
};

TEST_P(FieldArithmetic, ReductionMatchesOpenSsl) {
    const unsigned highWord = (2 * field().m - 2) / wordBits;
    std::mt19937_64 rng(7 * field().m);
    // A double-length value of degree up to 2m - 2, then one whose only bits
    // at m and above lie in the top Word (the top step alone reduces it).
    for (const unsigned degreeBound : {2 * field().m - 1, static_cast<unsigned>(k() * wordBits)}) {
        for (int round = 0; round < 50; ++round) {
            WideElement wide;
            for (Word& w : wide) w = static_cast<Word>(rng());
            for (unsigned bit = degreeBound; bit < (highWord + 1) * wordBits; ++bit)
                wide[bit / wordBits] &= ~(Word{1} << (bit % wordBits));
            // Words above the highest non-zero Word stay garbage: never read.
            Bignum value = toBignum(wide.data(), highWord + 1);
            Bignum reduced = newBignum();
            BN_GF2m_mod_arr(reduced.get(), value.get(), field().exponents.data());

            FieldElement out = freshOut(k());
            fieldReduce(out.data(), id(), wide.data());
            expectResult(out, fromBignum(reduced.get(), k()));
        }
    }
}

TEST_P(FieldArithmetic, MultiplyMatchesOpenSsl) {
    const std::vector<FieldElement> values = operands();
    // Every edge value with every operand, and each random value with its
    // neighbours, in both operand orders.
    const std::size_t edgeCount = edgeElements(field()).size();
    for (std::size_t a = 0; a < values.size(); ++a) {
        for (std::size_t b = 0; b < values.size(); ++b) {
            if (a >= edgeCount && b >= edgeCount && a + 1 != b && b + 1 != a) continue;
            FieldElement out = freshOut(k());
            fieldMul(out.data(), id(), values[a].data(), values[b].data());
            SCOPED_TRACE(testing::Message() << "operands " << a << ", " << b);
            expectResult(out, referenceMul(field(), values[a].data(), values[b].data(), ctx.get()));
        }
    }
}

TEST_P(FieldArithmetic, SquareMatchesOpenSslAndSelfProduct) {
    for (const FieldElement& value : operands()) {
        const FieldElement want = referenceSquare(field(), value.data(), ctx.get());
        FieldElement out = freshOut(k());
        fieldSquare(out.data(), id(), value.data());
        expectResult(out, want);

        // One storage for both operands and the result.
        FieldElement shared = value;
        fieldMul(shared.data(), id(), shared.data(), shared.data());
        expectResult(shared, want);
    }
}

TEST_P(FieldArithmetic, InvertMatchesOpenSsl) {
    for (const FieldElement& value : operands()) {
        const FieldElement want = referenceInvert(field(), value.data(), ctx.get());
        FieldElement out = freshOut(k());
        fieldInvert(out.data(), id(), value.data());
        expectResult(out, want);
    }
}

TEST_P(FieldArithmetic, InverseOfXIsFMinusOneOverX) {
    // (f - 1) / x: every exponent of f lowered by one, the constant term gone.
    FieldElement want{};
    for (int e : field().exponents)
        if (e > 0) want[(e - 1) / wordBits] |= Word{1} << ((e - 1) % wordBits);
    const FieldElement x = monomial(field(), 1);
    FieldElement out = freshOut(k());
    fieldInvert(out.data(), id(), x.data());
    expectResult(out, want);
}

// out may be any input: the result is the same as with separate storage.
TEST_P(FieldArithmetic, ResultMayOverwriteAnyOperand) {
    std::mt19937_64 rng(3 * field().m);
    for (int round = 0; round < 20; ++round) {
        const FieldElement a = randomElement(rng, field());
        const FieldElement b = randomElement(rng, field());
        const FieldElement product = referenceMul(field(), a.data(), b.data(), ctx.get());

        FieldElement inMultiplier = a;
        fieldMul(inMultiplier.data(), id(), inMultiplier.data(), b.data());
        expectResult(inMultiplier, product);

        FieldElement inMultiplicand = b;
        fieldMul(inMultiplicand.data(), id(), a.data(), inMultiplicand.data());
        expectResult(inMultiplicand, product);

        FieldElement squared = a;
        fieldSquare(squared.data(), id(), squared.data());
        expectResult(squared, referenceSquare(field(), a.data(), ctx.get()));

        FieldElement inverted = a;
        fieldInvert(inverted.data(), id(), inverted.data());
        expectResult(inverted, referenceInvert(field(), a.data(), ctx.get()));
    }
}

INSTANTIATE_TEST_SUITE_P(PathsAndFields, FieldArithmetic,
                         ::testing::Combine(::testing::ValuesIn(allFieldPaths), ::testing::ValuesIn(fieldCases)),
                         PathAndFieldName{});

}  // namespace
}  // namespace curvehash::test
