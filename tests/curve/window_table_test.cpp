// The signed-window tables re-derived with OpenSSL from their rule: the
// entry of digit d of window j is d 2^offset(j) G, the first of each window
// by EC_POINT_mul and the others by repeated EC_POINT_add of that first one,
// each compared in the table's lambda coordinates (x, x + y / x).
#include <string>

#include "curve/window_tables.h"
#include "curve_test_support.h"

namespace curvehash::test {
namespace {

class WindowTableTest : public CurveTest {
protected:
    // Entry as (x, lambda), the way the table stores it.
    Point entry(std::size_t window, std::size_t magnitude) const {
        const Word* words = curve->windowTable + (layout().first(window) + magnitude - 1) * 2 * k;
        Point P{};
        for (std::size_t i = 0; i < k; ++i) {
            P.x[i] = words[i];
            P.y[i] = words[k + i];
        }
        return P;
    }

    const WindowLayout& layout() const { return windowLayoutOf(curve->field); }

    // OpenSSL's point as (x, x + y / x).
    Point inLambda(const EC_POINT* point) {
        Bignum p = newBignum(), x = newBignum(), y = newBignum(), lambda = newBignum();
        EXPECT_EQ(EC_GROUP_get_curve(group.get(), p.get(), nullptr, nullptr, ctx.get()), 1);
        EXPECT_EQ(EC_POINT_get_affine_coordinates(group.get(), point, x.get(), y.get(), ctx.get()), 1);
        EXPECT_EQ(BN_GF2m_mod_div(lambda.get(), y.get(), x.get(), p.get(), ctx.get()), 1);
        EXPECT_EQ(BN_GF2m_add(lambda.get(), lambda.get(), x.get()), 1);
        Point P{};
        fromBignum(P.x.data(), k, x.get());
        fromBignum(P.y.data(), k, lambda.get());
        return P;
    }
};

TEST_P(WindowTableTest, EntryIsDigitTimesTwoToTheOffsetTimesG) {
    EXPECT_EQ(curve->windowCount, layout().windowCount());
    EXPECT_GE(layout().coveredBits(), 4 * curveCase().entries + 2) << "windows cover every accepted scalar";
    // The windows follow each other without gap or overlap.
    for (std::size_t j = 0; j + 1 < layout().windowCount(); ++j)
        EXPECT_EQ(layout().offset(j) + layout().width(j), layout().offset(j + 1)) << "window " << j;
    Bignum scalar = newBignum();
    EcPoint base = newEcPoint(), multiple = newEcPoint();
    for (std::size_t j = 0; j < curve->windowCount; ++j) {
        ASSERT_EQ(BN_set_word(scalar.get(), 1), 1);
        ASSERT_EQ(BN_lshift(scalar.get(), scalar.get(), static_cast<int>(layout().offset(j))), 1);
        ASSERT_EQ(EC_POINT_mul(group.get(), base.get(), scalar.get(), nullptr, nullptr, ctx.get()), 1);
        ASSERT_EQ(EC_POINT_copy(multiple.get(), base.get()), 1);
        for (std::size_t d = 1; d <= layout().digits(j); ++d) {
            ASSERT_FALSE(EC_POINT_is_at_infinity(group.get(), multiple.get())) << "window " << j << ", digit " << d;
            ASSERT_TRUE(samePoint(entry(j, d), inLambda(multiple.get()), k)) << "window " << j << ", digit " << d;
            ASSERT_EQ(EC_POINT_add(group.get(), multiple.get(), multiple.get(), base.get(), ctx.get()), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, WindowTableTest, ::testing::ValuesIn(curvesOnPortablePath()), curveOnPathName);

}  // namespace
}  // namespace curvehash::test
