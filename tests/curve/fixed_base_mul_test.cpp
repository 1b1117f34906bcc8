// fixedBaseMul and fixedBaseMulProjective against OpenSSL's EC_POINT_mul with the generator.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "curve/projective.h"
#include "curve/window_tables.h"
#include "curve_test_support.h"

namespace curvehash::test {
namespace {

const std::pair<FixedBaseChains, const char*> everyWayOfSumming[] = {
    {FixedBaseChains::one, "one chain"},
    {FixedBaseChains::interleaved, "two interleaved chains"},
    {FixedBaseChains::lanes, "four chains in lanes"},
};

class FixedBaseMulTest : public CurveTest {
protected:
    // k * G in separate storage, Words above wordCount of out kept.
    Point multiply(const std::vector<Word>& scalar) {
        Point out{};
        fillAbove(out, k, 0x5A5A5A5Au);
        const std::vector<Word> above = wordsAbove(out, k);
        fixedBaseMul(&out, scalar.size(), scalar.data(), curve);
        EXPECT_EQ(wordsAbove(out, k), above) << "Words above wordCount of out";
        return out;
    }

    // k * G through the projective sum, summed the given way.
    Point multiplyInChains(const std::vector<Word>& scalar, FixedBaseChains chains) {
        ProjectivePoint R{};
        fixedBaseMulProjectiveChains(&R, scalar.size(), scalar.data(), curve, chains);
        Point out{};
        projectiveToAffine(&out, &R, curve);
        return out;
    }

    // Scalars must lie below 2^limitBits().
    unsigned limitBits() const { return static_cast<unsigned>(4 * curveCase().entries); }

    std::vector<Word> powerOfTwo(unsigned exponent) const {
        std::vector<Word> words(std::max<std::size_t>(k, exponent / wordBits + 1));
        words[exponent / wordBits] = Word{1} << (exponent % wordBits);
        return words;
    }

    std::vector<Word> powerOfTwoPlusOne(unsigned exponent) const {
        std::vector<Word> words = powerOfTwo(exponent);
        words[0] |= 1;
        return words;
    }

    std::vector<Word> order() const { return std::vector<Word>(curve->order, curve->order + k); }

    std::vector<Word> plus(std::vector<Word> value, Word addend) const {
        for (Word& w : value) {
            w += addend;
            addend = w < addend ? 1 : 0;
        }
        return value;
    }

    std::vector<Word> minusOne(std::vector<Word> value) const {
        for (Word& w : value) {
            if (w-- != 0) break;
        }
        return value;
    }
};

TEST_P(FixedBaseMulTest, NamedScalarsMatchOpenSSL) {
    const unsigned m = curveCase().m;
    struct ScalarCase {
        std::string name;
        std::vector<Word> scalar;
    };
    std::vector<ScalarCase> cases = {
        {"0 in zero Words", {}},
        {"0 in wordCount Words", std::vector<Word>(k)},
        {"1", {1}},
        {"15", {15}},
        {"16", {16}},
        {"0x1F: digits 15 and 1", {0x1F}},
        {"0x80: the largest positive window digit", {0x80}},
        {"0x81: a negative window digit", {0x81}},
        {"0xFF: a carry past the top window", {0xFF}},
        {"0x80FF: a carry into the largest digit", {0x80FF}},
        {"0x100: the second accumulator alone", {0x100}},
        {"0x1FF: a carry from the first accumulator into the second", {0x1FF}},
        {"2^24: the fourth accumulator alone", {Word{1} << 24}},
        {"2^32 + 1: the first accumulator twice", powerOfTwoPlusOne(32)},
        {"2^(m-1) - 1: every window 0xFF", minusOne(powerOfTwo(m - 1))},
        {"2^(4e) - 1: all ones up to the limit", minusOne(powerOfTwo(limitBits()))},
        {"2^(4e - 1): top bit only", powerOfTwo(limitBits() - 1)},
        {"n - 1", minusOne(order())},
        {"n", order()},
        {"n + 1", plus(order(), 1)},
    };
    for (int i = 0; i < 6; ++i) cases.push_back({"random " + std::to_string(i), randomBits(m - 1)});
    for (const ScalarCase& c : cases) {
        const Point expected = referenceMultiple(c.scalar.data(), c.scalar.size());
        EXPECT_TRUE(samePoint(multiply(c.scalar), expected, k)) << c.name;
        for (const auto& [chains, name] : everyWayOfSumming) {
            EXPECT_TRUE(samePoint(multiplyInChains(c.scalar, chains), expected, k)) << c.name << ", " << name;
        }
    }
}

// A scalar k = L + d 2^t, t the offset of the tail window, with
// L = d 2^t mod n below 2^(t - 1): the windows below the tail sum to exactly
// L, so the last addition meets its own operand and must double. Such an L
// exists because n lies close to a power of two, 2^(t - 1) (B-283, B-571)
// or 2^(t - 1) just below it (B-409). Only the single chain meets this
// case; the accumulators of the other splits each hold part of L (the
// addend tests below reach it in every split).
TEST_P(FixedBaseMulTest, AdditionOfTheSumToItselfDoubles) {
    const WindowLayout& layout = windowLayoutOf(curve->field);
    const int top = static_cast<int>(layout.offset(layout.mainWindows));
    const Bignum n = toBignum(curve->order, k);
    Bignum entry = newBignum(), low = newBignum(), bound = newBignum(), limit = newBignum(), scalar = newBignum();
    ASSERT_EQ(BN_set_bit(bound.get(), top - 1), 1);
    ASSERT_EQ(BN_set_bit(limit.get(), static_cast<int>(limitBits())), 1);
    bool found = false;
    for (unsigned d = 1; d < 16; ++d) {
        ASSERT_EQ(BN_set_word(entry.get(), d), 1);
        ASSERT_EQ(BN_lshift(entry.get(), entry.get(), top), 1);
        ASSERT_EQ(BN_nnmod(low.get(), entry.get(), n.get(), ctx.get()), 1);
        ASSERT_EQ(BN_add(scalar.get(), low.get(), entry.get()), 1);
        if (BN_cmp(scalar.get(), limit.get()) >= 0) break;
        if (BN_cmp(low.get(), bound.get()) >= 0) continue;
        found = true;
        std::vector<Word> words(k);  // k Words hold 4 e bits
        fromBignum(words.data(), words.size(), scalar.get());
        const Point expected = referenceMultiple(scalar.get());
        EXPECT_TRUE(samePoint(multiplyInChains(words, FixedBaseChains::one), expected, k))
            << "digit " << d << ", one chain";
        EXPECT_TRUE(samePoint(multiply(words), expected, k)) << "digit " << d;
    }
    EXPECT_TRUE(found);
}

// k G + S by fixedBaseMulAddXChains, where S goes in as one more entry
// after the last window, into accumulator W mod c for W windows read and c
// accumulators. The sum g it meets there is that of the digits of windows
// j = W mod c, W mod c + c, ... below W, so S = g G makes that addition a
// doubling, S = -g G a sum at infinity, and S = T - g G, T the point of
// order 2, a sum of order 2, in every split. Other addends make the joins
// of the accumulators meet equal sums, or the result infinity.
class FixedBaseMulAddTest : public FixedBaseMulTest {
protected:
    void SetUp() override {
        FixedBaseMulTest::SetUp();
        if (IsSkipped()) return;
        Bignum a = newBignum(), b = newBignum(), root = newBignum();
        poly = newBignum();
        ASSERT_EQ(EC_GROUP_get_curve(group.get(), poly.get(), a.get(), b.get(), ctx.get()), 1);
        ASSERT_EQ(BN_GF2m_mod_sqrt(root.get(), b.get(), poly.get(), ctx.get()), 1);
        orderTwo = newEcPoint();
        ASSERT_EQ(EC_POINT_set_affine_coordinates(group.get(), orderTwo.get(), Bignum(BN_new()).get(), root.get(),
                                                  ctx.get()),
                  1);
    }

    // The recoded digits of the scalar, window by window, as the sum reads
    // them (curve/window_tables.h), the carry into one more window included.
    std::vector<long> digits(const std::vector<Word>& scalar) const {
        const WindowLayout& layout = windowLayoutOf(curve->field);
        std::size_t bits = scalar.size() * wordBits;
        while (bits > 0 && ((scalar[(bits - 1) / wordBits] >> ((bits - 1) % wordBits)) & 1) == 0) --bits;
        std::vector<long> result;
        long carry = 0;
        for (std::size_t j = 0; layout.offset(j) < bits || carry != 0; ++j) {
            const unsigned width = layout.width(j);
            long window = carry;
            for (unsigned i = 0; i < width; ++i) {
                const std::size_t bit = layout.offset(j) + i;
                if (bit / wordBits < scalar.size() && ((scalar[bit / wordBits] >> (bit % wordBits)) & 1) != 0)
                    window += 1L << i;
            }
            carry = window > (1L << (width - 1)) ? 1 : 0;
            result.push_back(window - (carry << width));
        }
        return result;
    }

    // The sum of the digits of accumulator `accumulator` of `accumulators`
    // (windows accumulator, accumulator + accumulators, ...).
    Bignum accumulatorSum(const std::vector<long>& d, std::size_t accumulator, std::size_t accumulators) const {
        const WindowLayout& layout = windowLayoutOf(curve->field);
        Bignum sum = newBignum(), term = newBignum();
        BN_zero(sum.get());
        for (std::size_t j = accumulator; j < d.size(); j += accumulators) {
            EXPECT_EQ(BN_set_word(term.get(), static_cast<BN_ULONG>(d[j] < 0 ? -d[j] : d[j])), 1);
            EXPECT_EQ(BN_lshift(term.get(), term.get(), static_cast<int>(layout.offset(j))), 1);
            BN_set_negative(term.get(), d[j] < 0);
            EXPECT_EQ(BN_add(sum.get(), sum.get(), term.get()), 1);
        }
        return sum;
    }

    // g: the sum of the digits of the accumulator that S goes into.
    Bignum metSum(const std::vector<Word>& scalar, std::size_t accumulators) const {
        const std::vector<long> d = digits(scalar);
        return accumulatorSum(d, d.size() % accumulators, accumulators);
    }

    // The addend that makes the sums the join adds first or last equal: for
    // two accumulators S = g_partner - g; for four (joined as (0 + 1) and
    // (2 + 3), then those two), `level` 1 makes S's accumulator equal its
    // partner, level 2 the two halves.
    Bignum equalizingAddend(const std::vector<Word>& scalar, std::size_t accumulators, int level) const {
        const std::vector<long> d = digits(scalar);
        const std::size_t own = d.size() % accumulators;
        Bignum result = newBignum();
        BN_zero(result.get());
        for (std::size_t a = 0; a < accumulators; ++a) {
            // +1 for the other side of the join, -1 for S's own side.
            const std::size_t side = level == 1 ? a : a / 2;
            const std::size_t ownSide = level == 1 ? own : own / 2;
            const bool counted = level == 2 || (a ^ 1) == own || a == own;
            if (!counted) continue;
            Bignum g = accumulatorSum(d, a, accumulators);
            if (side == ownSide) BN_set_negative(g.get(), !BN_is_negative(g.get()));
            EXPECT_EQ(BN_add(result.get(), result.get(), g.get()), 1);
        }
        return result;
    }

    // e G as an OpenSSL point (e may be negative), plus the point of order
    // 2 when asked.
    EcPoint multipleOfG(const BIGNUM* e, bool plusOrderTwo) const {
        Bignum reduced = newBignum();
        EXPECT_EQ(BN_nnmod(reduced.get(), e, toBignum(curve->order, k).get(), ctx.get()), 1);
        EcPoint result = newEcPoint();
        EXPECT_EQ(EC_POINT_mul(group.get(), result.get(), reduced.get(), nullptr, nullptr, ctx.get()), 1);
        if (plusOrderTwo) {
            EXPECT_EQ(EC_POINT_add(group.get(), result.get(), result.get(), orderTwo.get(), ctx.get()), 1);
        }
        return result;
    }

    static std::size_t accumulatorsOf(FixedBaseChains chains) {
        return chains == FixedBaseChains::one ? 1 : chains == FixedBaseChains::interleaved ? 2 : laneCount;
    }

    // x of k G + S, summed the given way (the path's own without one); S
    // must have x != 0.
    FieldElement multiplyAddX(const std::vector<Word>& scalar, const EC_POINT* S,
                              std::optional<FixedBaseChains> chains) {
        Bignum p = newBignum(), x = newBignum(), y = newBignum(), lambda = newBignum();
        EXPECT_EQ(EC_POINT_get_affine_coordinates(group.get(), S, x.get(), y.get(), ctx.get()), 1);
        EXPECT_EQ(BN_GF2m_mod_div(lambda.get(), y.get(), x.get(), poly.get(), ctx.get()), 1);
        EXPECT_EQ(BN_GF2m_add(lambda.get(), lambda.get(), x.get()), 1);
        LambdaAffinePoint lambdaS{};
        fromBignum(lambdaS.x.data(), k, x.get());
        fromBignum(lambdaS.lambda.data(), k, lambda.get());
        FieldElement out{};
        if (chains) {
            fixedBaseMulAddXChains(out.data(), scalar.size(), scalar.data(), &lambdaS, curve, *chains);
        } else {
            fixedBaseMulAddX(out.data(), scalar.size(), scalar.data(), &lambdaS, curve);
        }
        return out;
    }

    // x of k G + S by OpenSSL.
    FieldElement referenceX(const std::vector<Word>& scalar, const EC_POINT* S) {
        EcPoint sum = newEcPoint();
        EXPECT_EQ(EC_POINT_mul(group.get(), sum.get(), toBignum(scalar.data(), scalar.size()).get(), nullptr, nullptr,
                               ctx.get()),
                  1);
        EXPECT_EQ(EC_POINT_add(group.get(), sum.get(), sum.get(), S, ctx.get()), 1);
        return toPoint(sum.get()).x;
    }

    Bignum poly;
    EcPoint orderTwo;
};

TEST_P(FixedBaseMulAddTest, AddendMeetingItsAccumulatorInEverySplit) {
    const std::vector<Word> scalar = randomBits(curveCase().m - 1);
    const std::vector<Word> r = randomBits(curveCase().m - 1);
    const Bignum random = toBignum(r.data(), r.size());
    for (const auto& [chains, name] : everyWayOfSumming) {
        const Bignum g = metSum(scalar, accumulatorsOf(chains));
        ASSERT_FALSE(BN_is_zero(g.get()));
        Bignum minusG = newBignum();
        ASSERT_NE(BN_copy(minusG.get(), g.get()), nullptr);
        BN_set_negative(minusG.get(), !BN_is_negative(g.get()));
        struct AddendCase {
            const char* name;
            EcPoint S;
        };
        std::vector<AddendCase> cases;
        cases.push_back({"S equal to the sum it meets (a doubling)", multipleOfG(g.get(), false)});
        cases.push_back({"S the negative of the sum it meets", multipleOfG(minusG.get(), false)});
        cases.push_back({"S taking the sum it meets to order 2", multipleOfG(minusG.get(), true)});
        cases.push_back({"S a random multiple of G", multipleOfG(random.get(), false)});
        cases.push_back({"S outside the subgroup", multipleOfG(random.get(), true)});
        const std::size_t accumulators = accumulatorsOf(chains);
        for (int level = 1; level <= (accumulators == laneCount ? 2 : accumulators == 2 ? 1 : 0); ++level) {
            const Bignum e = equalizingAddend(scalar, accumulators, level);
            cases.push_back({level == 1 ? "S making the first join a doubling" : "S making the last join a doubling",
                             multipleOfG(e.get(), false)});
        }
        // k G + S at infinity: the last join meets a sum and its negative.
        Bignum minusK = toBignum(scalar.data(), scalar.size());
        BN_set_negative(minusK.get(), 1);
        cases.push_back({"S = -k G", multipleOfG(minusK.get(), false)});
        for (const AddendCase& c : cases) {
            EXPECT_EQ(multiplyAddX(scalar, c.S.get(), chains), referenceX(scalar, c.S.get()))
                << c.name << ", " << name;
        }
    }
    // The path's own split, through fixedBaseMulAddX.
    const EcPoint S = multipleOfG(metSum(scalar, accumulatorsOf(fixedBaseChainsForPath(GetParam().path))).get(), false);
    EXPECT_EQ(multiplyAddX(scalar, S.get(), std::nullopt), referenceX(scalar, S.get()))
        << "fixedBaseMulAddX, S equal to the sum it meets";
}

INSTANTIATE_TEST_SUITE_P(Curves, FixedBaseMulAddTest, ::testing::ValuesIn(curvesOnEveryPath()), curveOnPathName);

TEST_P(FixedBaseMulTest, GeneratorHasOrderN) {
    EXPECT_TRUE(isInfinity(multiply(order()), k));
    // (n - 1) G = -G = (x(G), x(G) + y(G)).
    const Point G = curve->baseTable[0];
    Point minusG = G;
    for (std::size_t i = 0; i < k; ++i) minusG.y[i] ^= G.x[i];
    EXPECT_TRUE(samePoint(multiply(minusOne(order())), minusG, k));
}

TEST_P(FixedBaseMulTest, EveryPowerOfSixteenGivesItsTableEntry) {
    for (std::size_t j = 0; j < curveCase().entries; ++j) {
        const std::vector<Word> scalar = powerOfTwo(static_cast<unsigned>(4 * j));
        EXPECT_TRUE(samePoint(multiply(scalar), curve->baseTable[j], k)) << "16^" << j;
    }
}

TEST_P(FixedBaseMulTest, LeadingZeroWordsChangeNothing) {
    // A 100-bit scalar, in as few Words as it needs and with zero Words above.
    std::vector<Word> shortScalar = randomBits(100);
    shortScalar.resize((100 + wordBits - 1) / wordBits);
    std::vector<Word> longScalar = shortScalar;
    longScalar.resize(k + 2, 0);
    const Point expected = referenceMultiple(shortScalar.data(), shortScalar.size());
    EXPECT_TRUE(samePoint(multiply(shortScalar), expected, k));
    EXPECT_TRUE(samePoint(multiply(longScalar), expected, k));
}

TEST_P(FixedBaseMulTest, ScalarMayLieInOut) {
    const std::vector<Word> scalar = randomBits(curveCase().m - 1);
    Point out{};
    for (std::size_t i = 0; i < k; ++i) {
        out.x[i] = scalar[i];
        out.y[i] = ~scalar[i];
    }
    fillAbove(out, k, 0x0F0F0F0Fu);
    const std::vector<Word> above = wordsAbove(out, k);
    fixedBaseMul(&out, k, out.x.data(), curve);
    EXPECT_TRUE(samePoint(out, referenceMultiple(scalar.data(), scalar.size()), k));
    EXPECT_EQ(wordsAbove(out, k), above);
}

TEST_P(FixedBaseMulTest, ProjectiveResultIsTheSamePoint) {
    for (int i = 0; i < 3; ++i) {
        const std::vector<Word> scalar = randomBits(curveCase().m - 1);
        ProjectivePoint R{};
        fixedBaseMulProjective(&R, scalar.size(), scalar.data(), curve);
        Point affine{};
        projectiveToAffine(&affine, &R, curve);
        EXPECT_TRUE(samePoint(affine, referenceMultiple(scalar.data(), scalar.size()), k)) << "random " << i;
    }
    // The scalar may lie in the result's own storage.
    const std::vector<Word> scalar = randomBits(curveCase().m - 1);
    ProjectivePoint R{};
    for (std::size_t i = 0; i < k; ++i) R.X[i] = scalar[i];
    fixedBaseMulProjective(&R, k, R.X.data(), curve);
    Point affine{};
    projectiveToAffine(&affine, &R, curve);
    EXPECT_TRUE(samePoint(affine, referenceMultiple(scalar.data(), scalar.size()), k)) << "scalar in out";

    const Word zero = 0;
    fixedBaseMulProjective(&R, 1, &zero, curve);
    EXPECT_TRUE(projectiveIsInfinity(&R, curve));
}

INSTANTIATE_TEST_SUITE_P(Curves, FixedBaseMulTest, ::testing::ValuesIn(curvesOnEveryPath()), curveOnPathName);

}  // namespace
}  // namespace curvehash::test
