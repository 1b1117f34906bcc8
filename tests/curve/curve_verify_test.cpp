// The checking build's checks in the point operations: every input lies on
// the curve (or is infinity), an accepted x gives a curve point, and the
// fixed-base scalar stays below its limit. Other builds have no such checks.
#include <string>
#include <vector>

#include "curve/projective.h"
#include "curve_test_support.h"
#include "field/field.h"

namespace curvehash::test {
namespace {

#if defined(CURVEHASH_VERIFY) && CURVEHASH_VERIFY

class CurveVerifyDeathTest : public CurveTest {
protected:
    // A random curve point with one bit of y flipped: off the curve.
    Point offCurvePoint() {
        Point P = randomPoint();
        P.y[0] ^= 1;
        return P;
    }
};

TEST_P(CurveVerifyDeathTest, PointOperationsRefuseInputsOffTheCurve) {
    const Point good = randomPoint(), bad = offCurvePoint();
    Point out{};
    EXPECT_DEATH(pointAdd(&out, &bad, &good, curve), "pointOnCurve");
    EXPECT_DEATH(pointAdd(&out, &good, &bad, curve), "pointOnCurve");
    EXPECT_DEATH(pointDouble(&out, &bad, curve), "pointOnCurve");

    ProjectivePoint goodProjective{}, badProjective{};
    projectiveFromAffine(&goodProjective, &good, curve);
    badProjective = goodProjective;
    badProjective.Y[0] ^= 1;
    ProjectivePoint result{};
    EXPECT_DEATH(projectiveFromAffine(&result, &bad, curve), "pointOnCurve");
    EXPECT_DEATH(projectiveAddAffine(&result, &goodProjective, &bad, curve), "OnCurve");
    EXPECT_DEATH(projectiveAddAffine(&result, &badProjective, &good, curve), "projectiveOnCurve");
    EXPECT_DEATH(projectiveAdd(&result, &goodProjective, &badProjective, curve), "projectiveOnCurve");
    EXPECT_DEATH(projectiveDouble(&result, &badProjective, curve), "projectiveOnCurve");
    EXPECT_DEATH(projectiveToAffine(&out, &badProjective, curve), "projectiveOnCurve");
}

TEST_P(CurveVerifyDeathTest, PointFromXRefusesAnXOfTraceZeroThatItWouldAccept) {
    // x of trace 0 with Tr(b / x^2) = 0 passes the refusal test but gives
    // no curve point; the trace-1 precondition exists to exclude it.
    const FieldId f = curve->field;
    Point P{};
    for (;;) {
        const std::vector<Word> x = randomBits(curveCase().m);
        FieldElement t{};
        fieldInvert(t.data(), f, x.data());
        fieldSquare(t.data(), f, t.data());
        fieldMul(t.data(), f, t.data(), curve->b);
        if (fieldTrace(f, x.data()) == 0 && fieldTrace(f, t.data()) == 0 && x != std::vector<Word>(k, 0)) {
            for (std::size_t i = 0; i < k; ++i) P.x[i] = x[i];
            break;
        }
    }
    EXPECT_DEATH(pointFromX(&P, curve), "pointOnCurve");
}

TEST_P(CurveVerifyDeathTest, FixedBaseMulRefusesAScalarAtItsLimit) {
    const unsigned limit = static_cast<unsigned>(4 * curveCase().entries);
    std::vector<Word> scalar(limit / wordBits + 1);
    scalar[limit / wordBits] = Word{1} << (limit % wordBits);
    Point out{};
    EXPECT_DEATH(fixedBaseMul(&out, scalar.size(), scalar.data(), curve), "acceptedScalarBits");
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveVerifyDeathTest, ::testing::ValuesIn(curvesOnPortablePath()), curveOnPathName);

#endif

}  // namespace
}  // namespace curvehash::test
