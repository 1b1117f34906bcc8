// The López–Dahab group law against the affine one (pointAdd, pointDouble,
// themselves held against OpenSSL): random points given with random Z,
// every special case, and running sums through crafted sequences of points.
#include <string>
#include <vector>

#include "curve/on_curve.h"
#include "curve/projective.h"
#include "curve_test_support.h"
#include "field/field.h"

namespace curvehash::test {
namespace {

class ProjectiveTest : public CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        if (IsSkipped()) return;
        Bignum a = newBignum(), b = newBignum();
        poly = newBignum();
        ASSERT_EQ(EC_GROUP_get_curve(group.get(), poly.get(), a.get(), b.get(), ctx.get()), 1);
    }

    // left * right mod f, by OpenSSL.
    FieldElement product(const Word* left, const Word* right) {
        Bignum result = newBignum();
        EXPECT_EQ(BN_GF2m_mod_mul(result.get(), toBignum(left, k).get(), toBignum(right, k).get(), poly.get(),
                                  ctx.get()),
                  1);
        return fromBignum(result.get(), k, 0);
    }

    // P as (x Z, y Z^2, Z) for a random Z != 0; infinity as Z = 0 with
    // random X and Y = 0, as the formulas leave it.
    ProjectivePoint withRandomZ(const Point& P) {
        std::vector<Word> z;
        do {
            z = randomBits(curveCase().m);
        } while (z == std::vector<Word>(k, 0));
        ProjectivePoint out{};
        if (isInfinity(P, k)) {
            for (std::size_t i = 0; i < k; ++i) out.X[i] = z[i];
            return out;
        }
        for (std::size_t i = 0; i < k; ++i) out.Z[i] = z[i];
        const FieldElement zz = product(z.data(), z.data());
        out.X = product(P.x.data(), z.data());
        out.Y = product(P.y.data(), zz.data());
        return out;
    }

    Point affine(const ProjectivePoint& P) {
        Point out{};
        projectiveToAffine(&out, &P, curve);
        return out;
    }

    Point affineSum(const Point& P, const Point& Q) {
        Point out{};
        pointAdd(&out, &P, &Q, curve);
        return out;
    }

    Point negate(const Point& P) const {
        Point minus = P;
        if (isInfinity(P, k)) return minus;
        for (std::size_t i = 0; i < k; ++i) minus.y[i] ^= P.x[i];
        return minus;
    }

    // The finite point (0, sqrt(b)), its own negative.
    Point pointWithZeroX() {
        Bignum a = newBignum(), b = newBignum(), root = newBignum();
        EXPECT_EQ(EC_GROUP_get_curve(group.get(), nullptr, a.get(), b.get(), ctx.get()), 1);
        EXPECT_EQ(BN_GF2m_mod_sqrt(root.get(), b.get(), poly.get(), ctx.get()), 1);
        Point T{};
        fromBignum(T.y.data(), k, root.get());
        return T;
    }

    // P + Q by all three projective routes, each also with out = P (and
    // out = Q for the two projective operands), against the affine law.
    void expectSum(const Point& P, const Point& Q, const std::string& what) {
        const Point expected = affineSum(P, Q);
        const ProjectivePoint left = withRandomZ(P), right = withRandomZ(Q);

        ProjectivePoint out{};
        projectiveAdd(&out, &left, &right, curve);
        EXPECT_TRUE(samePoint(affine(out), expected, k)) << what << ": projectiveAdd";
        ProjectivePoint inP = left;
        projectiveAdd(&inP, &inP, &right, curve);
        EXPECT_TRUE(samePoint(affine(inP), expected, k)) << what << ": projectiveAdd, out = P";
        ProjectivePoint inQ = right;
        projectiveAdd(&inQ, &left, &inQ, curve);
        EXPECT_TRUE(samePoint(affine(inQ), expected, k)) << what << ": projectiveAdd, out = Q";

        out = ProjectivePoint{};
        projectiveAddAffine(&out, &left, &Q, curve);
        EXPECT_TRUE(samePoint(affine(out), expected, k)) << what << ": projectiveAddAffine";
        inP = left;
        projectiveAddAffine(&inP, &inP, &Q, curve);
        EXPECT_TRUE(samePoint(affine(inP), expected, k)) << what << ": projectiveAddAffine, out = P";
    }

    void expectDouble(const Point& P, const std::string& what) {
        Point expected{};
        pointDouble(&expected, &P, curve);
        ProjectivePoint in = withRandomZ(P), out{};
        projectiveDouble(&out, &in, curve);
        EXPECT_TRUE(samePoint(affine(out), expected, k)) << what << ": separate out";
        projectiveDouble(&in, &in, curve);
        EXPECT_TRUE(samePoint(affine(in), expected, k)) << what << ": out = P";
    }

    Bignum poly;
};

TEST_P(ProjectiveTest, RandomPointsMatchTheAffineLaw) {
    for (int round = 0; round < 4; ++round) {
        const Point P = randomPoint();
        const Point Q = randomPoint();
        const std::string what = "round " + std::to_string(round);
        expectSum(P, Q, what + ", P + Q");
        expectDouble(P, what + ", 2P");
    }
}

TEST_P(ProjectiveTest, SpecialCasesMatchTheAffineLaw) {
    const Point infinity{};
    const Point P = randomPoint();
    const Point T = pointWithZeroX();
    struct SumCase {
        const char* name;
        Point P, Q;
    };
    const SumCase sums[] = {
        {"infinity + infinity", infinity, infinity},
        {"infinity + P", infinity, P},
        {"P + infinity", P, infinity},
        {"P + P", P, P},
        {"P + (-P)", P, negate(P)},
        {"(-P) + P", negate(P), P},
        {"T + T, x(T) = 0", T, T},
        {"T + P", T, P},
        {"P + T", P, T},
        {"infinity + T", infinity, T},
    };
    for (const SumCase& c : sums) expectSum(c.P, c.Q, c.name);
    expectDouble(infinity, "2 infinity");
    expectDouble(T, "2T, x(T) = 0");
}

TEST_P(ProjectiveTest, ConversionsKeepThePointAndTheWordsAboveWordCount) {
    const Point infinity{};
    for (const Point& point : {randomPoint(), infinity}) {
        ProjectivePoint lifted{};
        projectiveFromAffine(&lifted, &point, curve);
        EXPECT_EQ(projectiveIsInfinity(&lifted, curve), bool(isInfinity(point, k)));
        for (const ProjectivePoint& given : {lifted, withRandomZ(point)}) {
            Point out{};
            fillAbove(out, k, 0x5A5A5A5Au);
            const std::vector<Word> above = wordsAbove(out, k);
            projectiveToAffine(&out, &given, curve);
            EXPECT_TRUE(samePoint(out, point, k));
            EXPECT_EQ(wordsAbove(out, k), above);
        }
    }
    ProjectivePoint P = withRandomZ(randomPoint());
    projectiveSetInfinity(&P, curve);
    EXPECT_TRUE(projectiveIsInfinity(&P, curve));
    EXPECT_TRUE(isInfinity(affine(P), k));
}

// Lambda coordinates come from a random Z (x, and y = x (lambda + x)
// against OpenSSL's product); infinity and the point of order 2 have none.
TEST_P(ProjectiveTest, LambdaConversionKeepsThePointOrRefuses) {
    for (int i = 0; i < 3; ++i) {
        const Point point = randomPoint();
        LambdaAffinePoint out{};
        const ProjectivePoint given = withRandomZ(point);
        ASSERT_TRUE(projectiveToLambdaAffine(&out, &given, curve));
        FieldElement sum{};
        wordsXor(sum.data(), out.lambda.data(), out.x.data(), k);
        Point back{};
        back.x = out.x;
        back.y = product(out.x.data(), sum.data());
        EXPECT_TRUE(samePoint(back, point, k)) << "random " << i;
    }
    Bignum b = toBignum(curve->b, k), root = newBignum();
    ASSERT_EQ(BN_GF2m_mod_sqrt(root.get(), b.get(), poly.get(), ctx.get()), 1);
    Point orderTwo{};
    fromBignum(orderTwo.y.data(), k, root.get());
    const Point infinity{};
    LambdaAffinePoint untouched{};
    untouched.x[0] = 7;
    for (const Point& point : {orderTwo, infinity}) {
        LambdaAffinePoint out = untouched;
        const ProjectivePoint given = withRandomZ(point);
        EXPECT_FALSE(projectiveToLambdaAffine(&out, &given, curve));
        EXPECT_EQ(out.x, untouched.x);
    }
}

// A running sum fed point by point, as the hash feeds it: mixed additions
// into one projective accumulator, and full additions of points given with
// random Z into another, both against pointAdd after every step.
TEST_P(ProjectiveTest, RunningSumsThroughCraftedSequences) {
    const Point P = randomPoint(), Q = randomPoint(), R = randomPoint();
    const Point T = pointWithZeroX();
    const Point infinity{};
    const Point twoP = affineSum(P, P);
    const std::vector<Point> sequence = {
        P, P,                      // P then P: a doubling inside the sum
        negate(twoP),              // back to infinity
        Q, negate(Q),              // P then -P from infinity
        infinity, R, infinity,     // infinity as an addend
        R,                         // equal to the sum: a doubling
        negate(affineSum(R, R)),   // infinity again
        T, T,                      // x = 0, its own negative
        P, T, Q, negate(Q), negate(T), negate(P),  // a run that closes to infinity
        R, Q, P, P,
    };
    Point expected{};
    ProjectivePoint mixed{}, full{};
    projectiveSetInfinity(&mixed, curve);
    projectiveSetInfinity(&full, curve);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        expected = affineSum(expected, sequence[i]);
        projectiveAddAffine(&mixed, &mixed, &sequence[i], curve);
        const ProjectivePoint addend = withRandomZ(sequence[i]);
        projectiveAdd(&full, &full, &addend, curve);
        EXPECT_TRUE(samePoint(affine(mixed), expected, k)) << "step " << i << ", mixed";
        EXPECT_TRUE(samePoint(affine(full), expected, k)) << "step " << i << ", full";
        EXPECT_EQ(projectiveIsInfinity(&mixed, curve), bool(isInfinity(expected, k))) << "step " << i;
        EXPECT_TRUE(projectiveOnCurve(&mixed, curve)) << "step " << i;
        EXPECT_TRUE(projectiveOnCurve(&full, curve)) << "step " << i;
    }
}

TEST_P(ProjectiveTest, OnCurveTellsCurvePointsFromOthers) {
    const Point P = randomPoint();
    Point offCurve = P;
    offCurve.y[0] ^= 1;
    const Point zeroX = pointWithZeroX();
    EXPECT_TRUE(pointOnCurve(&P, curve));
    EXPECT_TRUE(pointOnCurve(&zeroX, curve));
    EXPECT_TRUE(pointOnCurve(&curve->baseTable[0], curve));
    const Point infinity{};
    EXPECT_TRUE(pointOnCurve(&infinity, curve));
    EXPECT_FALSE(pointOnCurve(&offCurve, curve));

    const ProjectivePoint scaled = withRandomZ(P);
    EXPECT_TRUE(projectiveOnCurve(&scaled, curve));
    ProjectivePoint broken = scaled;
    broken.Y[0] ^= 1;
    EXPECT_FALSE(projectiveOnCurve(&broken, curve));
    broken = scaled;
    broken.Z[0] ^= 2;
    EXPECT_FALSE(projectiveOnCurve(&broken, curve));
    broken = withRandomZ(infinity);  // Z = 0, whatever X holds
    EXPECT_TRUE(projectiveOnCurve(&broken, curve));
}

INSTANTIATE_TEST_SUITE_P(Curves, ProjectiveTest, ::testing::ValuesIn(curvesOnEveryPath()), curveOnPathName);

}  // namespace
}  // namespace curvehash::test
