// pointFromX against OpenSSL's decompression EC_POINT_set_compressed_coordinates,
// whose y-bit on binary curves is bit 0 of y / x: the same choice as ours,
// made here by the choice bit of x.
#include <cstring>
#include <vector>

#include "curve_test_support.h"

namespace curvehash::test {
namespace {

class PointFromXTest : public CurveTest {
protected:
    // The qualification is needed because this member hides the free function of the same name,
    // which takes the generator and the curve case.
    std::vector<Word> randomCandidate() { return test::randomCandidate(rng, curveCase()); }
};

TEST_P(PointFromXTest, AcceptsAndRefusesAsOpenSSLDoes) {
    int accepted = 0, refused = 0;
    for (int round = 0; round < 40; ++round) {
        const std::vector<Word> x = randomCandidate();
        // The same bit of x that selects between the two roots is handed to OpenSSL as its y-bit,
        // so both sides are asked for the same one of the two points.
        const bool choice = wordBit(x.data(), curveCase().choiceBit);

        EcPoint expected = newEcPoint();
        // A failure here is an ordinary outcome, meaning that OpenSSL finds no point for this x,
        // so the result is recorded and not asserted.
        const bool exists = EC_POINT_set_compressed_coordinates(group.get(), expected.get(),
                                                                toBignum(x.data(), k).get(), choice, ctx.get()) == 1;
        // A refused x leaves entries in OpenSSL's error queue, which would otherwise linger into
        // later calls.
        ERR_clear_error();

        Point P;
        // Only the low k Words of x carry the candidate. The upper Words of x and all of y get
        // values that depend on the index, so a stray write or a swap of Words shows up in the
        // comparisons with `before`.
        for (std::size_t i = 0; i < P.x.size(); ++i) {
            P.x[i] = i < k ? x[i] : Word(0x1111 * i);
            P.y[i] = Word(0xBADC0FFEE0DDF00DULL) ^ Word(i);
        }
        const Point before = P;
        const int result = pointFromX(&P, curve);
        if (exists) {
            ++accepted;
            ASSERT_EQ(result, 0) << "round " << round;
            EXPECT_TRUE(samePoint(P, toPoint(expected.get()), k)) << "round " << round;
            EXPECT_EQ(P.x, before.x) << "round " << round << ": x changed";
            EXPECT_EQ(wordsAbove(P, k), wordsAbove(before, k)) << "round " << round;
        } else {
            ++refused;
            ASSERT_EQ(result, -1) << "round " << round;
            // The whole object is compared, so a refusal may not leave even a partly computed y
            // behind.
            EXPECT_EQ(std::memcmp(&P, &before, sizeof P), 0) << "round " << round << ": refusal changed P";
        }
    }
    // Forty tries that all land on one side would leave half the routine unchecked.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST_P(PointFromXTest, ZeroXGivesThePointAtInfinity) {
    Point P{};
    // x stays zero while each of these Words of y is non-zero, so a y left as it was would not
    // pass for the all-zero point.
    for (std::size_t i = 0; i < k; ++i) P.y[i] = ~Word(i);
    EXPECT_EQ(pointFromX(&P, curve), 0);
    EXPECT_TRUE(isInfinity(P, k));
}

TEST_P(PointFromXTest, RefusesAFieldOfNoCurve) {
    CurveParams foreign = *curve;
    // Only the copy is changed, and its other members remain those of a real curve, so the field
    // id is the one thing that can cause the refusal.
    foreign.field = static_cast<FieldId>(3);
    Point P{};
    P.x[0] = 1;
    P.y[0] = 7;
    const Point before = P;
    EXPECT_EQ(pointFromX(&P, &foreign), -1);
    EXPECT_EQ(std::memcmp(&P, &before, sizeof P), 0);
}

INSTANTIATE_TEST_SUITE_P(Curves, PointFromXTest, ::testing::ValuesIn(curvesOnEveryPath()), curveOnPathName);

}  // namespace
}  // namespace curvehash::test
