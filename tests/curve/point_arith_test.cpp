// pointAdd and pointDouble against OpenSSL's EC_POINT_add and EC_POINT_dbl,
// the special cases of the group law, and every way `out` may share storage.
#include <string>

#include "curve_test_support.h"

namespace curvehash::test {
namespace {

// The two operands get this garbage and its complement, so their upper Words differ from each
// other as well as from the pattern in `out`. Equal garbage in both would cancel to zero under XOR
// and could hide an addition that ran past wordCount.
constexpr Word inputGarbage = 0xA5A5A5A5u;
constexpr Word outputPattern = 0x3C3C3C3Cu;

class PointArithTest : public CurveTest {
protected:
    // P + Q in separate storage, in P's, in Q's (and, when P = Q, in one
    // storage for all three). Words above wordCount hold garbage in the
    // inputs, which must not matter, and a pattern in `out`, which must stay.
    void expectSum(const Point& P, const Point& Q, const Point& expected, const std::string& what) {
        Point left = P, right = Q;
        fillAbove(left, k, inputGarbage);
        fillAbove(right, k, ~inputGarbage);

        Point out{};
        fillAbove(out, k, outputPattern);
        // The snapshot has to be taken before the call, since pointAdd writes into `out` itself.
        const std::vector<Word> outAbove = wordsAbove(out, k);
        pointAdd(&out, &left, &right, curve);
        EXPECT_TRUE(samePoint(out, expected, k)) << what << ": separate out";
        EXPECT_EQ(wordsAbove(out, k), outAbove) << what << ": Words above wordCount of out";

        // This copy brings the garbage above wordCount along with it, so here `out` starts with
        // left's upper Words, and those are what must still be there afterwards.
        Point inP = left;
        pointAdd(&inP, &inP, &right, curve);
        EXPECT_TRUE(samePoint(inP, expected, k)) << what << ": out = P";
        EXPECT_EQ(wordsAbove(inP, k), wordsAbove(left, k)) << what << ": Words above wordCount, out = P";

        Point inQ = right;
        pointAdd(&inQ, &left, &inQ, curve);
        EXPECT_TRUE(samePoint(inQ, expected, k)) << what << ": out = Q";
        EXPECT_EQ(wordsAbove(inQ, k), wordsAbove(right, k)) << what << ": Words above wordCount, out = Q";

        // Only equal operands can share a single storage. The comparison covers k Words, so it
        // looks at P and Q rather than at the differing garbage put into left and right.
        if (samePoint(P, Q, k)) {
            Point all = left;
            pointAdd(&all, &all, &all, curve);
            EXPECT_TRUE(samePoint(all, expected, k)) << what << ": out = P = Q";
        }
    }

    void expectDouble(const Point& P, const Point& expected, const std::string& what) {
        Point in = P;
        fillAbove(in, k, inputGarbage);
        Point out{};
        fillAbove(out, k, outputPattern);
        const std::vector<Word> outAbove = wordsAbove(out, k);
        pointDouble(&out, &in, curve);
        EXPECT_TRUE(samePoint(out, expected, k)) << what << ": separate out";
        EXPECT_EQ(wordsAbove(out, k), outAbove) << what << ": Words above wordCount of out";

        // The in-place call comes last because it overwrites `in`, which the call with separate
        // storage still needs as its operand.
        pointDouble(&in, &in, curve);
        EXPECT_TRUE(samePoint(in, expected, k)) << what << ": out = P";
    }

    Point referenceSum(const Point& P, const Point& Q) {
        EcPoint sum = newEcPoint();
        // The temporaries from toEcPoint live until the end of the full expression, so the
        // pointers from get() stay valid during the call. The check is an EXPECT because gtest's
        // ASSERT macros return no value and cannot stand in a function that returns a Point.
        EXPECT_EQ(EC_POINT_add(group.get(), sum.get(), toEcPoint(P).get(), toEcPoint(Q).get(), ctx.get()), 1);
        return toPoint(sum.get());
    }

    Point referenceDouble(const Point& P) {
        EcPoint twice = newEcPoint();
        EXPECT_EQ(EC_POINT_dbl(group.get(), twice.get(), toEcPoint(P).get(), ctx.get()), 1);
        return toPoint(twice.get());
    }

    Point negate(const Point& P) const {
        Point minus = P;
        // On a binary curve -(x, y) is (x, x + y), and field addition is XOR, so no reduction is
        // needed. With x = 0 the loop changes nothing, which is why such a point is its own
        // negative.
        for (std::size_t i = 0; i < k; ++i) minus.y[i] ^= P.x[i];
        return minus;
    }

    // The finite point (0, sqrt(b)), its own negative.
    Point pointWithZeroX() {
        // With x = 0 the curve equation y^2 + xy = x^3 + ax^2 + b shrinks to y^2 = b. Squaring is
        // one-to-one in GF(2^m), so there is exactly one such y.
        Bignum p = newBignum(), a = newBignum(), b = newBignum(), root = newBignum();
        EXPECT_EQ(EC_GROUP_get_curve(group.get(), p.get(), a.get(), b.get(), ctx.get()), 1);
        EXPECT_EQ(BN_GF2m_mod_sqrt(root.get(), b.get(), p.get(), ctx.get()), 1);
        Point T{};
        fromBignum(T.y.data(), k, root.get());
        toEcPoint(T);  // fails the test unless T lies on the curve
        return T;
    }
};

TEST_P(PointArithTest, RandomPointsMatchOpenSSL) {
    for (int round = 0; round < 6; ++round) {
        const Point P = randomPoint();
        const Point Q = randomPoint();
        const std::string what = "round " + std::to_string(round);
        expectSum(P, Q, referenceSum(P, Q), what + ", P + Q");
        expectDouble(P, referenceDouble(P), what + ", 2P");
        // Equal operands make the chord slope's denominator x(P) + x(Q) zero, so pointAdd has to
        // give the doubling result here, the same one pointDouble was just held to.
        expectSum(P, P, referenceDouble(P), what + ", P + P");
    }
}

TEST_P(PointArithTest, SpecialCases) {
    const Point infinity{};
    const Point P = randomPoint();
    const Point T = pointWithZeroX();
    const Point twiceP = referenceDouble(P);
    const Point PplusT = referenceSum(P, T);

    struct SumCase {
        const char* name;
        Point P, Q, expected;
    };
    // P + P, P + (-P) and T + T all have equal x, where the chord formula would divide by zero. T
    // + P and P + T are ordinary sums with one x equal to zero, and they fail if x = 0 alone is
    // taken for infinity.
    const SumCase sums[] = {
        {"infinity + infinity", infinity, infinity, infinity},
        {"infinity + P", infinity, P, P},
        {"P + infinity", P, infinity, P},
        {"P + P", P, P, twiceP},
        {"P + (-P)", P, negate(P), infinity},
        {"(-P) + P", negate(P), P, infinity},
        {"T + T, x(T) = 0", T, T, infinity},
        {"T + P", T, P, PplusT},
        {"P + T", P, T, PplusT},
        {"infinity + T", infinity, T, T},
        {"T + infinity", T, infinity, T},
    };
    for (const SumCase& c : sums) expectSum(c.P, c.Q, c.expected, c.name);

    // The tangent slope x + y / x does not exist for x = 0, which both of these inputs have.
    expectDouble(infinity, infinity, "2 infinity");
    expectDouble(T, infinity, "2T, x(T) = 0");
}

INSTANTIATE_TEST_SUITE_P(Curves, PointArithTest, ::testing::ValuesIn(curvesOnEveryPath()), curveOnPathName);

}  // namespace
}  // namespace curvehash::test
