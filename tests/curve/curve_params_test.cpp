// The curve records and fixed-base tables against OpenSSL's sect283r1,
// sect409r1 and sect571r1.
#include "curve_test_support.h"

namespace curvehash::test {
namespace {

class CurveParamsTest : public CurveTest {};

TEST_P(CurveParamsTest, RecordHoldsTheStandardCurve) {
    const unsigned m = curveCase().m;
    // Rounds up, since m is not a multiple of the Word size; the spare bits leave room for bit m
    // of poly.
    EXPECT_EQ(curve->wordCount, (m + wordBits - 1) / wordBits);
    EXPECT_GE(curve->wordCount * wordBits, m + 1) << "poly needs room for its x^m term";

    Bignum p = newBignum(), a = newBignum(), b = newBignum();
    // For a binary curve, OpenSSL returns the reduction polynomial in p, one bit per coefficient,
    // so degree 283 gives a 284-bit number.
    ASSERT_EQ(EC_GROUP_get_curve(group.get(), p.get(), a.get(), b.get(), ctx.get()), 1);
    EXPECT_EQ(BN_cmp(toBignum(curve->poly, k).get(), p.get()), 0) << "poly";
    EXPECT_EQ(BN_num_bits(p.get()), static_cast<int>(m + 1));
    // The record keeps a in a single Word, hence the count of 1 instead of k.
    EXPECT_EQ(BN_cmp(toBignum(&curve->a, 1).get(), a.get()), 0) << "a";
    EXPECT_EQ(BN_cmp(toBignum(curve->b, k).get(), b.get()), 0) << "b";
    EXPECT_EQ(BN_cmp(toBignum(curve->order, k).get(), EC_GROUP_get0_order(group.get())), 0) << "order";
}

TEST_P(CurveParamsTest, TableEntryJIsSixteenToTheJTimesG) {
    const Point* table = curve->baseTable;
    EXPECT_TRUE(samePoint(table[0], toPoint(EC_GROUP_get0_generator(group.get())), k)) << "entry 0 is G";
    Bignum scalar = newBignum();
    for (std::size_t j = 0; j < curveCase().entries; ++j) {
        ASSERT_EQ(BN_set_word(scalar.get(), 1), 1);
        // 16^j is 2^(4j): j = 3 shifts 1 to 2^12 = 4096. Resetting the scalar to 1 on each pass
        // keeps shifts from accumulating.
        ASSERT_EQ(BN_lshift(scalar.get(), scalar.get(), static_cast<int>(4 * j)), 1);
        EXPECT_TRUE(samePoint(table[j], referenceMultiple(scalar.get()), k)) << "entry " << j;
        // Infinity is all zeros in toPoint too, so a zero entry would match a reference at
        // infinity.
        EXPECT_FALSE(isInfinity(table[j], k)) << "entry " << j;
        // samePoint ignores these Words, so they need their own check.
        for (Word w : wordsAbove(table[j], k)) EXPECT_EQ(w, 0u) << "entry " << j << " above wordCount";
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveParamsTest, ::testing::ValuesIn(curvesOnPortablePath()), curveOnPathName);

}  // namespace
}  // namespace curvehash::test
